// The readers table: which reader takes an input, by its first bytes or its
// name; the refusal of one none takes; what an import says it took.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/midi.h"
#include "formats/open.h"
#include "formats/smf.h"
#include "support.h"

namespace {

const std::string MidiHead("MThd\0\0\0\6\0\0\0\1\1\xE0", 14);

TEST(Readers, EachInputGoesToTheReaderThatRecognisesIt)
{
    struct Case {
        std::string head, fileName;
        const char* reader;  // null: none
    };
    const Case cases[] = {
        {MidiHead, "song.mid", "MIDI"},
        {MidiHead, "bare", "MIDI"},  // by its signature alone
        {MidiHead, "", "MIDI"},      // standard input
        {MidiHead, "SONG.MUS", "MIDI"},
        {"", "song.mid", "MIDI"},  // by its name alone: its own reader says what is wrong
        {"garbage", "/music/SONG.MIDI", "MIDI"},
        {std::string("\3\13\0\144\0", 5), "TUNE.MUS", nullptr},
        {"", "song.mid/TUNE.MUS", nullptr},  // a folder's name is not the file's
        {"", "mid", nullptr},
        {"X:1\nT:Tune\nK:G\nGABc|\n", "tune.abc", nullptr},  // not misread as MIDI, whoever reads it
        {"<?xml version=\"1.0\"?>\n<score-partwise>", "score.musicxml", nullptr},
        {"<?xml version=\"1.0\"?>\n<score-partwise>", "score.xml", nullptr},
        {"PK\3\4", "score.mxl", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        const formats::Reader* reader = formats::readerOf(c.head, c.fileName);
        if (!c.reader)
            EXPECT_TRUE(!reader || std::string(reader->name) != "MIDI") << reader->name;
        else
            EXPECT_EQ(reader ? reader->name : "none", std::string(c.reader));
    }
}

// What an input none of the readers takes is not, and what it is where its
// first bytes tell, in one line.
TEST(Readers, AnInputNoneTakesIsRefusedInOneLine)
{
    struct Case {
        std::string head;
        const char* says;
    };
    const Case cases[] = {
        {"", ": it is empty"},
        {std::string(64, '\0'), ""},
        {"\x89PNG\r\n\x1a\n", ": a PNG picture"},
        {"C4 D4 E4\n", ": text (mus build converts the notation)"},
    };
    for (const Case& c : cases) {
        try {
            formats::readerFor(c.head, "input");
            ADD_FAILURE() << c.says;
        } catch (const formats::Failure& failure) {
            std::string what = failure.what();
            EXPECT_EQ(what.rfind("not a MIDI", 0), 0u) << what;
            EXPECT_EQ(what.substr(what.find(" file") + 5), c.says);
            EXPECT_EQ(what.find('\n'), std::string::npos);
        }
    }
}

TEST(Readers, AnImportSaysWhatItTook)
{
    struct Case {
        formats::ImportOptions options;
        const char *title, *took;
    };
    const Case cases[] = {
        {{}, "track 1 \"Flute\"", "track 1 \"Flute\", channel 1 (8 notes)"},
        {{.tracks = {2}}, "track 2, channel 2", "track 2, channel 2 (1 note)"},
        {{.skyline = true},
         "the highest voice of track 1 \"Flute\"; track 2, channel 2",
         "the highest voice of track 1 \"Flute\", channel 1; track 2, channel 2 (9 notes)"},
    };
    const std::string file = twoTrackMidi();
    const formats::Reader& midi = formats::readerFor(file, "two.mid");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.took);
        formats::Imported imported = midi.import(file, c.options);
        EXPECT_EQ(imported.title, c.title);
        EXPECT_EQ(imported.took, c.took);
        formats::ImportedPart direct =
            c.options.skyline ? formats::importSkyline(file, {}, {})
                              : formats::importMidi(file, {c.options.tracks.empty() ? 0 : c.options.tracks[0], 0});
        EXPECT_EQ(formats::pieceBytes(imported.piece), formats::pieceBytes(direct.piece));
    }
    EXPECT_EQ(midi.list(file, {}).substr(0, 33), "track 1 \"Flute\", channel 1: no pr");
}

}  // namespace
