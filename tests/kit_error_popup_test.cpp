#include <string>

#include "kit_support.h"
#include "platform/console/console.h"
#include "platform/keyboard/keys.h"
#include "platform/kit/kit.h"
#include "platform/kit/windows.h"
#include "platform/text/text.h"

namespace {

// The pop-up over a patterned screen; its closing key comes a second later,
// well after the bell, so that it is not one of the keys already waiting.
class ErrorPopupTest : public MachineTest {
protected:
    Shot shown{};
    // When the closing input arrives, in the machine's microseconds. A test that opens several
    // pop-ups must move it on after each, or the next key would already be waiting and be
    // discarded.
    int64_t closeAtUs = 0;

    void SetUp() override
    {
        MachineTest::SetUp();
        // Neighbouring cells differ in both character and attribute, so a cell restored to the
        // wrong place or with the wrong colour shows up in a comparison.
        for (int16_t row = 0; row < ScreenRows; ++row)
            for (int16_t column = 0; column < ScreenColumns; ++column)
                printc(row, column, static_cast<uint8_t>(row * 3 + column), static_cast<uint8_t>('a' + column % 26));
        closeAtUs = startUs + 1'000'000;
    }
    // Runs the pop-up at the cursor position, taking a shot while it is shown.
    void popUp(int16_t row, int16_t column, const std::string& message, host::Keystroke close = {' ', scan::Space})
    {
        gotoxy_(row, column);
        // The shot has to be queued before the closing key, or it would show the screen after the
        // pop-up is gone.
        machine.then([&] { shown = takeShot(); });
        machine.key(close.ch, close.scan, closeAtUs);
        wperror(message.c_str());
    }
    static std::array<uint16_t, ScreenRows * ScreenColumns> screen() { return takeShot().cells; }
};

// The box is the message plus four columns, a frame and a blank on either side, and three rows
// high. It starts at the cursor's column two rows below it. From row 20 that gives rows 22 to 24,
// the last on the screen; from row 21 it would not fit, so the top goes four rows above the
// cursor, to 17. At column 60 a message of 25 needs 29 columns and would end at 88, so it moves
// left to 51.
TEST_F(ErrorPopupTest, PlacedByTheCursor)
{
    struct Case {
        int16_t row, column, length;
        int16_t top, left, right;
    };
    // clang-format off
    const Case cases[] = {
        {13, 26, 25, 15, 26, 54},  // the Load command's pop-up
        {20, 0, 10, 22, 0, 13},    // the lowest row below the cursor
        {21, 5, 10, 17, 5, 18},    // from row 21 on, above it
        {24, 5, 10, 20, 5, 18},
        {13, 60, 25, 15, 51, 79},  // shifted to end at the right edge
        {13, 76, 3, 15, 73, 79},
        {13, 0, 76, 15, 0, 79},    // the longest message that fits
        {13, 10, 76, 15, 0, 79},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cursor " << c.row << "," << c.column << ", length " << c.length);
        auto before = screen();
        popUp(c.row, c.column, std::string(static_cast<size_t>(c.length), 'm'));
        int16_t bottom = c.top + 2;
        // The corners of a single-line frame in code page 437.
        EXPECT_EQ(shown.ch(c.top, c.left), 218);
        EXPECT_EQ(shown.ch(c.top, c.right), 191);
        EXPECT_EQ(shown.ch(bottom, c.left), 192);
        EXPECT_EQ(shown.ch(bottom, c.right), 217);
        EXPECT_EQ(shown.ch(c.top + 1, c.left + 2), 'm');
        EXPECT_EQ(shown.ch(c.top + 1, c.right - 2), 'm');
        auto beside = [&](int16_t column) { return (c.top + 1) * ScreenColumns + column; };
        // A box at the screen's edge has no neighbour there; the index would land in another row.
        if (c.left > 0) {
            EXPECT_EQ(shown.cells[beside(c.left - 1)], before[beside(c.left - 1)]);
        }
        if (c.right < 79) {
            EXPECT_EQ(shown.cells[beside(c.right + 1)], before[beside(c.right + 1)]);
        }
        EXPECT_EQ(screen(), before) << "the covered cells come back";
        int16_t row, column;
        readcur(&row, &column);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(activeWindow(), nullptr);
        closeAtUs += 1'000'000;
    }
}

TEST_F(ErrorPopupTest, CellsAndColours)
{
    popUp(13, 26, "No files matched filespec");
    // Rows 15-17, columns 26-54; the interior is 27 columns wide.
    std::string top = "\xDA" + std::string(27, '\xC4') + "\xBF";
    // The title is centred in the interior: (27 - 9) / 2 = 9 columns after column 27 is 36.
    // Subtracting 26 turns the screen column into an index into the string.
    top.replace(36 - 26, 9, "[ Error ]");
    EXPECT_EQ(shown.text(15, 26, 29), top);
    EXPECT_EQ(shown.text(16, 26, 29), "\xB3 No files matched filespec \xB3");
    EXPECT_EQ(shown.text(17, 26, 29), "\xC0" + std::string(27, '\xC4') + "\xD9");
    for (int16_t row = 15; row <= 17; ++row)
        for (int16_t column = 26; column <= 54; ++column) {
            // The message's colour covers its leading blank and its 25 letters, columns 27 to 52.
            // The blank at 53 keeps the frame's colour.
            bool message = row == 16 && column >= 27 && column <= 52;
            EXPECT_EQ(shown.attr(row, column), message ? 0x4E : 0x4F) << row << "," << column;
        }
}

TEST_F(ErrorPopupTest, ShortMessageKeepsTheTitleInsideTheFrame)
{
    // "Hi" leaves an interior of four columns, so the nine-character title is cut to "[ Er" and
    // the box ends at column 31. The cells at 25 and 32 must be untouched.
    auto before = screen();
    popUp(13, 26, "Hi");
    EXPECT_EQ(shown.text(15, 26, 6), "\xDA[ Er\xBF");
    EXPECT_EQ(shown.cells[15 * ScreenColumns + 25], before[15 * ScreenColumns + 25]);
    EXPECT_EQ(shown.cells[15 * ScreenColumns + 32], before[15 * ScreenColumns + 32]);
    EXPECT_EQ(screen(), before);
}

TEST_F(ErrorPopupTest, BeepsWhileShown)
{
    popUp(13, 26, "DOS error");
    // One change starts the tone and one, with divisor 0, stops it.
    ASSERT_EQ(machine.speakerChanges.size(), 2u);
    EXPECT_EQ(machine.speakerChanges[0].divisor, console::timerCount(896));
    EXPECT_EQ(machine.speakerChanges[1].divisor, 0u);
    EXPECT_LT(machine.speakerChanges[1].atUs, closeAtUs) << "before the key is waited for";
}

TEST_F(ErrorPopupTest, DiscardsWaitingKeysThenTakesOneWholeKeystroke)
{
    machine.type("a");
    machine.key(0, scan::Down);  // an extended key: both its halves go
    gotoxy_(13, 26);
    machine.key(0, scan::Up, closeAtUs);
    machine.type("c", closeAtUs + 1000);
    wperror("DOS error");
    EXPECT_EQ(kbhit(), 0) << "nothing is left of the keys before or of the one taken";
    EXPECT_EQ(getch(), 'c');
}

// The release of the click that opened it and the wheel leave it up; a
// press of any button closes it, and nothing of it is left for what is below.
TEST_F(ErrorPopupTest, APressClosesItAndGoesNoFurther)
{
    using keyboard::PointerButton;
    for (PointerButton button : {PointerButton::Primary, PointerButton::Secondary, PointerButton::Middle}) {
        SCOPED_TRACE(int(button));
        auto before = screen();
        gotoxy_(13, 26);
        machine.point({host::PointerEvent::Release, PointerButton::Primary, 30, 14, 0}, closeAtUs);
        machine.point({host::PointerEvent::Wheel, PointerButton::Primary, 30, 15, 1}, closeAtUs);
        // Queued between the wheel and the press, so the shot proves that neither earlier event
        // closed the pop-up.
        machine.then([&] { shown = takeShot(); });
        machine.point({host::PointerEvent::Press, button, 30, 15, 0}, closeAtUs + 1000);
        machine.point({host::PointerEvent::Release, button, 30, 15, 0}, closeAtUs + 2000);
        wperror("DOS error");
        EXPECT_EQ(shown.ch(15, 26), 218) << "still shown after the release and the wheel";
        EXPECT_EQ(screen(), before);
        EXPECT_EQ(machine.script.size(), 1u) << "the press's own release is not taken";
        EXPECT_EQ(kbhit(), 0) << "and is nothing to the keys";
        // Drops the remaining release, which would otherwise be played into the next button's
        // round.
        machine.script.clear();
        closeAtUs += 3'000'000;
    }
}

TEST_F(ErrorPopupTest, MessageTooLongShowsNothingAndWaitsForNothing)
{
    auto before = screen();
    gotoxy_(13, 0);
    machine.type("k");
    wperror(std::string(77, 'm').c_str());
    EXPECT_EQ(werrno, W_STRLONG);
    EXPECT_EQ(screen(), before);
    EXPECT_TRUE(machine.speakerChanges.empty()) << "no bell";
    EXPECT_EQ(getch(), 'k') << "the waiting key is still there";
}

}  // namespace
