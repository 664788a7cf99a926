// MIDI files built here from bytes, imported as the highest voice of one part,
// and the imported records played as the viewer plays them: every tone and
// every silence starts at its time in the MIDI file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formats/melody.h"
#include "formats/midi.h"
#include "formats/open.h"
#include "formats/pitch.h"
#include "mus/files.h"
#include "mus/perform.h"
#include "mus/piece.h"
#include "music/musiclib.h"
#include "platform/console/console.h"
#include "support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keys as MIDI numbers them, one per semitone, so plain arithmetic on them moves by semitones: C5
// - C4 is 12, an octave, and the tests below write C5 + 12 or n.key - 4 for keys that have no name
// here.
constexpr int C4 = 60, D4 = 62, E4 = 64, G4 = 67, A4 = 69, B4 = 71, C5 = 72, D5 = 74, E5 = 76, F5 = 77, G5 = 79,
              A5 = 81;

// One event of a track: ticks after the one before, then its bytes.
struct Event {
    // Ticks since the previous event of the same track, not since its start. The bytes are written
    // as they stand and never checked, so a test can give running status, a wrong length or an
    // unknown status on purpose.
    uint32_t delta;
    Bytes bytes;
};

// Channels are counted from 1 here and from 0 in the status byte, so channel 10 gives 0x99. A
// velocity of 0 makes this a letting go of the key, which one of the counting cases uses.
Event on(uint32_t delta, int key, int channel = 1, int velocity = 100)
{
    return {delta, {uint8_t(0x90 | (channel - 1)), uint8_t(key), uint8_t(velocity)}};
}
// The last byte is a release velocity of 64. The key and channel must be those of the note-on it
// ends.
Event off(uint32_t delta, int key, int channel = 1)
{
    return {delta, {uint8_t(0x80 | (channel - 1)), uint8_t(key), 64}};
}
// The time of a quarter note in microseconds as three bytes, highest first: 500000 is written 07
// A1 20. Whatever lies above 24 bits is lost in the casts.
Event tempo(uint32_t delta, uint32_t usPerQuarter)
{
    return {delta, {0xFF, 0x51, 3, uint8_t(usPerQuarter >> 16), uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)}};
}
// A controller change on channel 1 that sounds nothing. It stands for an event that is not a note,
// either to put the last event of a file later than its notes or to fill a track that has none.
Event volume(uint32_t delta) { return {delta, {0xB0, 7, 100}}; }

// A note from tick to tick, for tracks written as notes rather than events.
struct Note {
    // Absolute ticks, the end being the tick at which the key is let go. The end must lie after
    // the start: at equal ticks the sort below puts a note's end first, so a note of no length
    // would be let go before it was struck.
    uint32_t start, end;
    int key;
    int channel = 1;
};

// The notes as events in time order, a note's end before a note's start at the same tick.
std::vector<Event> eventsOf(std::vector<Note> notes)
{
    // Holds a pointer into the parameter, which is this function's own copy of the notes and is
    // not changed while the list is in use.
    struct Timed {
        uint32_t at;
        bool on;
        const Note* note;
    };
    std::vector<Timed> timed;
    for (const Note& n : notes) {
        timed.push_back({n.start, true, &n});
        timed.push_back({n.end, false, &n});
    }
    // Ends go before starts at one tick so that {0, 500, C4}, {500, 1000, C4} lets the key go
    // before striking it again. The other way round the two notes would overlap, which is a case
    // of its own in the counting test. The sort is stable, so that events equal in tick and kind
    // keep the order in which the notes were listed, and the bytes of the file are the same on
    // every run.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const Timed& a, const Timed& b) { return a.at < b.at || (a.at == b.at && !a.on && b.on); });
    std::vector<Event> events;
    uint32_t now = 0;
    for (const Timed& t : timed) {
        // The list is in time order by now, so this unsigned difference can't wrap below zero.
        uint32_t delta = t.at - now;
        events.push_back(t.on ? on(delta, t.note->key, t.note->channel) : off(delta, t.note->key, t.note->channel));
        now = t.at;
    }
    return events;
}

// Writes the lowest given number of bytes of the value, highest byte first, as MIDI headers want
// them: 500 in two bytes is 01 F4.
void putBig(Bytes& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Seven bits to a byte, with the top bit set on every byte but the last. The groups are built from
// the low end and put in front: 200 leaves 0x48 at first, then 200 >> 7 is 1 and puts 0x81 before
// it, giving 81 48. A value of 0 still yields its one byte, which every event without a wait
// relies on.
void putQuantity(Bytes& out, uint32_t value)
{
    Bytes groups{uint8_t(value & 0x7F)};
    while (value >>= 7)
        groups.insert(groups.begin(), uint8_t(0x80 | (value & 0x7F)));
    out.insert(out.end(), groups.begin(), groups.end());
}

// A chunk of the four-letter name and the body.
Bytes chunk(const char* name, const Bytes& body)
{
    // Reads exactly four characters from the name, so a shorter one must not be passed.
    Bytes chunk(name, name + 4);
    // The length counts the body alone, without the eight bytes of name and length.
    putBig(chunk, uint32_t(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// A track chunk of these events, closed by its end-of-track event unless told not to.
Bytes track(const std::vector<Event>& events, bool endOfTrack = true)
{
    Bytes body;
    for (const Event& e : events) {
        putQuantity(body, e.delta);
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    // A delta time of 0 and the meta event FF 2F 00. Tests leave it out either to see the track
    // refused or to place the event themselves and write more after it.
    if (endOfTrack)
        body.insert(body.end(), {0, 0xFF, 0x2F, 0});
    return chunk("MTrk", body);
}

// A whole file. At 500 ticks a quarter note and the default tempo of 120, a
// tick is a millisecond.
Bytes midiFile(const std::vector<Bytes>& tracks, uint16_t ticksPerQuarter = 500)
{
    // The tests below alter this header by offset: bytes 4 to 7 hold its length, 8 and 9 the
    // format, 10 and 11 the number of tracks, 12 and 13 the ticks of a quarter note, and the first
    // chunk begins at byte 14. A change to this layout must be carried over to them.
    Bytes file{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    // One track makes a file of format 0, several make format 1, whose tracks run side by side and
    // share one tempo map.
    putBig(file, tracks.size() > 1 ? 1 : 0, 2);
    putBig(file, uint32_t(tracks.size()), 2);
    putBig(file, ticksPerQuarter, 2);
    for (const Bytes& t : tracks)
        file.insert(file.end(), t.begin(), t.end());
    return file;
}

// The records as words: "C4=500", "r=0".
std::string wordsOf(const formats::Piece& piece)
{
    std::string words;
    for (const NOTEREC& r : piece.records) {
        std::string name = r.note == RestNote ? "r" : formats::pitchName(r.note, r.octave);
        words += (words.empty() ? "" : " ") + name + "=" + std::to_string(r.length);
        EXPECT_EQ(r.staccato, 0);
    }
    return words;
}

formats::Piece importBytes(const Bytes& file, formats::MidiPart part = {}, const formats::ImportOptions& options = {})
{
    return formats::importMidi(std::string(file.begin(), file.end()), part, options).piece;
}

TEST(MidiImport, TheHighestVoiceBecomesTonesAndRestsAtTheFilesTimes)
{
    struct Case {
        const char* what;
        std::vector<Note> notes;  // ticks are milliseconds here
        const char* words;
    };
    // clang-format off
    const Case cases[] = {
        {"a legato melody", {{0, 500, C4}, {500, 1000, E4}, {1000, 1500, G4}}, "C4=500 E4=500 G4=500"},
        {"a chord sounds its top voice; the lower ones resume",
         {{0, 1000, C4}, {0, 800, E4}, {0, 500, G4}},
         "G4=500 E4=300 C4=200"},
        {"a high note over a held one, which sounds again after it", {{0, 1000, C4}, {200, 400, C5}},
         "C4=200 C5=200 C4=600"},
        {"in a part of chords a high note over held ones, which sound again after it",
         {{0, 1000, C4}, {0, 1000, E4}, {200, 400, C5}}, "E4=200 C5=200 E4=600"},
        {"a silence: one rest ends the tone's memory, the second is silent 10 ms longer",
         {{0, 400, C4}, {500, 900, E4}},
         "C4=400 r=0 r=90 E4=400"},
        {"a repeated pitch gives 10 ms to mbeep's gap", {{0, 500, C4}, {500, 1000, C4}}, "C4=500 C4=490"},
        {"a repeat after a silence needs no gap", {{0, 400, C4}, {500, 900, C4}}, "C4=400 r=0 r=90 C4=400"},
        {"a silence under 10 ms is the tone before ringing on", {{0, 495, C4}, {500, 1000, E4}}, "C4=500 E4=500"},
        {"and before the same pitch the repeat's gap is the break", {{0, 495, C4}, {500, 1000, C4}},
         "C4=500 C4=490"},
        {"a tone longer than a record rings on through a rest", {{0, 70000, C4}}, "C4=65535 r=4465"},
        {"and longer still through itself again", {{0, 140000, C4}}, "C4=65535 r=65535 C4=8930"},
        {"a silence after it needs one rest more", {{0, 70000, C4}, {70100, 70200, E4}},
         "C4=65535 r=4465 r=90 E4=100"},
        {"and one under 10 ms rings it on", {{0, 70000, C4}, {70005, 70100, E4}}, "C4=65535 r=4470 E4=95"},
        {"a silence longer than a record", {{0, 100, C4}, {70100, 70200, E4}},
         "C4=100 r=0 r=65535 r=4445 E4=100"},
        {"a silence split so that its last rest has room for the gap", {{0, 100, C4}, {65650, 65750, E4}},
         "C4=100 r=0 r=65525 r=5 E4=100"},
        {"a key below 19 Hz is silence", {{0, 500, 15}, {500, 1000, 14}, {1000, 1500, 15}},
         "D#0=500 r=0 r=490 D#0=500"},
        {"concert A and the top key", {{0, 100, A4}, {100, 200, 127}}, "A4=100 G9=100"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(wordsOf(importBytes(midiFile({track(eventsOf(c.notes))}))), c.words) << c.what;
    }
}

// The line sounds as the part does, not as its file holds it: a player's
// legato, a tune's breaths over held chords, an exporter's gaps and ornaments
// do not move, strike again or add notes.
TEST(MidiImport, TheLineIsTheTuneAsItIsHeard)
{
    auto legato = [](uint32_t overlap) {
        std::vector<Note> notes;
        const int keys[] = {E5, D5, C5, D5, E5, E5, C5};
        for (uint32_t i = 0; i < std::size(keys); ++i)
            notes.push_back({i * 500, (i + 1) * 500 + (i + 1 < std::size(keys) ? overlap : 0), keys[i]});
        return notes;
    };
    const char* const legatoWords = "E5=500 D5=500 C5=500 D5=500 E5=500 E5=490 C5=500";
    struct Case {
        const char* what;
        std::vector<Note> notes;
        bool keepGrace;
        const char* words;
    };
    // clang-format off
    const Case cases[] = {
        {"legato held 30 ms into each next note", legato(30), false, legatoWords},
        {"held 150 ms", legato(150), false, legatoWords},
        {"held 300 ms", legato(300), false, legatoWords},
        {"a note held over a shorter one is held on purpose", {{0, 1000, C5}, {500, 750, G4}, {1000, 1500, A4}},
         false, "C5=1000 A4=500"},
        {"or over one ending with it", {{0, 1000, C5}, {500, 1000, G4}, {1000, 1500, A4}}, false, "C5=1000 A4=500"},
        {"a detached tune over a chord held in the same part: its gaps stay silent",
         {{0, 2000, 48}, {0, 2000, 52}, {0, 2000, G4 - 12}, {0, 380, G4}, {500, 880, A4}, {1000, 1380, B4},
          {1500, 2000, C5}},
         false, "G4=380 r=0 r=110 A4=380 r=0 r=110 B4=380 r=0 r=110 C5=500"},
        {"and after its last note",
         {{0, 2000, 48}, {0, 2000, 52}, {0, 2000, G4 - 12}, {0, 380, G4}, {500, 880, A4}, {1000, 1380, B4},
          {1500, 1880, C5}},
         false, "G4=380 r=0 r=110 A4=380 r=0 r=110 B4=380 r=0 r=110 C5=380"},
        {"a held chord comes back in a gap of a quarter note or more",
         {{0, 2000, 48}, {0, 2000, 52}, {0, 500, G4}, {1000, 1500, B4}, {1500, 2000, C5}},
         false, "G4=500 E3=500 B4=500 C5=500"},
        {"an inner voice under a held top note is not struck",
         {{0, 1000, E5}, {0, 500, C5}, {500, 1000, G4}, {1000, 2000, F5}, {1000, 2000, A4}}, false, "E5=1000 F5=1000"},
        {"nor heard in an exporter's gap of the top voice",
         {{0, 999, E5}, {0, 2000, C5}, {1000, 2000, G5}, {1000, 2000, E4}}, false, "E5=1000 G5=1000"},
        {"a chord's top voice held into the next one's ends there",
         {{0, 1030, E5}, {0, 1000, C5}, {1000, 2000, D5}, {1000, 2000, B4}}, false, "E5=1000 D5=1000"},
        {"an exporter's gaps of 1 to 9 ms ring the tone on",
         {{0, 499, C4}, {500, 991, D4}, {1000, 1495, E4}, {1500, 2000, G4}}, false, "C4=500 D4=500 E4=500 G4=500"},
        {"a gap of 10 ms, as the note file's own, stays", {{0, 490, C4}, {500, 1000, E4}}, false,
         "C4=490 r=0 r=0 E4=500"},
        {"a grace note leading by a step is left out", {{0, 37, D5}, {37, 537, C5}, {537, 1037, E5}}, false,
         "C5=500 E5=500"},
        {"unless kept", {{0, 37, D5}, {37, 537, C5}, {537, 1037, E5}}, true, "D5=37 C5=500 E5=500"},
        {"a short note leaping into the next is a note", {{0, 37, G5}, {37, 537, C5}}, false, "G5=37 C5=500"},
        {"so are the notes of a fast run", {{0, 40, C5}, {40, 80, D5}, {80, 120, E5}, {120, 160, F5}}, false,
         "C5=40 D5=40 E5=40 F5=40"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(wordsOf(importBytes(midiFile({track(eventsOf(c.notes))}), {}, {.keepGrace = c.keepGrace})), c.words)
            << c.what;
}

// Percussion has no tune to follow wherever it stands: on channel 10, on a
// percussive program, or striking one key of the drum map all along.
TEST(MidiImport, PercussionOffChannelTenIsDrums)
{
    std::vector<Note> tune = {{0, 500, C4, 1}, {500, 1000, D4, 1}, {1000, 1500, E4, 1}, {1500, 2000, C4, 1}};
    std::vector<Event> woodblock = {{0, {0xC2, 115}}};  // program 116, Woodblock, on channel 3
    std::vector<Note> claves;
    for (uint32_t t = 0; t < 2000; t += 125) {
        woodblock.push_back(on(0, t % 250 ? 77 : 76, 3));
        woodblock.push_back(off(60, t % 250 ? 77 : 76, 3));
        woodblock.push_back({65, {0xFF, 0x01, 1, 'x'}});
        claves.push_back({t, t + 60, 75, 4});  // the drum map's claves, on a piano's program
    }
    Bytes file = midiFile({track(eventsOf(tune)), track(woodblock), track(eventsOf(claves))});
    std::string bytes(file.begin(), file.end());
    EXPECT_EQ(wordsOf(formats::importMidi(bytes, {}).piece), "C4=500 D4=500 E4=500 C4=500");
    EXPECT_EQ(wordsOf(formats::importSkyline(bytes, {}, {}).piece), "C4=500 D4=500 E4=500 C4=500");
    EXPECT_EQ(wordsOf(formats::importMidi(bytes, {0, 4}).piece).substr(0, 19), "D#5=60 r=0 r=55 D#5");
    for (const formats::PartSummary& s : formats::listParts(bytes))
        EXPECT_EQ(formats::isDrums(s), s.part.channel != 1) << s.part.channel;
    EXPECT_NE(formats::listSmf(bytes).find("track 2, channel 3: drums, 16 notes, E5 to F5, 0% chords\n"
                                           "track 3, channel 4: drums, 16 notes, D#5 to D#5, 0% chords\n"),
              std::string::npos);
    Bytes woodblockOnly = midiFile({track(woodblock)});
    std::string woodblockBytes(woodblockOnly.begin(), woodblockOnly.end());
    try {
        formats::importMidi(woodblockBytes, {});
        ADD_FAILURE() << "a woodblock taken unasked";
    } catch (const mus::Failure& e) {
        EXPECT_STREQ(e.what(), "no notes, only drums on channel 3 (which --channel 3 takes)");
    }
    try {
        formats::importSkyline(woodblockBytes, {}, {});
        ADD_FAILURE() << "a woodblock in the skyline unasked";
    } catch (const mus::Failure& e) {
        EXPECT_STREQ(e.what(), "no notes on the parts asked for but drums (which --channel 3 takes)");
    }
}

// The line starts at the part's first note, however long the file waits for
// it, unless the silence is asked for; the silences after it stay.
TEST(MidiImport, TheSilenceBeforeTheFirstNoteIsLeftOutUnlessKept)
{
    struct Case {
        const char* what;
        std::vector<Note> notes;
        bool keep;
        const char* words;
        int64_t droppedMs;
    };
    // clang-format off
    const Case cases[] = {
        {"a minute of silence first", {{63000, 63180, G4}, {63200, 63400, A4}}, false, "G4=180 r=0 r=10 A4=200", 63000},
        {"kept when asked for", {{63000, 63180, G4}, {63200, 63400, A4}}, true, "r=62990 G4=180 r=0 r=10 A4=200", 0},
        {"a long rest inside the piece stays", {{100, 200, C4}, {40200, 40300, E4}}, false,
         "C4=100 r=0 r=39990 E4=100", 100},
        {"keys the speaker cannot sound are silence too", {{0, 500, 10}, {500, 700, C4}}, false, "C4=200", 500},
        {"no silence, nothing dropped", {{0, 100, C4}}, false, "C4=100", 0},
        {"a kept silence shorter than a rest's gap is a tone too low to sound", {{4, 100, C4}}, true, "D0=4 C4=96", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        Bytes file = midiFile({track(eventsOf(c.notes))});
        formats::ImportedPart imported = formats::importMidi(std::string(file.begin(), file.end()), {},
                                                             {.keepSilence = c.keep});
        EXPECT_EQ(wordsOf(imported.piece), c.words) << c.what;
        EXPECT_EQ(imported.droppedMs, c.droppedMs) << c.what;
    }
}

TEST(MidiImport, NoteOnsAndOffsAreCountedPerKey)
{
    struct Case {
        const char* what;
        std::vector<Event> events;
        const char* words;
    };
    const Case cases[] = {
        {"a note-on of velocity 0 lets go", {on(0, C4), on(500, C4, 1, 0), on(0, E4), off(500, E4)}, "C4=500 E4=500"},
        {"a key struck while it sounds starts again and holds until both let go",
         {on(0, C4), on(200, C4), off(300, C4), off(500, C4)},
         "C4=200 C4=790"},
        {"a repeat struck before the last one is let go at the same tick",
         {on(0, C4), on(500, C4), off(0, C4), off(500, C4)},
         "C4=500 C4=490"},
        {"a note never let go lasts to the last event of the file",
         {on(0, C4), off(500, C4), on(0, E4), volume(1000)},
         "C4=500 E4=1000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wordsOf(importBytes(midiFile({track(c.events)}))), c.words) << c.what;
    }
}

TEST(MidiImport, RecordsHoldTheNoteFilesOctaveAndNote)
{
    formats::Piece piece = importBytes(midiFile({track(eventsOf({{0, 500, A4}, {500, 750, C4}}))}));
    ASSERT_EQ(piece.records.size(), 2u);
    EXPECT_EQ((std::vector<int>{piece.records[0].octave, piece.records[0].note, piece.records[0].length}),
              (std::vector<int>{3, 11, 500}));
    EXPECT_EQ((std::vector<int>{piece.records[1].octave, piece.records[1].note, piece.records[1].length}),
              (std::vector<int>{3, 2, 250}));
    EXPECT_EQ(get_note_freq(piece.records[0].note, piece.records[0].octave), 440);
    EXPECT_TRUE(piece.trailing.empty());
}

// The tempo changes stand at ticks 0, 500 and 1000 of the first track and must govern the notes of
// the second. Each note is 500 ticks, one quarter, and so lasts 500, 1000 and 250 ms in turn.
TEST(MidiImport, LengthsFollowTheTempoMapOfAnotherTrack)
{
    // Quarter notes at 120, then 60, then 240 beats a minute.
    Bytes conductor = track({tempo(0, 500000), tempo(500, 1000000), tempo(500, 250000)});
    Bytes melody = track(eventsOf({{0, 500, C4}, {500, 1000, E4}, {1000, 1500, G4}}));
    EXPECT_EQ(wordsOf(importBytes(midiFile({conductor, melody}))), "C4=500 E4=1000 G4=250");
}

// The boundaries round to 0, 33, 65, 98 and 130, and the lengths are their differences: 33, 32,
// 33, 32. Rounding each length by itself would make every one 33 and end at 132, an error that
// grows with the number of notes.
TEST(MidiImport, BoundariesAreRoundedFromTheAbsoluteTimes)
{
    // 25 ticks of 1.3021 ms: the boundaries fall at 0, 32.55, 65.10, 97.66 and 130.21 ms.
    Bytes file = midiFile({track(eventsOf({{0, 25, C4}, {25, 50, E4}, {50, 75, C4}, {75, 100, E4}}))}, 384);
    EXPECT_EQ(wordsOf(importBytes(file)), "C4=33 E4=32 C4=33 E4=32");
}

// Layouts the format allows, among them those that made libsmf crash or stop
// a track short.
TEST(MidiImport, EveryLayoutTheFormatAllowsIsRead)
{
    Bytes text{0xFF, 0x01, 0x81, 0x48};  // a lyric of 200 bytes: its length takes two bytes
    text.resize(text.size() + 200, 'a');
    Bytes twoNotes = midiFile({track(eventsOf({{0, 100, C4}, {100, 600, E4}}))});
    Bytes alien = twoNotes;
    Bytes alienChunk = chunk("XFIH", {0, 1, 2, 3, 4});
    alien.insert(alien.begin() + 14, alienChunk.begin(), alienChunk.end());
    Bytes longHeader = twoNotes;
    longHeader[7] = 8;
    longHeader.insert(longHeader.begin() + 14, {0, 0});
    Bytes trailing = twoNotes;
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
    struct Case {
        const char* what;
        Bytes file;
        const char* words;
    };
    // clang-format off
    const Case cases[] = {
        {"a meta event of 200 bytes", midiFile({track({on(0, C4), {100, text}, off(0, C4), on(0, E4), off(500, E4)})}),
         "C4=100 E4=500"},
        {"an alien chunk before the first track", alien, "C4=100 E4=500"},
        {"a header longer than its fields", longHeader, "C4=100 E4=500"},
        {"bytes after the last track", trailing, "C4=100 E4=500"},
        {"sysex and escaped packets",
         midiFile({track({{0, {0xF0, 3, 0x43, 0x12, 0xF7}}, {0, {0xF7, 1, 0xF8}}, on(0, C4), off(100, C4), on(0, E4),
                          off(500, E4)})}),
         "C4=100 E4=500"},
        {"running status", midiFile({track({on(0, C4), {100, {C4, 0}}, {0, {E4, 100}}, {500, {E4, 0}}})}),
         "C4=100 E4=500"},
        {"running status on after a text event",
         midiFile({track({on(0, C4), {100, {0xFF, 0x01, 1, 'x'}}, {0, {C4, 0}}, {0, {E4, 100}}, {500, {E4, 0}}})}),
         "C4=100 E4=500"},
        {"events after the end of the track",
         midiFile({track({on(0, C4), off(100, C4), on(0, E4), off(500, E4), {0, {0xFF, 0x2F, 0}}, {0, {0xF4}}}, false)}),
         "C4=100 E4=500"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(wordsOf(importBytes(c.file)), c.words) << c.what;
}

TEST(MidiImport, TheMelodicPartIsChosenUnlessOneIsAskedFor)
{
    // clang-format off
    std::vector<Note> first = {{0, 100, C4}, {100, 200, E4},                      // channel 1: two notes
                               {0, 100, D5, 2}, {100, 200, E5, 2}, {200, 300, F5, 2}};  // channel 2: three
    // clang-format on
    for (uint32_t t = 0; t < 600; t += 100)
        first.push_back({t, t + 50, 36 + int(t / 100), 10});  // drums: six
    Bytes file = midiFile({track(eventsOf(first)), track(eventsOf({{0, 100, A4, 2}}))});
    struct Case {
        formats::MidiPart part;
        const char* words;
    };
    const Case cases[] = {
        {{}, "D5=100 E5=100 F5=100"},
        {{0, 1}, "C4=100 E4=100"},
        {{0, 2}, "D5=100 E5=100 F5=100"},
        {{0, 10}, "C2=50 r=0 r=40 C#2=50 r=0 r=40 D2=50 r=0 r=40 D#2=50 r=0 r=40 E2=50 r=0 r=40 F2=50"},
        {{2, 0}, "A4=100"},
        {{2, 2}, "A4=100"},
        {{1, 1}, "C4=100 E4=100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wordsOf(importBytes(file, c.part)), c.words) << c.part.track << "/" << c.part.channel;
}

TEST(MidiImport, FailuresSayWhatIsWrongInOneLineOfTheirOwn)
{
    Bytes melody = midiFile({track(eventsOf({{0, 100, C4}}))});
    Bytes cut = melody;
    cut.resize(cut.size() - 3);
    Bytes twoDeclared = melody;
    twoDeclared[11] = 2;
    Bytes smpte = melody;
    smpte[12] = 0xE7;  // 25 frames a second
    smpte[13] = 40;
    Bytes longMeta = midiFile(
        {track({on(0, C4), {100, {0xFF, 0x01, 0x81, 0x48, 'x'}}, off(0, C4)})});  // 200 bytes said, 1 there
    Bytes alienPastEnd = midiFile({chunk("XFIH", {1, 2, 3})});
    alienPastEnd.resize(alienPastEnd.size() - 1);
    Bytes unnamed = midiFile({track(eventsOf({{0, 100, C4}}))});
    unnamed[14] = '\0';
    std::vector<Note> many;
    for (uint32_t i = 0; i < 11000; ++i)
        many.push_back({i * 10, i * 10 + 10, C4 + int(i % 2)});
    const std::string unreadable = "not a readable MIDI file: ";
    struct Case {
        const char* what;
        Bytes file;
        formats::MidiPart part;
        std::string message;
    };
    // clang-format off
    const Case cases[] = {
        {"empty", {}, {}, unreadable + "the file is empty"},
        {"text", {'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\n'}, {},
         unreadable + "it does not begin with \"MThd\""},
        {"a cut header", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, {}, unreadable + "the header is cut short"},
        {"a short header", {'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1}, {},
         unreadable + "a header of 4 bytes, where 6 are needed"},
        {"format 2", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 2, 0, 1, 1, 0xF4}, {},
         unreadable + "format 2 (independent sequences) is not supported"},
        {"format 3", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 3, 0, 1, 1, 0xF4}, {}, unreadable + "unknown format 3"},
        {"no tracks", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0, 1, 0xF4}, {},
         unreadable + "the header declares no tracks"},
        {"no ticks", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0}, {}, unreadable + "0 ticks a quarter note"},
        {"SMPTE time", smpte, {}, unreadable + "SMPTE time (frames a second) is not supported"},
        {"a cut track", cut, {}, unreadable + "track 1 is cut short"},
        {"a track without its end", midiFile({track({on(0, C4), off(100, C4)}, false)}), {},
         unreadable + "track 1 is cut short"},
        {"a missing track", twoDeclared, {}, unreadable + "cut short: the header declares 2 tracks, the file holds 1"},
        {"an alien chunk past the end", alienPastEnd, {}, unreadable + "a chunk runs past the end of the file"},
        {"a chunk without a name", unnamed, {}, unreadable + "a chunk without a name at byte 14"},
        {"a meta event longer than its track", longMeta, {}, unreadable + "track 1 is cut short"},
        {"a delta time of 5 bytes", midiFile({chunk("MTrk", {0x81, 0x80, 0x80, 0x80, 0, 0x90, C4, 100})}), {},
         unreadable + "track 1: a variable-length quantity of more than 4 bytes"},
        {"a data byte after a system message", midiFile({track({on(0, C4), {0, {0xF3, 1}}, {100, {C4, 0}}})}), {},
         unreadable + "track 1: a data byte where a status byte belongs"},
        {"a data byte first", midiFile({track({{0, {C4, 100}}, off(100, C4)})}), {},
         unreadable + "track 1: a data byte where a status byte belongs"},
        {"an unknown status", midiFile({track({on(0, C4), {100, {0xF4}}, off(0, C4)})}), {},
         unreadable + "track 1: unknown status byte 0xF4"},
        {"a status among data", midiFile({track({{0, {0x90, 0xC0, 100}}, off(100, C4)})}), {},
         unreadable + "track 1: a status byte among the data of a message"},
        {"a short tempo change", midiFile({track({{0, {0xFF, 0x51, 2, 7, 0xA1}}, on(0, C4), off(100, C4)})}), {},
         unreadable + "track 1: a tempo change of 2 bytes, where 3 are needed"},
        {"a part past the records the viewer loads", midiFile({track(eventsOf(many))}), {},
         "more than 10922 records; the viewer loads at most 10922"},
        {"no notes", midiFile({track({tempo(0, 400000), volume(100)})}), {}, "no notes"},
        {"only drums", midiFile({track(eventsOf({{0, 100, 38, 10}}))}), {},
         "no notes, only drums on channel 10 (which --channel 10 takes)"},
        {"a track past the last", melody, {2, 0}, "no track 2: the file has tracks 1 to 1"},
        {"a channel past 16", melody, {0, 17}, "no channel 17: channels are 1 to 16"},
        {"a track without notes", midiFile({track({tempo(0, 400000)}), track(eventsOf({{0, 100, C4}}))}), {1, 0},
         "no notes on track 1"},
        {"a channel without notes", melody, {1, 3}, "no notes on track 1, channel 3"},
        {"only keys below 19 Hz", midiFile({track(eventsOf({{0, 100, 14}, {100, 200, 3}}))}), {},
         "no note on track 1, channel 1 that the speaker can sound (all below 19 Hz or shorter than a millisecond)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        try {
            importBytes(c.file, c.part);
            ADD_FAILURE() << c.what << ": imported";
        } catch (const mus::Failure& e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    }
}

// Real files, imported to the bytes libsmf's import made of them (see
// fixtures/README.md), their leading silence kept: our own reader changed nothing.
TEST(MidiImport, RealFilesImportAsTheyAlwaysHave)
{
    struct Case {
        const char* midi;
        formats::MidiPart part;
        const char* expected;
    };
    const Case cases[] = {
        {"start-with-middle-c.mid", {5, 16}, "start-with-middle-c.MUS"},
        {"start-with-middle-c.mid", {2, 0}, "start-with-middle-c.track2.MUS"},
        {"start-with-middle-c.mid", {3, 0}, "start-with-middle-c.track3.MUS"},
        {"lavenders-blue.mid", {3, 4}, "lavenders-blue.MUS"},
    };
    const std::string dir = MUS_FIXTURES "/";
    for (const Case& c : cases) {
        formats::Piece piece = formats::importMidi(mus::readWhole(dir + c.midi), c.part, {.keepSilence = true}).piece;
        EXPECT_EQ(formats::pieceBytes(piece), mus::readWhole(dir + c.expected)) << c.expected;
    }
}

// A part as a listener hears it: keys with their lengths in eighth notes
// (250 ms), played one after another from a time on, on a channel.
std::vector<Note> phrase(const std::vector<std::pair<int, int>>& keysAndEighths, int channel, uint32_t fromMs = 0,
                         int repeats = 1)
{
    std::vector<Note> notes;
    uint32_t at = fromMs;
    for (int r = 0; r < repeats; ++r)
        for (auto [key, eighths] : keysAndEighths) {
            // Each note ends 20 ms before the next begins, so repeated keys are separate strokes:
            // a quarter at 0 sounds until 480 and the next starts at 500. Milliseconds serve as
            // ticks, which holds for files made with midiFile's default of 500 ticks.
            notes.push_back({at, at + uint32_t(eighths) * 250 - 20, key, channel});
            at += uint32_t(eighths) * 250;
        }
    return notes;
}

// The result is not in time order. That does no harm, because eventsOf sorts before it writes.
std::vector<Note> together(std::vector<Note> a, const std::vector<Note>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Unasked, the part a musician would call the melody is taken: a tune moves
// mostly by steps in a rhythm of its own, where an ostinato or an arpeggio
// repeats a small even figure, chords under a tune leave it the tune, drums
// are never taken, and a track named as the melody is preferred.
TEST(MidiImport, TheDefaultPartIsTheOneMostLikeAMelody)
{
    auto named = [](const char* name, const std::vector<Note>& notes) {
        std::string text(name);
        std::vector<Event> all{{0, Bytes{0xFF, 0x03, uint8_t(text.size())}}};
        all[0].bytes.insert(all[0].bytes.end(), text.begin(), text.end());
        std::vector<Event> events = eventsOf(notes);
        all.insert(all.end(), events.begin(), events.end());
        return track(all);
    };
    auto plain = [](const std::vector<Note>& notes) { return track(eventsOf(notes)); };
    // Eight bars of a tune: steps, a few small leaps, quarters, eighths and halves.
    const std::vector<std::pair<int, int>> tune = {{E4, 2}, {D4, 1}, {C4, 1}, {D4, 2}, {E4, 2}, {E4, 2}, {E4, 4},
                                                   {D4, 2}, {D4, 2}, {D4, 4}, {E4, 2}, {G4, 2}, {G4, 4}, {E4, 2},
                                                   {D4, 1}, {C4, 1}, {D4, 2}, {E4, 2}, {E4, 2}, {E4, 2}, {E4, 2},
                                                   {D4, 2}, {D4, 2}, {E4, 2}, {D4, 1}, {C4, 7}};
    auto tuneAt = [&](int shift, int channel) {
        std::vector<std::pair<int, int>> moved = tune;
        for (auto& [key, eighths] : moved)
            key += shift;
        return phrase(moved, channel);
    };
    // Sixteen bars of eighths: a three-note ostinato high above, an arpeggio.
    std::vector<Note> ostinato = phrase({{E5, 1}, {G5, 1}, {A5, 1}}, 2, 0, 22);
    std::vector<Note> arpeggio = phrase({{C5, 1}, {E5, 1}, {G5, 1}, {C5 + 12, 1}}, 2, 0, 16);
    std::vector<Note> chordedTune = tuneAt(12, 3);
    for (const Note& n : tuneAt(12, 3)) {
        chordedTune.push_back({n.start, n.end, n.key - 4, 3});
        chordedTune.push_back({n.start, n.end, n.key - 7, 3});
    }
    std::vector<Note> strummed;
    for (uint32_t t = 0; t < 16000; t += 500)
        for (int key : {C4, E4, G4, C5})
            strummed.push_back({t, t + 480, key, 4});
    std::vector<Note> drums;
    for (uint32_t t = 0; t < 16000; t += 125)
        drums.push_back({t, t + 60, 38 + int(t / 125 % 3), 10});
    struct Case {
        const char* what;
        Bytes file;
        formats::MidiPart part;
        formats::MidiPart taken;
    };
    // clang-format off
    const Case cases[] = {
        {"a tune under an ostinato", midiFile({plain(tuneAt(12, 1)), plain(ostinato)}), {}, {1, 1}},
        {"an ostinato first, the tune after it", midiFile({plain(ostinato), plain(tuneAt(12, 1))}), {}, {2, 1}},
        {"a tune under an arpeggio", midiFile({plain(arpeggio), plain(tuneAt(0, 1))}), {}, {2, 1}},
        {"a chorded tune over strummed chords", midiFile({plain(strummed), plain(chordedTune)}), {}, {2, 3}},
        {"a chorded tune under an arpeggio", midiFile({plain(arpeggio), plain(chordedTune)}), {}, {2, 3}},
        {"drums, however busy and named", midiFile({named("Lead", drums), plain(tuneAt(0, 1))}), {}, {2, 1}},
        {"drums when asked for", midiFile({named("Lead", drums), plain(tuneAt(0, 1))}), {0, 10}, {1, 10}},
        {"a track named as the melody among two lines",
         midiFile({plain(tuneAt(12, 1)), named("Melody", tuneAt(0, 2))}), {}, {2, 2}},
        {"names that only hold a melody word inside do not count",
         midiFile({plain(tuneAt(12, 1)), named("Copyright", tuneAt(0, 2))}), {}, {1, 1}},
        {"the part asked for, however plain", midiFile({plain(tuneAt(12, 1)), plain(ostinato)}), {2, 0}, {2, 2}},
        {"within the track asked for",
         midiFile({plain(together(ostinato, tuneAt(0, 1))), plain(tuneAt(12, 3))}), {1, 0}, {1, 1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        formats::PartSummary taken =
            formats::importMidi(std::string(c.file.begin(), c.file.end()), c.part).taken.front();
        EXPECT_EQ(taken.part.track, c.taken.track) << c.what;
        EXPECT_EQ(taken.part.channel, c.taken.channel) << c.what;
    }
}

// The accompaniments that were taken over the tune, each beside one: high,
// busy or held parts, a riff, an echo, and tracks whose names say melody
// only as General MIDI's programs do, or over chords.
TEST(MidiImport, TheTuneIsTakenOverAccompanimentsThatLookLikeIt)
{
    // A track with a name and a program (counted from 1, as General MIDI lists them).
    auto instrument = [](const std::string& name, int program, const std::vector<Note>& notes) {
        std::vector<Event> all{{0, Bytes{0xFF, 0x03, uint8_t(name.size())}}};
        all[0].bytes.insert(all[0].bytes.end(), name.begin(), name.end());
        all.push_back({0, Bytes{uint8_t(0xC0 | (notes.front().channel - 1)), uint8_t(program - 1)}});
        std::vector<Event> events = eventsOf(notes);
        all.insert(all.end(), events.begin(), events.end());
        return track(all);
    };
    constexpr int E6 = 88, D6 = 86, C6 = 84, F6 = 89, G6 = 91, A6 = 93, B6 = 95, C7 = 96, D7 = 98;
    // Two phrases of four bars, in eighths: steps and leaps in a rhythm of its own.
    const std::vector<std::pair<int, int>> tune = {{G4, 2}, {C5, 3}, {D5, 1}, {E5, 2}, {D5, 2}, {C5, 4}, {A4, 2},
                                                   {G4, 2}, {E4, 3}, {G4, 1}, {A4, 2}, {C5, 2}, {D5, 6}, {E5, 2},
                                                   {G5, 3}, {E5, 1}, {D5, 2}, {C5, 2}, {A4, 4}, {G4, 2}, {E4, 2},
                                                   {G4, 3}, {A4, 1}, {D5, 2}, {E5, 2}, {C5, 6}};
    auto tuneAt = [&](int shift, int channel, int repeats = 1) {
        std::vector<std::pair<int, int>> moved = tune;
        for (auto& [key, eighths] : moved)
            key += shift;
        return phrase(moved, channel, 0, repeats);
    };
    auto held = [](const std::vector<std::vector<int>>& chords, uint32_t everyMs, int count, int channel) {
        std::vector<Note> notes;
        for (int i = 0; i < count; ++i)
            for (int key : chords[size_t(i) % chords.size()])
                notes.push_back({uint32_t(i) * everyMs, uint32_t(i + 1) * everyMs, key, channel});
        return notes;
    };
    std::vector<Note> descant = together(
        phrase({{E6, 1}, {D6, 1}, {C6, 1}, {D6, 1}, {E6, 1}, {G6, 1}, {E6, 1}, {D6, 1}}, 2, 0, 4),
        phrase({{F6, 1}, {E6, 1}, {D6, 1}, {E6, 1}, {F6, 1}, {A6, 1}, {G6, 1}, {F6, 1}}, 2, 8000, 4));
    std::vector<Note> whole;
    for (int key : {G6, A6, B6, C7, D7, C7, B6, A6, G6, B6, C7, D7})
        whole.push_back({uint32_t(whole.size()) * 2000, uint32_t(whole.size() + 1) * 2000, key, 1});
    std::vector<Note> riff = phrase({{E4, 1}, {G4, 1}, {A4, 1}, {B4, 1}, {A4, 1}, {G4, 3}}, 1, 0, 16);
    std::vector<Note> echo;  // the first and third phrases again, an eighth later and an octave up
    for (const Note& n : tuneAt(0, 2, 2))
        if (n.start < 8000 || (n.start >= 16000 && n.start < 24000))
            echo.push_back({n.start + 250, n.end + 250, n.key + 12, 2});
    std::vector<Note> pad = held({{C5, E5, G5}, {A4, C5, F5}, {B4, D5, G5}}, 2000, 8, 1);
    std::vector<Note> arpeggio = phrase({{C5, 1}, {E5, 1}, {G5, 1}, {C5 + 12, 1}}, 1, 0, 16);
    std::vector<Note> lowPad = held({{C4, E4, G4}, {A4 - 12, C4, A4 - 4}, {B4 - 12, D4, G4}}, 2000, 8, 1);
    struct Case {
        const char* what;
        Bytes file;
        formats::MidiPart taken;
    };
    // clang-format off
    const Case cases[] = {
        {"a descant in even eighths above a clarinet's tune",
         midiFile({instrument("Clarinet", 72, tuneAt(-12, 1)), instrument("Descant", 75, descant)}), {1, 1}},
        {"whole notes G6 to D7 held high above a horn's tune",
         midiFile({instrument("Strings", 49, whole), instrument("Horn", 61, tuneAt(-17, 2, 2))}), {2, 2}},
        {"a one-bar riff repeated over a vocal line",
         midiFile({instrument("Guitar", 28, riff), instrument("Alto", 53, tuneAt(-10, 2, 2))}), {2, 2}},
        {"an echo an eighth later and an octave up",
         midiFile({instrument("Flute", 74, tuneAt(0, 1, 2)), instrument("Flute 2", 74, echo)}), {1, 1}},
        {"a chord pad named Voice Oohs, its program's name",
         midiFile({instrument("Voice Oohs", 54, pad), instrument("Violin", 41, tuneAt(0, 2))}), {2, 2}},
        {"an arpeggio named Lead 2 (sawtooth), its program's name",
         midiFile({instrument("Lead 2 (sawtooth)", 82, arpeggio), instrument("Violin", 41, tuneAt(0, 2))}), {2, 2}},
        {"a string pad named Lead against a tune named Bass",
         midiFile({instrument("Lead", 49, lowPad), instrument("Bass", 33, tuneAt(0, 2))}), {2, 2}},
    };
    // clang-format on
    for (const Case& c : cases) {
        formats::PartSummary taken = formats::importMidi(std::string(c.file.begin(), c.file.end()), {}).taken.front();
        EXPECT_EQ(taken.part.track, c.taken.track) << c.what;
        EXPECT_EQ(taken.part.channel, c.taken.channel) << c.what;
    }
}

// A track's name is believed to say melody unless General MIDI's program
// names say it (the table's, or the track's own program's), or the part is
// mostly chords.
TEST(MelodyNamed, NamesOfProgramsAndOfChordPartsDoNotCount)
{
    struct Case {
        const char* name;
        int program;  // 0 to 127, -1 for none
        double chords;
        bool named;
    };
    const Case cases[] = {
        {"Melody", -1, 0, true},
        {"Solo-Right", 0, 0.1, true},
        {"Vocals", 52, 0, true},       // program Choir Aahs
        {"Lead", 48, 0, true},         // program String Ensemble 1
        {"Lead", 48, 0.9, false},      // but a pad of chords
        {"Voice Oohs", 53, 0, false},  // the program's own name
        {"VOICE OOHS", -1, 0, false},  // a program's name, whatever the case and the program
        {"Lead 2 (sawtooth)", 0, 0, false},
        {"Lead 2", 81, 0, false},      // a program's name without what its brackets hold
        {"Lead synth", 80, 0, false},  // the word "lead" from its own program, Lead 1 (square)
        {"Copyright", -1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formats::melodyNamed(c.name, c.program, c.chords), c.named) << c.name << " " << c.program;
}

// --skyline: the highest key sounding in any of the parts taken, as one line.
TEST(MidiImport, TheSkylineFollowsATuneFromPartToPart)
{
    struct Case {
        const char* what;
        std::vector<std::vector<Note>> tracks;
        std::vector<int> tracksTaken, channelsTaken;
        const char* words;
    };
    // clang-format off
    const Case cases[] = {
        {"a tune handed from one part to another",
         {{{0, 500, C5, 1}, {500, 1000, D5, 1}}, {{1000, 1500, E5, 2}, {1500, 2000, F5, 2}}}, {}, {},
         "C5=500 D5=500 E5=500 F5=500"},
        {"a held note is cut by a higher one and comes back after it",
         {{{0, 1500, C4, 1}}, {{500, 1000, G4, 2}}}, {}, {}, "C4=500 G4=500 C4=500"},
        {"the same key in two parts at once is one tone",
         {{{0, 500, E4, 1}}, {{0, 500, E4, 2}, {500, 1000, G4, 2}}}, {}, {}, "E4=500 G4=500"},
        {"drums are left out unless asked for",
         {{{0, 500, C4, 1}, {500, 1000, D4, 1}}, {{0, 1000, 81, 10}}}, {}, {}, "C4=500 D4=500"},
        {"drums when their channel is asked for",
         {{{0, 500, C4, 1}, {500, 1000, D4, 1}}, {{0, 1000, 81, 10}}}, {}, {1, 10}, "A5=1000"},
        {"only the tracks given",
         {{{0, 500, C4, 1}}, {{0, 500, C5, 2}}, {{500, 1000, D4, 3}}}, {1, 3}, {}, "C4=500 D4=500"},
        {"only the channels given, in any track",
         {{{0, 500, C4, 1}, {0, 500, C5, 2}}, {{500, 1000, D4, 3}, {500, 1000, D5, 4}}}, {}, {1, 3},
         "C4=500 D4=500"},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<Bytes> tracks;
        for (const auto& notes : c.tracks)
            tracks.push_back(track(eventsOf(notes)));
        Bytes file = midiFile(tracks);
        formats::ImportedPart imported = formats::importSkyline(std::string(file.begin(), file.end()), c.tracksTaken,
                                                                c.channelsTaken);
        EXPECT_EQ(wordsOf(imported.piece), c.words) << c.what;
    }
    Bytes drumsOnly = midiFile({track(eventsOf({{0, 100, 38, 10}}))});
    try {
        formats::importSkyline(std::string(drumsOnly.begin(), drumsOnly.end()), {}, {});
        ADD_FAILURE() << "drums taken unasked";
    } catch (const mus::Failure& e) {
        EXPECT_STREQ(e.what(), "no notes on the parts asked for but drums (which --channel 10 takes)");
    }
}

// On real files the tune is taken, not the accompaniment with more notes.
TEST(MidiImport, TheDefaultPartOfRealFilesIsTheirTune)
{
    struct Case {
        const char* midi;
        const char* name;
        int track, channel, notes;
    };
    const Case cases[] = {
        {"start-with-middle-c.mid", "Solo-Right", 3, 4, 9},
        {"frere-jacques.mid", "Solo-Right", 3, 4, 60},
    };
    for (const Case& c : cases) {
        formats::PartSummary taken =
            formats::importMidi(mus::readWhole(std::string(MUS_FIXTURES "/") + c.midi), {}).taken.front();
        EXPECT_EQ(taken.name, c.name) << c.midi;
        EXPECT_EQ(taken.part.track, c.track) << c.midi;
        EXPECT_EQ(taken.part.channel, c.channel) << c.midi;
        EXPECT_EQ(taken.notes, c.notes) << c.midi;
    }
}

// The parts of a file, summed up.
TEST(MidiImport, PartsAreListedWithNameProgramNotesRangeAndChords)
{
    std::vector<Event> events{{0, {0xFF, 0x03, 4, 'L', 'e', 'f', 't'}}, {0, {0xC1, 24}}};
    std::vector<Event> notes = eventsOf({{0, 400, C4, 2}, {0, 200, E4, 2}, {400, 800, G4, 2}});
    events.insert(events.end(), notes.begin(), notes.end());
    std::vector<Note> octaves = {{0, 400, C4}, {0, 400, C5}, {400, 800, D4}, {400, 800, D5}};
    Bytes file = midiFile({track(events), track(eventsOf({{0, 100, A4}})), track(eventsOf(octaves))});
    std::vector<formats::PartSummary> parts = formats::listParts(std::string(file.begin(), file.end()));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].part.track, 1);
    EXPECT_EQ(parts[0].part.channel, 2);
    EXPECT_EQ(parts[0].name, "Left");
    EXPECT_EQ(parts[0].program, 24);
    EXPECT_EQ(parts[0].notes, 3);
    EXPECT_EQ(parts[0].lowestKey, C4);
    EXPECT_EQ(parts[0].highestKey, G4);
    EXPECT_DOUBLE_EQ(parts[0].polyphonic, 0.25);  // two keys for 200 of 800 ms
    EXPECT_EQ(parts[1].name, "");
    EXPECT_EQ(parts[1].program, -1);
    EXPECT_EQ(parts[1].notes, 1);
    EXPECT_DOUBLE_EQ(parts[2].polyphonic, 0);  // a line doubled at the octave is one line
}

// Names are shown in UTF-8: one that is UTF-8 already as it stands, any
// other read as Latin-1.
TEST(MidiImport, TrackNamesThatAreNotUtf8AreReadAsLatin1)
{
    struct Case {
        const char* what;
        std::string bytes, shown;
    };
    const Case cases[] = {
        {"plain ASCII", "Lead", "Lead"},
        {"UTF-8", "Sp\xC3\xA5r", "Sp\xC3\xA5r"},
        {"Latin-1", "Sp\xE5r", "Sp\xC3\xA5r"},
        {"a lone continuation byte", "\xA9 1998", "\xC2\xA9 1998"},
        {"UTF-8 cut short at the end", "Caf\xC3", "Caf\xC3\x83"},
        {"an overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"a four-byte character", "\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
    };
    for (const Case& c : cases) {
        Bytes name{0xFF, 0x03, uint8_t(c.bytes.size())};
        name.insert(name.end(), c.bytes.begin(), c.bytes.end());
        std::vector<Event> events{{0, name}};
        std::vector<Event> notes = eventsOf({{0, 100, A4}});
        events.insert(events.end(), notes.begin(), notes.end());
        Bytes file = midiFile({track(events)});
        std::vector<formats::PartSummary> parts = formats::listParts(std::string(file.begin(), file.end()));
        ASSERT_EQ(parts.size(), 1u) << c.what;
        EXPECT_EQ(parts[0].name, c.shown) << c.what;
    }
}

// The imported records, loaded by the viewer's own loader and played as the
// presentations play them, sound each tone and each silence at its time in
// the MIDI file to within the millisecond.
class MidiPlayback : public MachineTest {
protected:
    struct Change {
        // Kept as a fraction, because a tick need not be a whole number of milliseconds.
        double atMs;
        int key;  // -1: the speaker falls silent
    };

    // The speaker's audible changes while the presentations' loop plays the
    // file, from the loop's start.
    std::vector<host::OfflineHost::SpeakerChange> play(const Bytes& file)
    {
        formats::Piece piece = importBytes(file, {}, {.keepSilence = true});
        mus::writeWhole("out.MUS", formats::pieceBytes(piece));
        formats::LoadedPiece loaded = mus::loadPiece("out.MUS");
        mus::playRecords(loaded.sounds, [](size_t) { return true; });
        std::vector<host::OfflineHost::SpeakerChange> heard;
        uint32_t divisor = 0;
        for (const auto& change : machine.speakerChanges)
            if (change.divisor != divisor) {
                heard.push_back({change.atUs - startUs, change.divisor});
                divisor = change.divisor;
            }
        return heard;
    }

    static uint32_t divisorOf(int key)
    {
        if (key < 0)
            return 0;
        formats::Pitch pitch;
        EXPECT_TRUE(formats::pitchOf(key - 12, pitch));
        return console::timerCount(get_note_freq(pitch.note, pitch.octave));
    }

    void expectHeard(const Bytes& file, const std::vector<Change>& expected)
    {
        // Must outlive the call to play, which writes the piece and reads it back in this
        // directory.
        ScratchDirectory scratch;
        std::vector<host::OfflineHost::SpeakerChange> heard = play(file);
        // Stops here when the numbers differ, since the loop reads both lists by one index.
        ASSERT_EQ(heard.size(), expected.size());
        for (size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].divisor, divisorOf(expected[i].key)) << "change " << i;
            // The divisor must match exactly, the time to within 1000 microseconds, because the
            // records hold whole milliseconds while ticks fall between them. The subtraction is
            // done in double, as an early change would wrap around in unsigned numbers.
            EXPECT_LE(std::abs(double(heard[i].atUs) - expected[i].atMs * 1000), 1000.0)
                << "change " << i << " at " << heard[i].atUs << " us, due at " << expected[i].atMs << " ms";
        }
    }
};

TEST_F(MidiPlayback, TonesAndSilencesLandAtTheirTimesThroughTempoChanges)
{
    // 384 ticks a quarter note: 1.3021 ms a tick at 120, 1.5625 ms at 100 from tick 1536 on.
    auto ms = [](double tick) { return tick <= 1536 ? tick * 500.0 / 384 : 2000 + (tick - 1536) * 600.0 / 384; };
    Bytes conductor = track({tempo(0, 500000), tempo(1536, 600000)});
    // clang-format off
    Bytes music = track(eventsOf({
        {100, 500, C4},                  // after a leading silence
        {500, 900, E4}, {500, 700, G4},  // a chord: G4 on top, then E4 again
        {1000, 1300, E4},                // after a silence
        {1300, 1536, E4},                // the same pitch struck again
        {1536, 1800, A4},                // from the tempo change on
        {1803, 2000, B4},                // after a gap too short to silence
    }));
    // The repeated E4 gives two changes, silence at tick 1300 and the tone 10 ms later. The three
    // ticks before B4 last 4.7 ms, too short for a rest to silence, so no fall to silence is
    // expected and A4 rings until B4 starts.
    expectHeard(midiFile({conductor, music}, 384),
                {{ms(100), C4},
                 {ms(500), G4},
                 {ms(700), E4},
                 {ms(900), -1},
                 {ms(1000), E4},
                 {ms(1300), -1},
                 {ms(1300) + 10, E4},
                 {ms(1536), A4},
                 {ms(1803), B4},
                 {ms(2000), -1}});
    // clang-format on
}

// 140000 ms are written as 65535 of tone, a rest of 65535 and 8930 of tone again, and 70000 ms as
// 65535 of tone and a rest of 4465. The silence after each must start on time although one follows
// a tone and the other a rest. The seam inside the first tone must not be heard, or there would be
// more changes than those listed.
TEST_F(MidiPlayback, LongTonesAndSilencesKeepTheirTimes)
{
    // The first tone's records end on the tone, the second's on a rest.
    expectHeard(midiFile({track(
                    eventsOf({{0, 140000, C4}, {210000, 280000, G4}, {280100, 280200, E4}, {280200, 280300, D4}}))}),
                {{0, C4}, {140000, -1}, {210000, G4}, {280000, -1}, {280100, E4}, {280200, D4}, {280300, -1}});
}

}  // namespace

// A part's traits are summed up as its keys are struck: keys at one moment
// are one onset, of the highest, and past the runs and times it keeps, the
// counter still counts each new one as distinct.
TEST(MelodyCounter, OnsetsAndTheirVarietyAreCountedAsTheKeysCome)
{
    formats::MelodyCounter chord;
    for (int key : {C4, E4, G4})
        chord.strike(0, key);
    chord.strike(500, C5);
    formats::MelodyTraits two = chord.traits();
    EXPECT_EQ(two.onsets, 2);
    EXPECT_DOUBLE_EQ(two.meanKey, (G4 + C5) / 2.0);
    EXPECT_DOUBLE_EQ(two.leaps, 1.0);  // G4 to C5, five keys

    // Far more distinct runs of four moves than are kept: nearly all distinct.
    formats::MelodyCounter varied;
    uint32_t seed = 1;
    int key = 60;
    const int strikes = int(formats::MelodyCounter::MaxKept) * 5;
    for (int i = 0; i < strikes; ++i) {
        seed = seed * 1103515245 + 12345;
        key = std::clamp(key + int(seed >> 16) % 25 - 12, 24, 108);
        varied.strike(i * 100 + int(seed >> 8) % 7 * 10, key);
    }
    formats::MelodyTraits many = varied.traits();
    EXPECT_EQ(many.onsets, strikes);
    EXPECT_GT(many.patternVariety, 0.9);
    EXPECT_LE(many.patternVariety, 1.0);
    EXPECT_LT(many.evenness, 0.5);
}

// A riff repeats itself at its period and turns back at every move; a line
// that climbs and falls by steps in a rhythm of its own does neither much;
// the keys' lengths are averaged as they are let go.
TEST(MelodyCounter, RepetitionContourAndLengthsFollowTheLine)
{
    auto play = [](const std::vector<std::pair<int, int>>& keysAndMs) {
        formats::MelodyCounter counter;
        int64_t at = 0;
        for (auto [key, ms] : keysAndMs) {
            counter.strike(at, key);
            counter.release(at + ms / 2, key);
            at += ms;
        }
        return counter.traits();
    };
    std::vector<std::pair<int, int>> riff, line;
    for (int i = 0; i < 16; ++i)
        for (auto note : {std::pair{E4, 250}, {G4, 250}, {A4, 500}})
            riff.push_back(note);
    for (auto [key, eighths] : std::vector<std::pair<int, int>>{
             {G4, 2}, {C5, 3}, {D5, 1}, {E5, 2}, {D5, 2}, {C5, 4}, {A4, 2}, {G4, 2}, {E4, 3}, {G4, 1},
             {A4, 2}, {C5, 2}, {D5, 6}, {E5, 2}, {G5, 3}, {E5, 1}, {D5, 2}, {C5, 2}, {A4, 4}, {G4, 2}})
        line.push_back({key, eighths * 250});
    formats::MelodyTraits r = play(riff), l = play(line);
    EXPECT_GT(r.repetition, 0.8);
    EXPECT_LT(l.repetition, 0.4);
    EXPECT_GT(r.turns, 0.5);
    EXPECT_LT(l.turns, 0.3);
    EXPECT_DOUBLE_EQ(r.meanLength, (125 + 125 + 250) / 3.0);
}

// A figure struck again a bar later, or two, is a riff, however loosely it is
// played; a tune that goes on does not repeat so.
TEST(BeatRepetition, ARiffRepeatsBeatForBeat)
{
    auto share = [](const std::vector<std::pair<int, int>>& keysAndEighths, int times, int jitterMs) {
        formats::BeatRepetition beats;
        int64_t at = 0;
        for (int i = 0; i < times; ++i)
            for (auto [key, eighths] : keysAndEighths) {
                beats.strike(at + (i * 7 % 5 - 2) * jitterMs / 2, key, 500);
                at += eighths * 250;
            }
        return beats.share();
    };
    const std::vector<std::pair<int, int>> oneBar = {{E4, 1}, {G4, 1}, {A4, 2}, {E4, 1}, {G4, 1}, {B4, 2}};
    const std::vector<std::pair<int, int>> twoBars = {{C4, 2}, {E4, 1}, {G4, 1}, {A4, 4},
                                                      {G4, 1}, {E4, 1}, {D4, 2}, {C4, 4}};
    const std::vector<std::pair<int, int>> tune = {{G4, 2}, {C5, 3}, {D5, 1}, {E5, 2}, {D5, 2}, {C5, 4}, {A4, 2},
                                                   {G4, 2}, {E4, 3}, {G4, 1}, {A4, 2}, {C5, 2}, {D5, 6}, {E5, 2},
                                                   {G5, 3}, {E5, 1}, {D5, 2}, {C5, 2}, {A4, 4}, {G4, 2}};
    EXPECT_GT(share(oneBar, 16, 0), 0.8);
    EXPECT_GT(share(twoBars, 8, 0), 0.8);
    EXPECT_GT(share(oneBar, 16, 40), 0.8);  // each onset up to 40 ms off
    EXPECT_GT(share(oneBar, 400, 0), 0.8);  // past the onsets kept, which are forgotten in turn
    EXPECT_LT(share(tune, 1, 0), 0.4);
}

// The pace counts the quarter notes from onset to onset within phrases: a
// rest of two bars between them is no slower a line.
TEST(BeatRepetition, ThePaceLeavesOutTheRestsBetweenPhrases)
{
    formats::BeatRepetition beats;
    for (int64_t at : {0, 250, 500, 750, 1000, 5000, 5250, 5500, 5750, 6000})
        beats.strike(at, C4, 500);
    EXPECT_DOUBLE_EQ(beats.beatsApart(), 0.5);
    formats::BeatRepetition none;
    EXPECT_DOUBLE_EQ(none.beatsApart(), formats::BeatRepetition::PhraseQuarters);
}

// A part striking another's keys a fixed time later is an echo; one sharing
// its keys at no fixed delay, or striking with it, is not.
TEST(MelodyEchoes, ACopyAtOneDelayStandsOut)
{
    const int keys[] = {C4, E4, D4, G4, A4, E4, C5, B4, G4, A4, D4, C4};
    enum { Tune, Echo, Unison, Other, Parts };
    formats::MelodyEchoes echoes(Parts);
    for (bool second : {false, true})
        for (int i = 0; i < 96; ++i) {
            int64_t at = i * 500 + (i % 3) * 125;
            int key = keys[i % 12];
            auto strike = [&](size_t part, int64_t ms, int k) {
                second ? echoes.compare(part, ms, k) : echoes.sketch(part, ms, k);
            };
            strike(Tune, at, key);
            strike(Echo, at + 250, key + 12);
            strike(Unison, at, key - 12);
            strike(Other, at + 100 + (i * 37 % 11) * 40, keys[(i * 5 + 3) % 12]);
        }
    EXPECT_GT(echoes.echo(Echo), 0.8);
    EXPECT_LT(echoes.echo(Unison), 0.3);
    EXPECT_LT(echoes.echo(Other), 0.3);
}
