/*
 * Runs wpickfile to its end over small directory trees and checks what it showed, returned and
 * left behind. Keys and pointer events are queued before the call, since it takes them while it
 * blocks; each wait adds a picture to watch.shots, which shown and underBar turn back into entry
 * names. Where a list opens, the script has to end in something that closes it, such as Escape or
 * a pick. The picker must give back the screen and the current directory as it found them.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit_support.h"
#include "platform/console/console.h"
#include "platform/kit/kit.h"
#include "platform/kit/windows.h"
#include "platform/text/text.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t Attr = 0x70, BarAttr = 0x07;

void shadow() { wshadow(0x00); }

// The entries a shot shows, in reading order (the test names hold no blanks).
std::vector<std::string> shown(const Shot& s)
{
    std::vector<std::string> names;
    // The frame stands at rows 5 and 20 and columns 5 and 45, so the interior is rows 6 to 19 and
    // the 39 columns from 6 to 44.
    for (int16_t row = 6; row <= 19; ++row) {
        std::istringstream words(s.text(row, 6, 39));
        for (std::string w; words >> w;)
            names.push_back(w);
    }
    return names;
}

// The text under the bar, and whether every other interior cell is in the list's attribute.
std::string underBar(const Shot& s, bool* restPlain = nullptr)
{
    std::string text;
    bool plain = true;
    // The bar is found by its attribute alone, so the scan must keep to the interior: SetUp paints
    // the background outside in that attribute too.
    for (int16_t row = 6; row <= 19; ++row)
        for (int16_t column = 6; column <= 44; ++column)
            if (s.attr(row, column) == BarAttr)
                text += static_cast<char>(s.ch(row, column));
            else
                plain = plain && s.attr(row, column) == Attr;
    if (restPlain)
        *restPlain = plain;
    std::istringstream words(text);
    std::string word;
    words >> word;
    return word;
}

// The pick list of the Load command, in a directory tree made for each test.
class PickFileTest : public WatchedTest {
protected:
    // Declared before dir, whose initializer reads it: members are built in the order they are
    // declared. It is the current directory as well, which pick relies on, as its pattern names no
    // directory.
    ScratchDirectory scratch;
    fs::path dir = scratch.path();

    void SetUp() override
    {
        WatchedTest::SetUp();
        fill_(0, 0, 24, 79, 176, 0x07);
    }
    static void touch(const fs::path& path) { std::ofstream(path).put('x'); }
    char* pick() { return wpickfile(5, 5, 20, 45, 0, Attr, Attr, BarAttr, 1, "*.MUS", shadow); }
    void press(uint8_t ch, uint8_t scanCode) { watch.press(ch, scanCode); }
    void press(char c) { watch.press(c); }
    void escape() { press(27, scan::Escape); }
    void enter() { press(13, scan::Enter); }
};

// Names match without regard to case but sort by byte: C (0x43) stands before a (0x61), and ../
// before ./ as '.' is 0x2E and '/' 0x2F. Directories need not match the pattern and are sorted in
// among the files. Other names that begin with a dot are left out.
TEST_F(PickFileTest, ListsSubdirectoriesAndMatchingFilesSortedByteWise)
{
    touch(dir / "b.MUS");
    touch(dir / "a.mus");
    touch(dir / "C.Mus");
    touch(dir / "notes.txt");
    touch(dir / ".hidden.MUS");
    fs::create_directory(dir / "sub");
    fs::create_directory(dir / "dir.MUS");
    fs::create_directory(dir / ".git");
    fs::create_symlink(dir / "b.MUS", dir / "link.MUS");
    // A pipe fits the pattern by its name but is neither a regular file nor a directory, so the
    // list must not show it.
    ASSERT_EQ(mkfifo((dir / "pipe.MUS").c_str(), 0600), 0);
    auto before = screen();

    escape();
    EXPECT_EQ(pick(), nullptr);
    EXPECT_EQ(werrno, W_ESCPRESS);
    EXPECT_EQ(screen(), before) << "the window and its shadow are gone";
    EXPECT_EQ(fs::current_path(), dir);

    const Shot& s = watch.shots.at(0);
    EXPECT_EQ(shown(s),
              (std::vector<std::string>{"../", "./", "C.Mus", "a.mus", "b.MUS", "dir.MUS/", "link.MUS", "sub/"}));
    bool restPlain = false;
    EXPECT_EQ(underBar(s, &restPlain), "../");
    EXPECT_TRUE(restPlain);
    EXPECT_EQ(s.ch(5, 5), 218);
    EXPECT_EQ(s.ch(5, 45), 191);
    EXPECT_EQ(s.ch(20, 5), 192);
    EXPECT_EQ(s.ch(20, 45), 217);
    EXPECT_EQ(s.ch(12, 45), 179);
    EXPECT_EQ(s.attr(20, 30), Attr);
    EXPECT_EQ(s.attr(21, 47), 0x00) << "the open function's shadow";

    std::string title = " " + dir.string() + "/*.MUS ";
    // A title of 37 starts at 6 + 19 - 18 = 7 and leaves one cell of frame line before it. One of
    // 38 would start at 6, and the cell checked before it would be the corner.
    ASSERT_LE(title.size(), 37u);
    auto from = static_cast<int16_t>(6 + 39 / 2 - title.size() / 2);
    EXPECT_EQ(s.text(5, from, static_cast<int16_t>(title.size())), title);
    EXPECT_EQ(s.ch(5, from - 1), 196);
    EXPECT_EQ(s.attr(5, from), Attr);
}

TEST_F(PickFileTest, LongTitleStartsAtTheInteriorAndIsCut)
{
    // Its 35 characters, the slash before it, the blank in front and the 7 characters after it
    // make 44, more than the interior's 39 however short the scratch path is.
    fs::path deep = dir / "a-directory-with-a-rather-long-name";
    fs::create_directory(deep);
    touch(deep / "x.MUS");
    fs::current_path(deep);
    escape();
    pick();
    std::string title = " " + deep.string() + "/*.MUS ";
    const Shot& s = watch.shots.at(0);
    EXPECT_EQ(s.text(5, 6, 39), title.substr(0, 39));
    EXPECT_EQ(s.ch(5, 5), 218);
    EXPECT_EQ(s.ch(5, 45), 191);
    EXPECT_EQ(fs::current_path(), deep);
}

// A name is shown in the screen's character set but returned byte for byte. Each byte that is not
// UTF-8 appears as a question mark, and é as 0x82. Sorting and letter keys go by what is shown:
// '?' is 0x3F, so that name comes before b.MUS, though its real bytes would put it last.
TEST_F(PickFileTest, ReturnsTheFullPathByTheRealBytes)
{
    touch(dir / "b.MUS");
    touch(dir / "\xff\xfe.MUS");           // not UTF-8
    touch(dir / "\xc3\xa9t\xc3\xa9.mus");  // "été" in UTF-8
    press('?');
    enter();
    char* path = pick();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), dir.string() + "/\xff\xfe.MUS");
    EXPECT_EQ(shown(watch.shots.at(0)), (std::vector<std::string>{"../", "./", "??.MUS", "b.MUS", "\x82t\x82.mus"}));
    EXPECT_EQ(werrno, W_NOERROR);

    press(0, scan::End);
    enter();
    path = pick();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), dir.string() + "/\xc3\xa9t\xc3\xa9.mus");
    EXPECT_EQ(fs::current_path(), dir);
}

TEST_F(PickFileTest, NameWiderThanTheInteriorIsCut)
{
    // 60 letters and the ending make 64, against 39 cells. So wide a name leaves room for one
    // column only, which puts it on the third row, 8, below ../ and ./.
    std::string name(60, 'n');
    name += ".MUS";
    touch(dir / name);
    press('n');
    enter();
    char* path = pick();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), (dir / name).string());
    const Shot& s = watch.shots.at(0);
    EXPECT_EQ(s.text(8, 6, 39), " " + name.substr(0, 38));
    EXPECT_EQ(s.ch(8, 45), 179);
}

// The open function takes no arguments, so its count is kept outside the tests; a test sets it to
// 0 before the call.
int opened;
void countOpening() { ++opened; }

// Nine keys lead through five listings: top, sub, top, sub, deeper. The open function runs for
// each of them. The last Enter picks the file, so there is no tenth wait; shots[2] is the first
// look into sub and shots[7] the look into deeper.
TEST_F(PickFileTest, WalksIntoSubdirectoriesAndBack)
{
    touch(dir / "top.MUS");
    fs::create_directories(dir / "sub" / "deeper");
    // The wrong ending leaves sub without a match. Past the first look that is no error: the
    // directory is still listed and can be walked through.
    touch(dir / "sub" / "notes.txt");
    touch(dir / "sub" / "deeper" / "x.mus");
    opened = 0;

    press('s');
    enter();                 // sub: no matching file, its subdirectories alone
    press(13, scan::Enter);  // ../ : back to the top
    press('s');
    enter();
    press('d');
    enter();
    press('X');
    enter();
    char* path = wpickfile(5, 5, 20, 45, 0, Attr, Attr, BarAttr, 1, "*.MUS", countOpening);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), (dir / "sub" / "deeper" / "x.mus").string());
    EXPECT_EQ(fs::current_path(), dir);
    EXPECT_EQ(opened, 5);

    ASSERT_EQ(watch.shots.size(), 9u);
    using Names = std::vector<std::string>;
    EXPECT_EQ(shown(watch.shots[0]), (Names{"../", "./", "sub/", "top.MUS"}));
    EXPECT_EQ(shown(watch.shots[2]), (Names{"../", "./", "deeper/"}));
    EXPECT_EQ(underBar(watch.shots[2]), "../") << "the bar starts on the first entry";
    EXPECT_EQ(shown(watch.shots[3]), (Names{"../", "./", "sub/", "top.MUS"}));
    EXPECT_EQ(shown(watch.shots[7]), (Names{"../", "./", "x.mus"}));
    EXPECT_NE(watch.shots[7].text(5, 6, 39).find(" " + (dir / "sub" / "deeper").string() + "/*.MUS "),
              std::string::npos);
}

// Where the host sets a top to what the user may browse, the list shows no
// way above it; below it, ../ leads back up.
TEST_F(PickFileTest, NoWayAboveTheTopTheHostSets)
{
    touch(dir / "top.MUS");
    fs::create_directory(dir / "sub");
    watch.filesTop = dir.string();
    press('s');
    enter();
    press(13, scan::Enter);  // ../ : back to the top
    escape();
    EXPECT_EQ(pick(), nullptr);
    ASSERT_EQ(watch.shots.size(), 4u);
    using Names = std::vector<std::string>;
    EXPECT_EQ(shown(watch.shots[0]), (Names{"./", "sub/", "top.MUS"}));
    EXPECT_EQ(shown(watch.shots[2]), (Names{"../", "./"}));
    EXPECT_EQ(shown(watch.shots[3]), (Names{"./", "sub/", "top.MUS"}));
}

TEST_F(PickFileTest, TitleAtTheRootAddsNoSlash)
{
    // The starting directory needs a match, or the call would return before it takes a key. The
    // directories above it need none.
    touch(dir / "x.MUS");
    int depth = 0;
    for (fs::path p = dir; p != p.root_path(); p = p.parent_path())
        ++depth;
    for (int i = 0; i < depth; ++i)
        enter();  // the bar starts on ../
    escape();
    EXPECT_EQ(pick(), nullptr);
    const Shot& root = watch.shots.back();
    ASSERT_EQ(underBar(root), "../");
    EXPECT_EQ(root.text(5, 6 + 19 - 4, 8), " /*.MUS ");
    EXPECT_EQ(fs::current_path(), dir);
}

TEST_F(PickFileTest, NoMatchingFileOnTheFirstLookShowsNothing)
{
    fs::create_directory(dir / "sub");
    touch(dir / "sub" / "x.MUS");
    touch(dir / "notes.txt");
    auto before = screen();
    EXPECT_EQ(pick(), nullptr);  // a key wait would stop the test: none is scripted
    EXPECT_EQ(werrno, W_NOMATCH);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(fs::current_path(), dir);
}

TEST_F(PickFileTest, DirectoryThatCannotBeEntered)
{
    touch(dir / "a.MUS");
    fs::create_directory(dir / "sub");
    auto before = screen();
    // Runs from the script, once the list has been read but before Enter asks for the directory.
    // The list is not read again, so sub/ can still be chosen.
    watch.then([&] { fs::remove(dir / "sub"); });
    press('s');
    enter();
    EXPECT_EQ(pick(), nullptr);
    EXPECT_EQ(werrno, W_DOSERROR);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(fs::current_path(), dir);
    EXPECT_EQ(underBar(watch.shots.at(1)), "sub/") << "the list was shown with it";
}

// Every entry a list holds, read page by page.
std::set<std::string> allShown(const std::vector<Shot>& shots)
{
    // Pages can overlap near the end, and a set drops the repeats. It loses the order as well, so
    // its callers check which entries are held, not where they stand.
    std::set<std::string> names;
    for (const Shot& s : shots)
        for (const std::string& n : shown(s))
            names.insert(n);
    return names;
}

// Of more entries than the list holds, the first by name are shown,
// subdirectories before files, whatever order the directory gives them in.
TEST_F(PickFileTest, HoldsTheFirst500EntriesByNameDirectoriesFirst)
{
    auto numbered = [](const char* prefix, int i, const char* suffix) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%04d%s", prefix, i, suffix);
        return std::string(name);
    };
    for (int i = 5006; i >= 0; --i)
        touch(dir / numbered("F", i, ".MUS"));
    for (int i = 0; i < 3; ++i)
        fs::create_directory(dir / ("d" + std::to_string(i)));
    // Enough for any layout: even with one column, 40 pages of 14 rows pass 560 entries, against
    // the 500 held.
    for (int i = 0; i < 40; ++i)
        press(0, scan::PgDn);
    escape();
    pick();
    std::set<std::string> expected = {"../", "./", "d0/", "d1/", "d2/"};
    // ../, ./ and the three directories take 5 of the 500 places, which leaves 495 for files,
    // F0000 to F0494.
    for (int i = 0; i < 495; ++i)
        expected.insert(numbered("F", i, ".MUS"));
    EXPECT_EQ(allShown(watch.shots), expected);
}

TEST_F(PickFileTest, DirectoriesAloneCanFillTheList)
{
    for (int i = 504; i >= 0; --i)
        fs::create_directory(dir / ("d" + std::to_string(1000 + i)));
    touch(dir / "a.MUS");
    for (int i = 0; i < 40; ++i)
        press(0, scan::PgDn);
    escape();
    EXPECT_EQ(pick(), nullptr);
    EXPECT_EQ(werrno, W_ESCPRESS) << "a file matched, though it found no room";
    std::set<std::string> expected = {"../", "./"};
    for (int i = 0; i < 498; ++i)
        expected.insert("d" + std::to_string(1000 + i) + "/");
    EXPECT_EQ(allShown(watch.shots), expected);
}

TEST_F(PickFileTest, KeysMoveTheBarAndTheListFollows)
{
    // ../, ./, f100.MUS ... f199.MUS: 102 entries
    for (int i = 100; i < 200; ++i)
        touch(dir / ("f" + std::to_string(i) + ".MUS"));
    escape();
    pick();
    std::vector<std::string> page = shown(watch.shots.at(0));
    ASSERT_FALSE(page.empty());
    size_t columns = 0;
    {
        std::istringstream words(watch.shots[0].text(6, 6, 39));
        for (std::string w; words >> w;)
            ++columns;
    }
    ASSERT_GE(columns, 1u);
    EXPECT_EQ(page.size(), std::min<size_t>(102, 14 * columns)) << "14 rows a page";
    auto entry = [](size_t i) {
        return i == 0 ? std::string("../") : i == 1 ? "./" : "f" + std::to_string(98 + i) + ".MUS";
    };
    // With three columns a page is 42 entries. Two page steps, 84, must stay below last, or the
    // paging cases would stop at the end.
    const size_t last = 101, pageStep = 14 * columns;

    struct Case {
        const char* name;
        std::vector<host::Keystroke> keys;
        size_t bar;
    };
    const host::Keystroke Right{0, scan::Right}, Left{0, scan::Left}, Down{0, scan::Down}, Up{0, scan::Up},
        Home{0, scan::Home}, End{0, scan::End}, PgDn{0, scan::PgDn}, PgUp{0, scan::PgUp};
    // Each case starts with the bar on entry 0. A letter is looked for from the entry after the
    // bar, so f goes to 2 and F on to 3, and from the last entry the search goes round to 0.
    // Without a match, the bar stays where it was.
    const Case cases[] = {
        {"right", {Right, Right}, 2},
        {"left", {Right, Right, Left}, 1},
        {"down a row", {Down}, columns},
        {"up a row", {Down, Down, Up}, columns},
        {"end", {End}, last},
        {"home", {End, Home}, 0},
        {"page down", {PgDn}, pageStep},
        {"page down twice", {PgDn, PgDn}, 2 * pageStep},
        {"page up", {PgDn, PgDn, PgUp}, pageStep},
        {"letter: next entry after the bar", {{'f', 0}}, 2},
        {"letter again", {{'f', 0}, {'F', 0}}, 3},
        {"letter wraps round", {End, {'.', 0}}, 0},
        {"letter no entry starts with", {Right, {'q', 0}}, 1},
        {"ignored keys", {Right, {0, scan::Delete}, {0, scan::F1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        watch.shots.clear();
        for (host::Keystroke k : c.keys)
            press(k.ch, k.scan);
        escape();
        pick();
        bool restPlain = false;
        EXPECT_EQ(underBar(watch.shots.back(), &restPlain), entry(c.bar)) << "the bar's entry is in view";
        EXPECT_TRUE(restPlain);
    }
}

// The list's interior is rows 6-19 from column 6; its 101 entries (../, ./,
// f100.MUS to f198.MUS) are ten columns wide, three to a row, the last row
// of two.
TEST_F(PickFileTest, ThePointerMovesTheBarScrollsAndPicks)
{
    for (int i = 100; i < 199; ++i)
        touch(dir / ("f" + std::to_string(i) + ".MUS"));
    auto entry = [](int i) {
        return i == 0 ? std::string("../") : i == 1 ? "./" : "f" + std::to_string(98 + i) + ".MUS";
    };
    const host::Keystroke Right{0, scan::Right}, Left{0, scan::Left}, PgDn{0, scan::PgDn}, End{0, scan::End};
    struct Case {
        const char* name;
        std::vector<host::Keystroke> keysFirst;
        std::vector<host::PointerEvent> events;
        // Scrolling decides some of these. Twenty wheel steps put the bar in row 20, and the list
        // scrolls just far enough to show it at the bottom: its top row is 20 - 13 = 7, so a click
        // there hits entry 21. Page Down puts the bar's row on top instead, entry 42, and the cell
        // beside it is 43.
        int bar;     // the entry under the bar after them
        bool picks;  // and picked, rather than left by Escape
        std::vector<host::Keystroke> keysThen = {};
        std::vector<host::PointerEvent> eventsThen = {};
    };
    // Columns start at 6, 16 and 26, so a click at column 17, row 7 is the second entry of the
    // second row: 1 * 3 + 1 = 4. The last row holds entries 99 and 100, so column 26 there is past
    // the end.
    const Case cases[] = {
        {"a click moves the bar", {}, {click(17, 7)}, 4, false},
        {"on the entry's first and last cell", {}, {click(26, 6), click(35, 8)}, 8, false},
        {"a second click on it picks it", {}, {click(17, 7), release(17, 7), click(18, 7)}, 4, true},
        {"a click on the bar's entry from the keys does not", {Right}, {click(16, 6)}, 1, false},
        {"a click elsewhere in between does", {}, {click(17, 7), click(26, 6), click(26, 6)}, 2, true},
        {"keys in between make it a first click again", {}, {click(17, 7)}, 4, false, {Left, Right}, {click(17, 7)}},
        {"beside the columns, nothing", {}, {click(36, 9), click(44, 9)}, 0, false},
        {"on the frame or outside, nothing", {}, {click(5, 9), click(20, 5), click(20, 20), click(60, 9)}, 0, false},
        {"the wheel moves the bar a row a step", {}, {wheel(20, 10, 2)}, 6, false},
        {"and up", {}, {wheel(20, 10, 5), wheel(20, 10, -1)}, 12, false},
        {"not past the first row", {Right}, {wheel(20, 10, -3)}, 1, false},
        {"nor the last", {End}, {wheel(20, 10, 3)}, 100, false},
        {"on the frame too, not beside it", {}, {wheel(45, 20, 1), wheel(46, 10, 1), wheel(20, 21, 1)}, 3, false},
        {"a click after the wheel scrolled", {}, {wheel(20, 10, 20), click(6, 6)}, 21, false},
        {"a click after a page down", {PgDn}, {click(16, 6), click(16, 6)}, 43, true},
        {"a click on the last row past the end", {End}, {click(26, 19)}, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        watch.shots.clear();
        for (host::Keystroke k : c.keysFirst)
            press(k.ch, k.scan);
        for (const host::PointerEvent& e : c.events)
            watch.pointer(e);
        for (host::Keystroke k : c.keysThen)
            press(k.ch, k.scan);
        for (const host::PointerEvent& e : c.eventsThen)
            watch.pointer(e);
        // A pick has already ended the call, and an Escape queued then would be left over in the
        // script.
        if (!c.picks)
            escape();
        char* path = pick();
        if (c.picks) {
            ASSERT_NE(path, nullptr);
            EXPECT_EQ(fs::path(path), dir / entry(c.bar));
        } else {
            EXPECT_EQ(path, nullptr);
            EXPECT_EQ(underBar(watch.shots.back()), entry(c.bar));
        }
        // A step left over means the call ended too early. Clearing the script afterwards keeps
        // the rest of a failed case out of the next one.
        EXPECT_TRUE(watch.script.empty());
        watch.script.clear();
    }
}

TEST_F(PickFileTest, TwoClicksEnterADirectoryAndTheSecondaryButtonLeaves)
{
    fs::create_directory(dir / "sub");
    touch(dir / "a.MUS");
    touch(dir / "sub" / "b.MUS");
    auto before = screen();
    // ../ ./ a.MUS sub/ in columns of seven, sub/ the fourth
    watch.pointer(click(27, 6));
    // 27 and 33 are the first and last cell of one column of seven, so these are two clicks on the
    // same entry and open it as Enter would.
    watch.pointer(click(33, 6));
    // Acts as Escape does: it leaves the picker altogether from inside the subdirectory, not one
    // level up.
    watch.pointer(rightClick(7, 7));
    EXPECT_EQ(pick(), nullptr);
    EXPECT_EQ(werrno, W_ESCPRESS);
    EXPECT_EQ(screen(), before);
    ASSERT_EQ(watch.shots.size(), 3u);
    EXPECT_EQ(underBar(watch.shots[1]), "sub/");
    EXPECT_EQ(shown(watch.shots[2]), (std::vector<std::string>{"../", "./", "b.MUS"})) << "in the subdirectory";
    EXPECT_EQ(fs::current_path(), dir);
}

}  // namespace
