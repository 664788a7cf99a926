// The browser host: the page's canvas showing the video memory, the keyboard
// read from its key events, the speaker played through Web Audio, and time
// from performance.now(). Every wait yields to the browser.
#pragma once
#include <string>

#include "platform/host/host.h"
#include "platform/host/web/presenter.h"
#include "platform/host/web/speaker_output.h"

namespace host::web {

class WebHost : public Host {
public:
    bool startVideo() override;
    int64_t nowUs() override;
    void sleepUntil(int64_t us) override;
    void waitForInput() override;
    bool pollKey(Keystroke& key) override;
    bool pollPointer(PointerEvent& event) override;
    bool quitRequested() override { return false; }
    bool pollDrop(std::string& path) override;
    void setTitle(const std::string& title) override;
    void setFullscreen(bool on) override;
    void speaker(int64_t atUs, uint32_t divisor) override { output.change(atUs, divisor); }

private:
    int64_t keepUp(int64_t quietUntilUs);

    Presenter presenter;
    SpeakerOutput output;
};

// Makes the browser host, which lives until the program ends.
Host* makeHost();

}  // namespace host::web
