// MusicXML scores built here, turned into MIDI files and read back: each rule
// of the reading gives the keys, onsets and lengths (in quarter notes), the
// tracks, names and tempos it should; the .mxl archive is opened within its
// cap; bad scores are refused in one line.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "formats/failure.h"
#include "formats/input.h"
#include "formats/midi.h"
#include "formats/musicxml.h"
#include "formats/open.h"
#include "formats/smf.h"

namespace {

// A note as the MIDI file plays it.
struct Played {
    // Counted as the file counts them: notes of the first listed part come back on track 1 and
    // staves and parts follow on from there, so an expected track is one more than the number of
    // staves before it.
    int track;
    double on, length;  // quarter notes
    int key;

    // Onsets and lengths are quotients of ticks, so they are compared within 1e-9 and not bit for
    // bit. The margin forgives rounding only: a third of a quarter note still matches 1.0 / 3 only
    // if it falls on a whole tick.
    bool operator==(const Played& o) const
    {
        return track == o.track && std::abs(on - o.on) < 1e-9 && std::abs(length - o.length) < 1e-9 && key == o.key;
    }
};

// GoogleTest finds this by argument-dependent lookup and prints a failed comparison with it;
// without it a Played would show as raw bytes.
std::ostream& operator<<(std::ostream& out, const Played& p)
{
    return out << "{track " << p.track << ", at " << p.on << ", " << p.length << " long, key " << p.key << "}";
}

// What readBack gathers from one MIDI file. Times are already in quarter notes here, so
// expectations need not know the file's ticks per quarter.
struct Read {
    std::vector<Played> notes;
    std::vector<std::pair<double, double>> tempos;  // at quarter note, quarter notes a minute
    // Keyed by track number; a track with no name event has no entry, so comparing the whole map
    // also shows that no other track is named.
    std::map<int, std::string> names;
    int tracks = 0;
};

// Turns MIDI bytes into notes by pairing each release with the strike before it on the same track
// and key. Events arrive through the callback in ticks; the scale to quarter notes is known only
// from the header that smf::read returns, so everything is converted after the reading ends.
Read readBack(const std::string& midi)
{
    Read read;
    // The tick at which a sounding key was struck, by track and key. The channel is not part of
    // the key, and a second strike before the release overwrites the first, so overlapping strikes
    // of one key on a track would come back with the wrong onset and count.
    std::map<std::pair<int, int>, uint64_t> held;
    std::vector<std::tuple<int, uint64_t, uint64_t, int>> notes;
    formats::smf::Header header = formats::smf::read(midi, [&](int track, const formats::smf::Event& e) {
        // A note-on with velocity 0 is a release in MIDI, so it must fail this test and fall to
        // the branch below, which accepts status 0x90 for that reason.
        if ((e.status & 0xF0) == 0x90 && e.data[1] > 0) {
            held[{track, e.data[0]}] = e.tick;
        } else if ((e.status & 0xF0) == 0x80 || (e.status & 0xF0) == 0x90) {
            auto on = held.find({track, e.data[0]});
            // A release of a key that is not held is ignored. Likewise a key never released gives
            // no note at all, so a missing note-off shows as a missing note.
            if (on != held.end()) {
                notes.emplace_back(track, on->second, e.tick, e.data[0]);
                held.erase(on);
            }
        } else if (e.status == formats::smf::Meta && e.metaType == formats::smf::TempoChange) {
            // The payload is made of char, which may be signed: without the step through uint8_t a
            // byte of 0x80 or more would widen to a huge number and spoil the other bits. The
            // tempo 500000 is 07 A1 20, whose middle byte is such a one.
            auto b = [&](size_t i) { return uint32_t(uint8_t(e.payload[i])); };
            // The three bytes are microseconds per quarter note, highest byte first, so 500000
            // gives 60e6 / 500000 = 120 quarters a minute. The position is still a tick here and
            // is divided along with the others below.
            read.tempos.emplace_back(double(e.tick), 60e6 / double(b(0) << 16 | b(1) << 8 | b(2)));
        } else if (e.status == formats::smf::Meta && e.metaType == 0x03) {
            // Meta event 0x03 is the track name; if a track had several, the last would stand.
            read.names[track] = std::string(e.payload);
        }
    });
    double q = header.ticksPerQuarter;
    for (auto [track, on, off, key] : notes)
        read.notes.push_back({track, double(on) / q, double(off - on) / q, key});
    // Notes were collected in the order of their releases. Sorting by onset, then track, then key
    // gives a fixed order, and since the vectors are compared element by element, expected lists
    // must be written in that same order.
    std::sort(read.notes.begin(), read.notes.end(), [](const Played& a, const Played& b) {
        return std::tie(a.on, a.track, a.key) < std::tie(b.on, b.track, b.key);
    });
    // Taken by reference, so the ticks are replaced in place by quarter notes.
    for (auto& [at, tempo] : read.tempos)
        at /= q;
    read.tracks = header.tracks;
    return read;
}

// A score of one part named "Tune", or of the parts given.
std::string partwise(const std::string& measures, const std::string& partList = "")
{
    // With no part list the measures are wrapped in a part P1. With one given, `measures` goes in
    // as it is and must already hold the <part> elements, with ids that suit the list.
    return "<?xml version=\"1.0\"?>\n<score-partwise version=\"4.0\"><part-list>" +
           (partList.empty() ? "<score-part id=\"P1\"><part-name>Tune</part-name></score-part>" : partList) +
           "</part-list>" + (partList.empty() ? "<part id=\"P1\">" + measures + "</part>" : measures) +
           "</score-partwise>";
}

std::string attributes(int divisions = 1, const std::string& more = "", int beats = 4)
{
    // Divisions are the units in a quarter note: after attributes(2), a duration of 4 lasts two
    // quarters. `more` follows the time signature and carries such things as staves or a
    // transposition.
    return "<attributes><divisions>" + std::to_string(divisions) + "</divisions><time><beats>" + std::to_string(beats) +
           "</beats><beat-type>4</beat-type></time>" + more + "</attributes>";
}

// A note of a step and octave (and how it is altered), lasting `duration`.
std::string note(const std::string& pitch, int duration, const std::string& more = "")
{
    // The first character is the step and the last the octave, so octaves have one digit: "D5" is
    // D and 5.
    std::string step = pitch.substr(0, 1), octave = pitch.substr(pitch.size() - 1);
    // Only a pitch of three characters is altered: "C#4" is raised a semitone, and any other
    // middle character, as in "Bb3", lowers it.
    std::string alter = pitch.size() > 2 ? (pitch[1] == '#' ? "<alter>1</alter>" : "<alter>-1</alter>") : "";
    // `more` may hold elements that belong on either side of the pitch, so it is split: `front`
    // collects those that go before it, `back` keeps the rest in the order given.
    std::string front, back = more;
    for (const char* first : {"<grace", "<chord", "<cue"})  // these come before the pitch
        if (size_t at = back.find(first); at != std::string::npos) {
            // The 2 takes in the "/>" itself, so these elements must be written self-closing. With
            // "<chord/><voice>2</voice>" the first 8 characters move to the front and the voice
            // stays behind.
            size_t end = back.find("/>", at) + 2;
            front += back.substr(at, end - at);
            back.erase(at, end - at);
        }
    // A duration of 0 leaves the element out altogether, as grace notes have none; it does not
    // write a zero.
    return "<note>" + front + "<pitch><step>" + step + "</step>" + alter + "<octave>" + octave + "</octave></pitch>" +
           (duration ? "<duration>" + std::to_string(duration) + "</duration>" : "") + back + "</note>";
}

std::string rest(int duration, const std::string& more = "")
{
    // `more` lands inside the <rest> tag as attributes, not after it as in note(), so it must
    // begin with a space: " measure=\"yes\"".
    return "<note><rest" + more + "/><duration>" + std::to_string(duration) + "</duration></note>";
}

std::string measure(int number, const std::string& content)
{
    return "<measure number=\"" + std::to_string(number) + "\">" + content + "</measure>";
}

// MIDI key numbers, with middle C as 60: twelve to the octave, so C5 is 72.
constexpr int C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69, C5 = 72;

// One row of the table below: a score, the notes it must play, and whether grace notes are kept.
// The flag comes last with a default so that rows which don't need it can leave it out.
struct Case {
    const char* rule;
    std::string score;
    // In the order readBack sorts by. In the two-staff row, for one, both notes start at 0 and the
    // C5 comes before the C4, as track 1 goes before track 2.
    std::vector<Played> expected;
    // When set, grace notes sound in time taken from the main note. With 4 divisions a C of 8
    // units lasts two quarters; two graces share its first quarter, half each, and the C keeps the
    // second, from 1 to 2.
    bool keepGrace = false;
};

TEST(MusicXml, EachRuleGivesTheKeysAndTimesItShould)
{
    // Marks where a repeated section begins. With bars of four quarters, a section of bars 2 and 3
    // plays at 4 and 8 and again at 12 and 16, so bar 4 starts at 20.
    const std::string repeatForward = "<barline location=\"left\"><repeat direction=\"forward\"/></barline>";
    const std::string threeBars = measure(1, attributes() + note("C4", 4)) + measure(2, note("D4", 4)) +
                                  measure(3, note("E4", 4));
    // Some sums behind the rows. Backup: at 2 divisions, 8 units back from quarter 4 is 0, and 4
    // forward is quarter 2, where the G starts. Empty measure: a full rest of 3, an empty bar of 3
    // and a rest of 1 put the C at 7. Transposition: D5 is 74, less 2 semitones and an octave of
    // 12 is 60. Two staves on one key: struck at 0 until 3 and at 1 until 4, it sounds once from 0
    // to 4 on track 2.
    const std::vector<Case> cases = {
        {"backup and forward: a second voice under the first",
         partwise(measure(1, attributes(2) + note("C4", 4) + note("D4", 4) + "<backup><duration>8</duration></backup>" +
                                 "<forward><duration>4</duration></forward>" + note("G4", 4, "<voice>2</voice>"))),
         {{1, 0, 2, C4}, {1, 2, 2, D4}, {1, 2, 2, G4}}},
        {"a backup past the measure's start stops at it",
         partwise(measure(1, attributes() + note("C4", 2) + "<backup><duration>9</duration></backup>" + note("E4", 1))),
         {{1, 0, 2, C4}, {1, 0, 1, E4}}},
        {"chords: notes with <chord/> start with the note before",
         partwise(measure(1, attributes() + note("C4", 2) + note("E4", 2, "<chord/>") + note("G4", 2, "<chord/>") +
                                 note("A4", 2))),
         {{1, 0, 2, C4}, {1, 0, 2, E4}, {1, 0, 2, G4}, {1, 2, 2, A4}}},
        {"ties: a tied note sounds on, across the bar line",
         partwise(measure(1, attributes() + rest(2) + note("C4", 2, "<tie type=\"start\"/>")) +
                  measure(2, note("C4", 1, "<tie type=\"stop\"/><tie type=\"start\"/>") +
                                 note("C4", 1, "<tie type=\"stop\"/>") + note("D4", 2))),
         {{1, 2, 4, C4}, {1, 6, 2, D4}}},
        {"ties: a tie written only as a notation",
         partwise(measure(1, attributes() + note("C4", 2, "<notations><tied type=\"start\"/></notations>") +
                                 note("C4", 2, "<notations><tied type=\"stop\"/></notations>"))),
         {{1, 0, 4, C4}}},
        {"ties: the tied note found in time order, whatever note of the key a voice before it has later",
         partwise(measure(1, attributes() + note("C4", 2, "<voice>1</voice><tie type=\"start\"/>") + rest(1) +
                                 note("C4", 1, "<voice>1</voice>") + "<backup><duration>4</duration></backup>" +
                                 rest(2) + note("C4", 1, "<voice>2</voice><tie type=\"stop\"/>"))),
         {{1, 0, 3, C4}, {1, 3, 1, C4}}},
        {"tuplets: three triplet eighths in a quarter, their rounded durations timed as written",
         partwise(measure(
             1, attributes(2) +
                    [] {
                        // Each duration of 1 at 2 divisions would be half a quarter, and three of
                        // them would push the F to 1.5. The written type and ratio give the true
                        // length, 1/2 * 2/3 = 1/3, so the F is expected at 1.
                        std::string triplet;
                        for (const char* p : {"C4", "D4", "E4"})
                            triplet += note(p, 1,
                                            "<type>eighth</type><time-modification><actual-notes>3</"
                                            "actual-notes><normal-notes>2</normal-notes></"
                                            "time-modification>");
                        return triplet;
                    }() +
                    note("F4", 2))),
         {{1, 0, 1.0 / 3, C4}, {1, 1.0 / 3, 1.0 / 3, D4}, {1, 2.0 / 3, 1.0 / 3, E4}, {1, 1, 1, F4}}},
        {"grace notes: left out",
         partwise(measure(1, attributes() + note("D4", 0, "<grace/>") + note("C4", 2) + note("E4", 2))),
         {{1, 0, 2, C4}, {1, 2, 2, E4}}},
        {"grace notes kept: they take the first half of the note they lead to",
         partwise(measure(1, attributes(4) + note("D4", 0, "<grace/>") + note("F4", 0, "<grace/>") + note("C4", 8) +
                                 note("E4", 8))),
         {{1, 0, 0.5, D4}, {1, 0.5, 0.5, F4}, {1, 1, 1, C4}, {1, 2, 2, E4}},
         true},
        {"rests and whole-measure rests move time on; an empty measure lasts its meter",
         partwise(measure(1, attributes(1, "", 3) + rest(3, " measure=\"yes\"")) + measure(2, "") +
                  measure(3, rest(1) + note("C4", 2))),
         {{1, 7, 2, C4}}},
        {"divisions that change: each duration in the divisions of its own measure",
         partwise(measure(1, attributes(1) + note("C4", 4)) +
                  measure(2, "<attributes><divisions>4</divisions></attributes>" + note("D4", 4) + note("E4", 12))),
         {{1, 0, 4, C4}, {1, 4, 1, D4}, {1, 5, 3, E4}}},
        {"repeats: a section played twice",
         partwise(measure(1, attributes() + note("C4", 4)) + measure(2, repeatForward + note("D4", 4)) +
                  measure(3, note("E4", 4) + "<barline location=\"right\"><repeat direction=\"backward\"/></barline>") +
                  measure(4, note("F4", 4))),
         {{1, 0, 4, C4}, {1, 4, 4, D4}, {1, 8, 4, E4}, {1, 12, 4, D4}, {1, 16, 4, E4}, {1, 20, 4, F4}}},
        {"repeats: first and second endings",
         partwise(
             measure(1, attributes() + repeatForward + note("C4", 4)) +
             measure(2, "<barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>" + note("D4", 4) +
                            "<barline location=\"right\"><ending number=\"1\" type=\"stop\"/><repeat "
                            "direction=\"backward\"/></barline>") +
             measure(3, "<barline location=\"left\"><ending number=\"2\" type=\"start\"/></barline>" + note("E4", 4) +
                            "<barline location=\"right\"><ending number=\"2\" type=\"discontinue\"/></barline>") +
             measure(4, note("F4", 4))),
         {{1, 0, 4, C4}, {1, 4, 4, D4}, {1, 8, 4, C4}, {1, 12, 4, E4}, {1, 16, 4, F4}}},
        {"repeats: played as often as times says, with no forward repeat from the start",
         partwise(measure(1, attributes() + note("C4", 4) +
                                 "<barline location=\"right\"><repeat direction=\"backward\" times=\"3\"/></barline>") +
                  measure(2, note("D4", 4))),
         {{1, 0, 4, C4}, {1, 4, 4, C4}, {1, 8, 4, C4}, {1, 12, 4, D4}}},
        {"transposing parts: written a tone above, sounding where the transposition says",
         partwise(measure(1, attributes(1,
                                        "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic>"
                                        "<octave-change>-1</octave-change></transpose>") +
                                 note("D5", 4))),
         {{1, 0, 4, C4}}},
        {"a part of two staves is two tracks; the next part the track after",
         partwise("<part id=\"P1\">" +
                      measure(1, attributes(1, "<staves>2</staves>") + note("C5", 4, "<staff>1</staff>") +
                                     "<backup><duration>4</duration></backup>" + note("C4", 4, "<staff>2</staff>")) +
                      "</part><part id=\"P2\">" + measure(1, attributes() + note("E4", 4)) + "</part>",
                  "<score-part id=\"P1\"><part-name>Piano</part-name></score-part>"
                  "<score-part id=\"P2\"><part-name>Flute</part-name></score-part>"),
         {{1, 0, 4, C5}, {2, 0, 4, C4}, {3, 0, 4, E4}}},
        {"a measure lasts as long as its longest part makes it",
         partwise("<part id=\"P1\">" + measure(1, attributes() + note("C4", 2)) + measure(2, note("D4", 1)) +
                      "</part><part id=\"P2\">" + measure(1, attributes() + note("E4", 3)) + measure(2, note("F4", 1)) +
                      "</part>",
                  "<score-part id=\"P1\"/><score-part id=\"P2\"/>"),
         {{1, 0, 2, C4}, {2, 0, 3, E4}, {1, 3, 1, D4}, {2, 3, 1, F4}}},
        {"a key struck in one voice while another holds it is one note",
         partwise(measure(1, attributes() + note("C4", 3, "<voice>1</voice>") + rest(1) +
                                 "<backup><duration>4</duration></backup>" + rest(1) +
                                 note("C4", 1, "<voice>2</voice>") + rest(1) + note("C4", 1, "<voice>2</voice>"))),
         {{1, 0, 3, C4}, {1, 3, 1, C4}}},
        {"a key struck on one staff while the other holds it is one note, of the staff that struck it first",
         partwise(measure(1, attributes(1, "<staves>2</staves>") + note("C4", 3, "<staff>2</staff>") + rest(1) +
                                 "<backup><duration>4</duration></backup>" + rest(1) +
                                 note("C4", 3, "<staff>1</staff>"))),
         {{2, 0, 4, C4}}},
        {"score-timewise: the same score, measure by measure",
         "<score-timewise><part-list><score-part id=\"P1\"/><score-part id=\"P2\"/></part-list>"
         "<measure number=\"1\"><part id=\"P1\">" +
             attributes() + note("C4", 4) + "</part><part id=\"P2\">" + attributes() + note("E4", 4) +
             "</part></measure><measure number=\"2\"><part id=\"P1\">" + note("D4", 4) +
             "</part></measure>"
             "</score-timewise>",
         {{1, 0, 4, C4}, {2, 0, 4, E4}, {1, 4, 4, D4}}},
        {"cue notes take time and do not sound",
         partwise(measure(1, attributes() + note("G4", 2, "<cue/>") + note("C4", 2))),
         {{1, 2, 2, C4}}},
    };
    // EXPECT lets the remaining rows run after one fails, and the rule's text tells which row it
    // was.
    for (const Case& c : cases)
        EXPECT_EQ(readBack(formats::musicXmlToMidi(c.score, c.keepGrace)).notes, c.expected) << c.rule;
}

// Checks both which source of tempo wins and where each change falls, through the tempo events of
// the finished MIDI file.
TEST(MusicXml, TempoComesFromSoundsAndElseFromMetronomeMarks)
{
    // The beat unit is passed as ready markup so that a dot can follow it; `sound` goes inside the
    // same direction, beside the mark.
    auto metronome = [](const std::string& unit, const std::string& perMinute, const std::string& sound = "") {
        return "<direction><direction-type><metronome>" + unit + "<per-minute>" + perMinute +
               "</per-minute></metronome></direction-type>" + sound + "</direction>";
    };
    // The half note at 30 would mean 60 quarters a minute, so an expected 72 shows that the sound
    // won. Measure 2 begins at quarter 4, and its own <sound>, outside a direction, comes after a
    // D of two quarters, at 6. "c. 40" still yields its number, while "fast" has none and adds no
    // tempo.
    std::string score = partwise(
        measure(1, attributes() + metronome("<beat-unit>half</beat-unit>", "30", "<sound tempo=\"72\"/>") +
                       note("C4", 4)) +
        measure(2, metronome("<beat-unit>quarter</beat-unit><beat-unit-dot/>", "c. 40") + note("D4", 2) +
                       "<sound tempo=\"90\"/>" + note("E4", 2)) +
        measure(3, metronome("<beat-unit>quarter</beat-unit>", "fast") + note("F4", 4)));
    Read read = readBack(formats::musicXmlToMidi(score, false));
    // 120 until told otherwise; the sound over the mark beside it; a dotted quarter at 40 is 60 quarters.
    std::vector<std::pair<double, double>> expected = {{0, 120}, {0, 72}, {4, 60}, {6, 90}};
    // Must stop the test on a mismatch, since the loop indexes both lists by the expected size.
    ASSERT_EQ(read.tempos.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(read.tempos[i].first, expected[i].first) << i;
        // MIDI stores whole microseconds per quarter, so 72 becomes 833333 and reads back as about
        // 72.00003; an exact comparison would fail.
        EXPECT_NEAR(read.tempos[i].second, expected[i].second, 1e-3) << i;
    }
}

// Follows names and track numbers from the score through the MIDI bytes into the part listing and
// the import, so the three must agree on them.
TEST(MusicXml, TracksAreNamedFromThePartNameAndListedInScoreOrder)
{
    // The parts stand in the body as P2, P1 but in the list as P1, P2, and the list decides the
    // tracks. The spaces around "Accompaniment" must be trimmed, and the instrument name must not
    // replace the part name.
    std::string score = partwise(
        "<part id=\"P2\">" + measure(1, attributes() + note("C4", 1) + note("C4", 1) + note("C4", 1) + note("C4", 1)) +
            "</part><part id=\"P1\">" +
            measure(1, attributes() + note("C5", 1) + note("D4", 1) + note("A4", 1) + note("E4", 1)) + "</part>",
        "<score-part id=\"P1\"><part-name>Melody</part-name><score-instrument id=\"P1-I1\"><instrument-name>Oboe "
        "sound</instrument-name></score-instrument></score-part>"
        "<score-part id=\"P2\"><part-name> Accompaniment </part-name></score-part>");
    std::string midi = formats::musicXmlToMidi(score, false);
    Read read = readBack(midi);
    EXPECT_EQ(read.names, (std::map<int, std::string>{{1, "Melody"}, {2, "Accompaniment"}}));
    std::vector<formats::PartSummary> parts = formats::listParts(midi);
    // Guards the indexing of parts[0] below.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].part.track, 1);
    EXPECT_EQ(parts[0].name, "Melody");
    EXPECT_TRUE(parts[0].taken);
    // With nothing chosen the import takes track 1, the Melody; choosing {2, 0} must reach the
    // other track.
    EXPECT_EQ(formats::importMidi(midi, {}).taken.front().part.track, 1);
    EXPECT_EQ(formats::importMidi(midi, {2, 0}).taken.front().name, "Accompaniment");
}

// Nested entities can make a tiny file grow enormously when expanded; here &lol; would become
// eight times "BOOM". The reader must accept the doctype yet leave such a reference as literal
// text.
TEST(MusicXml, NoEntityOfADoctypeIsExpanded)
{
    // A doctype must come after the XML declaration and before the root, so the declaration that
    // partwise() writes is cut off and put in front by hand. The string measured in substr must
    // match the start of partwise()'s output, newline included, or the cut falls in the wrong
    // place.
    std::string score =
        "<?xml version=\"1.0\"?><!DOCTYPE score-partwise [<!ENTITY boom \"BOOM\">"
        "<!ENTITY lol \"&boom;&boom;&boom;&boom;&boom;&boom;&boom;&boom;\">]>" +
        partwise("<part id=\"P1\">" + measure(1, attributes() + note("C4", 4)) + "</part>",
                 "<score-part id=\"P1\"><part-name>&lol; &amp; &#x41;</part-name></score-part>")
            .substr(std::string("<?xml version=\"1.0\"?>\n").size());
    Read read = readBack(formats::musicXmlToMidi(score, false));
    EXPECT_EQ(read.names.at(1), "&lol; & A");  // XML's own and numeric references only
}

// A zip archive of the entries, in memory.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    // No data and no length: an empty buffer that grows as libzip writes the archive into it.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The archive takes over the source and zip_close drops its reference. This extra one keeps
    // the buffer alive to be read afterwards, and the zip_source_free at the end gives it back.
    zip_source_keep(buffer);
    // ZIP_TRUNCATE starts a new archive without looking for an existing one in the empty buffer.
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const auto& [name, bytes] : entries) {
        // The bytes are not copied, and the 0 tells libzip not to free them. They are read only in
        // zip_close, so `entries` must outlive that call, as it does here.
        zip_source_t* data = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        // Once added, the source belongs to the archive and is not freed here. Entries keep the
        // order given, which the test of the forged size relies on.
        zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
    }
    // Compresses and writes everything into the buffer; before this there is nothing to read back.
    zip_close(archive);
    zip_source_open(buffer);
    // The position at the end is the archive's size; the source is then rewound so that the read
    // starts from the first byte.
    zip_source_seek(buffer, 0, SEEK_END);
    std::string out(size_t(zip_source_tell(buffer)), '\0');
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

std::string container(const std::string& path)
{
    // `path` is the name of an archive entry, counted from the archive's root and not from
    // META-INF.
    return "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"" + path +
           "\" media-type=\"application/vnd.recordare.musicxml+xml\"/></rootfiles></container>";
}

TEST(MusicXml, ACompressedScoreIsTheScoreItsContainerNames)
{
    std::string score = partwise(measure(1, attributes() + note("C4", 2) + note("E4", 2)));
    // The other score comes first in the archive and plays a G, so taking the first .musicxml
    // found would give different bytes. Comparing whole MIDI files also shows that compression
    // changes nothing in the result.
    std::string mxl = zipOf({{"META-INF/container.xml", container("music/score.musicxml")},
                             {"music/other.musicxml", partwise(measure(1, attributes() + note("G4", 4)))},
                             {"music/score.musicxml", score}});
    EXPECT_EQ(formats::musicXmlToMidi(mxl, false), formats::musicXmlToMidi(score, false));
}

// Each kind of bad input must throw formats::Failure with a message that says what is wrong; an
// exception of another type would escape the catch and fail the test.
TEST(MusicXml, BadScoresAreRefusedInOneLine)
{
    std::string score = partwise(measure(1, attributes() + note("C4", 4)));
    struct Refusal {
        // `says` is a piece of the message, looked for anywhere in it, so wording around it may
        // change freely.
        std::string bytes, says;
    };
    // The rows go from broken XML, through scores with bad contents, to bad archives. The explicit
    // length 4 keeps just the zip signature, which sends "broken" to the archive reader. The last
    // row unpacks to one byte over the cap, though a run of spaces packs very small: the unpacked
    // size is what counts.
    const std::vector<Refusal> refusals = {
        {"<score-partwise><part-list>", "not well-formed XML: "},
        {"<html><body/></html>", "not a MusicXML score: its root element is <html>"},
        {partwise(""), "not a readable MusicXML score: it has no parts"},
        {partwise("<part id=\"P9\">" + measure(1, "") + "</part>", "<score-part id=\"P1\"/>"),
         "part 'P9' is not in the part list"},
        {partwise(measure(1, attributes(0) + note("C4", 4))), "divisions of '0'"},
        {partwise(measure(1, attributes() + note("C4", 4) +
                                 "<note><pitch><step>C</step><octave>4</octave></pitch>"
                                 "<duration>-1</duration></note>")),
         "measure 1: a duration of '-1'"},
        {zipOf({{"score.musicxml", score}}), "not a readable .mxl file: no META-INF/container.xml in the archive"},
        {zipOf({{"META-INF/container.xml", container("gone.xml")}, {"score.xml", score}}),
         "no gone.xml in the archive"},
        {zipOf({{"META-INF/container.xml", "<container/>"}}), "names no MusicXML score"},
        {std::string("PK\x03\x04", 4) + "broken", "not a readable .mxl file: "},
        {zipOf({{"META-INF/container.xml", container("big.xml")},
                {"big.xml", std::string(formats::MaxInputBytes + 1, ' ')}}),
         "big.xml unpacks to more than 64 MiB, the most that is read"},
    };
    for (const Refusal& r : refusals) {
        try {
            formats::musicXmlToMidi(r.bytes, false);
            ADD_FAILURE() << "not refused: " << r.says;
        } catch (const formats::Failure& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(r.says), std::string::npos) << what;
            // Parsers and libraries may put line breaks in their messages; none may reach the
            // user.
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
    }
}

// An archive whose headers say its score is small while it inflates to more
// than the cap is stopped while inflating.
TEST(MusicXml, AnArchiveThatLiesAboutItsSizeIsStoppedAtTheCap)
{
    // s.xml has to be the second and last entry, because the searches below find its two headers
    // by position. Its 4096 bytes over the cap are real; only the stated sizes are changed.
    std::string mxl = zipOf(
        {{"META-INF/container.xml", container("s.xml")}, {"s.xml", std::string(formats::MaxInputBytes + 4096, ' ')}});
    // The uncompressed size of s.xml, in its local header (22 bytes in) and its central directory entry (24 in).
    size_t local = mxl.find(std::string("PK\x03\x04", 4), 4), central = mxl.rfind(std::string("PK\x01\x02", 4));
    // The local search begins at byte 4 to pass the first entry's header at 0, and the other runs
    // from the end to get the last directory entry. Not found would be npos, and adding 22 or 24
    // to it would wrap round to a small, wrong offset.
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    // Zip numbers are little-endian, so these bytes say 0x1000, or 4096. The length must be given,
    // as the first byte is zero and would end a C string at once.
    for (size_t at : {local + 22, central + 24})
        mxl.replace(at, 4, std::string("\x00\x10\x00\x00", 4));
    try {
        formats::musicXmlToMidi(mxl, false);
        ADD_FAILURE() << "not refused";
    } catch (const formats::Failure& e) {
        // The same message as for an archive that states its size truthfully.
        EXPECT_NE(std::string(e.what()).find("s.xml unpacks to more than 64 MiB"), std::string::npos) << e.what();
    }
}

// First tries recognition alone, by name and by leading bytes, then uses the reader it finds to
// import and list a small score.
TEST(MusicXml, TheReadersTableKnowsAScoreByItsNameOrItsFirstBytes)
{
    // Hides the outer Case within this test.
    struct Case {
        std::string head, fileName;
        bool musicXml;
    };
    // The container names s.xml, which is not in the archive: recognition has to rest on the
    // container entry, without opening the score.
    const std::string zip = zipOf({{"META-INF/container.xml", container("s.xml")}});
    // Names count whatever their case. By content, a byte order mark, declaration and doctype may
    // precede the root, but its name must match whole, so <score-partwisely/> fails, and plain
    // text before the tag rules it out. A zip without the container is not a score.
    const Case cases[] = {
        {"", "score.musicxml", true},
        {"", "SCORE.XML", true},
        {"", "score.mxl", true},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE score-partwise>\n<score-partwise version=\"4.0\">", "-", true},
        {"<score-timewise>", "", true},
        {zip, "download", true},
        {zipOf({{"other.txt", "x"}}), "download", false},
        {"<score-partwisely/>", "", false},
        {"<?xml version=\"1.0\"?><html/>", "page.html", false},
        {"text <score-partwise>", "", false},
    };
    for (const Case& c : cases) {
        const formats::Reader* reader = formats::readerOf(c.head, c.fileName);
        // readerOf may give null when nothing matches, so the pointer is tested before its name is
        // read; null counts as not MusicXML.
        EXPECT_EQ(reader && std::string(reader->name) == "MusicXML", c.musicXml) << c.fileName << ": " << c.head;
    }
    std::string score = partwise(measure(1, attributes() + note("D4", 0, "<grace/>") + note("C4", 2) + note("E4", 2)));
    // The name "-" tells nothing, so the reader must be found from the bytes.
    const formats::Reader& reader = formats::readerFor(score, "-");
    // The grace note makes the difference between the two imports: two notes without it, three
    // with it.
    formats::Imported plain = reader.import(score, {}), graced = reader.import(score, {.keepGrace = true});
    EXPECT_EQ(plain.title, "track 1 \"Tune\"");
    EXPECT_EQ(plain.took, "track 1 \"Tune\", channel 1 (2 notes)");
    EXPECT_EQ(graced.took, "track 1 \"Tune\", channel 1 (3 notes)");
    // 27 is the length of the text compared, so only the start of the listing is checked and what
    // follows the colon is left open.
    EXPECT_EQ(reader.list(score, {}).substr(0, 27), "track 1 \"Tune\", channel 1: ");
}

}  // namespace
