// The mus command as a user runs it: statuses, one-line messages, no partial
// output, and the sound of `mus wav` read back from its file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>

#include "command.h"
#include "music/musiclib.h"
#include "platform/console/console.h"
#include "platform/speaker/timer_counter.h"
#include "support.h"

namespace {

TEST(MusCommand, UsageErrorsExitWithTwo)
{
    ScratchDirectory scratch;
    writeText("a.txt", "A4");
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
    };
    for (const auto& args : cases) {
        Outcome run = runMus(args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
        EXPECT_EQ(run.err.rfind("mus: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    Outcome help = runMus({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("mus import FILE.mid [-o FILE.MUS]"), std::string::npos);
    Outcome version = runMus({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("mus [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
}

TEST(MusCommand, FailuresNameTheFileExitWithOneAndLeaveNoOutput)
{
    ScratchDirectory scratch;
    std::filesystem::create_directory("folder");
    writeText("bad.txt", "C4 D4\nE4 H4\n");
    writeText("long.txt", "C4=65536\n");
    writeText("empty.txt", "% nothing but a comment\n");
    writeText("good.txt", "C4 D4");
    writeText("keep.MUS", "older");
    writeFile("short.MUS", {1, 2, 3});
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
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
        {{"png", "keep.MUS", "-o", "good.txt"}, "mus: good.txt: cannot make the folder: Not a directory\n"},
    };
    const auto before = entries();
    for (const Case& c : cases) {
        Outcome run = runMus(c.args);
        EXPECT_EQ(run.status, 1) << testing::PrintToString(c.args);
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(entries(), before) << testing::PrintToString(c.args);
        EXPECT_EQ(slurp("keep.MUS"), "older");
    }
}

TEST(MusCommand, TooManyRecordsForTheViewerAreRefused)
{
    ScratchDirectory scratch;
    std::string source;
    for (int i = 0; i < MaxRecords + 1; ++i)
        source += "A4=1 ";
    writeText("many.txt", source);
    writeFile("many.MUS", std::vector<uint8_t>((MaxRecords + 1) * 5, 1));
    Outcome build = runMus({"build", "many.txt", "-o", "x.MUS"});
    EXPECT_EQ(build.status, 1);
    EXPECT_EQ(build.err, "mus: many.txt: 10923 records; the viewer loads at most 10922\n");
    Outcome dump = runMus({"dump", "many.MUS"});
    EXPECT_EQ(dump.status, 1);
    // Refused as soon as the limit is passed, without reading the rest.
    EXPECT_EQ(dump.err, "mus: many.MUS: more than 10922 records; the viewer loads at most 10922\n");
    EXPECT_FALSE(std::filesystem::exists("x.MUS"));
}

TEST(MusCommand, BuildDumpJsonAndRebuildAgree)
{
    ScratchDirectory scratch;
    writeText("tune.txt", "tempo 100 G4/8 A4/8 B4/4' r/8 {3 0 25 7}\n");
    ASSERT_EQ(runMus({"build", "tune.txt", "-o", "tune.MUS"}).status, 0);
    Outcome text = runMus({"dump", "tune.MUS"});
    EXPECT_EQ(text.status, 0);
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
    writeText("tune.txt", "C4=100 A9=100 D0=100 E4=100");
    ASSERT_EQ(runMus({"build", "tune.txt", "-o", "tune.MUS"}).status, 0);
    Outcome run = runMus({"midi", "tune.MUS", "-o", "tune.mid"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "mus: warning: tune.mid: 1 tone above MIDI's highest key (G9) written as silence\n"
              "mus: warning: tune.mid: 1 tone below 19 Hz left out, as the speaker does not sound them\n");
    EXPECT_EQ(slurp("tune.mid").substr(0, 4), "MThd");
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
    EXPECT_EQ(run.err,
              "mus: dropped 2.7 s of silence before the first note; --keep-silence keeps it\n"
              "mus: took track 3 \"Solo-Right\", channel 4 (9 notes); --list shows the others\n");
    Outcome list = runMus({"import", "--list", midi});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out,
              "track 2 \"Solo-Left\", channel 3: program 1, 8 notes, C4 to C4, 0% chords, melody score 0.45\n"
              "track 3 \"Solo-Right\", channel 4: program 1, 9 notes, C4 to C4, 0% chords, melody score 0.53 (taken)\n"
              "track 4 \"Drum\", channel 10: drums, 37 notes, F#2 to F5, 0% chords\n"
              "track 5 \"Plectrum-Guitar\", channel 16: program 25, 142 notes, E2 to C5, 100% chords, melody score "
              "-0.38\n");
    Outcome skyline = runMus({"import", midi, "-o", "sky.MUS", "--skyline", "--track", "2", "--track", "5"});
    EXPECT_EQ(skyline.status, 0) << skyline.err;
    EXPECT_NE(skyline.err.find("mus: took the highest voice of track 2 \"Solo-Left\", channel 3; track 5 "
                               "\"Plectrum-Guitar\", channel 16 (150 notes); --list shows the others\n"),
              std::string::npos)
        << skyline.err;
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
    const Case cases[] = {
        {"tune.mid", "tune.MUS"},
        {"song.MIDI", "song.MUS"},
        {"dotted.name.mid", "dotted.name.MUS"},
        {"bare", "bare.MUS"},
    };
    for (const Case& c : cases) {
        writeText(c.input, fixture);
        Outcome run = runMus({"import", c.input});
        EXPECT_EQ(run.status, 0) << c.input << ": " << run.err;
        EXPECT_EQ(run.err.rfind(std::string("mus: wrote ") + c.written + "\n", 0), 0u) << run.err;
        EXPECT_EQ(slurp(c.written), slurp("tune.MUS")) << c.written;
        EXPECT_EQ(runMus({"dump", c.written}).status, 0) << c.written;
    }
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
    EXPECT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | uint8_t(bytes[at + i]);
        return v;
    };
    EXPECT_EQ(u32(4), bytes.size() - 8);
    EXPECT_EQ(u32(24), 48000u);
    EXPECT_EQ(u32(40), bytes.size() - 44);
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

// The mean frequency between two times, from the rising zero crossings.
double frequencyBetween(const std::vector<int16_t>& s, double fromMs, double toMs)
{
    std::vector<double> rising;
    for (size_t i = size_t(fromMs * 48); i < size_t(toMs * 48) && i + 1 < s.size(); ++i)
        if (s[i] < 0 && s[i + 1] >= 0)
            rising.push_back(double(i) + double(s[i]) / double(s[i] - s[i + 1]));
    if (rising.size() < 2)
        return 0;
    return 48000 * double(rising.size() - 1) / (rising.back() - rising.front());
}

// Whether any sample between two times is louder than a tenth of full level.
bool soundsBetween(const std::vector<int16_t>& s, double fromMs, double toMs)
{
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
    EXPECT_NEAR(samples.size(), 1410 * 48 + 33, 2);
    auto hz = [](int f) { return double(speaker::TimerHz) / timerCount(uint16_t(f)); };
    EXPECT_NEAR(frequencyBetween(samples, 5, 395), hz(440), 0.05);
    EXPECT_NEAR(frequencyBetween(samples, 405, 795), hz(880), 0.05);
    EXPECT_NEAR(frequencyBetween(samples, 1015, 1405), hz(440), 0.05);
    // Sound starts at once, stops at 800 ms and comes back at 1010 ms, each
    // within the output filter's 0.7 ms; the silence between is exact.
    EXPECT_TRUE(soundsBetween(samples, 0, 0.1));
    EXPECT_TRUE(soundsBetween(samples, 799.5, 800));
    EXPECT_TRUE(soundsBetween(samples, 1010, 1010.5));
    for (size_t i = size_t(800.7 * 48); i < size_t(1009.3 * 48); ++i)
        ASSERT_EQ(samples[i], 0) << i;
    EXPECT_FALSE(soundsBetween(samples, 1410.7, 1500));
}

}  // namespace
