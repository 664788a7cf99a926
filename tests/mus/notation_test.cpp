// The text notation: names against the frequency rule, lengths, and the faults
// it reports with their place.
#include <gtest/gtest.h>

#include "formats/pitch.h"
#include "mus/notation.h"

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A wrong count is
// therefore reported and the caller goes on, with a zeroed record if there is none, since front()
// must not be called on an empty container.
NOTEREC only(const std::string& source)
{
    formats::Piece piece = mus::parseNotation(source);
    EXPECT_EQ(piece.records.size(), 1u) << source;
    return piece.records.empty() ? NOTEREC{} : piece.records.front();
}

TEST(Notation, NoteNamesSoundAtTheFrequencyRulesValues)
{
    // The stored octave starts at B, with notes 1 to 12 running from B to A#. B3 is octave 3, note
    // 1, but C4 just above it is octave 3, note 2: from C up, the written number is one more than
    // the stored one. Frequencies drop their fraction, so B3 at 246.94 Hz gives 246.
    struct Case {
        const char* name;
        int octave, note;
        uint16_t hz;
        const char* shown;
    };
    const Case cases[] = {
        {"A4", 3, 11, 440, "A4"}, {"G#4", 3, 10, 415, "G#4"}, {"Bb4", 3, 12, 466, "A#4"}, {"B3", 3, 1, 246, "B3"},
        {"C4", 3, 2, 261, "C4"},  {"e4", 3, 6, 329, "E4"},    {"B4", 4, 1, 493, "B4"},    {"C5", 4, 2, 523, "C5"},
        {"A5", 4, 11, 880, "A5"}, {"B0", 0, 1, 30, "B0"},     {"B-1", -1, 1, 15, "B-1"},  {"Cb4", 3, 1, 246, "B3"},
        {"B#3", 3, 2, 261, "C4"}, {"C##4", 3, 4, 293, "D4"},  {"bb4", 3, 12, 466, "A#4"},
    };
    for (const Case& c : cases) {
        NOTEREC r = only(c.name);
        EXPECT_EQ(r.octave, c.octave) << c.name;
        EXPECT_EQ(r.note, c.note) << c.name;
        EXPECT_EQ(get_note_freq(r.note, r.octave), c.hz) << c.name;
        EXPECT_EQ(formats::pitchName(r.note, r.octave), c.shown) << c.name;
    }
    // Note values outside 1 to 12 are named where the frequency rule puts them.
    EXPECT_EQ(formats::pitchName(0, 3), "A#3");
    // 14 is 12 + 2, so note 2 (C) one octave up. 13 would be a B, but that value is RestNote.
    EXPECT_EQ(formats::pitchName(14, 3), "C5");
    EXPECT_EQ(formats::pitchName(RestNote, 3), "rest");
}

TEST(Notation, LengthsFollowTheTempoAndCarryOver)
{
    // A quarter at 120 lasts 500 ms, so F4/2.. is 1000 + 500 + 250 = 1750. C5 takes over the
    // rest's /1 as a note value, not as its 2000 ms, so tempo 60 makes it 4000. The staccato mark
    // on D5 does not carry over to E5.
    formats::Piece piece = mus::parseNotation(
        "C4 D4/8 E4/8. F4/2.. G4/12 | A4=300 B4 r/1 tempo 60 C5 D5/4' {3 0 25 100} E5\n");
    struct Expect {
        int note;
        uint16_t length;
        int staccato;
    };
    // clang-format off
    const Expect expected[] = {
        {2, 500, 0},           // a quarter at 120 to begin with
        {4, 250, 0},  {6, 375, 0}, {7, 1750, 0}, {9, 167, 0},  // 166.67 rounds up
        {11, 300, 0}, {1, 300, 0},                               // milliseconds carry over too
        {RestNote, 2000, 0},
        {2, 4000, 0},                                            // a whole note at the new tempo
        {4, 1000, 10},
        {0, 100, 25},                                            // raw, and no effect on what follows
        {6, 1000, 0},
    };
    // clang-format on
    ASSERT_EQ(piece.records.size(), std::size(expected));
    for (size_t i = 0; i < piece.records.size(); ++i) {
        EXPECT_EQ(piece.records[i].note, expected[i].note) << i;
        EXPECT_EQ(uint16_t{piece.records[i].length}, expected[i].length) << i;
        EXPECT_EQ(piece.records[i].staccato, expected[i].staccato) << i;
    }
    // The raw record's octave is stored as written, without the shift a note name gets.
    EXPECT_EQ(piece.records[10].octave, 3);
}

TEST(Notation, RawRecordsSpanLinesAndTakeEveryStoredValue)
{
    // The order is octave, note, staccato, length. The first three span a signed byte, the length
    // an unsigned 16-bit number.
    formats::Piece piece = mus::parseNotation("{-128 127\n -128 65535} {0 13 0 0}");
    ASSERT_EQ(piece.records.size(), 2u);
    EXPECT_EQ(piece.records[0].octave, -128);
    EXPECT_EQ(piece.records[0].note, 127);
    EXPECT_EQ(piece.records[0].staccato, -128);
    EXPECT_EQ(uint16_t{piece.records[0].length}, 65535);
    EXPECT_EQ(piece.records[1].note, RestNote);
}

TEST(Notation, FaultsNameTheirLineAndColumn)
{
    struct Case {
        const char* source;
        int line, column;
        const char* message;
    };
    // Columns count from 1 and point at the faulty part: the '=' or '/' of a length, the number
    // inside braces, or the place just after E where its octave is due. At tempo 3 a whole note is
    // 4 * 60000 / 3 = 80000 ms, so the fault is placed at the note's length, not at the tempo.
    const Case cases[] = {
        {"C4 H4", 1, 4, "bad note name 'H4'"},
        {"% a comment\n  D4 E", 2, 7, "an octave number must follow E"},
        {"C4=65536", 1, 3, "length 65536 ms is out of 0 to 65535"},
        {"C4=99999999999", 1, 3, "length 99999999999 ms is out of 0 to 65535"},  // as written, past int
        {"tempo 3\nC4/1", 2, 3, "length 80000 ms is out of 0 to 65535"},
        {"tempo 0", 1, 7, "tempo needs a number"},
        {"tempo", 1, 1, "tempo needs a number"},
        {"C4/0", 1, 3, "'/' needs a note value"},
        {"C4=x", 1, 3, "'=' needs a number of milliseconds"},
        {"C4/4x", 1, 5, "unexpected 'x' after C4/4"},
        {"C4 r'' ", 1, 6, "unexpected '''"},
        {"C400", 1, 1, "pitch 'C400' is out of range"},
        {"C357913942", 1, 1, "pitch 'C357913942' is out of range"},  // 12 octaves of it wrap to G#0
        {"C99999999999", 1, 1, "pitch 'C99999999999' is out of range"},
        {"C-178956971", 1, 1, "pitch 'C-178956971' is out of range"},
        {"{3 11 0}", 1, 1, "needs four numbers"},
        {"{3 200 0 5}", 1, 4, "note 200 is out of -128 to 127"},
        {"{99999999999 1 0 5}", 1, 2, "octave 99999999999 is out of -128 to 127"},
        {"{3 11 0 -1}", 1, 9, "length -1 is out of 0 to 65535"},
        {"{3 11 x 5}", 1, 7, "staccato must be a number"},
        {"{3 11 0 5}C4", 1, 11, "unexpected text after '}'"},
        {"% é\nC4 é4", 2, 4, "bad note name 'é4'"},
        {"C4 ü4", 1, 4, "bad note name"},
    };
    for (const Case& c : cases) {
        try {
            mus::parseNotation(c.source);
            // Reached only when parsing did not throw; the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.source;
        } catch (const mus::SourceError& e) {
            EXPECT_EQ(e.line, c.line) << c.source;
            EXPECT_EQ(e.column, c.column) << c.source;
            // Searched for as a part, so what() may hold more than the message.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.source << ": " << e.what();
        }
    }
}

}  // namespace
