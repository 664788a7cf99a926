// ABC tunes through our reader: the notes of the MIDI file it makes, each
// struck at its millisecond, one case a rule; and its faults with their
// line and column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "command.h"
#include "formats/abc.h"
#include "formats/midi.h"
#include "formats/open.h"
#include "formats/smf.h"
#include "formats/source_error.h"
#include "support.h"

namespace {

// "ms:key" for every note struck, in time order (a chord low to high), the
// tracks apart by " | ".
std::string struck(const std::string& midi)
{
    struct Tempo {
        uint64_t tick;
        uint32_t us;
    };
    std::vector<Tempo> tempos;
    // Keyed by track number, so tracks come out in order. One that strikes nothing gets no entry
    // and so leaves no separator.
    std::map<int, std::vector<std::pair<uint64_t, int>>> notes;
    formats::smf::Header header = formats::smf::read(midi, [&](int track, const formats::smf::Event& e) {
        if (e.status == formats::smf::Meta && e.metaType == formats::smf::TempoChange) {
            // The bytes go through uint8_t first, for a plain char may be signed and 0xA1 would
            // then widen to a huge number. The bytes 07 A1 20 give 458752 + 41216 + 32 = 500000.
            auto b = [&](size_t i) { return uint32_t(uint8_t(e.payload[i])); };
            tempos.push_back({e.tick, b(0) << 16 | b(1) << 8 | b(2)});
        } else if ((e.status & 0xF0) == 0x90 && e.data[1] > 0) {
            // The high half of the status byte marks a note-on whatever its channel. One with
            // velocity 0 ends a note by MIDI's rules, so it is passed over.
            notes[track].push_back({e.tick, e.data[0]});
        }
    });
    // ms walks the changes in time and stops at the first one past its note, so they have to be in
    // order of their ticks.
    std::sort(tempos.begin(), tempos.end(), [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
    // Adds up the stretches between tempo changes, each at the tempo that held in it, then the
    // rest up to the note. With 480 ticks a quarter note and a change to 1000000 at tick 480, tick
    // 960 lies at 500 + 1000 = 1500 ms.
    auto ms = [&](uint64_t tick) {
        double at = 0;
        uint64_t from = 0;
        uint32_t us = 500000;
        for (const Tempo& t : tempos) {
            if (t.tick >= tick)
                break;
            at += double(t.tick - from) * us / header.ticksPerQuarter / 1000;
            from = t.tick;
            us = t.us;
        }
        // Rounded only at the end, so thirds do not drift: the notes of a triplet of eighths come
        // at 167 and 333 ms.
        return std::lround(at + double(tick - from) * us / header.ticksPerQuarter / 1000);
    };
    std::string out;
    for (auto& [track, list] : notes) {
        std::sort(list.begin(), list.end());
        std::string line;
        for (auto [tick, key] : list)
            line += (line.empty() ? "" : " ") + std::to_string(ms(tick)) + ":" + std::to_string(key);
        out += (out.empty() ? "" : " | ") + line;
    }
    return out;
}

// The header has to end its fields with K:, since the music follows it. The tune number 0 asks for
// the first tune in the text. Grace notes are dropped unless keepGrace is set.
std::string tune(const std::string& header, const std::string& body, bool keepGrace = false)
{
    return struck(formats::abcToMidi("X:1\nT:t\n" + header + "\n" + body + "\n", 0, keepGrace));
}

struct Case {
    const char* rule;
    const char* header;  // the fields after X: and T:, K: last
    const char* body;
    const char* notes;  // at 120 quarter notes a minute, unless Q: says otherwise
};

// At 500 ms a quarter note, an eighth takes 250 and a sixteenth 125. Q:3/8=40 gives three eighths
// 60000 / 40 = 1500 ms, so one takes 500. Five notes in 6/8 share three eighths, 750 ms, at 150
// each. G>>A moves three quarters of A's length to G: 500 + 375 = 875 ms, so A comes at 2875.
TEST(Abc, EachRuleStrikesTheKeysItShould)
{
    // In [C-E] [CE] only C is tied, so E is struck again at 1500. ^/F in D strikes the plain 65,
    // the next F in the bar repeats it, and 66 returns after the bar line. Z2 in 3/4 rests two
    // bars, six quarters or 3000 ms. The parts (AB)2C play A B A B C, after the rest before the
    // first P:, which takes 2000 ms.
    const std::vector<Case> cases = {
        {"a unit length of an eighth for 4/4", "M:4/4\nK:C", "CDE", "0:60 250:62 500:64"},
        {"and of a sixteenth below 3/4", "M:2/4\nK:C", "CD", "0:60 125:62"},
        {"C and C| are 4/4 and 2/2", "M:C|\nK:C", "CD", "0:60 250:62"},
        {"L: sets the unit", "L:1/4\nK:C", "CD", "0:60 500:62"},
        {"lengths multiply and divide it", "L:1/4\nK:C", "C2 D/ E// F3/2 G/2 A",
         "0:60 1000:62 1250:64 1375:65 2125:67 2375:69"},
        {"Q: a beat of a fraction", "L:1/4\nQ:1/4=60\nK:C", "CD", "0:60 1000:62"},
        {"Q: a dotted beat", "L:1/8\nQ:3/8=40\nK:C", "CD", "0:60 500:62"},
        {"Q: beats summed, with words", "L:1/4\nQ:\"Allegro\" 1/4 1/4=30\nK:C", "CD", "0:60 1000:62"},
        {"Q: a bare number counts quarter notes", "L:1/8\nQ:60\nK:C", "CD", "0:60 500:62"},
        {"Q: C is the unit length", "L:1/8\nQ:C=120\nK:C", "CD", "0:60 500:62"},
        {"Q: in words alone keeps 120", "L:1/4\nQ:\"Andante\"\nK:C", "CD", "0:60 500:62"},
        {"a major key's signature", "L:1/4\nK:D", "FCG", "0:66 500:61 1000:67"},
        {"minor", "L:1/4\nK:F#m", "FCGD", "0:66 500:61 1000:68 1500:62"},
        {"Dorian", "L:1/4\nK:D dor", "FCB", "0:65 500:60 1000:71"},
        {"Mixolydian", "L:1/4\nK:Amix", "FCG", "0:66 500:61 1000:67"},
        {"flats", "L:1/4\nK:Bb", "BEA", "0:70 500:63 1000:69"},
        {"explicit accidentals added", "L:1/4\nK:D =c ^g", "CGF", "0:60 500:68 1000:66"},
        {"explicit accidentals alone", "L:1/4\nK:D exp _e", "EFC", "0:63 500:65 1000:60"},
        {"the pipes' key", "L:1/4\nK:HP", "FCG", "0:66 500:61 1000:67"},
        {"an accidental holds to the bar's end, in every octave", "L:1/4\nK:C", "^F F f =F | F",
         "0:66 500:66 1000:78 1500:65 2000:65"},
        {"double sharps and flats", "L:1/4\nK:C", "^^F __B", "0:67 500:69"},
        {"octave marks", "L:1/4\nK:C", "C, C c c' C,,", "0:48 500:60 1000:72 1500:84 2000:36"},
        {"broken rhythm", "L:1/4\nK:C", "C>D E<F G>>A B", "0:60 750:62 1000:64 1250:65 2000:67 2875:69 3000:71"},
        {"a tie across the bar keeps its accidental", "L:1/4\nK:C", "^C2 z ^C- | C D", "0:61 1500:61 2500:62"},
        {"ties in a chord", "L:1/4\nK:C", "[CE]- [CE] [C-E] [CE] G", "0:60 0:64 1000:60 1000:64 1500:64 2000:67"},
        {"a tie to another key holds nothing", "L:1/4\nK:C", "C- D", "0:60 500:62"},
        {"a triplet", "L:1/8\nK:C", "(3CDE F", "0:60 167:62 333:64 500:65"},
        {"p:q:r", "L:1/8\nK:C", "(3:2:2CD E", "0:60 167:62 333:64"},
        {"a quintuplet in compound time", "M:6/8\nL:1/8\nK:C", "(5CDEFG c", "0:60 150:62 300:64 450:65 600:67 750:72"},
        {"rests", "L:1/4\nK:C", "C z D x/ E", "0:60 1000:62 1750:64"},
        {"multi-bar rests", "M:3/4\nL:1/4\nK:C", "C3 | Z2 | D", "0:60 4500:62"},
        {"a chord keeps all its notes, timed by its first", "L:1/4\nK:C", "[CEG]2 [E2G] c",
         "0:60 0:64 0:67 1000:64 1000:67 2000:72"},
        {"repeats with endings", "L:1\nK:C", "|: C |1 D :|2 E |]", "0:60 2000:62 4000:60 6000:64"},
        {"grace notes left out", "L:1/8\nK:C", "{g}A2 {gab}c2", "0:69 500:72"},
        {"sections without |: and ::", "L:1\nK:C", "C :| D :: E :| F",
         "0:60 2000:60 4000:62 6000:62 8000:64 10000:64 12000:65"},
        {"endings of several passes", "L:1\nK:C", "|: C |1,2 D :|3 E |]",
         "0:60 2000:62 4000:60 6000:62 8000:60 10000:64"},
        {"parts in the order of the header's P:", "L:1\nP:(AB)2C\nK:C", "z |\nP:A\nC |\nP:B\nD |\nP:C\nE |]",
         "2000:60 4000:62 6000:60 8000:62 10000:64"},
        {"accidentals glued to the key", "L:1/4\nK:C^f_b", "FBC", "0:66 500:70 1000:60"},
        {"M:2 counts whole notes", "M:2\nL:1\nK:C", "C | Z | D", "0:60 6000:62"},
        {"an empty chord, a lone ':' and a text block hold nothing", "L:1/4\nK:C",
         "C [] : D\n%%begintext\nE F\n%%endtext\nG", "0:60 500:62 1000:67"},
        {"text in the header passed over", "L:1/4\nnot a field\nK:C", "CD", "0:60 500:62"},
        {"inline fields", "L:1/4\nK:C", "C [K:G] F [L:1/8] C [M:2/4] D [Q:1/4=60] E F",
         "0:60 500:66 1000:60 1250:62 1500:64 2000:66"},
        {"decorations, slurs, annotations and lyrics ignored", "L:1/4\nK:C",
         "!trill!C .D ~E \"Am\"F (G A) uB +fermata+c\nw: la la la",
         "0:60 500:62 1000:64 1500:65 2000:67 2500:69 3000:71 3500:72"},
        {"a continued line", "L:1/4\nK:C", "C D \\\nE", "0:60 500:62 1000:64"},
        {"an overlay sounds with its bar", "L:1/4\nK:C", "C D & E F | G", "0:60 0:64 500:62 500:65 1000:67"},
        {"a clef an octave down", "L:1/4\nK:C clef=treble-8", "c", "0:60"},
        {"octave=", "L:1/4\nV:1 octave=1\nK:C", "c", "0:84"},
        {"%%MIDI transpose", "L:1/4\nK:C\n%%MIDI transpose -2", "c", "0:70"},
        {"%%MIDI ratio", "L:1/4\nK:C\n%%MIDI ratio 2 1", "C>D E", "0:60 667:62 1000:64"},
        {"a microtone bends the natural note, which holds in the bar", "L:1/4\nK:D", "^/F F | F",
         "0:65 500:65 1000:66"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tune(c.header, c.body), c.notes) << c.rule;
    }
}

// The unit is 250 ms, so a grace note takes 62.5: A moves to 63 and c, after three of them, to
// 688. The seven before the last B would need 437.5 ms where the note has 125, so they are left
// out and B keeps its start at 1125.
TEST(Abc, GraceNotesKeptTakeTheirTimeFromTheNoteAfter)
{
    // A quarter of the unit each, from the note's start; for no time (so
    // not at all) when the note is too short for them.
    EXPECT_EQ(tune("L:1/8\nK:C", "{g}A2 {gab}c2 B/ {abcdefg}B/", true),
              "0:79 63:69 500:79 563:81 625:83 688:72 1000:71 1125:71");
    // Their accidentals hold in the bar when they are kept, and only then.
    EXPECT_EQ(tune("L:1/4\nK:C", "{^d}e d | d", true), "0:75 125:76 500:75 1000:74");
    EXPECT_EQ(tune("L:1/4\nK:C", "{^d}e d | d"), "0:76 500:74 1000:74");
}

TEST(Abc, VoicesAreTracksNamedForTheMelodyChoice)
{
    // The voices take turns in the text, but each keeps its own time: the bass begins at 0 too,
    // and its [V:B] line goes on from 2000, where its first bar ended.
    const std::string text =
        "X:1\nT:Two\nL:1/4\nV:S name=\"Soprano\"\nV:B\nK:C\n"
        "V:S\nc d e f|\nV:B\nC, D, E, F,|\n[V:S] g4|\n[V:B] G,4|\n";
    std::string midi = formats::abcToMidi(text, 0, false);
    EXPECT_EQ(struck(midi), "0:72 500:74 1000:76 1500:77 2000:79 | 0:48 500:50 1000:52 1500:53 2000:55");
    std::vector<formats::PartSummary> parts = formats::listParts(midi);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].name, "Soprano");
    EXPECT_EQ(parts[1].name, "V:B");
    EXPECT_TRUE(parts[0].taken);
    // One voice: the track takes the tune's title.
    EXPECT_EQ(formats::listParts(formats::abcToMidi("X:1\nT:Solo\nK:C\nCDE\n", 0, false)).at(0).name, "Solo");
}

TEST(Abc, AFileOfTunesListsThemAndGivesTheOneAskedFor)
{
    const std::string text =
        "%abc-2.1\n%%MIDI transpose 12\n\nX:3\nT:First\nT:Subtitle\nK:C\nC\n\n"
        "X:7\nT:Second\nK:C\nD\n\nX:7\nT:Second again\nK:C\nE\n";
    std::vector<formats::AbcTune> tunes = formats::abcTunes(text);
    ASSERT_EQ(tunes.size(), 3u);
    EXPECT_EQ(tunes[0].number, 3);
    EXPECT_EQ(tunes[0].title, "First");
    EXPECT_EQ(tunes[0].line, 4);
    EXPECT_EQ(tunes[1].number, 7);
    EXPECT_EQ(tunes[1].title, "Second");
    EXPECT_EQ(tunes[2].line, 15);
    // A title in Latin-1, as older files have them, comes out in UTF-8, as
    // the track it names does; one in UTF-8 stays as it is.
    const std::string latin1 = "X:1\nT:Caf\xE9 au lait\nK:C\nC\n\nX:2\nT:Caf\xC3\xA9\nK:C\nD\n";
    // Both encodings stand in the same text, so the choice is made for each title and not for the
    // file. 0xE9 before a blank is not valid UTF-8 and becomes 0xC3 0xA9.
    EXPECT_EQ(formats::abcTunes(latin1).at(0).title, "Caf\xC3\xA9 au lait");
    EXPECT_EQ(formats::abcTunes(latin1).at(1).title, "Caf\xC3\xA9");
    EXPECT_EQ(formats::listParts(formats::abcToMidi(latin1, 1, false)).at(0).name, "Caf\xC3\xA9 au lait");
    // The file's header holds for every tune; X:7 is the first of that number.
    EXPECT_EQ(struck(formats::abcToMidi(text, 0, false)), "0:72");
    EXPECT_EQ(struck(formats::abcToMidi(text, 7, false)), "0:74");
    // A number that no tune has is refused rather than answered with another tune.
    EXPECT_THROW(formats::abcToMidi(text, 5, false), formats::Failure);
    EXPECT_THROW(formats::abcToMidi("no tune here\n", 0, false), formats::Failure);
}

TEST(Abc, FaultsNameTheirLineAndColumn)
{
    struct Fault {
        const char* text;
        int line, column;
        const char* message;
    };
    // Lines and columns count from 1. A bracket, brace or quote that is never closed is placed
    // where it opens, and a missing K: at the tune's X:. The note c'''''' would be 72 + 6 * 12 =
    // 144, past MIDI's highest key, 127.
    const std::vector<Fault> faults = {
        {"X:1\nK:C\nCD#E\n", 3, 3, "unexpected '#'"},
        {"X:1\nK:C\nC [DE\n", 3, 3, "a chord without its ']'"},
        {"X:1\nK:C\nC {ga\n", 3, 3, "grace notes without their '}'"},
        {"X:1\nM:3/x\nK:C\nC\n", 2, 5, "the meter's unit expected"},
        {"X:1\nL:1/0\nK:C\nC\n", 2, 5, "a division by 0"},
        {"X:1\nQ:1/4=\nK:C\nC\n", 2, 6, "beats a minute expected"},
        {"X:1\nK:Gxyz\nC\n", 2, 4, "unknown mode 'xyz'"},
        {"X:1\nK:G blue\nC\n", 2, 5, "not part of a key: 'blue'"},
        {"X:1\nK:C\nc''''''\n", 3, 1, "a note outside MIDI's keys"},
        {"X:1\nK:C\nC2 \"Am D\n", 3, 4, "a '\"' without its end"},
        {"X:1\nK:C\nC [K:D D\n", 3, 3, "an inline field without its ']'"},
        {"X:1\nK:C\n(1C\n", 3, 1, "a tuplet of fewer than 2 notes"},
        {"X:1\nK:C\n|: C :|99 D\n", 3, 8, "endings are numbered 1 to 30"},
        {"X:1\nK:C\nC99999999\n", 3, 2, "a number past"},
        {"X:1\nK:C\n>C\n", 3, 1, "a broken rhythm without a note before it"},
        {"X:1\nT:No key\nCDE\n", 1, 1, "no K: field"},
        {"X:1\nT:é\nK:C\nCé\n", 4, 2, "unexpected '\u00e9'"},
    };
    for (const Fault& f : faults) {
        try {
            formats::abcToMidi(f.text, 0, false);
            ADD_FAILURE() << "accepted: " << f.text;
        } catch (const formats::SourceError& e) {
            EXPECT_EQ(e.line, f.line) << f.text << e.what();
            EXPECT_EQ(e.column, f.column) << f.text << e.what();
            // Only part of the message has to match, so the table can leave out details such as
            // the limit in "a number past".
            EXPECT_NE(std::string(e.what()).find(f.message), std::string::npos) << f.text << ": " << e.what();
        }
    }
}

TEST(Abc, WhatGrowsWithRepeatsIsBounded)
{
    // Each pass of 30 endings plays the section again: a million notes at most.
    std::string body = "|: ";
    // 30 passes of 40000 notes make 1200000 from about 40 KB of text, so the limit has to be on
    // what is played, not on the length of the text.
    for (int i = 0; i < 40000; ++i)
        body += "C";
    body += " |1-30 D :|";
    EXPECT_THROW(formats::abcToMidi("X:1\nK:C\n" + body + "\n", 0, false), formats::Failure);
}

// The readers table takes ABC by its name or its first line, and says which
// tune (and voice) it took.
TEST(Abc, TheReadersTableTakesTunesByNameOrFirstLine)
{
    struct Case {
        std::string head, fileName;
        bool abc;
    };
    // One sign is enough: a name ending in .abc in either case, or a first line that reads as a
    // tune's or the format's. A byte order mark and an empty line before it are passed over.
    const Case cases[] = {
        {"X:1\nT:Tune\nK:G\nGABc|\n", "tune.abc", true},
        {"X:1\nK:G\n", "", true},
        {"%abc-2.1\n\nX:1\n", "-", true},
        {"\xEF\xBB\xBF\r\nX:2\n", "", true},
        {"", "TUNE.ABC", true},
        {"T:no X: first\n", "", false},
        {"MThd", "tune.abc", false},  // a MIDI file by its signature, whatever its name
    };
    for (const Case& c : cases) {
        const formats::Reader* reader = formats::readerOf(c.head, c.fileName);
        EXPECT_EQ(reader && std::string(reader->name) == "ABC", c.abc) << c.head << " " << c.fileName;
    }
    const formats::Reader& abc = formats::readerFor("X:", "tune.abc");
    formats::Imported one = abc.import("X:5\nT:Jig\nK:G\nGAB\n", {});
    EXPECT_EQ(one.title, "X:5 \"Jig\"");
    EXPECT_EQ(one.took, "X:5 \"Jig\" (3 notes)");
    const std::string two = "X:1\nT:A\nK:C\nC\n\nX:2\nT:Duet\nV:1 name=\"Flute\"\nV:2\nK:C\nV:1\ncdef|\nV:2\nC,4|\n";
    // No track is asked for, so the first voice is taken: its cdef makes the 4 notes, and the
    // other voice's C, is not counted.
    formats::Imported duet = abc.import(two, {.tune = 2});
    EXPECT_EQ(duet.title, "X:2 \"Duet\", track 1 \"Flute\"");
    EXPECT_EQ(duet.took, "X:2 \"Duet\", track 1 \"Flute\", channel 1 (4 notes)");
    std::string listing = abc.list(two, {.tune = 2});
    // An rfind from 0 that gives 0 means the listing starts with this text; what follows the colon
    // is left open. The tune asked for is spread out into its tracks, while the other has a single
    // line.
    EXPECT_EQ(listing.rfind("X:1 \"A\"\nX:2 \"Duet\" (taken):\n  track 1 \"Flute\", channel 1: ", 0), 0u) << listing;
    EXPECT_NE(listing.find("\n  track 2 \"V:2\", channel 1: "), std::string::npos) << listing;
}

// mus import of a tune as a person runs it: the note file beside it, the
// tune asked for, and a fault named by file, line and column.
TEST(Abc, MusImportsATuneAndPlacesItsFaults)
{
    // Made before the first write: the names below are relative and fall into it, as do the files
    // that mus writes.
    ScratchDirectory scratch;
    // The second tune has three notes and one grace note, so its count tells whether --keep-grace
    // took effect: 4 with it, 3 without.
    writeText("tunes.abc", "X:1\nT:First\nK:C\nCDE\n\nX:2\nT:Second\nK:C\nC {d}E z G\n");
    // Without -o the result goes beside the tune, under its name with .MUS. The line that says
    // what was taken comes on the error stream.
    Outcome first = runMus({"import", "tunes.abc"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("mus: took X:1 \"First\" (3 notes)"), std::string::npos) << first.err;
    EXPECT_FALSE(slurp("tunes.MUS").empty());
    Outcome second = runMus({"import", "tunes.abc", "--tune", "2", "--keep-grace", "-o", "second.MUS"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("took X:2 \"Second\" (4 notes)"), std::string::npos) << second.err;
    // The list goes to standard output. The first tune is taken by default and so shows its
    // tracks; the other shows its title alone.
    Outcome listed = runMus({"import", "--list", "tunes.abc"});
    EXPECT_EQ(listed.out.rfind("X:1 \"First\" (taken):\n  track 1 \"First\", channel 1: ", 0), 0u) << listed.out;
    EXPECT_NE(listed.out.find("\nX:2 \"Second\"\n"), std::string::npos) << listed.out;
    writeText("bad.abc", "X:1\nT:Bad\nK:C\nCD#E\n");
    Outcome bad = runMus({"import", "bad.abc", "-o", "bad.MUS"});
    EXPECT_EQ(bad.status, 1);
    // The whole text is compared, so nothing else may be printed. 4:3 is the # in the file's
    // fourth line, after X:, T: and K:.
    EXPECT_EQ(bad.err, "mus: bad.abc:4:3: unexpected '#'\n");
    // A missing tune has no place in the text, so the message names the file without line and
    // column.
    Outcome missing = runMus({"import", "tunes.abc", "--tune", "9", "-o", "none.MUS"});
    EXPECT_EQ(missing.err, "mus: tunes.abc: no tune X:9 in the file\n");
}

}  // namespace
