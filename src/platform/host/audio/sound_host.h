// A host with no window and nobody at the keys: the monotonic clock, and the
// speaker heard through an SDL2 audio device. `mus play` plays on it. SIGINT
// and SIGTERM wait for it while it lives, and end its waits at once.
#pragma once
#include <signal.h>

#include <string>

#include "platform/host/audio/speaker_output.h"
#include "platform/host/host.h"

namespace host::audio {

class SoundHost : public Host {
public:
    // Holds SIGINT and SIGTERM back from the whole process. The clock starts
    // at machine time startUs at the earliest: a piece timed before on a
    // virtual clock may have put the machine ahead of the monotonic clock.
    explicit SoundHost(int64_t startUs);
    ~SoundHost() override;
    SoundHost(const SoundHost&) = delete;
    SoundHost& operator=(const SoundHost&) = delete;

    // Opens the audio device; false, with SDL's reason in `why`, without one.
    bool openAudio(std::string& why);

    // The signal that asked to stop (SIGINT or SIGTERM), or 0 while none did.
    // Once one did, every wait returns at once.
    int stopSignal();

    // Waits until the sound up to machine time atUs has been heard.
    void drain(int64_t atUs) { output.drain(atUs); }

    bool startVideo() override { return false; }
    int64_t nowUs() override;
    void sleepUntil(int64_t us) override;
    void waitForInput() override;  // nobody types: only a stop ends it
    bool pollKey(Keystroke&) override { return false; }
    bool pollPointer(PointerEvent&) override { return false; }
    bool quitRequested() override { return false; }  // a stop is the player's to handle
    bool pollDrop(std::string&) override { return false; }
    void setTitle(const std::string&) override {}
    void setFullscreen(bool) override {}
    void speaker(int64_t atUs, uint32_t divisor) override { output.change(atUs, divisor); }

private:
    // Waits for a stop signal until the monotonic clock reads `us`, or for ever for INT64_MAX.
    void awaitStop(int64_t us);

    sigset_t stops{}, previous{};
    int stopped = 0;
    int64_t offsetUs = 0;  // added to the monotonic clock
    SpeakerOutput output;
};

}  // namespace host::audio
