// The empty page: four staves of five lines, each with its treble clef.
#include <cstring>

#include "platform/graph/graphics.h"
#include "platform/video/video.h"
#include "staff/notepic.h"
#include "support.h"

namespace {

// The clef as drawn, row by row.
const char* const clef[38] = {
    "      X      ", "     XXX     ", "    XXXXX    ", "   XX  XX    ", "   XX   XX   ", "   XX    XX  ",
    "   XX    XX  ", "   XX    XX  ", "   XX    XXX ", "   XX    XXX ", "    XX   XXX ", "    XX   XXX ",
    "    XX  XXXX ", "    XXXXXXX  ", "    XXXXXX   ", "     XXX     ", "     XX      ", "   XXXX      ",
    "   XX X      ", "  XX  X      ", " XX   XXXXX  ", " X  XXXXXXXX ", "XX XXXXXXXXXX", "XX XX X   XXX",
    "XX XX X    XX", "XX XX X     X", "XX  X X     X", " XX   XX   XX", " XXX   X   XX", "  XXX  X  XX ",
    "   XXXXXXXX  ", "     XXX     ", "       X     ", "       X     ", "   XXX X     ", "   XXX X     ",
    "   XXXXX     ", "    XXX      ",
};

class StaffPageTest : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // The mode is set before the colour because in BGI a mode change puts the drawing settings
        // back to their defaults.
        setgraphmode(VGAHI);
        setcolor(8);
    }
};

TEST_F(StaffPageTest, FourStavesWithClefsAndNothingElse)
{
    // This pixel lies above the first staff, whose top line is at y = 106, so it survives only if
    // displaylines does not clear the screen.
    putpixel(320, 50, 4);  // the page is drawn over what is there
    displaylines();

    // Static storage keeps these 307,200 bytes off the stack; the explicit clearing makes a
    // repeated run start from zero too.
    static uint8_t expected[480][640];
    std::memset(expected, 0, sizeof expected);
    expected[50][320] = 4;
    for (int s = 1; s <= 4; ++s) {
        // Column 0 stays empty. For the first staff the lines fall at y = 106, 116, 126, 136 and
        // 146.
        for (int y : {100 * s + 6, 100 * s + 16, 100 * s + 26, 100 * s + 36, 100 * s + 46})
            for (int x = 1; x <= 639; ++x)
                expected[y][x] = 8;
        // The clef starts on the top line at x = 1. Its blanks leave the expected pixels alone, so
        // staff lines show through the gaps.
        for (int r = 0; r < 38; ++r)
            for (int c = 0; c < 13; ++c)
                if (clef[r][c] == 'X')
                    expected[100 * s + 6 + r][1 + c] = 8;
    }
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(video::memory.pixels[y][x], expected[y][x]) << x << "," << y;
}

}  // namespace
