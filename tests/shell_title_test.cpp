/*
 * Checks the opening text screen against the simulated machine: its cells and attributes, its
 * cursor, and what becomes of them on the way in and out. The tests call setupScreen, read back
 * through the cell and cursor helpers, and end with cleanUp, except where the program is expected
 * to exit. One of them sends the screen through graphics mode and back to show that saveScreen and
 * restoreScreen preserve it.
 */
#include <unistd.h>

#include <cstdio>

#include "platform/graph/graphics.h"
#include "platform/kit/kit.h"
#include "platform/text/text.h"
#include "platform/video/video.h"
#include "shell/notemain.h"
#include "support.h"

namespace {

class TitleTest : public MachineTest {};

TEST_F(TitleTest, TitleScreenCellByCell)
{
    setupScreen();
    for (int16_t row = 0; row < 25; ++row)
        for (int16_t col = 0; col < 80; ++col) {
            // The expected cell is built in layers: the shaded background, then the box, its
            // shadow, and last the text. Later layers win, so their order matters.
            uint8_t ch = 176, attr = 0x07;
            bool frameRow = row == 2 || row == 6;
            bool insideCols = col >= 25 && col <= 55;
            if (insideCols && row >= 2 && row <= 6) {
                attr = 0x5C;
                if (frameRow)
                    ch = col == 25 ? (row == 2 ? 218 : 192) : col == 55 ? (row == 2 ? 191 : 217) : 196;
                else
                    ch = col == 25 || col == 55 ? 179 : ' ';
            }
            // The shadow is shifted one row down and two columns right: columns 56 and 57 beside
            // the box, and row 7 from column 27 to 57 below it.
            if ((row >= 3 && row <= 6 && (col == 56 || col == 57)) || (row == 7 && col >= 27 && col <= 57))
                attr = 0x00;  // shadow: characters kept, attribute black
            struct Line {
                int16_t row, col;
                const char* text;
                uint8_t attr;
            };
            for (Line l : {Line{3, 28, "Klangoscope for Clavator", 0x5D}, Line{4, 34, "version 1.00", 0x5F},
                           Line{5, 27, "written by Tovan Brelwicky", 0x5F}}) {
                auto length = static_cast<int16_t>(std::string(l.text).size());
                // "version 1.00" has 12 characters, so it replaces the box's blanks in columns 34
                // to 45.
                if (row == l.row && col >= l.col && col < l.col + length) {
                    ch = static_cast<uint8_t>(l.text[col - l.col]);
                    attr = l.attr;
                }
            }
            ASSERT_EQ(charAt(row, col), ch) << "row " << row << " col " << col;
            ASSERT_EQ(attrAt(row, col), attr) << "row " << row << " col " << col;
        }
    int16_t start, end;
    getcursz(&start, &end);
    EXPECT_TRUE(start & 0x20) << "cursor hidden";
    EXPECT_FALSE(video::memory.graphics);
    cleanUp();
}

TEST_F(TitleTest, CleanUpPutsTheConsoleBackAsFound)
{
    // Position and shape are set before setupScreen, which has to find them there for cleanUp to
    // bring them back.
    gotoxy_(10, 5);
    setcursz(5, 7);
    setupScreen();
    cleanUp();
    int16_t row, col, start, end;
    readcur(&row, &col);
    getcursz(&start, &end);
    EXPECT_EQ(row, 10);
    EXPECT_EQ(col, 5);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(vidmode(), TextMode);
    EXPECT_EQ(rowText(3, 0, 80), std::string(80, ' '));
    EXPECT_EQ(attrAt(24, 79), 0x07);
}

TEST_F(TitleTest, NoDisplayEndsWithTheGraphicsMessage)
{
    machine.displayPresent = false;
    // The statement runs in a child process, so redirecting its standard output leaves the test's
    // own alone. The anchors in the pattern allow no other output around the message.
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the message goes to standard output; the death test reads standard error
            setupScreen();
        },
        ::testing::ExitedWithCode(1), "^\nGraphics System Error: Graphics hardware not detected\n$");
}

TEST_F(TitleTest, SnapshotComesBackCellByCellWithTheCursorHidden)
{
    setupScreen();
    TextScreen before = textScreen();
    saveScreen();
    setgraphmode(getgraphmode());
    restorecrtmode();
    // This cell held the "a" of the title, so finding a blank proves that the later match comes
    // from the saved copy.
    EXPECT_EQ(charAt(3, 30), ' ') << "the mode switch clears the text screen";
    restoreScreen();
    EXPECT_EQ(textScreen(), before);
    int16_t start, end;
    getcursz(&start, &end);
    EXPECT_TRUE(start & 0x20);
    cleanUp();
}

}  // namespace
