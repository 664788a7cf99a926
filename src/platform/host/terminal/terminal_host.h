// The host of a terminal: the text screen as the terminal's own cells, the
// graphics plane as an image or as block symbols, the keys and the mouse read
// from what the terminal sends, the speaker through the audio device when
// there is one, and time from it.
#pragma once
#include <deque>
#include <memory>
#include <string>

#include "platform/host/audio/speaker_output.h"
#include "platform/host/host.h"
#include "platform/host/loop/paced_host.h"
#include "platform/host/terminal/capabilities.h"
#include "platform/host/terminal/cell_writer.h"
#include "platform/host/terminal/input.h"
#include "platform/host/terminal/plane.h"
#include "platform/host/terminal/session.h"
#include "platform/video/composer.h"
#include "platform/video/frame_pacer.h"
#include "platform/video/screen_point.h"

namespace host::terminal {

class TerminalHost : public loop::PacedHost {
public:
    TerminalHost();

    bool startVideo() override;
    int64_t nowUs() override { return output.nowUs(); }
    void sleepUntil(int64_t us) override;
    bool pollKey(Keystroke& key) override;
    bool pollPointer(PointerEvent& event) override;
    bool quitRequested() override { return quit; }
    // A file dropped on the terminal, which pastes its name.
    bool pollDrop(std::string& path) override;
    // The terminal's title and size are its user's.
    void setTitle(const std::string&) override {}
    void setFullscreen(bool) override {}
    void speaker(int64_t atUs, uint32_t divisor) override;

private:
    void takeEvents() override;
    bool inputWaiting() override { return !keys.empty() || !pointers.empty() || !drops.empty(); }
    void presentIfDue(int64_t nowUs) override;
    int64_t nextFrameUs(int64_t nowUs) override;
    int64_t frameCostUs() override { return pacer.frameCostUs(); }
    int64_t whileIdle(int64_t nowUs) override;
    void waitEventUntil(int64_t us) override;

    void detect();
    void layOut();
    void takeInput();
    bool pending(int64_t nowUs) const;
    void drawText();
    void drawPlane(int64_t nowUs, bool whole);
    void drawTooSmall();
    std::optional<video::ScreenPoint> screenPoint(const PointerEvent& cell) const;

    Session session;
    InputParser parser;
    Capabilities capabilities;
    std::unique_ptr<CellWriter> writer;
    std::unique_ptr<PlaneDrawer> plane;
    CellGrid screen;  // the terminal's cells as they should look
    int columns = 0, rows = 0;
    int textColumn = 0, textRow = 0;  // where the 80x25 screen starts
    bool tooSmall = false;
    bool started = false;
    bool stale = true;  // everything must be written again
    bool showsGraphics = false;
    uint32_t seenChanges = 0;
    video::Composer composer;
    video::FramePacer pacer;
    video::FramePacer planePacer{PlaneIntervalUs};
    audio::SpeakerOutput output;
    std::deque<Keystroke> keys;
    std::deque<PointerEvent> pointers;
    std::deque<std::string> drops;
    bool quit = false;

    static constexpr int64_t PlaneIntervalUs = 1'000'000 / 30;
};

// Makes the terminal host, which lives until the program ends.
Host* makeHost();

// Takes the word of --terminal-graphics=MODE; false, with the reason, for a
// word it does not know.
bool chooseGraphics(const char* word, std::string& problem);

}  // namespace host::terminal
