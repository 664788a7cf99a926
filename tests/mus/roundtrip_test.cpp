// Sources built into note files and dumped again give back what was written;
// a JSON dump rebuilds its file byte for byte.
#include <gtest/gtest.h>

#include <sstream>

#include "mus/dump.h"
#include "mus/files.h"
#include "mus/notation.h"
#include "mus/perform.h"
#include "support.h"

namespace {

// Builds the source into a file and loads it as the viewer would.
formats::LoadedPiece buildAndLoad(const std::string& source)
{
    mus::writeWhole("piece.MUS", formats::pieceBytes(mus::parseNotation(source)));
    return mus::loadPiece("piece.MUS");
}

// The pitch and length columns of a text dump, as "A4=500" words.
std::string notesOfDump(const std::string& dump)
{
    std::istringstream lines(dump);
    std::string line, words;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string index, octave, note, staccato, length, frequency, time, endDelay, pitch;
        if (!(fields >> index >> octave >> note >> staccato >> length >> frequency >> time >> endDelay >> pitch))
            break;  // the final line
        words += (words.empty() ? "" : " ") + (pitch == "rest" ? std::string("r") : pitch) + "=" + length +
                 (staccato == "10" ? "'" : "");
    }
    return words;
}

TEST(RoundTrip, BuildThenDumpGivesBackTheNotes)
{
    struct Case {
        const char* source;
        const char* notes;  // as the dump shows them
        const char* last;   // its final line
    };
    const Case cases[] = {
        {"A4=500", "A4=500", "1 record, 0:00.500 playing time"},
        {"E4 E4 F4 G4", "E4=500 E4=500 F4=500 G4=500", "4 records, 0:02.010 playing time"},
        {"tempo 90 C#5/8 r Bb3/2' {4 2 0 65535}", "C#5=333 r=333 A#3=1333' C5=65535",
         "4 records, 1:07.534 playing time"},
        {"B-1=20 C9=1 r=0 r=0", "B-1=20 C9=1 r=0 r=0", "4 records, 0:00.031 playing time"},
    };
    for (const Case& c : cases) {
        ScratchDirectory scratch;
        formats::LoadedPiece loaded = buildAndLoad(c.source);
        std::string dump = mus::dumpText(loaded, mus::perform(loaded.sounds).lengthUs);
        EXPECT_EQ(notesOfDump(dump), c.notes) << c.source;
        EXPECT_NE(dump.find(std::string("\n") + c.last + "\n"), std::string::npos) << dump;
    }
}

TEST(RoundTrip, TextDumpShowsTheDerivedTones)
{
    ScratchDirectory scratch;
    formats::LoadedPiece loaded = buildAndLoad("{3 11 0 500} {3 13 15 250} {4 2 25 100} {3 1 -15 100}");
    EXPECT_EQ(mus::dumpText(loaded, 0),
              "index octave note staccato length frequency  time end_delay pitch\n"
              "    0      3   11        0    500       440   500         0 A4\n"
              "    1      3   13       15    250         0     0       250 rest\n"
              "    2      4    2       25    100       523 65436       200 C5\n"
              "    3      3    1      -15    100       246   200     65436 B3\n"
              "4 records, 0:00.000 playing time\n");
}

TEST(RoundTrip, JsonDumpRebuildsTheFileByteForByte)
{
    ScratchDirectory scratch;
    // Odd values and three bytes past the last record, which the viewer ignores.
    // clang-format off
    const std::vector<uint8_t> bytes = {0x80, 0x00, 0x19, 0xFF, 0xFF, 0x7F, 0x0E, 0xF1, 0x00, 0x00,
                                        0x03, 0x0D, 0x0A, 0x34, 0x12, 0xAA, 0x00, 0x55};
    // clang-format on
    writeFile("odd.MUS", bytes);
    formats::LoadedPiece loaded = mus::loadPiece("odd.MUS");
    ASSERT_EQ(loaded.piece.records.size(), 3u);
    std::string json = mus::dumpJson(loaded, mus::perform(loaded.sounds).lengthUs);
    std::string rebuilt = formats::pieceBytes(mus::parseDump(json));
    EXPECT_EQ(rebuilt, std::string(bytes.begin(), bytes.end()));
    // 0 Hz throughout: each record after the first repeats it, 10 ms apart.
    EXPECT_NE(json.find("\"playing_ms\": 70225"), std::string::npos) << json;
}

TEST(RoundTrip, BadDumpsAreRefusedWithTheFieldAndPlace)
{
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepInRecord = "{\"records\": [{\"octave\": " + deep + "}]}";
    struct Case {
        std::string json;
        std::string message;  // the whole text of the refusal
    };
    // clang-format off
    const Case cases[] = {
        // Not JSON: the place as line and column.
        {"{\"records\": [\n  {\"octave\": 3,, }]}", "2:16: not JSON: syntax error while parsing object key - unexpected ','; expected string literal"},
        {"{\"records\": [", "1:14: not JSON: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        // Numbers past a double's range, and whole numbers past 64 bits.
        {"{\"records\": [{\"octave\": 1e400, \"note\": 1, \"staccato\": 0, \"length\": 1}]}",
         "1:25: record 0: \"octave\" 1e400 is out of range"},
        {"{\"records\": [], \"count\": -1e999}", "1:26: \"count\" -1e999 is out of range"},
        {"{\"records\": [{\"length\": 99999999999999999999}]}",
         "record 0: \"length\" 99999999999999999999 is out of 0 to 65535"},
        {"{\"records\": [{\"octave\": 3, \"note\": 300, \"staccato\": 0, \"length\": 1}]}",
         "record 0: \"note\" 300 is out of -128 to 127"},
        {"{\"records\": [], \"trailing\": [256]}", "\"trailing\" 256 is out of 0 to 255"},
        // Wrong types.
        {"[1, 2]", "not a dump: no \"records\" list"},
        {"{\"records\": {}}", "\"records\" must be a list"},
        {"{\"records\": [3]}", "record 0: not an object"},
        {"{\"records\": [{\"octave\": 3.5, \"note\": 1, \"staccato\": 0, \"length\": 1}]}",
         "record 0: \"octave\" must be a whole number"},
        {"{\"records\": [{\"note\": \"C\"}]}", "record 0: \"note\" must be a whole number"},
        {"{\"records\": [{\"staccato\": null}]}", "record 0: \"staccato\" must be a whole number"},
        {"{\"records\": [{\"length\": true}]}", "record 0: \"length\" must be a whole number"},
        {"{\"records\": [{\"pitch\": 4}]}", "record 0: \"pitch\" must be a string"},
        {"{\"records\": [], \"trailing\": 7}", "\"trailing\" must be a list"},
        {"{\"records\": [], \"trailing\": [1, 2, 3, 4, 5]}", "\"trailing\" must be a list of at most 4 bytes"},
        // Missing, unknown and repeated fields.
        {"{}", "not a dump: no \"records\" list"},
        {"{\"records\": [{\"octave\": 3, \"note\": 11, \"staccato\": 0}]}", "record 0: no \"length\""},
        {"{\"records\": [{\"octave\": 3, \"note\": 11, \"staccato\": 0, \"length\": 1, \"colour\": 2}]}",
         "record 0: unknown field \"colour\""},
        {"{\"records\": [], \"tempo\": 2}", "unknown field \"tempo\""},
        {"{\"records\": [{\"octave\": 3, \"octave\": 4}]}", "record 0: \"octave\" given twice"},
        // Deep nesting is refused at its first bracket, however deep it goes.
        {deep, "not a dump: no \"records\" list"},
        {deepInRecord, "record 0: \"octave\" must be a whole number"},
    };
    // clang-format on
    for (const Case& c : cases) {
        try {
            mus::parseDump(c.json);
            ADD_FAILURE() << "accepted: " << c.json.substr(0, 80);
        } catch (const mus::Failure& e) {
            EXPECT_EQ(e.what(), c.message) << c.json.substr(0, 80);
        }
    }
}

}  // namespace
