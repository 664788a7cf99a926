// MIDI files built here from bytes, imported as the highest voice of one part,
// and the imported records played as the viewer plays them: every tone and
// every silence starts at its time in the MIDI file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mus/files.h"
#include "mus/midi.h"
#include "mus/pitch.h"
#include "music/musiclib.h"
#include "platform/console/console.h"
#include "support.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int C4 = 60, D4 = 62, E4 = 64, G4 = 67, A4 = 69, B4 = 71, C5 = 72, D5 = 74, E5 = 76, F5 = 77;

// One event of a track: ticks after the one before, then its bytes.
struct Event {
    uint32_t delta;
    Bytes bytes;
};

Event on(uint32_t delta, int key, int channel = 1, int velocity = 100)
{
    return {delta, {uint8_t(0x90 | (channel - 1)), uint8_t(key), uint8_t(velocity)}};
}
Event off(uint32_t delta, int key, int channel = 1)
{
    return {delta, {uint8_t(0x80 | (channel - 1)), uint8_t(key), 64}};
}
Event tempo(uint32_t delta, uint32_t usPerQuarter)
{
    return {delta, {0xFF, 0x51, 3, uint8_t(usPerQuarter >> 16), uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)}};
}
Event volume(uint32_t delta) { return {delta, {0xB0, 7, 100}}; }

// A note from tick to tick, for tracks written as notes rather than events.
struct Note {
    uint32_t start, end;
    int key;
    int channel = 1;
};

// The notes as events in time order, a note's end before a note's start at the same tick.
std::vector<Event> eventsOf(std::vector<Note> notes)
{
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
    std::stable_sort(timed.begin(), timed.end(),
                     [](const Timed& a, const Timed& b) { return a.at < b.at || (a.at == b.at && !a.on && b.on); });
    std::vector<Event> events;
    uint32_t now = 0;
    for (const Timed& t : timed) {
        uint32_t delta = t.at - now;
        events.push_back(t.on ? on(delta, t.note->key, t.note->channel) : off(delta, t.note->key, t.note->channel));
        now = t.at;
    }
    return events;
}

void putBig(Bytes& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void putQuantity(Bytes& out, uint32_t value)
{
    Bytes groups{uint8_t(value & 0x7F)};
    while (value >>= 7)
        groups.insert(groups.begin(), uint8_t(0x80 | (value & 0x7F)));
    out.insert(out.end(), groups.begin(), groups.end());
}

// A track chunk of these events, closed by its end-of-track event unless told not to.
Bytes track(const std::vector<Event>& events, bool endOfTrack = true)
{
    Bytes body;
    for (const Event& e : events) {
        putQuantity(body, e.delta);
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    if (endOfTrack)
        body.insert(body.end(), {0, 0xFF, 0x2F, 0});
    Bytes chunk{'M', 'T', 'r', 'k'};
    putBig(chunk, uint32_t(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// A whole file. At 500 ticks a quarter note and the default tempo of 120, a
// tick is a millisecond.
Bytes midiFile(const std::vector<Bytes>& tracks, uint16_t ticksPerQuarter = 500)
{
    Bytes file{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    putBig(file, tracks.size() > 1 ? 1 : 0, 2);
    putBig(file, uint32_t(tracks.size()), 2);
    putBig(file, ticksPerQuarter, 2);
    for (const Bytes& t : tracks)
        file.insert(file.end(), t.begin(), t.end());
    return file;
}

// The records as words: "C4=500", "r=0".
std::string wordsOf(const mus::Piece& piece)
{
    std::string words;
    for (const NOTEREC& r : piece.records) {
        std::string name = r.note == RestNote ? "r" : mus::pitchName(r.note, r.octave);
        words += (words.empty() ? "" : " ") + name + "=" + std::to_string(r.length);
        EXPECT_EQ(r.staccato, 0);
    }
    return words;
}

// Imports the file written into the current directory.
mus::Piece importBytes(const Bytes& file, mus::MidiPart part = {})
{
    writeFile("in.mid", file);
    return mus::importMidi("in.mid", part);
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
        {"a high note over a held one", {{0, 1000, C4}, {200, 400, C5}}, "C4=200 C5=200 C4=600"},
        {"a silence: one rest ends the tone's memory, the second is silent 10 ms longer",
         {{0, 400, C4}, {500, 900, E4}},
         "C4=400 r=0 r=90 E4=400"},
        {"the silence before the first note is kept", {{300, 800, C4}}, "r=290 C4=500"},
        {"a repeated pitch gives 10 ms to mbeep's gap", {{0, 500, C4}, {500, 1000, C4}}, "C4=500 C4=490"},
        {"a repeat after a silence needs no gap", {{0, 400, C4}, {500, 900, C4}}, "C4=400 r=0 r=90 C4=400"},
        {"a silence too short to switch off rings the tone on", {{0, 495, C4}, {500, 1000, E4}},
         "C4=495 r=5 E4=500"},
        {"a short silence before the same pitch is the repeat's gap", {{0, 495, C4}, {500, 1000, C4}},
         "C4=495 C4=495"},
        {"a tone longer than a record rings on through a rest", {{0, 70000, C4}}, "C4=65535 r=4465"},
        {"and longer still through itself again", {{0, 140000, C4}}, "C4=65535 r=65535 C4=8930"},
        {"a silence after it needs one rest more", {{0, 70000, C4}, {70100, 70200, E4}},
         "C4=65535 r=4465 r=90 E4=100"},
        {"and a silence too short for that is left out", {{0, 70000, C4}, {70005, 70100, E4}},
         "C4=65535 r=4465 E4=100"},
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
        ScratchDirectory scratch;
        EXPECT_EQ(wordsOf(importBytes(midiFile({track(eventsOf(c.notes))}))), c.words) << c.what;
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
         {on(0, C4), on(500, E4), off(500, E4), volume(1000)},
         "C4=500 E4=500 C4=1000"},
    };
    for (const Case& c : cases) {
        ScratchDirectory scratch;
        EXPECT_EQ(wordsOf(importBytes(midiFile({track(c.events)}))), c.words) << c.what;
    }
}

TEST(MidiImport, RecordsHoldTheNoteFilesOctaveAndNote)
{
    ScratchDirectory scratch;
    mus::Piece piece = importBytes(midiFile({track(eventsOf({{0, 500, A4}, {500, 750, C4}}))}));
    ASSERT_EQ(piece.records.size(), 2u);
    EXPECT_EQ((std::vector<int>{piece.records[0].octave, piece.records[0].note, piece.records[0].length}),
              (std::vector<int>{3, 11, 500}));
    EXPECT_EQ((std::vector<int>{piece.records[1].octave, piece.records[1].note, piece.records[1].length}),
              (std::vector<int>{3, 2, 250}));
    EXPECT_EQ(get_note_freq(piece.records[0].note, piece.records[0].octave), 440);
    EXPECT_TRUE(piece.trailing.empty());
}

TEST(MidiImport, LengthsFollowTheTempoMapOfAnotherTrack)
{
    ScratchDirectory scratch;
    // Quarter notes at 120, then 60, then 240 beats a minute.
    Bytes conductor = track({tempo(0, 500000), tempo(500, 1000000), tempo(500, 250000)});
    Bytes melody = track(eventsOf({{0, 500, C4}, {500, 1000, E4}, {1000, 1500, G4}}));
    EXPECT_EQ(wordsOf(importBytes(midiFile({conductor, melody}))), "C4=500 E4=1000 G4=250");
}

TEST(MidiImport, BoundariesAreRoundedFromTheAbsoluteTimes)
{
    ScratchDirectory scratch;
    // 25 ticks of 1.3021 ms: the boundaries fall at 0, 32.55, 65.10, 97.66 and 130.21 ms.
    Bytes file = midiFile({track(eventsOf({{0, 25, C4}, {25, 50, E4}, {50, 75, C4}, {75, 100, E4}}))}, 384);
    EXPECT_EQ(wordsOf(importBytes(file)), "C4=33 E4=32 C4=33 E4=32");
}

TEST(MidiImport, TheBusiestMelodicPartIsChosenUnlessOneIsAskedFor)
{
    ScratchDirectory scratch;
    // clang-format off
    std::vector<Note> first = {{0, 100, C4}, {100, 200, E4},                      // channel 1: two notes
                               {0, 100, D5, 2}, {100, 200, E5, 2}, {200, 300, F5, 2}};  // channel 2: three
    // clang-format on
    for (uint32_t t = 0; t < 600; t += 100)
        first.push_back({t, t + 50, 36 + int(t / 100), 10});  // drums: six
    Bytes file = midiFile({track(eventsOf(first)), track(eventsOf({{0, 100, A4, 2}}))});
    struct Case {
        mus::MidiPart part;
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
    ScratchDirectory scratch;
    Bytes melody = midiFile({track(eventsOf({{0, 100, C4}}))});
    Bytes cut = melody;
    cut.resize(cut.size() - 3);
    Bytes twoDeclared = melody;
    twoDeclared[11] = 2;
    Bytes smpte = melody;
    smpte[12] = 0xE7;  // 25 frames a second
    smpte[13] = 40;
    const std::string unreadable = "not a readable MIDI file: ";
    struct Case {
        const char* what;
        Bytes file;
        mus::MidiPart part;
        std::string message;
    };
    // clang-format off
    const Case cases[] = {
        {"empty", {}, {}, unreadable + "the file is empty"},
        {"text", {'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\n'}, {},
         unreadable + "it does not begin with \"MThd\""},
        {"a cut header", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, {}, unreadable + "the header is cut short"},
        {"a longer header", {'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 1, 0xF4, 0, 0}, {},
         unreadable + "a header of 8 bytes, where libsmf reads only 6"},
        {"format 2", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 2, 0, 1, 1, 0xF4}, {},
         unreadable + "format 2 (independent sequences) is not supported"},
        {"no tracks", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0, 1, 0xF4}, {},
         unreadable + "the header declares no tracks"},
        {"a cut track", cut, {}, unreadable + "track 1 is cut short"},
        {"a track without its end", midiFile({track({on(0, C4), off(100, C4)}, false)}), {},
         unreadable + "track 1 is cut short"},
        {"a missing track", twoDeclared, {}, unreadable + "cut short: the header declares 2 tracks, the file holds 1"},
        {"an escaped event", midiFile({track({{0, {0xF7, 1, 0xF8}}, on(0, C4), off(100, C4)})}), {},
         unreadable + "track 1: escaped (0xF7) events are not supported"},
        {"an unknown status", midiFile({track({on(0, C4), {100, {0xF4}}, off(0, C4)})}), {},
         unreadable + "track 1: unknown status byte 0xF4"},
        {"a status among data", midiFile({track({{0, {0x90, 0xC0, 100}}, off(100, C4)})}), {},
         unreadable + "track 1: a status byte among the data of a message"},
        {"SMPTE time", smpte, {}, unreadable + "SMPTE time (frames a second) is not supported"},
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
    try {
        mus::importMidi("missing.mid", {});
        ADD_FAILURE() << "a missing file imported";
    } catch (const mus::Failure& e) {
        EXPECT_STREQ(e.what(), "cannot open: No such file or directory");
    }
}

// The imported records, loaded by the viewer's own loader and played as the
// presentations play them, sound each tone and each silence at its time in
// the MIDI file to within the millisecond.
class MidiPlayback : public MachineTest {
protected:
    struct Change {
        double atMs;
        int key;  // -1: the speaker falls silent
    };

    // The speaker's audible changes while the presentations' loop plays the
    // file, from the loop's start.
    std::vector<host::OfflineHost::SpeakerChange> play(const Bytes& file)
    {
        mus::Piece piece = importBytes(file);
        mus::writeWhole("out.MUS", mus::pieceBytes(piece));
        mus::LoadedPiece loaded = mus::loadPiece("out.MUS");
        lastfreq = 0;
        for (const SOUNDREC& s : loaded.sounds) {
            mbeep(s.frequency, s.time);
            delay(s.end_delay);
        }
        nosound();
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
        mus::Pitch pitch;
        EXPECT_TRUE(mus::pitchOf(key - 12, pitch));
        return timerCount(get_note_freq(pitch.note, pitch.octave));
    }

    void expectHeard(const Bytes& file, const std::vector<Change>& expected)
    {
        ScratchDirectory scratch;
        std::vector<host::OfflineHost::SpeakerChange> heard = play(file);
        ASSERT_EQ(heard.size(), expected.size());
        for (size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].divisor, divisorOf(expected[i].key)) << "change " << i;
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

TEST_F(MidiPlayback, LongTonesAndSilencesKeepTheirTimes)
{
    // The first tone's records end on the tone, the second's on a rest.
    expectHeard(midiFile({track(
                    eventsOf({{0, 140000, C4}, {210000, 280000, G4}, {280100, 280200, E4}, {280200, 280300, D4}}))}),
                {{0, C4}, {140000, -1}, {210000, G4}, {280000, -1}, {280100, E4}, {280200, D4}, {280300, -1}});
}

}  // namespace
