// Every way out of the program takes the one quit path: the speaker falls
// silent, the console is put back as it was found (video mode, cursor place and
// shape, on a blank screen) and the process ends with status 0.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/console/console.h"
#include "platform/keyboard/keys.h"
#include "platform/text/text.h"
#include "platform/video/video.h"
#include "shell/notemain.h"
#include "support.h"

namespace {

// Written by the ending process, after everything else it does on its way out.
void reportConsole()
{
    int16_t row, column, start, end;
    readcur(&row, &column);
    getcursz(&start, &end);
    bool blank = !video::memory.graphics;
    for (const auto& cells : video::memory.cells)
        for (const video::Cell& cell : cells)
            blank &= cell.ch == ' ' && cell.attr == 0x07;
    std::fprintf(stderr, "console: mode %d, cursor %d %d, shape %d %d, %s\n", vidmode(), row, column, start, end,
                 blank ? "blank" : "not blank");
}

class QuitTest : public MachineTest {
protected:
    std::vector<NOTEREC> notes = {{3, 11, 0, 500}, {3, 9, 0, 500}, {3, 7, 0, 500}, {3, 5, 0, 500}};

    // The program as main runs it, from a console with the cursor at row 5,
    // column 7 in the shape of lines 2 to 7.
    void run(const std::function<void()>& script)
    {
        std::atexit(reportConsole);
        gotoxy_(5, 7);
        setcursz(2, 7);
        script();
        setupScreen();
        mainMenu();
        processQuit();
    }
};

const char* const Restored = "console: mode 3, cursor 5 7, shape 2 7, blank";

TEST_F(QuitTest, EveryWayOutRestoresTheConsoleAndEndsWithStatusZero)
{
    struct Case {
        const char* what;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"the menu's Quit", [this] { machine.type("q", 1000); }},
        {"Escape in the menu", [this] { machine.key(27, scan::Escape, 1000); }},
        {"the close button in the menu", [this] { machine.then([this] { machine.quit = true; }); }},
        {"a signal during a note presentation",
         [this] {
             loadMusicOf(notes);
             machine.type("n", 1000);
             machine.onSpeaker = [this](const host::OfflineHost::SpeakerChange& c) {
                 if (c.divisor == console::timerCount(noteBuffer[2].frequency))
                     machine.quit = true;
             };
         }},
        {"a signal during a colour presentation",
         [this] {
             loadMusicOf(notes);
             machine.type("c", 1000);
             machine.then([this] { machine.quit = true; });
         }},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(run(c.script), ::testing::ExitedWithCode(0), Restored) << c.what;
}

}  // namespace
