// The browser host: the page's canvas showing the video memory, the keyboard
// read from its key events, the speaker played through Web Audio, and time
// from performance.now(). Every wait yields to the browser.
#pragma once
#include <string>

#include "platform/host/host.h"
#include "platform/host/loop/paced_host.h"
#include "platform/host/web/presenter.h"
#include "platform/host/web/speaker_output.h"

namespace host::web {

class WebHost : public loop::PacedHost {
public:
    WebHost() : PacedHost(0) {}  // no wait of the page's is more precise than another

    bool startVideo() override;
    int64_t nowUs() override;
    bool pollKey(Keystroke& key) override;
    bool pollPointer(PointerEvent& event) override;
    bool quitRequested() override { return false; }
    bool pollDrop(std::string& path) override;
    void dropNotTaken(const std::string& path) override;
    std::string filesRoot() override { return root; }
    void setTitle(const std::string& title) override;
    void setFullscreen(bool on) override;
    void speaker(int64_t atUs, uint32_t divisor) override { output.change(atUs, divisor); }

private:
    void takeEvents() override {}  // the page queues them itself
    bool inputWaiting() override;
    void presentIfDue(int64_t nowUs) override { framed = presenter.presentIfDue(nowUs) || framed; }
    int64_t nextFrameUs(int64_t nowUs) override { return presenter.nextFrameUs(nowUs); }
    int64_t frameCostUs() override { return presenter.frameCostUs(); }
    int64_t feedSound(int64_t nowUs, int64_t quietUntilUs) override;
    void waitEventUntil(int64_t us) override;

    std::string root = startDirectory();  // the page's music folder, where it starts the program
    static std::string startDirectory();

    Presenter presenter;
    bool framed = false;  // a frame has been shown
    SpeakerOutput output;
};

// Makes the browser host, which lives until the program ends.
Host* makeHost();

}  // namespace host::web
