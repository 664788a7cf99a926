// The mus command as a user runs it: statuses, one-line messages, no partial
// output, and the sound of `mus wav` read back from its file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string_view>

#include "command.h"
#include "formats/smf.h"
#include "mus/commands.h"
#include "music/musiclib.h"
#include "platform/console/console.h"
#include "platform/speaker/timer_counter.h"
#include "support.h"

namespace {

// A usage error must be found from the arguments alone. a.MUS and a.mid are never written here, so
// a command that opened its input before judging its options would end with 1 for a missing file,
// and the 2 expected below would not come.
TEST(MusCommand, UsageErrorsExitWithTwo)
{
    ScratchDirectory scratch;
    writeText("a.txt", "A4");
    // Besides unknown words and absent operands, the list holds pairs that differ from a valid
    // call in one point. Two --track options are refused here, yet
    // ImportSaysWhichPartItTookAndListsThemAll passes two together with --skyline and expects
    // success. Likewise "import -" lacks -o, and standard input has no name to derive an output
    // name from.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"fly", "a.txt"},
        {"play"},
        {"play", "a.MUS", "-o", "a.wav"},
        {"build", "a.txt"},
        {"build", "-o", "a.MUS"},
        {"build", "a.txt", "-o"},
        {"build", "a.txt", "b.txt", "-o", "a.MUS"},
        {"dump", "a.MUS", "--loud"},
        {"import", "a.mid", "-o", "a.MUS", "--channel", "17"},
        {"import", "a.mid", "-o", "a.MUS", "--track=x"},
        {"import", "-"},
        {"import", "--list", "a.mid", "--keep-silence"},
        {"import", "a.mid", "--keep-silence=yes"},
        {"import", "a.mid", "--track", "1", "--track", "2"},
        {"import", "a.mid", "--channel", "1", "--channel", "2", "--keep-silence"},
        {"import", "--list", "a.mid", "--skyline"},
        {"png", "a.MUS"},
        {"png", "a.MUS", "-o", "pages", "--scale", "0"},
        {"png", "a.MUS", "-o", "pages", "--scale=9"},
        {"png", "a.MUS", "-o", "pages", "--staff=sideways"},
        {"wav", "a.MUS", "-o", "a.wav", "--scale", "2"},
        {"dump", ""},
        {"wav", "", "-o", "a.wav"},
        {"build", "a.txt", "-o", ""},
        {"build", "a.txt", "-o", "x.MUS", "-o", "y.MUS"},
        {"wav", "a.MUS", "--output=x.wav", "-o", "y.wav"},
        {"build", "--", "a.txt", "-o", "x.MUS"},  // after --, -o is a file name
        {"png", "a.MUS", "-o", "-"},
    };
    for (const auto& args : cases) {
        Outcome run = runMus(args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
        // rfind with position 0 can match at index 0 and nowhere else, so this asks whether the
        // text starts with "mus: " without searching the rest. The same idiom serves as a prefix
        // test throughout these tests.
        EXPECT_EQ(run.err.rfind("mus: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // Help and version were asked for, so they count as success and their text goes to standard
    // output, where the errors above must leave nothing.
    Outcome help = runMus({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("mus import FILE [-o FILE.MUS]"), std::string::npos);
    Outcome version = runMus({"--version"});
    EXPECT_EQ(version.status, 0);
    // regex_match has to cover the whole string, so any additional line before or after the
    // version would fail here.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("mus [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
}

// Here the arguments are well formed and the work itself fails: status 1, one line that names the
// file at fault, and a directory that looks the same afterwards.
TEST(MusCommand, FailuresNameTheFileExitWithOneAndLeaveNoOutput)
{
    ScratchDirectory scratch;
    std::filesystem::create_directory("folder");
    // Positions in messages are line:column, both counted from 1. H4 stands on the second line
    // after "E4 ", hence 2:4. In long.txt the column is that of the equals sign, the third
    // character of "C4=65536", hence 1:3.
    writeText("bad.txt", "C4 D4\nE4 H4\n");
    writeText("long.txt", "C4=65536\n");
    writeText("empty.txt", "% nothing but a comment\n");
    writeText("good.txt", "C4 D4");
    // An output that already exists with known contents. A build that emptied or replaced it
    // before the source had proved good would be caught by the comparison with "older" at the end
    // of the loop.
    writeText("keep.MUS", "older");
    writeFile("short.MUS", {1, 2, 3});
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The message is compared as a prefix, which lets the import case stop after the file name and
    // leave the MIDI reader's own wording open. The other cases end in a newline and so fix the
    // whole line.
    const Case cases[] = {
        {{"build", "bad.txt", "-o", "keep.MUS"}, "mus: bad.txt:2:4: bad note name 'H4'\n"},
        {{"build", "long.txt", "-o", "keep.MUS"}, "mus: long.txt:1:3: length 65536 ms is out of 0 to 65535\n"},
        {{"build", "empty.txt", "-o", "keep.MUS"}, "mus: empty.txt: no notes\n"},
        {{"build", "missing.txt", "-o", "keep.MUS"}, "mus: missing.txt: cannot open: No such file or directory\n"},
        {{"build", "folder", "-o", "keep.MUS"}, "mus: folder: cannot open: Is a directory\n"},
        {{"build", "good.txt", "-o", "nowhere/x.MUS"}, "mus: nowhere/x.MUS: cannot write: No such file or directory\n"},
        {{"build", "good.txt", "-o", "folder"}, "mus: folder: cannot write: Is a directory\n"},
        {{"dump", "missing.MUS"}, "mus: missing.MUS: cannot open: No such file or directory\n"},
        {{"dump", "short.MUS"}, "mus: short.MUS: not a note file: shorter than one 5-byte record\n"},
        {{"dump", "folder"}, "mus: folder: cannot open: Is a directory\n"},
        {{"wav", "short.MUS", "-o", "out.wav"}, "mus: short.MUS: not a note file: shorter than one 5-byte record\n"},
        {{"import", "good.txt", "-o", "keep.MUS"}, "mus: good.txt: "},
        {{"png", "short.MUS", "-o", "pages"}, "mus: short.MUS: not a note file: shorter than one 5-byte record\n"},
        {{"png", SAMPLES_DIR "/FRERE.MUS", "-o", "good.txt"},
         "mus: good.txt: cannot make the folder: Not a directory\n"},
    };
    // Taken after all inputs are written and compared after each run, so that a new output, a
    // half-written file or a leftover temporary shows up at the case that made it.
    const auto before = entries();
    for (const Case& c : cases) {
        Outcome run = runMus(c.args);
        EXPECT_EQ(run.status, 1) << testing::PrintToString(c.args);
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(entries(), before) << testing::PrintToString(c.args);
        // The directory listing would not reveal that a file of the same name had changed, so the
        // contents are checked too.
        EXPECT_EQ(slurp("keep.MUS"), "older");
    }
}

TEST(MusCommand, TooManyRecordsForTheViewerAreRefused)
{
    ScratchDirectory scratch;
    std::string source;
    // One record more than the limit, the smallest input that must be refused: 10922 + 1 = 10923
    // notes.
    for (int i = 0; i < MaxRecords + 1; ++i)
        source += "A4=1 ";
    writeText("many.txt", source);
    // The same count as raw records of 5 bytes, 54615 bytes in all. The length is a whole number
    // of records and the bytes match none of the signatures tested further down, so the count is
    // what gets refused.
    writeFile("many.MUS", std::vector<uint8_t>((MaxRecords + 1) * 5, 1));
    Outcome build = runMus({"build", "many.txt", "-o", "x.MUS"});
    EXPECT_EQ(build.status, 1);
    // The build message gives the exact count, 10923, whereas the dump message below can say no
    // more than that the limit was passed, as it stops reading there.
    EXPECT_EQ(build.err, "mus: many.txt: 10923 records; the viewer loads at most 10922\n");
    Outcome dump = runMus({"dump", "many.MUS"});
    EXPECT_EQ(dump.status, 1);
    // Refused as soon as the limit is passed, without reading the rest.
    EXPECT_EQ(dump.err, "mus: many.MUS: more than 10922 records; the viewer loads at most 10922\n");
    EXPECT_FALSE(std::filesystem::exists("x.MUS"));
}

// Takes one tune from notation to note file, to JSON and back to a note file. Equal bytes at the
// end show that the JSON dump keeps all that a rebuild needs, the raw record in braces included.
TEST(MusCommand, BuildDumpJsonAndRebuildAgree)
{
    ScratchDirectory scratch;
    writeText("tune.txt", "tempo 100 G4/8 A4/8 B4/4' r/8 {3 0 25 7}\n");
    ASSERT_EQ(runMus({"build", "tune.txt", "-o", "tune.MUS"}).status, 0);
    Outcome text = runMus({"dump", "tune.MUS"});
    EXPECT_EQ(text.status, 0);
    // The row of the third note, numbered 2 because the dump counts from 0. A quarter at tempo 100
    // lasts 60000 / 100 = 600 ms, and B4, 493.88 Hz, appears as 493. The spacing is part of the
    // comparison, so a change of column widths must be made here as well.
    EXPECT_NE(text.out.find("    2      4    1       10    600       493     0       600 B4\n"), std::string::npos)
        << text.out;
    Outcome json = runMus({"dump", "tune.MUS", "--json"});
    ASSERT_EQ(json.status, 0);
    writeText("tune.json", json.out);
    ASSERT_EQ(runMus({"build", "tune.json", "-o", "again.MUS"}).status, 0);
    EXPECT_EQ(slurp("again.MUS"), slurp("tune.MUS"));
}

TEST(MusCommand, MidiWritesTheFileAndWarnsOfTonesItCannotHold)
{
    ScratchDirectory scratch;
    // One tone beyond each end of what can be written, between two ordinary ones: A9 is 14080 Hz,
    // above G9, which is key 127 and MIDI's last; D0 is about 18.35 Hz, just under the 19 Hz
    // limit.
    writeText("tune.txt", "C4=100 A9=100 D0=100 E4=100");
    ASSERT_EQ(runMus({"build", "tune.txt", "-o", "tune.MUS"}).status, 0);
    Outcome run = runMus({"midi", "tune.MUS", "-o", "tune.mid"});
    // Tones that cannot be held are warnings, not failures: the file is still written and the
    // status stays 0.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "mus: warning: tune.mid: 1 tone above MIDI's highest key (G9) written as silence\n"
              "mus: warning: tune.mid: 1 tone below 19 Hz left out, as the speaker does not sound them\n");
    EXPECT_EQ(slurp("tune.mid").substr(0, 4), "MThd");
    // Reading the file back with import shows that it is a usable MIDI file and not just one with
    // the right first four bytes.
    Outcome back = runMus({"import", "tune.mid", "-o", "back.MUS"});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_NE(runMus({"--help"}).out.find("mus midi FILE.MUS -o OUT.mid"), std::string::npos);
}

TEST(MusCommand, ImportSaysWhichPartItTookAndListsThemAll)
{
    ScratchDirectory scratch;
    const std::string midi = MUS_FIXTURES "/start-with-middle-c.mid";
    Outcome run = runMus({"import", midi, "-o", "tune.MUS"});
    EXPECT_EQ(run.status, 0);
    // Part and note count must agree with the line marked "(taken)" in the listing below. With no
    // --track or --channel given, the part with the highest melody score is taken: -0.59 beats
    // -0.97 and -4.00, and the drum part has no score at all.
    EXPECT_EQ(run.err,
              "mus: dropped 2.7 s of silence before the first note; --keep-silence keeps it\n"
              "mus: took track 3 \"Solo-Right\", channel 4 (9 notes); --list shows the others\n");
    Outcome list = runMus({"import", "--list", midi});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out,
              "track 2 \"Solo-Left\", channel 3: program 1, 8 notes, C4 to C4, 0% chords, melody score -0.97\n"
              "track 3 \"Solo-Right\", channel 4: program 1, 9 notes, C4 to C4, 0% chords, melody score -0.59 (taken)\n"
              "track 4 \"Drum\", channel 10: drums, 37 notes, F#2 to F5, 0% chords\n"
              "track 5 \"Plectrum-Guitar\", channel 16: program 25, 142 notes, E2 to C5, 97% chords, melody score "
              "-4.00\n");
    // With --skyline several tracks may be named and are merged into one line of highest notes.
    // The 150 notes reported equal the 8 of track 2 plus the 142 of track 5.
    Outcome skyline = runMus({"import", midi, "-o", "sky.MUS", "--skyline", "--track", "2", "--track", "5"});
    EXPECT_EQ(skyline.status, 0) << skyline.err;
    EXPECT_NE(skyline.err.find("mus: took the highest voice of track 2 \"Solo-Left\", channel 3; track 5 "
                               "\"Plectrum-Guitar\", channel 16 (150 notes); --list shows the others\n"),
              std::string::npos)
        << skyline.err;
    // Listing writes nothing and covers every part, so an output or a choice of part beside --list
    // is a usage error.
    EXPECT_EQ(runMus({"import", "--list", midi, "-o", "x.MUS"}).status, 2);
    EXPECT_EQ(runMus({"import", "--list", midi, "--track", "2"}).status, 2);
}

// Without -o the note file goes beside the MIDI file, named after it, and
// never over a file that stands there.
TEST(MusCommand, ImportWithoutOutputWritesBesideTheInputNeverOverAFile)
{
    ScratchDirectory scratch;
    const std::string fixture = slurp(MUS_FIXTURES "/start-with-middle-c.mid");
    struct Case {
        const char* input;
        const char* written;
    };
    // The last extension is replaced, whatever its case, and earlier dots stay: dotted.name.mid
    // gives dotted.name.MUS. A name without an extension gets one added, and ".mid" counts as such
    // a name, since its only dot is the leading one. The case tune.mid must stay first, because
    // its output is the reference for the others.
    const Case cases[] = {
        {"tune.mid", "tune.MUS"}, {"song.MIDI", "song.MUS"},  {"dotted.name.mid", "dotted.name.MUS"},
        {"bare", "bare.MUS"},     {"piece.smf", "piece.MUS"}, {".mid", ".mid.MUS"},
    };
    for (const Case& c : cases) {
        writeText(c.input, fixture);
        Outcome run = runMus({"import", c.input});
        EXPECT_EQ(run.status, 0) << c.input << ": " << run.err;
        // Only the start is compared, as import goes on to report what it dropped and which part
        // it took.
        EXPECT_EQ(run.err.rfind(std::string("mus: wrote ") + c.written + "\n", 0), 0u) << run.err;
        EXPECT_EQ(slurp(c.written), slurp("tune.MUS")) << c.written;
        EXPECT_EQ(runMus({"dump", c.written}).status, 0) << c.written;
    }
    // Now the derived name is already in use. The refusal has to leave both the old contents and
    // the directory alone, while the same name given with -o counts as consent to replace it.
    writeText("taken.mid", fixture);
    writeText("taken.MUS", "mine");
    std::set<std::string> before = entries();
    Outcome refused = runMus({"import", "taken.mid"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "mus: taken.MUS: exists already; -o taken.MUS replaces it\n");
    EXPECT_EQ(slurp("taken.MUS"), "mine");
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(runMus({"import", "taken.mid", "-o", "taken.MUS"}).status, 0);
    EXPECT_EQ(slurp("taken.MUS"), slurp("tune.MUS"));
}

// The samples of a mono 16-bit WAV file, after checking its header.
std::vector<int16_t> wavSamples(const std::string& path)
{
    std::string bytes = slurp(path);
    // 44 bytes is the plain WAV header: 12 for RIFF and WAVE, 24 for the format chunk and 8 for
    // the head of the data chunk. The samples start right after it.
    EXPECT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    // Reads a little-endian number by starting at its highest byte: 48000 is 0xBB80 and is stored
    // as 80 BB 00 00. The cast to uint8_t matters where char is signed, as 0x80 would otherwise be
    // extended to a negative value and spoil the upper bits.
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | uint8_t(bytes[at + i]);
        return v;
    };
    // Each size field counts what follows it: the one at 4 leaves out the first 8 bytes of the
    // file, the one at 40 the whole 44-byte header. The field at 24 is the sample rate, on which
    // the factor of 48 samples per millisecond below depends.
    EXPECT_EQ(u32(4), bytes.size() - 8);
    EXPECT_EQ(u32(24), 48000u);
    EXPECT_EQ(u32(40), bytes.size() - 44);
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    // The bytes are copied as they stand, which gives the right values on a little-endian machine,
    // the byte order of WAV samples.
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

// The mean frequency between two times, from the rising zero crossings.
double frequencyBetween(const std::vector<int16_t>& s, double fromMs, double toMs)
{
    std::vector<double> rising;
    // Each crossing is placed between two samples by linear interpolation: with -300 at i and 100
    // at i + 1 it lies at i + 300 / 400 = i + 0.75. Without the fraction, an error of up to a
    // sample at either end would blur the result. The divisor cannot be zero, as the first sample
    // is negative and the second is not.
    for (size_t i = size_t(fromMs * 48); i < size_t(toMs * 48) && i + 1 < s.size(); ++i)
        if (s[i] < 0 && s[i + 1] >= 0)
            rising.push_back(double(i) + double(s[i]) / double(s[i] - s[i + 1]));
    // One crossing bounds no period, so silence or too short a window yields 0, which fails a
    // comparison with any audible pitch.
    if (rising.size() < 2)
        return 0;
    // n crossings enclose n - 1 periods. Three crossings spread over 96 samples are two periods of
    // 48, so 48000 * 2 / 96 = 1000 Hz.
    return 48000 * double(rising.size() - 1) / (rising.back() - rising.front());
}

// Whether any sample between two times is louder than a tenth of full level.
bool soundsBetween(const std::vector<int16_t>& s, double fromMs, double toMs)
{
    // The window may reach past the end of the file. What lies there counts as silence, so the
    // caller can ask about the time after the last tone.
    for (size_t i = size_t(fromMs * 48); i < size_t(toMs * 48) && i < s.size(); ++i)
        if (std::abs(s[i]) > 800)
            return true;
    return false;
}

TEST(MusCommand, WavHoldsTheTonesAsTheViewerPlaysThem)
{
    ScratchDirectory scratch;
    // A4, then A5 held through a single rest, a second rest that silences, A4 again.
    writeText("tune.txt", "A4=400 A5=400 r=0 r=200 A4=400");
    ASSERT_EQ(runMus({"build", "tune.txt", "-o", "tune.MUS"}).status, 0);
    Outcome wav = runMus({"wav", "tune.MUS", "-o", "tune.wav"});
    ASSERT_EQ(wav.status, 0) << wav.err;
    std::vector<int16_t> samples = wavSamples("tune.wav");
    // The written lengths add up to 1400 ms, but 1410 are expected: the silence runs from 800 to
    // 1010 ms, 10 ms more than its 200. The 33 samples at the end are about 0.7 ms, the tail of
    // the output filter.
    EXPECT_NEAR(samples.size(), 1410 * 48 + 33, 2);
    // The pitch to expect is the timer's rate divided by the count chosen for f, not f itself.
    // That can differ from the nominal 440 or 880 by more than the 0.05 Hz allowed below.
    auto hz = [](int f) { return double(speaker::TimerHz) / console::timerCount(uint16_t(f)); };
    // Each window starts 5 ms after its tone begins and ends 5 ms before it stops, so that neither
    // the filter's settling nor a neighbouring tone enters the mean.
    EXPECT_NEAR(frequencyBetween(samples, 5, 395), hz(440), 0.05);
    EXPECT_NEAR(frequencyBetween(samples, 405, 795), hz(880), 0.05);
    EXPECT_NEAR(frequencyBetween(samples, 1015, 1405), hz(440), 0.05);
    // Sound starts at once, stops at 800 ms and comes back at 1010 ms, each
    // within the output filter's 0.7 ms; the silence between is exact.
    EXPECT_TRUE(soundsBetween(samples, 0, 0.1));
    EXPECT_TRUE(soundsBetween(samples, 799.5, 800));
    EXPECT_TRUE(soundsBetween(samples, 1010, 1010.5));
    // The bounds leave 0.7 ms for the filter at both ends: 800 + 0.7 and 1010 - 0.7. ASSERT stops
    // at the first sample that is not zero, where EXPECT could report some ten thousand failures.
    for (size_t i = size_t(800.7 * 48); i < size_t(1009.3 * 48); ++i)
        ASSERT_EQ(samples[i], 0) << i;
    EXPECT_FALSE(soundsBetween(samples, 1410.7, 1500));
}

TEST(MusCommand, EachCommandTellsItsOwnUsageAndOptions)
{
    ScratchDirectory scratch;
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> has, hasNot;
    };
    // The third list guards against help that mentions options of other commands. The statuses of
    // an interrupted run, 130 and 143, are expected for play and 130 must not appear for dump or
    // png. In the case with --bogus, the help request wins over both the unknown option after it
    // and the absent x.MUS.
    const Case cases[] = {
        {{"dump", "--help"},
         {"Usage: mus dump FILE.MUS [--json]\n", "--json", "Exit status: 0 done, 1 failed"},
         {"--output", "--track", "mus wav", "mus play", "130"}},
        {{"build", "-h"},
         {"Usage: mus build SOURCE -o FILE.MUS\n", "--output=FILE", "64 MiB", "Exit status: 0 done"},
         {"--scale", "--list", "Ctrl+C"}},
        {{"wav", "x.MUS", "--help", "--bogus"}, {"Usage: mus wav FILE.MUS -o OUT.wav\n"}, {"--scale"}},
        {{"midi", "--help"}, {"Usage: mus midi FILE.MUS -o OUT.mid\n"}, {"--staff"}},
        {{"import", "--help"},
         {"Usage: mus import FILE [-o FILE.MUS]", "  or:  mus import --list FILE\n", "--track=N", "--channel=N",
          "--list", "--skyline", "--keep-silence", "64 MiB"},
         {"--json", "--scale"}},
        {{"png", "--help"},
         {"Usage: mus png FILE.MUS -o DIR", "-o, --output=DIR", "--staff=MODE", "--scale=N", "the folder"},
         {"--json", "--output=FILE", "130"}},
        {{"play", "--help"},
         {"Usage: mus play FILE.MUS\n", "-h, --help", "130 stopped by Ctrl+C", "143 by SIGTERM"},
         {"--output", "--json"}},
        {{"video", "--help"},
         {"Usage: mus video FILE -o OUT [--notes|--colour]", "-o, --output=FILE", "--size=WxH", "--fps=N", "--from=T",
          "--to=T", "--format=NAME"},
         {"--scale", "--json"}},
    };
    for (const Case& c : cases) {
        Outcome run = runMus(c.args);
        EXPECT_EQ(run.status, 0) << c.args[0] << ": " << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind("Usage: mus " + c.args[0] + " ", 0), 0u) << run.out;
        for (const std::string& text : c.has)
            EXPECT_NE(run.out.find(text), std::string::npos) << c.args[0] << " lacks " << text;
        for (const std::string& text : c.hasNot)
            EXPECT_EQ(run.out.find(text), std::string::npos) << c.args[0] << " has " << text;
    }
    // Every command of the table tells its own usage, and the general help
    // names each of its usages and points to the commands' own.
    std::string general = runMus({"--help"}).out;
    std::string names;
    // Driven by the command table itself, so a command added there is checked without a change
    // here. The loop also collects the names for the message expected when no command is given.
    for (const mus::Command& command : mus::commands()) {
        Outcome own = runMus({command.name, "--help"});
        EXPECT_EQ(own.status, 0) << command.name;
        EXPECT_EQ(own.out.rfind(std::string("Usage: mus ") + command.name + " " + command.usages[0] + "\n", 0), 0u)
            << own.out;
        for (const char* usage : command.usages)
            EXPECT_NE(general.find(std::string("mus ") + command.name + " " + usage + "\n"), std::string::npos)
                << usage;
        // Compares addresses, so the loop variable must remain a reference; a copy would never
        // equal the last element.
        bool last = &command == &mus::commands().back();
        // Joins names the way a sentence does: three commands a, b and c become "a, b or c". The
        // test for an empty string comes first, so the first name gets no separator.
        names += (names.empty() ? "" : last ? " or " : ", ") + std::string(command.name);
    }
    EXPECT_NE(general.find("mus COMMAND --help"), std::string::npos);
    // Without a command, every command is named.
    EXPECT_EQ(runMus({}).err, "mus: a command is needed: " + names + " (" MUS_BINARY " --help tells more)\n");
    // The hint names the command as it was started: from a checkout, its path.
    EXPECT_EQ(bash("(exec -a build/mus \"$MUS\" fly)").err,
              "mus: unknown command 'fly' (build/mus --help tells more)\n");
    // Found through PATH, the program is started under its bare name, and the hint repeats just
    // that.
    EXPECT_EQ(bash("PATH=$(dirname \"$MUS\"):$PATH mus fly").err,
              "mus: unknown command 'fly' (mus --help tells more)\n");
}

// Every write to /dev/full fails with "no space left". Output this short may sit in a buffer until
// it is flushed, so a command that did not check the flush at its end would lose its text and
// still report success.
TEST(MusCommand, WhatCannotBeWrittenToStandardOutputFails)
{
    ScratchDirectory scratch;
    writeText("a.txt", "A4 B4");
    for (const char* command : {"$MUS --help", "$MUS --version", "$MUS import --help",
                                "$MUS build a.txt -o a.MUS && "
                                "$MUS dump a.MUS --json",
                                "$MUS build a.txt -o -"}) {
        // The redirection is appended to the string and binds to the last command in it. In the
        // case joined by &&, the build therefore runs normally and the dump is the one that cannot
        // write.
        Outcome run = bash(std::string(command) + " >/dev/full");
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.err.find("cannot write: No space left on device\n"), std::string::npos)
            << command << ": " << run.err;
    }
}

TEST(MusCommand, TwoDashesEndTheOptions)
{
    ScratchDirectory scratch;
    writeText("-x.txt", "A4 B4");
    // A name with a leading dash is accepted in two ways: directly after -o, where it is the
    // option's value, and after --, where nothing is an option any more.
    Outcome build = runMus({"build", "-o", "-x.MUS", "--", "-x.txt"});
    EXPECT_EQ(build.status, 0) << build.err;
    Outcome dump = runMus({"dump", "--", "-x.MUS"});
    EXPECT_EQ(dump.status, 0) << dump.err;
    // "./-x.MUS" names the same file without a leading dash, so equal output proves that the right
    // file was read.
    EXPECT_EQ(dump.out, runMus({"dump", "./-x.MUS"}).out);
    EXPECT_NE(dump.out.find("2 records"), std::string::npos) << dump.out;
}

// A note file has no header, so the signatures of other formats tell a
// mistake from a piece, before anything is written.
TEST(MusCommand, FilesOfAnotherFormatAreRefusedWhereANoteFileIsExpected)
{
    ScratchDirectory scratch;
    struct Case {
        std::string name, bytes, format;
    };
    // Samples with zero bytes are given with their length, as a std::string built from a bare
    // literal ends at the first zero. The ELF literal is split because a hex escape takes in all
    // hex digits that follow, and the E would become part of \x7f.
    const Case cases[] = {
        {"song.mid", std::string("MThd\0\0\0\6\0\0\0\1\1\xE0", 14), "a MIDI file (mus import converts it)"},
        {"sound.wav", std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20), "a WAV file"},
        {"page.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "a PNG picture"},
        {"a.gz", std::string("\x1f\x8b\x08\0\0\0\0\0", 8), "a gzip file"},
        {"a.zip", std::string("PK\x03\x04\x14\0\0\0", 8), "a ZIP file"},
        {"a.out",
         std::string("\x7f"
                     "ELF\2\1\1\0",
                     8),
         "an ELF program"},
        {"a.pdf", "%PDF-1.7\n%\xe2\xe3\n", "a PDF document"},
        {"dump.json", "{\"records\": [{\"octave\": 3}]}\n", "JSON (mus build converts a dump)"},
        {"passwd", "root:x:0:0:root:/root:/bin/bash\n", "text (mus build converts the notation)"},
    };
    // Every command whose input is a note file, with its output where it needs
    // one (of a name that video, which goes by its extension, takes too).
    std::vector<std::vector<std::string>> readers;
    // Chosen by the usage line, so a new command that takes a note file joins the test by itself.
    // Import, with its plain FILE, and build, with SOURCE, are passed over.
    for (const mus::Command& command : mus::commands())
        if (std::string_view(command.usages[0]).starts_with("FILE.MUS")) {
            // The empty string holds the place of the input name. The loop below fills it in on
            // its own copy of the arguments, so the list stays unchanged from one format to the
            // next.
            readers.push_back({command.name, ""});
            if (command.takes.output)
                readers.back().insert(readers.back().end(), {"-o", "out.mkv"});
        }
    // If the wording of the usages changed, the list could come out empty and the loops below
    // would pass without testing anything.
    ASSERT_FALSE(readers.empty());
    for (const Case& c : cases) {
        writeText(c.name, c.bytes);
        const auto before = entries();
        for (std::vector<std::string> args : readers) {
            args[1] = c.name;
            // SDL's dummy driver stands in for a sound device, so that play does not depend on the
            // machine having one.
            Outcome run = runMus(args, "SDL_AUDIODRIVER=dummy");
            EXPECT_EQ(run.status, 1) << args[0] << " " << c.name;
            EXPECT_EQ(run.err, "mus: " + c.name + ": not a note file: " + c.format + "\n") << args[0];
            EXPECT_EQ(entries(), before) << args[0] << " " << c.name;
        }
    }
    // yes never stops by itself, so this ends only if dump judges the first bytes and gives up.
    // Its exit then breaks the pipe and ends yes as well.
    Outcome piped = bash("yes | $MUS dump -");
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "mus: -: not a note file: text (mus build converts the notation)\n");
    // Where a source is expected, binary data.
    Outcome build = runMus({"build", "song.mid", "-o", "x.MUS"});
    EXPECT_EQ(build.status, 1);
    EXPECT_EQ(build.err, "mus: song.mid: not a notation source nor a dump: a MIDI file (mus import converts it)\n");
    // The pieces the viewer plays are none of these.
    EXPECT_EQ(runMus({"dump", SAMPLES_DIR "/FRERE.MUS"}).status, 0);
}

// Endless and huge inputs end in one line, without reading them whole: the
// head is checked first, and nothing is read past the cap the help states.
TEST(MusCommand, InputsAreCappedAndTheirHeadIsCheckedFirst)
{
    ScratchDirectory scratch;
    // Both files look right at the start and break only the size limit. big.txt is all C, one byte
    // over 64 MiB; big.mid has a proper 14-byte header, with \340 octal for 0xE0, and 64 MiB of
    // zeros after it.
    ASSERT_EQ(
        bash("head -c $((64 * 1024 * 1024 + 1)) /dev/zero | tr '\\0' 'C' > big.txt && "
             "{ printf 'MThd\\0\\0\\0\\6\\0\\0\\0\\1\\1\\340'; head -c $((64 * 1024 * 1024)) /dev/zero; } > big.mid")
            .status,
        0);
    struct Case {
        const char* command;
        const char* err;
    };
    // /dev/zero and /dev/urandom are endless but fail at their first bytes. The stream from "yes
    // C4" is good notation for ever, so there the cap alone can end the reading. For random bytes
    // the message is compared only up to the format, which depends on what they happen to
    // resemble.
    const Case cases[] = {
        {"$MUS import /dev/zero -o x.MUS", "mus: /dev/zero: not a MIDI"},
        {"$MUS import --list /dev/zero", "mus: /dev/zero: not a MIDI"},
        {"$MUS build /dev/zero -o x.MUS", "mus: /dev/zero: not a notation source nor a dump: binary data\n"},
        {"$MUS build /dev/urandom -o x.MUS", "mus: /dev/urandom: not a notation source nor a dump: "},
        {"yes C4 | $MUS build - -o x.MUS", "mus: -: larger than 64 MiB, the most that is read\n"},
        {"$MUS build big.txt -o x.MUS", "mus: big.txt: larger than 64 MiB, the most that is read\n"},
        {"$MUS import big.mid -o x.MUS", "mus: big.mid: larger than 64 MiB, the most that is read\n"},
    };
#ifdef __SANITIZE_ADDRESS__
    const std::string limit;  // AddressSanitizer reserves far more address space for itself
#else
    const std::string limit = "ulimit -v 1000000; ";  // far less memory than reading on would take
#endif
    for (const Case& c : cases) {
        // timeout ends a stuck command with status 124, which the check for 1 reports as a
        // failure. In the piped case it applies to yes, the first command of the pipeline, whose
        // end then closes the input of mus.
        Outcome run = bash(limit + "timeout 60 " + c.command);
        EXPECT_EQ(run.status, 1) << c.command;
        EXPECT_EQ(run.err.substr(0, std::strlen(c.err)), c.err) << c.command;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(std::filesystem::exists("x.MUS"));
    }
    EXPECT_NE(runMus({"--help"}).out.find("up to 64 MiB"), std::string::npos);
}

// A control character of a file or a name would move the cursor, set the
// terminal's title or clear the screen: each is shown as an escape.
TEST(MusCommand, NothingFromAFileReachesTheTerminalRaw)
{
    ScratchDirectory scratch;
    writeText("esc.txt", "C4 \x1b]0;title\x07 D4\n");
    Outcome notation = runMus({"build", "esc.txt", "-o", "x.MUS"});
    EXPECT_EQ(notation.err, "mus: esc.txt:1:4: bad note name '\\x1b]0;title\\x07'\n");
    // The newline in the name is shown as \n too; printed raw, it would split the message into two
    // lines.
    Outcome name = runMus({"dump", "a\x1b[2J\nb.MUS"});
    EXPECT_EQ(name.err, "mus: a\\x1b[2J\\nb.MUS: cannot open: No such file or directory\n");

    // A MIDI file whose only track is named with a title-setting escape and a newline.
    const std::string trackName = "\x1b]0;owned\x07\nSolo";
    // The smallest track that import accepts as a part: a track name (meta type 0x03), then key
    // 69, which is A4, switched on at tick 0 and off at tick 500. The low half of the status bytes
    // is 0, which users see as channel 1.
    std::vector<formats::smf::Event> events(3);
    events[0] = {0, formats::smf::Meta, {}, 0x03, trackName};
    events[1] = {0, 0x90, {69, 100}, 0, {}};
    events[2] = {500, 0x80, {69, 64}, 0, {}};
    writeText("named.mid", formats::smf::writeSingleTrack(480, events));
    const std::string shown = "track 1 \"\\x1b]0;owned\\x07\\nSolo\", channel 1";
    Outcome list = runMus({"import", "--list", "named.mid"});
    EXPECT_EQ(list.status, 0) << list.err;
    // Compared up to the score, whose value is not the concern here.
    EXPECT_EQ(list.out.rfind(shown + ": no program, 1 note, A4 to A4, 0% chords, melody score ", 0), 0u) << list.out;
    Outcome import = runMus({"import", "named.mid", "-o", "named.MUS"});
    EXPECT_EQ(import.status, 0) << import.err;
    // An exact match is possible because the note starts at tick 0, so there is no line about
    // dropped silence.
    EXPECT_EQ(import.err, "mus: took " + shown + " (1 note); --list shows the others\n");
}

// A tone that rings on through its rests longer than one MIDI delta holds
// (about 74.6 hours) is written, not an abort.
TEST(MusCommand, MidiWritesATonePastTheLongestDelta)
{
    ScratchDirectory scratch;
    std::string source;
    // A MIDI delta holds 28 bits, at most 268435455. Each round adds 2 * 65535 = 131070 ms: 2048
    // rounds make 268431360, which still fits, and 2050 make 268693500, which does not. Lowering
    // the count below 2049 would leave the case untested.
    for (int i = 0; i < 2050; ++i)
        source += "A4=65535 r=65535\n";  // a single rest: the tone rings on
    writeText("long.txt", source);
    ASSERT_EQ(runMus({"build", "long.txt", "-o", "long.MUS"}).status, 0);
    Outcome run = runMus({"midi", "long.MUS", "-o", "long.mid"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<uint64_t> ticks;
    // Only note-on and note-off on the first channel are collected; whatever other events the
    // writer needs to bridge the long gap are passed over.
    formats::smf::read(slurp("long.mid"), [&](int, const formats::smf::Event& e) {
        if (e.status == 0x90 || e.status == 0x80)
            ticks.push_back(e.tick);
    });
    // One start and one end: repeating A4 while it still rings must not strike the note again, or
    // there would be shorter deltas and nothing to test.
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[0], 0u);
    EXPECT_EQ(ticks[1], 2050ull * 2 * 65535);  // milliseconds
}

}  // namespace
