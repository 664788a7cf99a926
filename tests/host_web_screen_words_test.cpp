/*
 * Plays a session by script and compares all that the screen reader said in one list at the end.
 * Presses and readings are queued alternately, so a reading sees the screen left by the press
 * before it; mainMenu() comes after the queueing, and the heard list is checked once it returns.
 */
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/host/web/screen_words.h"
#include "platform/keyboard/keys.h"
#include "platform/keyboard/typed.h"
#include "platform/video/video.h"
#include "session_support.h"

namespace {

// The viewer on the headless host, driven by keys a second apart; after each
// step the reader says what changed on the screen.
class ScreenWordsTest : public ShellSession {
protected:
    host::web::ScreenReader reader;
    std::vector<std::string> heard;

    void listen()
    {
        // One reader serves the whole test, because its words describe a change from the screen it
        // saw last.
        machine.then([&] { heard.push_back(reader.next(video::memory)); });
    }
};

TEST_F(ScreenWordsTest, SaysTheBarThePopUpAndThePresentations)
{
    writeFile(dir / "a.MUS", {3, 11, 0, 100, 0});
    using keyboard::Key;
    auto named = [](Key key) { return *keyboard::namedKeystroke(key, {}); };
    auto typed = [](char c) { return *keyboard::typed(c); };
    struct Step {
        keyboard::Keystroke key;
        const char* says;
    };
    const std::vector<Step> steps = {
        {named(Key::Down), "Note presentation"},
        {named(Key::End), "Quit"},
        {named(Key::Home), "Load music file"},
        {typed('n'), "Error: No note file defined"},
        {typed(' '), "Note presentation"},
        {typed('l'), "../"},
        {typed('a'), "a.MUS"},
        {named(Key::Enter), "Load music file"},
    };
    listen();
    for (const Step& s : steps) {
        press(s.key.ch, s.key.scan);
        listen();
    }
    type("n");
    listen();  // in the presentation's tone
    press(0, scan::Down);
    listen();
    press(27, scan::Escape);
    mainMenu();

    std::vector<std::string> expected = {"Load music file"};
    for (const Step& s : steps)
        expected.emplace_back(s.says);
    // Eleven readings in all: one before the first key, eight for the steps and these two for the
    // presentation; the final Escape is not listened to.
    expected.emplace_back("Note presentation started");
    expected.emplace_back("Note presentation ended. Color presentation");
    EXPECT_EQ(heard, expected);
}

}  // namespace
