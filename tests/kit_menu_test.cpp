/*
 * Runs a five-item vertical menu against queued keys and pointer events and checks the bar, the
 * chosen commands and the screen. A test queues its input first, ending with something that closes
 * the menu, and then calls run(), which defines the menu and stays in wmenuget() until it closes.
 * Select functions record what they see in the shared calls list, while watch keeps a shot of the
 * screen for each wait for input. Shot 0 is therefore the menu as first drawn, and the last shot
 * is the state just before the closing input.
 */
#include <string>
#include <vector>

#include "kit_support.h"
#include "platform/console/console.h"
#include "platform/kit/kit.h"
#include "platform/kit/windows.h"
#include "platform/text/text.h"

namespace {

// What a select function saw when the menu called it.
struct Call {
    int id;
    int16_t cursorRow, cursorColumn;
    uint8_t barAttrOnItsRow;
    int16_t activeTop;
};
// The menu takes plain function pointers without arguments, so its callbacks can report to a test
// only through variables at this level.
std::vector<Call> calls;
bool frameDrawnBeforeOpen, itemsDrawnBeforeOpen;

// The identifier is a template argument because the menu passes none; selected<12> is a separate
// function that records 12.
template <int Id>
void selected()
{
    // The -1 stays in activeTop when no window is active, a value no real top row has.
    Call call{Id, 0, 0, 0, -1};
    readcur(&call.cursorRow, &call.cursorColumn);
    // Column 40 lies within the item lines (26 to 54), and the high byte of a cell is its
    // attribute, so this is the bar's colour if the cursor stands on the bar's line.
    call.barAttrOnItsRow = static_cast<uint8_t>(readcell(call.cursorRow, 40) >> 8);
    if (KitWindow* w = activeWindow())
        call.activeTop = w->top;
    calls.push_back(call);
}

void openMenu()
{
    // Cell (12, 25) is the window's top left corner, where 201 is the double frame's; (13, 27) is
    // where the first item's 'L' will go, after the leading blank.
    frameDrawnBeforeOpen = (readcell(12, 25) & 0xFF) == 201;
    itemsDrawnBeforeOpen = (readcell(13, 27) & 0xFF) != ' ';
    wshadow(0x00);
}

// Rows 12-18, columns 25-55: items on screen rows 13-17 from column 26, 29 wide.
constexpr int16_t FirstRow = 13, FirstColumn = 26, Width = 29;
constexpr uint8_t TextAttr = 0x1B, SelectAttr = 0x1F, BarAttr = 0x71;
struct ItemDef {
    const char* text;
    char selectChar;
    void (*select)();
};
const ItemDef items[] = {
    {"Load music file", 'L', selected<10>},
    {"Note presentation", 'N', selected<11>},
    {"Nine nights", 'n', selected<12>},  // the first 'n' exactly, not the 'N'
    {"Exit", 'x', selected<13>},
    {"quiet", 'Q', selected<14>},  // no 'Q' in the text: nothing highlighted
};

void defineMenu(int16_t initialId)
{
    // Item rows count from the window's interior, so row 0 falls on screen row 13. Identifiers are
    // 10 + i and must agree with the selected<> arguments in the items table, as the tests turn
    // one into the other by subtracting 10.
    wmenubeg(12, 25, 18, 55, BoxDouble, 0x19, 0x19, openMenu);
    for (int16_t i = 0; i < 5; ++i)
        wmenuitem(i, 0, items[i].text, items[i].selectChar, static_cast<int16_t>(10 + i), 0, items[i].select, 0, 0);
    wmenuend(initialId, M_VERT | M_SAVE, 80, 1, TextAttr, SelectAttr, 0x00, BarAttr);
}

// The item the bar lies on in a shot, or -1 when it is on none or more than one.
int barItem(const Shot& shot)
{
    int found = -1;
    for (int i = 0; i < 5; ++i) {
        bool whole = true;
        // All 29 cells must have the bar's attribute; a highlighted selection character left in
        // the line would make it no bar.
        for (int16_t c = FirstColumn; c < FirstColumn + Width; ++c)
            whole = whole && shot.attr(FirstRow + i, c) == BarAttr;
        if (whole) {
            if (found >= 0)
                return -1;
            found = i;
        }
    }
    return found;
}

class MenuTest : public WatchedTest {
protected:
    void SetUp() override
    {
        // The base class sets up first, since the drawing below needs its machine. The calls list
        // outlives a test and has to be emptied here; the filler character 176 differs from the
        // blanks of the menu, so a cell that is not restored shows up in a comparison.
        WatchedTest::SetUp();
        calls.clear();
        fill_(0, 0, 24, 79, 176, 0x07);
        hidecur();
    }
    // Queue the input before calling this: it returns when the menu closes.
    int run(int16_t initialId = 10)
    {
        defineMenu(initialId);
        return wmenuget();
    }
    void escape() { watch.press(27, scan::Escape); }
};

struct KeyCase {
    const char* name;
    // Without the closing Escape, which the loop adds.
    std::vector<host::Keystroke> keys;
    std::vector<int> chosen;  // identifiers of the select functions called, in order
    int barAfter;             // the item under the bar when the keys are done
};

constexpr host::Keystroke Down{0, scan::Down}, Up{0, scan::Up}, Home{0, scan::Home}, End{0, scan::End};
constexpr host::Keystroke Enter{13, scan::Enter};
// The scan code is 0, so a letter has to be recognised by its character alone.
host::Keystroke letter(char c) { return {static_cast<uint8_t>(c), 0}; }

TEST_F(MenuTest, KeysMoveTheBarAndChoose)
{
    // The search for a letter starts on the item after the bar and ignores case. In the last of
    // the search cases End and Up put the bar on item 3; 'x' then looks at 4, 0, 1 and 2 before it
    // comes back to 3, and so runs 13 both times.
    const KeyCase cases[] = {
        {"bar starts on the initial item", {}, {}, 0},
        {"down", {Down, Down}, {}, 2},
        {"down wraps from the last to the first", {Down, Down, Down, Down, Down}, {}, 0},
        {"up wraps from the first to the last", {Up}, {}, 4},
        {"up", {Up, Up}, {}, 3},
        {"home", {Down, Down, Home}, {}, 0},
        {"end", {End}, {}, 4},
        {"enter chooses the item under the bar", {Down, Enter}, {11}, 1},
        {"enter twice runs it twice", {Enter, Enter}, {10, 10}, 0},
        {"a letter moves the bar and chooses at once", {letter('X')}, {13}, 3},
        {"lower-case letter", {Down, letter('l')}, {10}, 0},
        {"selection character is found in upper case", {letter('q')}, {14}, 4},
        {"search starts after the bar", {letter('n')}, {11}, 1},
        {"and goes on down", {letter('n'), letter('N')}, {11, 12}, 2},
        {"and wraps round", {letter('n'), letter('n'), letter('n')}, {11, 12, 11}, 1},
        {"and ends with the bar's own item", {End, Up, letter('x'), letter('x')}, {13, 13}, 3},
        {"a letter no item has is ignored", {Down, letter('z'), letter('7')}, {}, 1},
        {"left, right and page keys are ignored",
         {Down, {0, scan::Left}, {0, scan::Right}, {0, scan::PgDn}, {0, scan::PgUp}, {9, scan::Tab}},
         {},
         1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // The fixture is shared by the cases, so the shots and calls of the one before must go, or
        // the last shot and the chosen list would mix them.
        watch.shots.clear();
        for (host::Keystroke k : c.keys)
            watch.press(k.ch, k.scan);
        escape();
        EXPECT_EQ(run(), -1);
        EXPECT_EQ(werrno, W_ESCPRESS);
        std::vector<int> chosen;
        for (const Call& call : calls)
            chosen.push_back(call.id);
        EXPECT_EQ(chosen, c.chosen);
        ASSERT_FALSE(watch.shots.empty());
        const Shot& last = watch.shots.back();
        EXPECT_EQ(barItem(last), c.barAfter);
        EXPECT_EQ(last.cursorRow, FirstRow + c.barAfter) << "the cursor stands on the item drawn last";
        EXPECT_EQ(last.cursorColumn, FirstColumn);
    }
}

TEST_F(MenuTest, StartsOnTheItemWithTheInitialIdentifier)
{
    escape();
    run(13);
    // Escape is the sole key, so the menu waits once; identifier 13 is item 3.
    ASSERT_EQ(watch.shots.size(), 1u);
    EXPECT_EQ(barItem(watch.shots[0]), 3);
}

TEST_F(MenuTest, ItemLinesAndBar)
{
    escape();
    run();
    const Shot& s = watch.shots.at(0);
    EXPECT_TRUE(frameDrawnBeforeOpen) << "the open function runs once the window is open";
    EXPECT_FALSE(itemsDrawnBeforeOpen) << "and before the items are drawn";
    EXPECT_EQ(s.attr(14, 56), 0x00) << "the open function's shadow";

    // Where the selection-character attribute stands on each line, if anywhere.
    const int16_t selectColumn[] = {-1, 27, 29, 28, -1};
    // Item 0 is left out because the bar covers it. The columns come from 26, plus 1 for the
    // leading blank, plus the place in the text: the 'n' of "Nine nights" is at 2, giving 29.
    for (int16_t i = 1; i < 5; ++i) {
        SCOPED_TRACE(items[i].text);
        std::string line = std::string(" ") + items[i].text;
        line.resize(Width, ' ');
        EXPECT_EQ(s.text(FirstRow + i, FirstColumn, Width), line);
        for (int16_t c = FirstColumn; c < FirstColumn + Width; ++c)
            EXPECT_EQ(s.attr(FirstRow + i, c), c == selectColumn[i] ? SelectAttr : TextAttr) << "column " << c;
        EXPECT_EQ(s.ch(FirstRow + i, 55), 186) << "the frame is untouched";
    }
    EXPECT_EQ(s.text(FirstRow, FirstColumn, 16), " Load music file");
    EXPECT_EQ(barItem(s), 0) << "the bar line is wholly in the bar attribute";
    EXPECT_EQ(s.cursorRow, FirstRow);
    EXPECT_EQ(s.cursorColumn, FirstColumn);
}

TEST_F(MenuTest, MovingTheBarRedrawsTheItemItLeft)
{
    watch.press(0, scan::Down);
    escape();
    run();
    // Shot 1 is taken after Down has been handled. Item 0 must have its normal colours again, with
    // the 'L' at column 27 highlighted between two plain cells.
    const Shot& s = watch.shots.at(1);
    EXPECT_EQ(s.attr(FirstRow, FirstColumn), TextAttr);
    EXPECT_EQ(s.attr(FirstRow, FirstColumn + 1), SelectAttr);
    EXPECT_EQ(s.attr(FirstRow, FirstColumn + 2), TextAttr);
    EXPECT_EQ(barItem(s), 1);
}

TEST_F(MenuTest, SelectFunctionRunsUnderTheBarInTheMenuWindow)
{
    // Two Downs bring the bar to item 2, and Enter runs 12. Up then puts it on item 1, whose own
    // letter is also N; the search passes over it and finds item 2 again.
    watch.press(0, scan::Down);
    watch.press(0, scan::Down);
    watch.press(13, scan::Enter);
    watch.press(0, scan::Up);
    watch.press('n');
    escape();
    run();
    ASSERT_EQ(calls.size(), 2u);
    for (const Call& call : calls) {
        SCOPED_TRACE(call.id);
        EXPECT_EQ(call.cursorRow, FirstRow + call.id - 10) << "the cursor on the chosen item's line";
        EXPECT_EQ(call.cursorColumn, FirstColumn);
        EXPECT_EQ(call.barAttrOnItsRow, BarAttr);
        EXPECT_EQ(call.activeTop, 12) << "the menu window is the active one";
    }
    EXPECT_EQ(calls[0].id, 12);
    EXPECT_EQ(calls[1].id, 12) << "the search after Up starts below the bar";
}

// A command's own drawing stays: the menu does not redraw after it returns.
void scribble()
{
    // One mark is below the two items and the other on the bar's line, in a cell that is blank in
    // the item; drawing the bar line again would wipe the second.
    printc(15, 40, 0x07, '#');
    printc(FirstRow, 40, 0x07, '#');
}

TEST_F(MenuTest, NothingIsRedrawnAfterACommand)
{
    wmenubeg(12, 25, 18, 55, BoxDouble, 0x19, 0x19, nullptr);
    wmenuitem(0, 0, "Scribble", 'S', 0, 0, scribble, 0, 0);
    wmenuitem(1, 0, "Other", 'O', 1, 0, selected<1>, 0, 0);
    wmenuend(0, M_VERT, 80, 1, TextAttr, SelectAttr, 0x00, BarAttr);
    watch.press(13, scan::Enter);
    escape();
    wmenuget();
    // This shot falls between the command's return and Escape. Column 39 is checked for the bar
    // because scribble() gave column 40 its own attribute.
    const Shot& after = watch.shots.at(1);
    EXPECT_EQ(after.ch(15, 40), '#');
    EXPECT_EQ(after.ch(FirstRow, 40), '#');
    EXPECT_EQ(after.attr(FirstRow, 39), BarAttr) << "the bar stays on the item just run";
}

TEST_F(MenuTest, EscapeClosesTheWindowAndItsShadow)
{
    // Column 56 is just right of the frame, where openMenu's shadow falls, so both the character
    // and the attribute of this cell have to come back.
    printc(14, 56, 0x8E, 'k');  // a blinking cell under the shadow
    auto before = screen();
    watch.press(0, scan::Down);
    escape();
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(werrno, W_ESCPRESS);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(activeWindow(), nullptr);
}

struct PointerCase {
    const char* name;
    std::vector<host::PointerEvent> events;
    std::vector<int> chosen;  // identifiers of the select functions called, in order
    int barAfter;
    // Played after the events; the default lets the other cases leave it out.
    std::vector<host::Keystroke> keysAfter = {};
};

TEST_F(MenuTest, ThePointerMovesTheBarAndChooses)
{
    using keyboard::PointerButton;
    // 26 + 29 - 1 = 54, so Last + 1 is the frame's right side. The pointer helpers take the column
    // first and then the row, the reverse of printc. A wheel step counts from the bar and not from
    // the pointer: one step up over row 14 goes from item 0 round to item 4.
    const int16_t Last = FirstColumn + Width - 1;  // the line's last column
    const PointerCase cases[] = {
        {"a click on an item chooses it", {click(30, 15)}, {12}, 2},
        {"on its first column", {click(FirstColumn, 14)}, {11}, 1},
        {"on its last column", {click(Last, 17)}, {14}, 4},
        {"and its release does nothing more", {click(30, 14), release(30, 14)}, {11}, 1},
        {"a second click runs it again", {click(30, 14), click(30, 14)}, {11, 11}, 1},
        {"a click on the frame does nothing", {click(Last + 1, 14), click(30, 12), click(30, 18)}, {}, 0},
        {"nor one outside the window", {click(5, 5), click(79, 24), click(24, 14)}, {}, 0},
        {"nor a release or the middle button", {release(30, 15), click(30, 15, PointerButton::Middle)}, {}, 0},
        {"the wheel moves the bar down", {wheel(30, 14, 1)}, {}, 1},
        {"by each step", {wheel(30, 14, 2), wheel(40, 16, 1)}, {}, 3},
        {"and up, wrapping", {wheel(30, 14, -1)}, {}, 4},
        {"wrapping down too", {wheel(30, 14, 4), wheel(30, 14, 1)}, {}, 0},
        {"anywhere on the window", {wheel(25, 12, 1), wheel(55, 18, 1)}, {}, 2},
        {"but not beside it", {wheel(56, 14, 1), wheel(10, 3, -1)}, {}, 0},
        {"keys after the pointer go on from its bar", {click(30, 16)}, {13, 14}, 4, {Down, Enter}},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        watch.shots.clear();
        // Events go in before keys, so in the last case the click runs 13, Down moves on to item 4
        // and Enter runs 14.
        for (const host::PointerEvent& e : c.events)
            watch.pointer(e);
        for (host::Keystroke k : c.keysAfter)
            watch.press(k.ch, k.scan);
        escape();
        EXPECT_EQ(run(), -1);
        std::vector<int> chosen;
        for (const Call& call : calls)
            chosen.push_back(call.id);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(barItem(watch.shots.back()), c.barAfter);
    }
}

TEST_F(MenuTest, TheSecondaryButtonBacksOutAsEscape)
{
    // One click is inside the window and one outside it. No Escape is queued, so the secondary
    // button itself has to end wmenuget(), and the wheel step before it makes sure the bar has
    // moved by then.
    for (host::PointerEvent e : {rightClick(30, 14), rightClick(2, 2)}) {
        SCOPED_TRACE(e.x);
        calls.clear();
        printc(14, 56, 0x8E, 'k');
        auto before = screen();
        watch.pointer(wheel(30, 14, 1));
        watch.pointer(e);
        EXPECT_EQ(run(), -1);
        EXPECT_EQ(werrno, W_ESCPRESS);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(screen(), before);
        EXPECT_EQ(activeWindow(), nullptr);
        EXPECT_TRUE(watch.script.empty()) << "nothing left unread";
    }
}

}  // namespace
