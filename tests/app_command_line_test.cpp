// The viewer's command line: what each form means, what it does before the
// screen is set up, and how a bad one or a refused file ends the program.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/start.h"
#include "formats/midi.h"
#include "shell/notemain.h"
#include "staff/notepic.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

using app::CommandLine;
using Action = CommandLine::Action;

// The host the tests put in place themselves, as a table's one row.
host::Host* testHost = nullptr;
// Returns null until StartTest::SetUp has pointed testHost at its machine, so a test that starts
// the program needs that fixture.
host::Host* makeTestHost() { return testHost; }
const host::Backend oneHost[] = {{nullptr, nullptr, makeTestHost}};

TEST(CommandLine, FormsAndTheirMeaning)
{
    // Staff is compared by address, so a row passes only with the very table notesteps would be
    // set to, not with one of equal numbers.
    struct Case {
        std::vector<std::string> args;
        Action action;
        bool fullscreen;
        const int8_t* staff;
        std::string operand, problem;
    };
    // Some rows fix an order: of two --staff options the last one holds, --help ends the reading
    // before a bad option after it, and after "--" a name may begin with a dash.
    const Case cases[] = {
        {{}, Action::Run, false, whitenotenum, "", ""},
        {{"tune.MUS"}, Action::Run, false, whitenotenum, "tune.MUS", ""},
        {{"--fullscreen", "music/"}, Action::Run, true, whitenotenum, "music/", ""},
        {{"music/", "-f"}, Action::Run, true, whitenotenum, "music/", ""},
        {{"--staff=pitch", "a.MUS"}, Action::Run, false, pitchnotenum, "a.MUS", ""},
        {{"--staff", "original"}, Action::Run, false, whitenotenum, "", ""},
        {{"--staff=pitch", "--staff=original"}, Action::Run, false, whitenotenum, "", ""},
        {{"--", "-odd name.MUS"}, Action::Run, false, whitenotenum, "-odd name.MUS", ""},
        {{"-h"}, Action::Help, false, whitenotenum, "", ""},
        {{"a.MUS", "--help", "--bogus"}, Action::Help, false, whitenotenum, "", ""},
        {{"--version"}, Action::Version, false, whitenotenum, "", ""},
        {{"--bogus"}, Action::Usage, false, whitenotenum, "", "unknown option '--bogus'"},
        {{"-x"}, Action::Usage, false, whitenotenum, "", "unknown option '-x'"},
        {{"--fullscreen=yes"}, Action::Usage, false, whitenotenum, "", "unknown option '--fullscreen=yes'"},
        {{"--staff=sideways"},
         Action::Usage,
         false,
         whitenotenum,
         "",
         "invalid staff mode 'sideways' (original or pitch)"},
        {{"--staff"}, Action::Usage, false, whitenotenum, "", "option '--staff' needs a value"},
        {{""}, Action::Usage, false, whitenotenum, "", "an empty file or directory name"},
        {{"-f", "--", ""}, Action::Usage, false, whitenotenum, "", "an empty file or directory name"},
        {{"a.MUS", "b.MUS"},
         Action::Usage,
         false,
         whitenotenum,
         "",
         "one file or directory only ('b.MUS' is one too many)"},
    };
    for (const Case& c : cases) {
        // The whole line is joined for the trace, since the first row has no argument to name it
        // by.
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        CommandLine got = app::parseCommandLine(c.args, oneHost);
        EXPECT_EQ(got.action, c.action);
        EXPECT_EQ(got.problem, c.problem);
        // Help, Version and Usage rows are checked for their action and problem alone; the
        // remaining values in those rows only fill the columns.
        if (c.action == Action::Run) {
            EXPECT_EQ(got.fullscreen, c.fullscreen);
            EXPECT_EQ(got.staff, c.staff);
            EXPECT_EQ(got.operand, c.operand);
        }
    }
}

// The import's options, for a file of another format; the part taken
// once, or several for the skyline, as mus import takes them.
TEST(CommandLine, TheImportsOptions)
{
    // A row with a problem lists no tracks or channels, even when its arguments name some, because
    // they are not compared then.
    struct Case {
        std::vector<std::string> args;
        std::vector<int> tracks, channels;
        bool skyline;
        int tune;
        std::string problem;
    };
    const Case cases[] = {
        {{"song.mid"}, {}, {}, false, 0, ""},
        {{"--track=3", "song.mid"}, {3}, {}, false, 0, ""},
        {{"song.mid", "--channel", "16"}, {}, {16}, false, 0, ""},
        {{"--skyline", "--track=1", "--track=4", "--channel=2"}, {1, 4}, {2}, true, 0, ""},
        {{"--tune=7", "tunes.abc"}, {}, {}, false, 7, ""},
        {{"--track=1", "--track=2"},
         {},
         {},
         false,
         0,
         "--track and --channel once each; --skyline takes several parts"},
        {{"--channel=17"}, {}, {}, false, 0, "--channel needs a number from 1 to 16, not '17'"},
        {{"--track=0"}, {}, {}, false, 0, "--track needs a number from 1 to 65535, not '0'"},
        {{"--tune=two"}, {}, {}, false, 0, "--tune needs a number from 1 to 65535, not 'two'"},
        {{"--track"}, {}, {}, false, 0, "option '--track' needs a value"},
    };
    for (const Case& c : cases) {
        // front() needs at least one argument, so a row with an empty list cannot be added here as
        // it could in the table above.
        SCOPED_TRACE(c.args.front());
        CommandLine got = app::parseCommandLine(c.args, oneHost);
        EXPECT_EQ(got.problem, c.problem);
        // After a refusal the parts read so far are left open: "--track=1 --track=2" is refused,
        // and nothing is said of what tracks then holds.
        if (!c.problem.empty())
            continue;
        EXPECT_EQ(got.import.tracks, c.tracks);
        EXPECT_EQ(got.import.channels, c.channels);
        EXPECT_EQ(got.import.skyline, c.skyline);
        EXPECT_EQ(got.import.tune, c.tune);
        // The expected value is taken from the argument count: "song.mid" alone asks for no import
        // option, and each longer row without a problem carries at least one. A row such as "-f
        // song.mid" would break this rule and need a field of its own.
        EXPECT_EQ(got.importAsked, c.args.size() > 1);
    }
}

// A second row of the hosts' table is an option of its own, told in the help
// beside the others; the first row is taken when no option names another.
TEST(CommandLine, TheHostsTableGivesTheHostsOptions)
{
    // Both rows share one maker, so only the row's address tells which host was chosen. The parsed
    // line points into this table, which therefore has to outlive it.
    const host::Backend twoHosts[] = {{nullptr, nullptr, makeTestHost},
                                      {"cells", "draw the screen as cells", makeTestHost}};
    struct Case {
        std::vector<std::string> args;
        Action action;
        const host::Backend* host;
        std::string problem;
    };
    const Case cases[] = {
        {{}, Action::Run, &twoHosts[0], ""},
        {{"--cells", "a.MUS"}, Action::Run, &twoHosts[1], ""},
        {{"a.MUS", "--cells"}, Action::Run, &twoHosts[1], ""},
        {{"--cells=yes"}, Action::Usage, nullptr, "unknown option '--cells=yes'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args.front());
        CommandLine got = app::parseCommandLine(c.args, twoHosts);
        EXPECT_EQ(got.action, c.action);
        EXPECT_EQ(got.problem, c.problem);
        // A Usage row has no host to compare; its nullptr is a filler and does not say that the
        // parsed host is null.
        if (c.action == Action::Run) {
            EXPECT_EQ(got.host, c.host);
        }
    }
    // The same option is unknown with a table that has no such row, which shows that the name
    // comes from the table and not from the parser.
    EXPECT_EQ(app::parseCommandLine({"--cells"}, oneHost).problem, "unknown option '--cells'");

    std::string help = app::usageText(twoHosts);
    // The match takes in the line breaks and the start of the next entry, so it fixes the place as
    // well as the words: an option without a short letter is indented by six to line up with
    // --help, descriptions begin after 21 columns, and the host's line comes right before the
    // help's.
    EXPECT_NE(help.find("\n      --cells        draw the screen as cells\n  -h, --help "), std::string::npos) << help;
    std::string plain = app::usageText(oneHost);
    EXPECT_EQ(plain.find("cells"), std::string::npos);
    // With one unnamed host nothing stands between the import options and --help, not even an
    // empty line.
    EXPECT_NE(plain.find("the one numbered N (X:)\n  -h, --help         show this help"), std::string::npos) << plain;
}

// A host's short option and its own setting: the setting picks the host, and
// its refusal is the host's own words.
std::string lookTaken;
// Stands in for a host's own check of its setting. A refused value fills problem, returns false
// and leaves lookTaken as it was; an accepted one is copied, so nothing is kept of the caller's
// pointer.
bool takeLook(const char* value, std::string& problem)
{
    if (std::string(value) != "round" && std::string(value) != "square") {
        problem = "invalid look '" + std::string(value) + "' ('round' or 'square')";
        return false;
    }
    lookTaken = value;
    return true;
}

TEST(CommandLine, AHostsShortOptionAndSetting)
{
    // Declared before the table because the second row keeps its address. The line break in the
    // help text is there to show how a description of two lines is laid out.
    const host::Setting look = {"cells-look", "LOOK", "how the cells look:\n'round' or 'square'", takeLook};
    const host::Backend hosts[] = {{nullptr, nullptr, makeTestHost},
                                   {"cells", "draw the screen as cells", makeTestHost, 'c', &look}};
    struct Case {
        std::vector<std::string> args;
        Action action;
        const host::Backend* host;
        std::string problem, look;
    };
    // "-fc" puts two short options in one argument, and "--cells-look=round" picks the second host
    // without --cells being given. The look column is what takeLook should have stored, empty
    // where it refused or was not called.
    const Case cases[] = {
        {{"-c"}, Action::Run, &hosts[1], "", ""},
        {{"-fc", "a.MUS"}, Action::Run, &hosts[1], "", ""},
        {{"--cells-look=round"}, Action::Run, &hosts[1], "", "round"},
        {{"--cells", "--cells-look", "square"}, Action::Run, &hosts[1], "", "square"},
        {{"--cells-look=oval"}, Action::Usage, nullptr, "invalid look 'oval' ('round' or 'square')", ""},
        {{"--cells-look"}, Action::Usage, nullptr, "option '--cells-look' needs a value", ""},
        {{"-x"}, Action::Usage, nullptr, "unknown option '-x'", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        // lookTaken outlives a row: without this, the refused "oval" would still show "square"
        // from the row before and fail.
        lookTaken.clear();
        CommandLine got = app::parseCommandLine(c.args, hosts);
        EXPECT_EQ(got.action, c.action);
        EXPECT_EQ(got.problem, c.problem);
        EXPECT_EQ(lookTaken, c.look);
        if (c.action == Action::Run) {
            EXPECT_EQ(got.host, c.host);
        }
    }
    std::string help = app::usageText(hosts);
    // "--cells-look=LOOK" with its indent takes 23 columns, past the 21 where descriptions begin,
    // so its text starts on the next line, and each of its lines is indented by 21.
    EXPECT_NE(help.find("\n  -c, --cells        draw the screen as cells\n"
                        "      --cells-look=LOOK\n"
                        "                     how the cells look:\n"
                        "                     'round' or 'square'\n  -h, --help "),
              std::string::npos)
        << help;
}

// Runs the real start-up against the test machine, over a small tree of good and faulty files made
// anew for each test. Starting changes the working directory, the loaded music and the step table,
// all of which belong to the process, so TearDown puts them back for the next test.
class StartTest : public MachineTest {
protected:
    ScratchDirectory scratch;

    void SetUp() override
    {
        MachineTest::SetUp();
        // Has to be set before start() is called, since oneHost's maker hands out whatever
        // testHost points at.
        testHost = &machine;
        fs::create_directories("music/inner");
        // Ten bytes are two records of 5 bytes, which is where the expected noteCount of 2 comes
        // from.
        writeFile("music/TUNE.MUS", {3, 11, 0, 100, 0, 3, 9, 0, 100, 0});
        writeFile("music/EMPTY.MUS", {});
        writeFile("music/SHORT.MUS", {3, 11});
        // A MIDI header under a note file's name: it declares one track and the file ends there,
        // so the first bytes decide the reader and the missing track is then refused.
        writeFile("music/SONG.MUS", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0});
        writeFile("music/README.MUS", {'A', '4', ' ', 'B', '4', '\n'});
        // The '@' is the fourth character of the fourth line, hence the "4:4" in the expected
        // message.
        const std::string badTune = "X:1\nT:t\nK:C\nCDE@\n";
        writeFile("music/bad.abc", {badTune.begin(), badTune.end()});
        // The name itself starts with a terminal control sequence, to see that messages print it
        // escaped. The content is too short as well, so that a refusal names the file.
        writeFile("music/\x1b[2J.MUS", {3, 11, 0});
        std::string midi = twoTrackMidi();
        writeFile("music/song.mid", {midi.begin(), midi.end()});
    }
    void TearDown() override
    {
        // Frees both tables and sets them to null; ADirectoryIsWhereThePickListLooks relies on
        // finding none loaded. noteFileName keeps its last value.
        releaseMusic();
        notesteps = whitenotenum;
        fs::current_path(scratch.path());
        MachineTest::TearDown();
    }
    // Takes the arguments by value, because the program's name is put in front and argv needs
    // writable characters.
    static void start(std::vector<std::string> args)
    {
        args.insert(args.begin(), "klangoscope");
        std::vector<char*> argv;
        // The pointers reach into args, so args must not change from here until the call returns.
        for (std::string& a : args)
            argv.push_back(a.data());
        // argv ends with a null pointer as main's does, and the count passed on leaves it out.
        argv.push_back(nullptr);
        app::startFromCommandLine(int(args.size()), argv.data(), oneHost);
    }
};

TEST_F(StartTest, AFileIsLoadedInItsDirectory)
{
    // The file is named relative to the old directory but recorded by its full path, so the name
    // still holds after the program has moved into the file's directory. The title shows only the
    // last part.
    start({"--staff=pitch", "--fullscreen", "music/TUNE.MUS"});
    EXPECT_EQ(fs::current_path(), fs::canonical(scratch.path() / "music"));
    EXPECT_EQ(noteFileName, (fs::canonical(scratch.path() / "music") / "TUNE.MUS").string());
    ASSERT_NE(noteBuffer, nullptr);
    EXPECT_EQ(noteCount, 2);
    EXPECT_EQ(machine.title, "TUNE.MUS \u2014 Klangoscope");
    EXPECT_TRUE(machine.fullscreen);
    EXPECT_EQ(notesteps, pitchnotenum);
}

// A MIDI file is imported in memory, the part the options ask for or the
// melody, and the title says what was taken; nothing is written beside it.
TEST_F(StartTest, AMidiFileIsImportedInItsDirectory)
{
    // The part is the same choice as the arguments make, in the form importMidi takes it; an empty
    // one leaves the choice to the importer, as no option does.
    struct Case {
        std::vector<std::string> args;
        const char* title;
        formats::MidiPart part;
        uint16_t firstHz;
    };
    const Case cases[] = {
        {{"music/song.mid"}, "song.mid (track 1 \"Flute\") \u2014 Klangoscope", {}, 523},                   // C5
        {{"--track=2", "music/song.mid"}, "song.mid (track 2, channel 2) \u2014 Klangoscope", {2, 0}, 65},  // C2
    };
    const fs::path music = fs::canonical(scratch.path() / "music");
    std::vector<fs::path> before{fs::directory_iterator(music), fs::directory_iterator()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The row before left the process inside music, where "music/song.mid" would be looked for
        // one level too deep.
        fs::current_path(scratch.path());
        start(c.args);
        EXPECT_EQ(fs::current_path(), music);
        EXPECT_EQ(noteFileName, (music / "song.mid").string());
        ASSERT_NE(noteBuffer, nullptr);
        // The expected records come from importing the same bytes directly, so the test compares
        // the two paths and need not list the notes.
        std::vector<NOTEREC> records = formats::importMidi(twoTrackMidi(), c.part).piece.records;
        // Stops the test on a different count, since the comparison below reads records.size()
        // entries from noteRecBuf and could run past its end.
        ASSERT_EQ(noteCount, records.size());
        EXPECT_EQ(std::memcmp(noteRecBuf, records.data(), records.size() * sizeof(NOTEREC)), 0);
        EXPECT_EQ(noteBuffer[0].frequency, c.firstHz);
        EXPECT_EQ(machine.title, c.title);
    }
    std::vector<fs::path> after{fs::directory_iterator(music), fs::directory_iterator()};
    // Only the number of entries is compared, which is enough to notice a file added beside the
    // song.
    EXPECT_EQ(after.size(), before.size());
}

TEST_F(StartTest, ADirectoryIsWhereThePickListLooks)
{
    start({"music/inner"});
    EXPECT_EQ(fs::current_path(), fs::canonical(scratch.path() / "music/inner"));
    EXPECT_EQ(noteBuffer, nullptr);
    EXPECT_FALSE(machine.fullscreen);
    EXPECT_EQ(notesteps, whitenotenum);
}

// Standard output is sent where the death test reads, to see what goes there.
TEST_F(StartTest, HelpAndVersionGoToStandardOutput)
{
    // The statement runs in the death test's child process, so the redirected output does not
    // touch the test program's own.
    EXPECT_EXIT((dup2(2, 1), start({"--help", "--bogus"})), ::testing::ExitedWithCode(0),
                "^Usage: klangoscope \\[OPTION\\]\\.\\.\\. \\[FILE \\| DIRECTORY\\]\n");
    EXPECT_EXIT((dup2(2, 1), start({"--version"})), ::testing::ExitedWithCode(0),
                "^klangoscope [0-9]+\\.[0-9]+\\.[0-9]+\n$");
    // A help that cannot be written is a failure, told as one.
    auto helpIntoAFullDevice = [] {
        // /dev/full opens normally and fails each write for lack of space. Should it not open,
        // start is not reached, the child does not exit by itself and the test fails.
        if (std::freopen("/dev/full", "w", stdout))
            start({"--help"});
    };
    EXPECT_EXIT(helpIntoAFullDevice(), ::testing::ExitedWithCode(1),
                "^klangoscope: standard output: cannot write: No space left on device\n$");
}

TEST_F(StartTest, ABadCommandLineOrARefusedFileEndsTheProgram)
{
    // Status 2 is for a command line that cannot be followed, a missing file and misplaced import
    // options included; status 1 is for a file that was found but whose content or requested part
    // is refused.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // The messages are regular expressions: one ending in $ gives the whole output, the others
    // only its beginning. Four backslashes in the source match a single printed one, so the escape
    // character is expected as the visible text \x1b.
    const Case cases[] = {
        {{"--bogus"}, 2, "^klangoscope: unknown option '--bogus'\nTry 'klangoscope --help' for more information.\n$"},
        {{"music/NONE.MUS"},
         2,
         "^klangoscope: cannot open 'music/NONE.MUS': No such file or directory\nTry 'klangoscope --help'"},
        {{"music/EMPTY.MUS"}, 1, "^klangoscope: music/EMPTY.MUS: not a note file: shorter than one 5-byte record\n$"},
        {{"music/SHORT.MUS"}, 1, "^klangoscope: music/SHORT.MUS: not a note file: shorter than one 5-byte record\n$"},
        // A MIDI file under a note file's name is imported, and this one is refused.
        {{"music/SONG.MUS"},
         1,
         "^klangoscope: music/SONG.MUS: not a readable MIDI file: cut short: the header declares 1 track, the file "
         "holds 0\n$"},
        {{"music/README.MUS"},
         1,
         "^klangoscope: music/README.MUS: not a note file: text \\(mus build converts the notation\\)\n$"},
        // No control character of a name reaches the terminal.
        {{"music/\x1b[2J.MUS"}, 1, "^klangoscope: music/\\\\x1b\\[2J\\.MUS: not a note file: shorter than one"},
        {{"music/\nNONE"}, 2, "^klangoscope: cannot open 'music/\\\\nNONE': No such file or directory\n"},
        // The import's refusal is the reader's; its options are for a file to import alone.
        {{"--track=9", "music/song.mid"}, 1, "^klangoscope: music/song.mid: no track 9: the file has tracks 1 to 2\n$"},
        // A fault in a text's place follows its name, as a compiler's does.
        {{"music/bad.abc"}, 1, "^klangoscope: music/bad.abc:4:4: unexpected '@'\n$"},
        {{"--track=2", "music/TUNE.MUS"},
         2,
         "^klangoscope: --track, --channel, --skyline and --tune are for a file to import, not 'music/TUNE.MUS'\n"},
        {{"--skyline", "music"}, 2, "^klangoscope: --track, --channel, --skyline and --tune are for a file to import"},
        {{"--tune=2"}, 2, "^klangoscope: --track, --channel, --skyline and --tune need a file to import\n"},
    };
    // Each start ends in a child process of its own, so the directory and the loaded music here
    // stay untouched and the rows need no reset between them.
    for (const Case& c : cases)
        EXPECT_EXIT(start(c.args), ::testing::ExitedWithCode(c.status), c.message) << c.args[0];
}

}  // namespace
