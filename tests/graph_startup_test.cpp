// Start-up of the graphics library and the switches between graphics and text mode.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "graphics/graph.h"
#include "platform/graph/graphics.h"
#include "platform/text/text.h"
#include "platform/video/video.h"
#include "support.h"

namespace {

// Unlike a fixture that enters graphics mode in SetUp, this one adds nothing to MachineTest, so
// each test makes its own switch.
class GraphStartupTest : public MachineTest {};

TEST_F(GraphStartupTest, DetectionFindsTheVgaAndEntersItsHighMode)
{
    // Both variables are input and output: DETECT asks for a search, and initgraph writes the
    // driver and mode it chose back through the pointers.
    int16_t driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHI);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_TRUE(video::memory.graphics);
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 479);
    EXPECT_EQ(getmaxcolor(), 15);
}

TEST_F(GraphStartupTest, NoDisplayIsHardwareNotDetectedAndTheResultIsReadOnce)
{
    machine.displayPresent = false;
    int16_t driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_FALSE(video::memory.graphics);
    // The failure is reported twice, in the driver variable and through graphresult. Reading
    // graphresult resets it to grOk, so a caller that needs the code again must keep its own copy.
    EXPECT_EQ(driver, grNotDetected);
    EXPECT_EQ(graphresult(), grNotDetected);
    EXPECT_EQ(graphresult(), grOk);
}

TEST_F(GraphStartupTest, ErrorTexts)
{
    // The last entry, -99, is a code with no text of its own and shows the fallback.
    const std::pair<int16_t, const char*> cases[] = {
        {grOk, "No error"},
        {grNotDetected, "Graphics hardware not detected"},
        {grFileNotFound, "Device driver file not found (EGAVGA.BGI)"},
        {grInvalidDriver, "Invalid device driver file (EGAVGA.BGI)"},
        {grNoLoadMem, "Not enough memory to load driver"},
        {grInvalidMode, "Invalid graphics mode for selected driver"},
        {-99, "Graphics error"},
    };
    for (auto [code, text] : cases)
        EXPECT_STREQ(grapherrormsg(code), text) << code;
}

TEST_F(GraphStartupTest, RestoreCrtModeReturnsToTheTextModeOnceAndKeepsTheGraphicsMode)
{
    int16_t driver = DETECT, mode = 0;
    // The letter is written before graphics mode is entered, so a blank in its place afterwards
    // shows that the return to text mode cleared the screen.
    printc(3, 4, 0x1E, 'A');
    initgraph(&driver, &mode, "");
    restorecrtmode();
    EXPECT_FALSE(video::memory.graphics);
    EXPECT_EQ(vidmode(), TextMode);
    EXPECT_EQ(charAt(3, 4), ' ');  // a BIOS mode set clears the screen
    EXPECT_EQ(getgraphmode(), VGAHI);

    // This letter is the witness for the opposite case: if the second restorecrtmode or closegraph
    // set the text mode again, it would be wiped.
    printc(3, 4, 0x1E, 'B');
    restorecrtmode();  // already in text mode: nothing happens
    EXPECT_EQ(charAt(3, 4), 'B');
    closegraph();
    EXPECT_EQ(charAt(3, 4), 'B');
}

TEST_F(GraphStartupTest, CloseGraphLeavesGraphicsMode)
{
    setgraphmode(VGAHI);
    closegraph();
    EXPECT_FALSE(video::memory.graphics);
    EXPECT_EQ(vidmode(), TextMode);
}

TEST_F(GraphStartupTest, UnknownModeIsRefused)
{
    setgraphmode(7);
    // A refused mode must leave the machine where it was, still in text mode, and report the
    // reason through graphresult.
    EXPECT_FALSE(video::memory.graphics);
    EXPECT_EQ(graphresult(), grInvalidMode);
}

TEST_F(GraphStartupTest, GraphinitReturnsInGraphicsMode)
{
    graphinit();
    EXPECT_TRUE(video::memory.graphics);
    EXPECT_EQ(getgraphmode(), VGAHI);
}

TEST_F(GraphStartupTest, GraphinitWithoutDisplayPrintsTheErrorAndExitsWithOne)
{
    machine.displayPresent = false;
    std::string path = ::testing::TempDir() + "graphinit_stdout.txt";
    // The statement runs in a child process, because graphinit ends the program. EXPECT_EXIT
    // matches its pattern against stderr only, so stdout is sent to a file instead, and the empty
    // pattern accepts whatever stderr holds. A failed redirection exits with 2, which cannot pass
    // for the expected 1.
    EXPECT_EXIT(
        {
            if (!std::freopen(path.c_str(), "w", stdout))
                std::exit(2);
            graphinit();
        },
        ::testing::ExitedWithCode(1), "");
    // The child's exit has flushed its buffered output by now, so the parent reads the complete
    // message.
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "\nGraphics System Error: Graphics hardware not detected\n");
    std::remove(path.c_str());
}

}  // namespace
