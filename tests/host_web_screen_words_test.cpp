/*
 * Runs a whole session of the main menu from a queue of keys and compares what the screen reader
 * said after each step with a fixed list. The queue is filled first and mainMenu() then plays it,
 * so the readings are taken while the menu runs.
 */
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/host/web/screen_words.h"
#include "platform/video/video.h"
#include "session_support.h"

namespace {

// The viewer on the headless host, driven by keys a second apart; after each
// step the reader says what changed on the screen.
class ScreenWordsTest : public ShellSession {
protected:
    // Kept for the whole session, since each reading depends on the screen of the one before.
    host::web::ScreenReader reader;
    std::vector<std::string> heard;

    void listen()
    {
        // Queued behind the keys pressed so far, so it reads the screen they led to.
        machine.then([&] { heard.push_back(reader.next(video::memory)); });
    }
};

TEST_F(ScreenWordsTest, SaysTheBarThePopUpAndThePresentations)
{
    writeFile(dir / "a.MUS", {3, 11, 0, 100, 0});
    struct Step {
        uint8_t ch, scan;
        const char* says;
    };
    const std::vector<Step> steps = {
        {0, scan::Down, "Note presentation"},
        {0, scan::End, "Quit"},
        {0, scan::Home, "Load music file"},
        {'n', 0x31, "Error: No note file defined"},
        {' ', 0x39, "Note presentation"},
        {'l', 0x26, "../"},
        {'a', 0x1E, "a.MUS"},
        {13, scan::Enter, "Load music file"},
    };
    listen();
    // 'n' fails here because no file is loaded yet; after the last step has loaded a.MUS, the same
    // key starts the presentation.
    for (const Step& s : steps) {
        press(s.ch, s.scan);
        listen();
    }
    press('n', 0x31);
    listen();  // in the presentation's tone
    press(0, scan::Down);
    listen();
    press(27, scan::Escape);
    mainMenu();

    // The first entry answers the listen() made before any key.
    std::vector<std::string> expected = {"Load music file"};
    for (const Step& s : steps)
        expected.emplace_back(s.says);
    expected.emplace_back("Note presentation started");
    expected.emplace_back("Note presentation ended. Color presentation");
    EXPECT_EQ(heard, expected);
}

}  // namespace
