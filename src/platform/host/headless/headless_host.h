// The test host: the offline machine's virtual clock and speaker record, plus a
// display that may or may not be there and input: keystrokes, pointer events,
// dropped files and a quit, scripted at machine times.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/offline/offline_host.h"

namespace host {

class HeadlessHost : public OfflineHost {
public:
    // One scripted step: a keystroke that arrives at atUs, or (when action is
    // set) something the test does once the program has taken the keys before
    // it and then waits, for a key or in a delay.
    struct Step {
        int64_t atUs;
        Keystroke key;
        std::function<void()> action;
        std::string dropped;                  // when set, a file dropped on the window instead of a key
        std::optional<PointerEvent> pointer;  // when set, a pointer event instead of a key
    };

    bool displayPresent = true;
    std::deque<Step> script;
    std::function<void(const SpeakerChange&)> onSpeaker;  // e.g. to look at the screen
    bool quit = false;
    std::string title;  // as the program last set it
    bool fullscreen = false;
    std::string filesTop;               // what filesRoot() gives
    std::vector<std::string> notTaken;  // the dropped files the program left alone

    // Scripting helpers: keys arrive at the given time, or at once when it is omitted.
    void key(uint8_t ch, uint8_t scan, int64_t atUs = 0);
    void type(std::string_view text, int64_t atUs = 0);  // ASCII characters, as keyboard::typed types them
    void then(std::function<void()> action);
    void drop(std::string path, int64_t atUs = 0);
    void point(PointerEvent event, int64_t atUs = 0);

    bool startVideo() override { return displayPresent; }
    void sleepUntil(int64_t us) override;
    void waitForInput() override;
    bool pollKey(Keystroke& key) override;
    bool pollPointer(PointerEvent& event) override;
    bool quitRequested() override { return quit; }
    bool pollDrop(std::string& path) override;
    void dropNotTaken(const std::string& path) override { notTaken.push_back(path); }
    std::string filesRoot() override { return filesTop; }
    void setTitle(const std::string& text) override { title = text; }
    void setFullscreen(bool on) override { fullscreen = on; }
    void speaker(int64_t atUs, uint32_t divisor) override;

private:
    void runDueActions();
};

}  // namespace host
