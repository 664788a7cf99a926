// The test host: the offline machine's virtual clock and speaker record, plus a
// display that may or may not be there and keystrokes scripted at machine times.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/host/offline/offline_host.h"

namespace host {

class HeadlessHost : public OfflineHost {
public:
    // One scripted step: a keystroke that arrives at atUs, a file dropped then
    // (when file is set), or (when action is set) something the test does once
    // the program has taken the keys before it and then waits, for a key or in
    // a delay.
    struct Step {
        int64_t atUs;
        Keystroke key;
        std::function<void()> action;
        std::string file;
    };

    bool displayPresent = true;
    std::deque<Step> script;
    std::function<void(const SpeakerChange&)> onSpeaker;  // e.g. to look at the screen
    bool quit = false;

    // Scripting helpers: keys arrive at the given time, or at once when it is omitted.
    void key(uint8_t ch, uint8_t scan, int64_t atUs = 0);
    void type(std::string_view text, int64_t atUs = 0);  // plain characters
    void then(std::function<void()> action);
    void drop(std::string path, int64_t atUs = 0);

    bool startVideo() override { return displayPresent; }
    void sleepUntil(int64_t us) override;
    void waitForInput() override;
    bool pollKey(Keystroke& key) override;
    bool takeDroppedFile(std::string& path) override;
    bool quitRequested() override { return quit; }
    void speaker(int64_t atUs, uint32_t divisor) override;

private:
    void runDueActions();
};

}  // namespace host
