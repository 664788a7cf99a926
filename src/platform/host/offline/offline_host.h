// A machine with no one at it: a virtual clock that jumps instead of sleeping,
// no display and no input at all (no keys, pointer, drops or quit), and every
// speaker change recorded. The mus tool plays
// pieces on it to time and render them; the test host builds on it.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/host/host.h"

namespace host {

class OfflineHost : public Host {
public:
    struct SpeakerChange {
        int64_t atUs;
        uint32_t divisor;  // 0: silent
        bool operator==(const SpeakerChange&) const = default;
    };

    int64_t clockUs = 0;
    std::vector<SpeakerChange> speakerChanges;

    bool startVideo() override { return false; }
    int64_t nowUs() override { return clockUs; }
    void sleepUntil(int64_t us) override;
    void waitForInput() override;
    bool pollKey(Keystroke&) override { return false; }
    bool pollPointer(PointerEvent&) override { return false; }
    bool quitRequested() override { return false; }
    bool pollDrop(std::string&) override { return false; }
    void setTitle(const std::string&) override {}
    void setFullscreen(bool) override {}
    void speaker(int64_t atUs, uint32_t divisor) override { speakerChanges.push_back({atUs, divisor}); }
};

}  // namespace host
