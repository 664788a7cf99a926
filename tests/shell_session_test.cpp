#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "formats/midi.h"
#include "platform/console/console.h"
#include "platform/kit/kit.h"
#include "platform/text/text.h"
#include "session_support.h"
#include "shell/menu_rows.h"

namespace fs = std::filesystem;

namespace {

// Whole sessions from the title screen, driven by keys.
class SessionTest : public ShellSession {
protected:
    static void write(const fs::path& path, const std::vector<uint8_t>& bytes) { writeFile(path, bytes); }
    void dropFile(const fs::path& path) { machine.drop(path.string(), typedAt += 1'000'000); }
    void enter() { press(13, scan::Enter); }
    void escape() { press(27, scan::Escape); }
    void anyKey() { press(' ', scan::Space); }
    // Whether a row of the screen shows `text`.
    static bool shows(const std::string& text)
    {
        for (int16_t row = 0; row < 25; ++row)
            if (rowText(row, 0, 80).find(text) != std::string::npos)
                return true;
        return false;
    }
    // The menu's bar lies on the item of this row.
    void expectBarOn(int16_t item)
    {
        for (int16_t i = 0; i < shell::MenuRowCount; ++i)
            EXPECT_EQ(attrAt(shell::menuRowScreenRow(i), MenuMiddle), i == item ? 0x71 : 0x1B) << "item " << i;
    }
    static constexpr int16_t MenuMiddle = (shell::MenuBarFirstColumn + shell::MenuBarLastColumn) / 2;
    // An error pop-up over the menu stands where the menu leaves the cursor:
    // from two rows under the bar of the item run, at the bar's first column;
    // its message is on the row under its top, from the column after its side.
    static constexpr int16_t popUpTop(int16_t item) { return shell::menuRowScreenRow(item) + 2; }
    static constexpr int16_t PopUpLeft = shell::MenuBarFirstColumn;
};

TEST_F(SessionTest, RefuseLoadFromSubdirectoryAndQuit)
{
    write(dir / "a.MUS", {3, 11, 0, 100, 0});
    fs::create_directory(dir / "sub");
    write(dir / "sub" / "deep.mus", {4, 1, 0, 100, 0, 4, 2, 0, 100, 0});

    TextScreen beforePopUp{};
    machine.then([&] { beforePopUp = textScreen(); });
    type("n");
    machine.then([&] {
        EXPECT_EQ(charAt(popUpTop(1), PopUpLeft), 0xDA);
        EXPECT_NE(rowText(popUpTop(1), PopUpLeft, 24).find("[ Error ]"), std::string::npos);
        EXPECT_EQ(rowText(popUpTop(1) + 1, PopUpLeft + 1, 21), " No note file defined");
        EXPECT_EQ(attrAt(popUpTop(1) + 1, PopUpLeft + 2), 0x4E);
    });
    anyKey();
    machine.then([&] {
        expectBarOn(1);
        // The pop-up is gone: the screen is as before it, but for the bar, which N moved.
        TextScreen now = textScreen();
        std::vector<int16_t> changedRows;
        for (int16_t row = 0; row < ScreenRows; ++row)
            if (!std::equal(&now[row * ScreenColumns], &now[(row + 1) * ScreenColumns],
                            &beforePopUp[row * ScreenColumns]))
                changedRows.push_back(row);
        EXPECT_EQ(changedRows, (std::vector<int16_t>{shell::menuRowScreenRow(0), shell::menuRowScreenRow(1)}));
    });
    type("c");
    machine.then([&] { EXPECT_EQ(rowText(popUpTop(2) + 1, PopUpLeft + 1, 21), " No note file defined"); });
    anyKey();
    type("l");
    machine.then([&] { EXPECT_EQ(charAt(5, 5), 218) << "the pick list is open"; });
    type("a");
    enter();
    machine.then([&] {
        ASSERT_NE(noteBuffer, nullptr);
        EXPECT_EQ(noteCount, 1);
        EXPECT_EQ(noteBuffer[0].frequency, 440);
        EXPECT_EQ(noteFileName, (dir / "a.MUS").string());
        expectBarOn(0);
        EXPECT_EQ(charAt(5, 5), 176) << "the pick list is closed";
    });
    type("L");
    type("s");
    enter();
    type("d");
    enter();
    machine.then([&] {
        ASSERT_NE(noteBuffer, nullptr);
        EXPECT_EQ(noteCount, 2);
        EXPECT_EQ(noteFileName, (dir / "sub" / "deep.mus").string());
        EXPECT_EQ(fs::current_path(), dir) << "the directory from before the Load command";
    });
    escape();
    mainMenu();
    EXPECT_EQ(werrno, W_ESCPRESS);
    EXPECT_EQ(attrAt(shell::menuRowScreenRow(1), MenuMiddle), 0x07) << "the menu window and its shadow are gone";
    EXPECT_EQ(charAt(shell::menuRowScreenRow(1), MenuMiddle), 176);
    EXPECT_EQ(attrAt(3, 26), 0x5C) << "the title window stays";
    EXPECT_EXIT(processQuit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(SessionTest, FileThatCannotLoadUnloadsTheMusicSilently)
{
    write(dir / "a.MUS", {3, 11, 0, 100, 0});
    write(dir / "b.MUS", {3, 11, 0});
    type("la");
    enter();
    machine.then([&] { ASSERT_NE(noteBuffer, nullptr); });
    type("lb");
    enter();
    machine.then([&] {
        EXPECT_EQ(noteBuffer, nullptr);
        EXPECT_EQ(noteRecBuf, nullptr);
        EXPECT_NE(attrAt(popUpTop(0), PopUpLeft), 0x4F) << "no pop-up";
    });
    type("n");
    machine.then([&] { EXPECT_EQ(rowText(popUpTop(1) + 1, PopUpLeft + 2, 20), "No note file defined"); });
    anyKey();
    escape();
    mainMenu();
}

// A FIFO put in a listed file's place is refused as a file that cannot be
// opened, at once: opening it would wait for a writer that never comes.
TEST_F(SessionTest, FifoSwappedInAfterTheListingIsRefusedWithoutBlocking)
{
    write(dir / "a.MUS", {3, 11, 0, 100, 0});
    type("la");
    enter();
    machine.then([&] { ASSERT_NE(noteBuffer, nullptr); });
    type("l");
    machine.then([&] {
        fs::remove(dir / "a.MUS");
        ASSERT_EQ(mkfifo((dir / "a.MUS").c_str(), 0600), 0);
    });
    type("a");
    enter();
    machine.then([&] {
        EXPECT_EQ(noteBuffer, nullptr);
        EXPECT_EQ(noteRecBuf, nullptr);
        expectBarOn(0);
    });
    escape();
    alarm(10);  // a blocked open ends the test instead of hanging it
    mainMenu();
    alarm(0);
}

TEST_F(SessionTest, EscapeAndEmptyDirectoryKeepTheMusic)
{
    write(dir / "a.MUS", {3, 11, 0, 100, 0});
    type("la");
    enter();
    type("l");
    escape();
    machine.then([&] {
        ASSERT_NE(noteBuffer, nullptr);
        EXPECT_NE(attrAt(popUpTop(0), PopUpLeft), 0x4F) << "Escape shows no pop-up";
        fs::remove(dir / "a.MUS");
    });
    type("l");
    machine.then([&] {
        const std::string message = "No files matched filespec";
        EXPECT_EQ(rowText(popUpTop(0) + 1, PopUpLeft + 1, 26), " " + message);
        EXPECT_EQ(attrAt(popUpTop(0), PopUpLeft), 0x4F);
        // The bottom right corner: the frame holds the message with a space either side.
        EXPECT_EQ(attrAt(popUpTop(0) + 2, PopUpLeft + int16_t(message.size()) + 3), 0x4F);
    });
    type("q");  // closes the pop-up; the menu never sees it
    machine.then([&] {
        ASSERT_NE(noteBuffer, nullptr) << "the music loaded before stays";
        EXPECT_EQ(noteCount, 1);
        expectBarOn(0);
    });
    escape();
    mainMenu();
}

TEST_F(SessionTest, DirectoryGoneBeforeItIsEnteredShowsDosError)
{
    write(dir / "a.MUS", {3, 11, 0, 100, 0});
    fs::create_directory(dir / "sub");
    type("l");
    machine.then([&] { fs::remove(dir / "sub"); });
    type("s");
    enter();
    machine.then([&] {
        EXPECT_EQ(rowText(popUpTop(0) + 1, PopUpLeft + 1, 10), " DOS error")
            << "placed by the menu's cursor, as after the pick list";
        EXPECT_EQ(attrAt(popUpTop(0), PopUpLeft), 0x4F);
        EXPECT_EQ(fs::current_path(), dir);
    });
    anyKey();
    escape();
    mainMenu();
}

TEST_F(SessionTest, QuitItemEndsWithStatusZero)
{
    type("q");
    EXPECT_EXIT(mainMenu(), ::testing::ExitedWithCode(0), "");
}

// Music loaded as the Load command loads it is given back whole: both tables
// null after, and a second release with nothing held is harmless.
TEST_F(SessionTest, ReleasingTheMusicLeavesNoneLoaded)
{
    loadMusicOf({{3, 11, 0, 100}, {3, 13, 15, 250}});
    ASSERT_NE(noteBuffer, nullptr);
    ASSERT_EQ(noteCount, 2);
    EXPECT_EQ(noteBuffer[0].frequency, 440);
    EXPECT_EQ(noteBuffer[1].end_delay, 250);
    EXPECT_EQ(noteRecBuf[1].staccato, 15);
    releaseMusic();
    EXPECT_EQ(noteBuffer, nullptr);
    EXPECT_EQ(noteRecBuf, nullptr);
    EXPECT_EQ(noteCount, 0);
    releaseMusic();
    EXPECT_EQ(noteBuffer, nullptr);
}

}  // namespace

// A file dropped on the window while the menu waits loads as a pick would; a
// drop while the pick list, a pop-up or a presentation has the keyboard is
// ignored, and so is a file the pick list would not show. One the loader
// refuses leaves the music loaded before.
TEST_F(SessionTest, DroppedFilesLoadOnlyWhileTheMenuWaits)
{
    write(dir / "a.MUS", {3, 11, 0, 100, 0});
    write(dir / "b.mus", {3, 9, 0, 0xB8, 0x0B, 3, 7, 0, 0xB8, 0x0B});  // 3 s each
    write(dir / "empty.MUS", {});
    write(dir / "notes.txt", {3, 11, 0, 100, 0});
    fs::create_directory(dir / "sub.MUS");

    dropFile(dir / "a.MUS");
    machine.then([&] {
        ASSERT_NE(noteBuffer, nullptr);
        EXPECT_EQ(noteFileName, (dir / "a.MUS").string());
        EXPECT_EQ(machine.title, "a.MUS \u2014 Klangoscope");
        expectBarOn(0);
    });
    dropFile(dir / "notes.txt");
    dropFile(dir / "sub.MUS");
    machine.then([&] {
        EXPECT_TRUE(shows("cannot open: Is a directory")) << "a directory named so is tried, and refused";
        EXPECT_EQ(noteFileName, (dir / "a.MUS").string());
        EXPECT_NE(noteBuffer, nullptr);
        EXPECT_EQ(machine.title, "a.MUS \u2014 Klangoscope");
    });
    anyKey();
    dropFile(dir / "b.mus");
    type("l");
    dropFile(dir / "a.MUS");  // the pick list is open
    escape();
    type("n");
    dropFile(dir / "empty.MUS");  // during the presentation
    anyKey();
    machine.then([&] {
        EXPECT_EQ(noteFileName, (dir / "b.mus").string());
        ASSERT_NE(noteBuffer, nullptr);
        EXPECT_EQ(noteCount, 2);
        EXPECT_EQ(machine.title, "b.mus \u2014 Klangoscope");
        expectBarOn(1);
    });
    escape();
    mainMenu();
    ASSERT_NE(noteBuffer, nullptr);
    EXPECT_EQ(noteFileName, (dir / "b.mus").string()) << "no drop was kept for later";
    EXPECT_EQ(machine.notTaken, (std::vector<std::string>{(dir / "a.MUS").string(), (dir / "empty.MUS").string()}))
        << "the host hears of the drops left alone";
}

// Each file the loader refuses, dropped on the menu: the error pop-up gives
// the loader's reason, and the piece loaded before is still loaded and named.
TEST_F(SessionTest, ARefusedDropSaysWhyAndKeepsTheLoadedPiece)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"EMPTY.MUS", {}, "not a note file: shorter than one 5-byte record"},
        {"THREE.MUS", {3, 11, 0}, "not a note file: shorter than one 5-byte record"},
        {"LONG.MUS", std::vector<uint8_t>(10923 * 5, 1), "10923 records; the viewer loads at most 10922"},
    };
    write(dir / "a.MUS", {3, 11, 0, 100, 0});
    dropFile(dir / "a.MUS");
    for (const Case& c : cases) {
        write(dir / c.name, c.bytes);
        dropFile(dir / c.name);
        machine.then([&] {
            EXPECT_TRUE(shows(c.says)) << c.name;
            ASSERT_NE(noteBuffer, nullptr) << c.name;
            EXPECT_EQ(noteCount, 1) << c.name;
            EXPECT_EQ(noteFileName, (dir / "a.MUS").string()) << c.name;
            EXPECT_EQ(machine.title, "a.MUS \u2014 Klangoscope") << c.name;
        });
        anyKey();
    }
    escape();
    mainMenu();
    EXPECT_EQ(noteFileName, (dir / "a.MUS").string());
}

// A MIDI file dropped on the menu is imported in memory, whatever its name,
// and the title says what was taken; one the import refuses is told in a
// pop-up (cut to the screen's width), and the music loaded before stays.
TEST_F(SessionTest, ADroppedMidiFileIsImportedOrRefusedAndTheMusicStays)
{
    const std::string midi = twoTrackMidi();
    write(dir / "a.MUS", {3, 11, 0, 100, 0});
    write(dir / "song.mid", {midi.begin(), midi.end()});
    write(dir / "SONG.MUS", {midi.begin(), midi.end()});
    write(dir / "two.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 2, 0, 1, 1, 0xE0});
    write(dir / "cut.MUS", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0});
    const std::vector<NOTEREC> melody = formats::importMidi(midi, {}).piece.records;
    auto expectSong = [&](const char* name) {
        EXPECT_EQ(noteFileName, (dir / name).string());
        ASSERT_EQ(noteCount, melody.size());
        EXPECT_EQ(std::memcmp(noteRecBuf, melody.data(), melody.size() * sizeof(NOTEREC)), 0);
        EXPECT_EQ(machine.title, std::string(name) + " (track 1 \"Flute\") \u2014 Klangoscope");
    };
    dropFile(dir / "a.MUS");
    dropFile(dir / "song.mid");
    machine.then([&] {
        expectSong("song.mid");
        expectBarOn(0);
    });
    dropFile(dir / "two.mid");
    machine.then([&] {
        EXPECT_TRUE(shows(" Not a readable MIDI file: format 2 (independent sequences) is not supported "));
        expectSong("song.mid");
    });
    anyKey();
    dropFile(dir / "cut.MUS");
    machine.then([&] {
        std::string screen;
        for (int16_t row = 0; row < 25; ++row)
            screen += rowText(row, 0, 80) + "\n";
        EXPECT_NE(screen.find(" Not a readable MIDI file: cut short: the header declares 1 track, the fil... "),
                  std::string::npos)
            << screen;
        expectSong("song.mid");
    });
    anyKey();
    ASSERT_EQ(mkfifo((dir / "pipe.mid").c_str(), 0600), 0);
    dropFile(dir / "pipe.mid");
    machine.then([&] {
        EXPECT_TRUE(shows(" Cannot open: not a regular file ")) << "a FIFO is not waited on";
        expectSong("song.mid");
    });
    anyKey();
    dropFile(dir / "SONG.MUS");
    machine.then([&] { expectSong("SONG.MUS"); });
    escape();
    mainMenu();
    EXPECT_EQ(noteFileName, (dir / "SONG.MUS").string());
}