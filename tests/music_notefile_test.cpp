/*
 * Checks the path from a note file's bytes to playable tones: a note and octave become a
 * frequency, a staccato value splits the length into sounding time and closing silence, and a file
 * of five-byte records becomes one table of tones and one of raw notes. The first tests call the
 * two conversions directly, and the later ones expect the same results from loaded records. A
 * loader call fills tables that the caller must free, or leaves both pointers null when it refuses
 * the input. The last test holds the size check, the in-memory loader and the file loader to the
 * same verdicts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "music/musiclib.h"
#include "support.h"

namespace {

struct FreqCase {
    int16_t note, octave;
    uint16_t hz;
};

TEST(NoteFrequency, WorkedValues)
{
    // Note 11 of octave 3 is the 440 Hz reference and fractions are cut off, not rounded: note 1
    // of octave 3 is ten semitones lower, 440 / 1.0595^10 = 246.9, giving 246. Note 13 is a rest
    // at 0 Hz in whatever octave is tried here, while 14 goes on as three semitones above 11. A
    // tone below 1 Hz also ends as 0.
    const FreqCase cases[] = {
        {11, 3, 440}, {10, 3, 415}, {12, 3, 466}, {1, 3, 246}, {1, 4, 493},   {11, 4, 880}, {1, 0, 30},
        {1, -1, 15},  {0, 3, 232},  {14, 3, 523}, {13, 3, 0},  {13, -100, 0}, {1, -5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get_note_freq(c.note, c.octave), c.hz) << "note " << c.note << " octave " << c.octave;

    const uint16_t octave3[] = {246, 261, 277, 293, 311, 329, 349, 369, 391, 415, 440, 466};
    // These are not exact doubles of the octave below: 329 becomes 659, because the fraction is
    // dropped only after the whole power is applied.
    const uint16_t octave4[] = {493, 523, 554, 587, 622, 659, 698, 740, 784, 830, 880, 932};
    for (int16_t n = 1; n <= 12; ++n) {
        EXPECT_EQ(get_note_freq(n, 3), octave3[n - 1]) << n;
        EXPECT_EQ(get_note_freq(n, 4), octave4[n - 1]) << n;
    }
}

// Past 65535 Hz only the low 16 bits are kept, so a higher note can come out lower.
TEST(NoteFrequency, WrapsAtSixteenBits)
{
    // 440 x 1.0595^86 = 63406.7 Hz still fits; one semitone up, 67179.4 Hz, wraps to 1643.
    EXPECT_EQ(get_note_freq(1, 11), 63406);
    EXPECT_EQ(get_note_freq(2, 11), 67179 - 65536);
    // The counters are wider than the byte range they cover; an int8_t could never exceed 127, so
    // the loop would not end.
    for (int16_t octave = -128; octave <= 127; ++octave)
        for (int16_t note = -128; note <= 127; ++note)
            (void)get_note_freq(note, octave);  // every byte pair is defined (sanitizers watch)
}

struct DurationCase {
    int8_t staccato;
    uint16_t length, time, end_delay;
};

TEST(NoteDuration, StaccatoTensSplitTheLength)
{
    // With t as staccato / 10 cut toward zero, end_delay is t x length and time is the length less
    // that, both kept to 16 bits. For 25 and 100, t is 2: the delay is 200 and the time -100,
    // stored as 65436. For -15, t is -1 and the two swap roles. From -9 to 9, t is 0 and the note
    // sounds for its full length.
    const DurationCase cases[] = {
        {0, 500, 500, 0},  {9, 300, 300, 0}, {-9, 300, 300, 0},         {10, 300, 0, 300},
        {15, 250, 0, 250}, {19, 7, 0, 7},    {25, 100, 65436, 200},     {-15, 100, 200, 65436},
        {25, 0, 0, 0},     {-15, 0, 0, 0},   {127, 1000, 54536, 12000}, {20, 40000, 25536, 14464},
    };
    for (const auto& c : cases) {
        SOUNDREC s{};
        set_durations(&s, c.staccato, c.length);
        // The cast makes a failure print the staccato as a number, since an int8_t would be
        // streamed as a character.
        EXPECT_EQ(s.time, c.time) << int(c.staccato) << " " << c.length;
        EXPECT_EQ(s.end_delay, c.end_delay) << int(c.staccato) << " " << c.length;
    }
}

class NoteFileTest : public ::testing::Test {
protected:
    // Must stay declared before dir, whose initializer calls it.
    ScratchDirectory scratch;
    std::filesystem::path dir = scratch.path();
    SOUNDREC* sounds = nullptr;
    NOTEREC* notes = nullptr;
    // A value no test expects, so a loader that leaves the count unset is noticed.
    uint16_t count = 999;

    // Frees what the last load left in the members; after a refused load they are null, which free
    // accepts.
    void TearDown() override
    {
        free(sounds);
        free(notes);
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        auto path = dir / name;
        writeFile(path, bytes);
        return path.string();
    }
    SOUNDREC* load(const std::string& path) { return read_note_file_2(path.c_str(), &sounds, &notes, &count); }
};

TEST_F(NoteFileTest, RecordsBecomeTones)
{
    // 440 Hz held 500 ms; a rest of 250 ms waited out; 493 Hz for 300 ms; 2 stray bytes.
    auto path = write("a.MUS", {3, 11, 0, 0xF4, 0x01, 3, 13, 15, 250, 0, 4, 1, 9, 0x2C, 0x01, 7, 7});
    // Each record is octave, note, staccato, then the length with its low byte first, so F4 01 is
    // 0x01F4, or 500. The 17 bytes make three records, and the remainder is dropped.
    SOUNDREC* result = load(path);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result, sounds);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(sounds[0].frequency, 440);
    EXPECT_EQ(sounds[0].time, 500);
    EXPECT_EQ(sounds[0].end_delay, 0);
    EXPECT_EQ(sounds[1].frequency, 0);
    EXPECT_EQ(sounds[1].time, 0);
    EXPECT_EQ(sounds[1].end_delay, 250);
    // Staccato 9 is still below ten, so this tone keeps its whole 300 ms.
    EXPECT_EQ(sounds[2].frequency, 493);
    EXPECT_EQ(sounds[2].time, 300);
    EXPECT_EQ(notes[1].octave, 3);
    EXPECT_EQ(notes[1].note, 13);
    EXPECT_EQ(notes[1].staccato, 15);
    EXPECT_EQ(notes[1].length, 250);
    EXPECT_EQ(notes[2].note, 1);
}

TEST_F(NoteFileTest, NegativeBytesAreSigned)
{
    auto path = write("neg.MUS", {0xFF, 0x01, 0xF1, 100, 0});  // octave -1, staccato -15
    ASSERT_NE(load(path), nullptr);
    EXPECT_EQ(notes[0].octave, -1);
    EXPECT_EQ(sounds[0].frequency, 15);
    // Staccato -15 doubles the time to 200 and leaves a delay of -100, which wraps to 65436. Read
    // unsigned, F1 would be 241 and give quite different values.
    EXPECT_EQ(sounds[0].time, 200);
    EXPECT_EQ(sounds[0].end_delay, 65436);
}

TEST_F(NoteFileTest, FailuresLeaveBothTablesAbsent)
{
    struct Case {
        const char* what;
        size_t bytes;
        uint16_t count;
    };
    // The count is reported even for a refused piece: 54615 bytes give 10923, one above the limit,
    // though no table is returned.
    const Case cases[] = {{"empty", 0, 0},
                          {"one byte", 1, 0},
                          {"four bytes", 4, 0},
                          {"one record too many", 5 * (MaxRecords + 1), MaxRecords + 1}};
    for (const auto& c : cases) {
        auto path = write("f.MUS", std::vector<uint8_t>(c.bytes, 1));
        sounds = reinterpret_cast<SOUNDREC*>(1);  // the loader must overwrite what was there
        notes = reinterpret_cast<NOTEREC*>(1);
        EXPECT_EQ(load(path), nullptr) << c.what;
        EXPECT_EQ(sounds, nullptr) << c.what;
        EXPECT_EQ(notes, nullptr) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }
    EXPECT_EQ(load((dir / "missing.MUS").string()), nullptr);
    EXPECT_EQ(sounds, nullptr);
    EXPECT_EQ(notes, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(load(dir.string()), nullptr) << "a directory is not a note file";
    EXPECT_EQ(sounds, nullptr);
}

// Only a regular file is read: anything else fails at once as a file that
// cannot be opened, where a FIFO would block and a device pass for a file.
TEST_F(NoteFileTest, OnlyRegularFilesAreOpened)
{
    std::string fifo = (dir / "fifo.MUS").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string text;
    };
    // A directory gets the system's own error text, unlike the FIFO and the device.
    const Case cases[] = {{fifo, "cannot open: not a regular file"},
                          {"/dev/zero", "cannot open: not a regular file"},
                          {dir.string(), "cannot open: Is a directory"}};
    for (const Case& c : cases) {
        // This local hides the fixture's load(), so the reader is called directly, with the extra
        // argument that receives the reason for a refusal.
        NoteFileLoad load;
        read_note_file_2(c.path.c_str(), &sounds, &notes, &count, &load);
        EXPECT_EQ(refusal_text(load), c.text) << c.path;
        EXPECT_EQ(sounds, nullptr) << c.path;
    }
}

TEST_F(NoteFileTest, LargestPieceLoads)
{
    std::vector<uint8_t> bytes;
    // The notes cycle through 1 to 12, so none is the rest at 13. The last index, 10921, leaves
    // remainder 1 and is therefore note 2.
    for (int i = 0; i < MaxRecords; ++i)
        bytes.insert(bytes.end(), {4, static_cast<uint8_t>(i % 12 + 1), 0, 100, 0});
    ASSERT_NE(load(write("big.MUS", bytes)), nullptr);
    EXPECT_EQ(count, 10922);
    EXPECT_EQ(sounds[10921].frequency, get_note_freq(10921 % 12 + 1, 4));
}

}  // namespace

// The record count is judged by one rule, whether the bytes come from a file
// or from memory: no whole record, or more than MaxRecords, is refused.
TEST(NoteFileSize, FileAndBytesAreJudgedAlike)
{
    ScratchDirectory scratch;
    struct Case {
        size_t bytes;
        LoadRefusal refusal;
        long records;
    };
    // The longest accepted size, 54614 bytes: 10922 whole records and four bytes that do not
    // complete another. One more byte completes record 10923 and tips it into refusal.
    const size_t longest = (MaxRecords + 1) * sizeof(NOTEREC) - 1;
    const Case cases[] = {{0, LoadRefusal::Empty, 0},
                          {4, LoadRefusal::ShorterThanRecord, 0},
                          {5, LoadRefusal::None, 1},
                          {9, LoadRefusal::None, 1},
                          {longest, LoadRefusal::None, MaxRecords},
                          {longest + 1, LoadRefusal::TooManyRecords, MaxRecords + 1},
                          {7 * longest, LoadRefusal::TooManyRecords, 7 * longest / 5}};
    for (const Case& c : cases) {
        // Bytes of 1 form ordinary records, leaving the size alone to decide the outcome.
        std::vector<uint8_t> bytes(c.bytes, 1);
        NoteFileLoad sized = note_file_size_check(c.bytes);
        EXPECT_EQ(sized.refusal, c.refusal) << c.bytes;
        EXPECT_EQ(sized.records, c.records) << c.bytes;

        SOUNDREC* sounds = nullptr;
        NOTEREC* notes = nullptr;
        uint16_t count = 0;
        NoteFileLoad fromBytes = load_note_bytes(bytes.data(), bytes.size(), &sounds, &notes, &count);
        EXPECT_EQ(fromBytes.refusal, c.refusal) << c.bytes;
        EXPECT_EQ(fromBytes.records, c.records) << c.bytes;
        EXPECT_EQ(sounds != nullptr, c.refusal == LoadRefusal::None) << c.bytes;
        // Released here because the file load below stores new tables in the same pointers.
        std::free(sounds);
        std::free(notes);

        writeFile("f.MUS", bytes);
        NoteFileLoad fromFile;
        read_note_file_2("f.MUS", &sounds, &notes, &count, &fromFile);
        EXPECT_EQ(fromFile.refusal, c.refusal) << c.bytes;
        EXPECT_EQ(fromFile.records, c.records) << c.bytes;
        EXPECT_EQ(sounds != nullptr, c.refusal == LoadRefusal::None) << c.bytes;
        std::free(sounds);
        std::free(notes);
    }
}
