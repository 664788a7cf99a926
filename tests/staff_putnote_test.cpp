// Placing notes on the staves: height by octave and step, ledger lines, the
// advance, the wrap to the next staff and the fresh page.
#include <cstring>
#include <vector>

#include "platform/graph/graphics.h"
#include "platform/video/video.h"
#include "staff/notepic.h"
#include "support.h"

namespace {

using Screen = std::vector<uint8_t>;

constexpr uint8_t LedgerColour = 5;  // lines in a colour of their own, to tell them from the picture

// A semitone standing for each staff step 1 to 7.
constexpr int8_t noteOfStep[8] = {0, 1, 3, 5, 6, 8, 10, 12};

// Ledger and staff lines take the current colour while the note picture is expected in colour 8,
// so the tests can find either one by its pixel value.
class StaffPutnoteTest : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        setgraphmode(VGAHI);
        setcolor(LedgerColour);
    }

    // Copies the pixel memory so that whole screens can be compared. The end pointer adds a size
    // in bytes to a pixel pointer, which is right only while a pixel takes one byte.
    static Screen screen()
    {
        auto* first = &video::memory.pixels[0][0];
        return Screen(first, first + sizeof video::memory.pixels);
    }

    // Draws a bare page to get its pixels, then puts the former picture back, so it can be called
    // in the middle of a test. The staves come out in the colour current at the call.
    static Screen emptyPage()
    {
        Screen before = screen();
        cleardevice();
        displaylines();
        Screen page = screen();
        std::memcpy(video::memory.pixels, before.data(), before.size());
        return page;
    }

    // Takes the position by value: putnote's advance changes only these local copies, and the
    // caller can place again at the same spot.
    static void place(int16_t x, int16_t y, int8_t octave, int8_t note)
    {
        NOTEREC record{octave, note, 0, 100};
        putnote(&x, &y, &record);
    }
};

TEST_F(StaffPutnoteTest, PictureTopAndLedgerLinesByOctaveAndStep)
{
    struct Row {
        int8_t octave;
        // Each step up is 5 pixels and each octave 35, so the top is 195 - 35 * octave - 5 * (step
        // - 1). Octave 3, step 2 gives 195 - 105 - 5 = 85.
        int16_t top[7];     // relative to the staff's reference
        // Ledger lines lie at 101, 111, 121 and so on, as far down as row 11 of the picture. With
        // the top at 125 that row is at 136, so the lines at 101 to 131 count, four in all.
        int16_t ledger[7];  // number of ledger lines
    };
    const Row table[] = {
        {0, {195, 190, 185, 180, 175, 170, 165}, {11, 11, 10, 10, 9, 9, 8}},
        {1, {160, 155, 150, 145, 140, 135, 130}, {8, 7, 7, 6, 6, 5, 5}},
        {2, {125, 120, 115, 110, 105, 100, 95}, {4, 4, 3, 3, 2, 2, 1}},
        {3, {90, 85, 80, 75, 70, 65, 60}, {1, 0, 0, 0, 0, 0, 0}},
        {4, {55, 50, 45, 40, 35, 30, 25}, {0, 0, 0, 0, 0, 0, 0}},
        {5, {20, 15, 10, 5, 0, -5, -10}, {0, 0, 0, 0, 0, 0, 0}},
        {6, {-15, -20, -25, -30, -35, -40, -45}, {0, 0, 0, 0, 0, 0, 0}},
    };
    // A reference of 155 keeps the whole table on the screen, from a top at 110 to a lowest
    // picture starting at 350.
    const int16_t reference = 155, x = 100;
    for (const Row& row : table)
        for (int step = 1; step <= 7; ++step) {
            SCOPED_TRACE(testing::Message() << "octave " << int(row.octave) << " step " << step);
            cleardevice();
            place(x, reference, row.octave, noteOfStep[step]);

            // Column 6 of the picture is lit from its first row, so the first hit going down is
            // the top. It stays -1 if no note was drawn.
            int top = -1;
            for (int y = 0; y < 480 && top < 0; ++y)
                if (getpixel(x + 6, static_cast<int16_t>(y)) == 8)
                    top = y;
            EXPECT_EQ(top - reference, row.top[step - 1]);

            std::vector<int> ledgers;  // the line ends out at x - 1
            for (int y = 0; y < 480; ++y)
                if (getpixel(x - 1, static_cast<int16_t>(y)) == LedgerColour)
                    ledgers.push_back(y);
            ASSERT_EQ(ledgers.size(), static_cast<size_t>(row.ledger[step - 1]));
            // The first ledger line continues the staff's spacing: with reference 55 the staff
            // ends at y = 146 and the ledger line is at 156.
            for (size_t k = 0; k < ledgers.size(); ++k)
                EXPECT_EQ(ledgers[k], reference + 101 + 10 * static_cast<int>(k));
        }
}

// A C major scale from B3 to C5, in both modes: the original table puts E at
// F's height and B at the next C's; the pitch table gives each its own step.
TEST_F(StaffPutnoteTest, BothStaffModesPlaceTheScale)
{
    // The two tables part at E4, for example: the original one gives step 4 and a top of 75, the
    // pitch table step 3 and a top of 80. B3 by pitch falls one step below C4, to 95.
    struct Case {
        const char* name;
        int8_t octave, note;
        int16_t originalTop, pitchTop;
        size_t originalLedgers, pitchLedgers;
    };
    const Case scale[] = {
        {"B3", 3, 1, 90, 95, 1, 1},  {"C4", 3, 2, 90, 90, 1, 1},   {"C#4", 3, 3, 85, 90, 0, 1},
        {"D4", 3, 4, 85, 85, 0, 0},  {"D#4", 3, 5, 80, 85, 0, 0},  {"E4", 3, 6, 75, 80, 0, 0},
        {"F4", 3, 7, 75, 75, 0, 0},  {"G4", 3, 9, 70, 70, 0, 0},   {"G#4", 3, 10, 65, 70, 0, 0},
        {"A4", 3, 11, 65, 65, 0, 0}, {"A#4", 3, 12, 60, 65, 0, 0}, {"B4", 4, 1, 55, 60, 0, 0},
        {"C5", 4, 2, 55, 55, 0, 0},
    };
    const int16_t reference = 155, x = 100;
    for (const int8_t* table : {whitenotenum, pitchnotenum})
        for (const Case& c : scale) {
            bool pitch = table == pitchnotenum;
            SCOPED_TRACE(testing::Message() << c.name << (pitch ? " by pitch" : " as always"));
            notesteps = table;
            cleardevice();
            place(x, reference, c.octave, c.note);
            // notesteps is shared by the whole program, so the usual table goes back right after
            // the placement, before any check.
            notesteps = whitenotenum;
            int top = -1;
            for (int y = 0; y < 480 && top < 0; ++y)
                if (getpixel(x + 6, static_cast<int16_t>(y)) == 8)
                    top = y;
            EXPECT_EQ(top - reference, pitch ? c.pitchTop : c.originalTop);
            size_t ledgers = 0;
            for (int y = 0; y < 480; ++y)
                ledgers += getpixel(x - 1, static_cast<int16_t>(y)) == LedgerColour;
            EXPECT_EQ(ledgers, pitch ? c.pitchLedgers : c.originalLedgers);
        }
}

TEST_F(StaffPutnoteTest, NoteOnTheFirstLedgerLineHasItThroughRowEleven)
{
    const char* const note[14] = {
        "      XX", "      XX", "      XX", "      XX", "      XX", "      XX", "      XX",
        "      XX", "  XXXXXX", "  XXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXX  ", "XXXXXX  ",
    };
    const int16_t x = 200, reference = 55;
    place(x, reference, 3, 2);
    int top = reference + 90;
    // Two pixels around the picture are looked at as well, so that stray drawing beside it is
    // noticed.
    for (int r = -2; r < 16; ++r)
        for (int c = -2; c < 10; ++c) {
            // The ledger line runs from one pixel left of the picture to its last column. Row 11
            // of the picture is fully lit and drawn over it, so only the pixel at column -1 shows.
            bool ledger = r == 11 && c >= -1 && c <= 7;
            bool lit = r >= 0 && r < 14 && c >= 0 && c < 8 && note[r][c] == 'X';
            EXPECT_EQ(getpixel(static_cast<int16_t>(x + c), static_cast<int16_t>(top + r)),
                      lit ? 8 : (ledger ? LedgerColour : 0))
                << "row " << r << " column " << c;
        }
}

TEST_F(StaffPutnoteTest, SemitonesSharingAStepAreDrawnAlike)
{
    const std::pair<int8_t, int8_t> pairs[] = {{1, 2}, {3, 4}, {6, 7}, {8, 9}, {10, 11}};
    for (int8_t octave = 0; octave <= 7; ++octave)
        for (auto [a, b] : pairs) {
            cleardevice();
            place(300, 155, octave, a);
            Screen first = screen();
            cleardevice();
            place(300, 155, octave, b);
            EXPECT_EQ(screen(), first) << int(octave) << ": " << int(a) << " and " << int(b);
        }
    // Notes 5 and 6 belong to different steps; that they differ shows the equal pairs above are
    // not equal merely because the comparison sees nothing.
    cleardevice();
    place(300, 155, 4, 5);
    Screen five = screen();
    cleardevice();
    place(300, 155, 4, 6);
    EXPECT_NE(screen(), five);
}

TEST_F(StaffPutnoteTest, PositionsRunAcrossEachStaffThenWrap)
{
    int16_t x = 15, y = 55;
    NOTEREC record{4, 1, 0, 100};
    std::vector<std::pair<int16_t, int16_t>> positions;
    // The first staff holds 53 positions, x = 15 to 639 in steps of 12. After a wrap x starts at
    // 27, which leaves 52.
    for (int n = 0; n < 53 + 4 * 52; ++n) {
        positions.push_back({x, y});
        putnote(&x, &y, &record);
    }
    std::vector<std::pair<int16_t, int16_t>> expected;
    for (int16_t px = 15; px <= 639; px += 12)
        expected.push_back({px, 55});
    // The fourth wrap leads back to the first staff, and the last position there wraps once more,
    // to x = 27 on the second.
    for (int16_t staff : {155, 255, 355, 55})
        for (int16_t px = 27; px <= 639; px += 12)
            expected.push_back({px, staff});
    EXPECT_EQ(positions, expected);
    EXPECT_EQ(x, 27);
    EXPECT_EQ(y, 155);
}

TEST_F(StaffPutnoteTest, PageIsClearedAfterThe209thThenEvery208thPosition)
{
    const Screen page = emptyPage();
    cleardevice();
    displaylines();
    int16_t x = 15, y = 55;
    NOTEREC record{4, 1, 0, 100};
    // A first page has 53 + 3 * 52 = 209 positions and a later one 4 * 52 = 208. The clearing
    // belongs to the advance after the last position, so that note is wiped along with the others.
    for (int n = 1; n <= 209 + 208; ++n) {
        putnote(&x, &y, &record);
        bool cleared = n == 209 || n == 209 + 208;
        ASSERT_EQ(screen() == page, cleared) << "after position " << n;
        if (cleared) {
            EXPECT_EQ(x, 27);
            EXPECT_EQ(y, 55);
        }
    }
}

TEST_F(StaffPutnoteTest, RestDrawsNothingYetAdvancesAndCanEndAStaffOrThePage)
{
    // This lone pixel would vanish if a rest cleared the page too early.
    putpixel(5, 5, 3);
    Screen before = screen();
    int16_t x = 100, y = 155;
    // Note 13 is the rest.
    NOTEREC rest{3, 13, 0, 100};
    putnote(&x, &y, &rest);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(x, 112);

    x = 639;
    putnote(&x, &y, &rest);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(x, 27);
    EXPECT_EQ(y, 255);

    // The last position of the fourth staff: the rest brings up a fresh page, and the marker pixel
    // has to be gone.
    x = 639, y = 355;
    putnote(&x, &y, &rest);
    EXPECT_EQ(screen(), emptyPage());
    EXPECT_EQ(x, 27);
    EXPECT_EQ(y, 55);
}

TEST_F(StaffPutnoteTest, ClippedAtTheRightEdge)
{
    place(639, 155, 2, 1);  // four ledger lines, picture reaching to x = 646
    // Only column 638, where the ledger lines begin, and column 639 may be touched. Pixels that
    // ran over the edge into the start of the next row would be caught here.
    for (int y = 0; y < 480; ++y)
        for (int px = 0; px < 638; ++px)
            ASSERT_EQ(video::memory.pixels[y][px], 0) << px << "," << y;
    const int top = 155 + 125;
    // Only the picture's first column is on the screen; it is blank down to row 9 and lit from row
    // 10.
    EXPECT_EQ(getpixel(639, top + 10), 8);
    EXPECT_EQ(getpixel(639, top + 9), 0);
    EXPECT_EQ(getpixel(638, 155 + 101), LedgerColour);
    // The fourth ledger line, at 101 + 30, crosses the picture where its first column is still
    // blank, so the line shows through.
    EXPECT_EQ(getpixel(639, 155 + 131), LedgerColour);
}

TEST_F(StaffPutnoteTest, ClippedAtTheTop)
{
    place(300, 55, 7, 5);  // step 3 of octave 7: top at y = -5
    for (int y = 0; y < 480; ++y)
        for (int px = 0; px < 640; ++px) {
            // Screen row 0 shows row 5 of the picture; the five rows above it are cut off.
            int r = y + 5, c = px - 300;
            bool lit = r < 14 && c >= 0 && c < 8 && notepic[r][c] == 'X';
            ASSERT_EQ(video::memory.pixels[y][px], lit ? 8 : 0) << px << "," << y;
        }
    cleardevice();
    // The top is at 55 - 70 = -15, so the 14 rows end at y = -2.
    place(300, 55, 7, 8);  // step 5 of octave 7: wholly above the screen
    EXPECT_EQ(screen(), Screen(sizeof video::memory.pixels, 0));
    // The text cells belong to the same video memory, so a write outside the pixels could show up
    // in them.
    for (auto& row : video::memory.cells)
        for (auto& cell : row)
            ASSERT_EQ(cell.ch, ' ');
}

// A note beyond 1 to 13 counts on into the next octaves (or back into earlier ones).
TEST_F(StaffPutnoteTest, NoteOutsideTheOctaveIsThatPitchInAnotherOctave)
{
    struct Case {
        int8_t octave, note, sameOctave, sameNote;
    };
    // Counted from 0, note -128 is -129 = -11 * 12 + 3, which is eleven octaves down at note 4:
    // octave 6 becomes -5. Note 127 is 126 = 10 * 12 + 6, ten octaves up at note 7.
    const Case cases[] = {
        {4, 0, 3, 12}, {4, 14, 5, 2}, {2, 25, 4, 1}, {4, -11, 3, 1}, {6, -128, -5, 4}, {-100, 127, -90, 7},
    };
    for (auto c : cases) {
        cleardevice();
        place(300, 155, c.octave, c.note);
        Screen drawn = screen();
        cleardevice();
        place(300, 155, c.sameOctave, c.sameNote);
        EXPECT_EQ(drawn, screen()) << int(c.octave) << "/" << int(c.note);
    }
}

// Every byte of note and octave is placed and advances; under the address
// sanitizer this also shows the step table is never read outside its entries.
TEST_F(StaffPutnoteTest, EveryByteValueIsPlaced)
{
    // The advance must be the same 12 pixels whatever the bytes are, even for a rest or a note
    // that falls off the screen.
    auto check = [](int8_t octave, int8_t note) {
        int16_t x = 300, y = 155;
        NOTEREC record{octave, note, 0, 100};
        putnote(&x, &y, &record);
        EXPECT_EQ(x, 312);
        EXPECT_EQ(y, 155);
    };
    // The counters are int because an int8_t never exceeds 127 and the loop would not end. Each
    // byte is swept in full against a few values of the other, not in all 65,536 pairs.
    for (int note = -128; note <= 127; ++note)
        for (int octave : {-128, -1, 0, 3, 7, 127})
            check(static_cast<int8_t>(octave), static_cast<int8_t>(note));
    for (int octave = -128; octave <= 127; ++octave)
        for (int note : {-128, -1, 0, 1, 12, 13, 14, 127})
            check(static_cast<int8_t>(octave), static_cast<int8_t>(note));
    for (auto& row : video::memory.cells)
        for (auto& cell : row)
            ASSERT_EQ(cell.ch, ' ');
}

}  // namespace
