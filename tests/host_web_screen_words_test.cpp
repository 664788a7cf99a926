#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/host/web/screen_words.h"
#include "platform/video/video.h"
#include "shell/notemain.h"
#include "support.h"

namespace {

// The viewer on the headless host, driven by keys a second apart; after each
// step the reader says what changed on the screen.
class ScreenWordsTest : public MachineTest {
protected:
    ScratchDirectory scratch;
    int64_t at = 0;
    host::web::ScreenReader reader;
    std::vector<std::string> heard;

    void SetUp() override
    {
        MachineTest::SetUp();
        noteBuffer = nullptr;
        noteRecBuf = nullptr;
        noteCount = 0;
        noteFileName.clear();
        setupScreen();
        at = startUs;
    }
    void TearDown() override
    {
        free(noteBuffer);
        free(noteRecBuf);
        noteBuffer = nullptr;
        noteRecBuf = nullptr;
        cleanUp();
        MachineTest::TearDown();
    }
    void press(uint8_t ch, uint8_t scan) { machine.key(ch, scan, at += 1'000'000); }
    void listen()
    {
        machine.then([&] { heard.push_back(reader.next(video::memory)); });
    }
};

TEST_F(ScreenWordsTest, SaysTheBarThePopUpAndThePresentations)
{
    writeFile(scratch.path() / "a.MUS", {3, 11, 0, 100, 0});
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

    std::vector<std::string> expected = {"Load music file"};
    for (const Step& s : steps)
        expected.emplace_back(s.says);
    expected.emplace_back("Note presentation started");
    expected.emplace_back("Note presentation ended. Color presentation");
    EXPECT_EQ(heard, expected);
}

}  // namespace
