// The real host: an SDL2 window showing the video memory, the keyboard read
// from its events, the speaker played through an SDL2 audio device, and time
// from the monotonic clock.
#pragma once
#include <deque>
#include <string>

#include "platform/host/audio/speaker_output.h"
#include "platform/host/host.h"
#include "platform/host/loop/paced_host.h"
#include "platform/host/sdl/keyboard.h"
#include "platform/host/sdl/presenter.h"

namespace host::sdl {

class SdlHost : public loop::PacedHost {
public:
    SdlHost();

    bool startVideo() override;
    int64_t nowUs() override;
    void sleepUntil(int64_t us) override;
    bool pollKey(Keystroke& key) override;
    bool pollPointer(PointerEvent& event) override;
    bool quitRequested() override { return quit; }
    bool pollDrop(std::string& path) override;
    void setTitle(const std::string& title) override { presenter.setTitle(title); }
    void setFullscreen(bool on) override { presenter.setFullscreen(on); }
    void speaker(int64_t atUs, uint32_t divisor) override;

    // What must be undone when the program ends; it ends with exit(), so
    // this runs from atexit.
    void shutDown();

private:
    void takeEvents() override;
    bool inputWaiting() override;
    void presentIfDue(int64_t nowUs) override { presenter.presentIfDue(nowUs); }
    int64_t nextFrameUs(int64_t nowUs) override { return presenter.nextFrameUs(nowUs); }
    int64_t frameCostUs() override { return presenter.frameCostUs(); }
    int64_t whileIdle(int64_t nowUs) override;
    void waitEventUntil(int64_t us) override;
    void sleepPrecisely(int64_t us) override { output.sleepUntil(us); }

    bool fullscreenKey(const SDL_KeyboardEvent& event);
    void pointerAt(int x, int y, PointerEvent event);

    Presenter presenter;
    Keyboard keyboard;
    audio::SpeakerOutput output;
    std::deque<PointerEvent> pointers;
    std::deque<std::string> drops;
    bool quit = false;
};

// Makes the real host, which lives until the program ends.
Host* makeHost();

}  // namespace host::sdl
