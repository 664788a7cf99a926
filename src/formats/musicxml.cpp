#include "formats/musicxml.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numeric>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "formats/failure.h"
#include "formats/input.h"
#include "formats/midi.h"
#include "formats/mxl.h"
#include "formats/pitch.h"
#include "formats/smf.h"

namespace formats {

namespace {

// Times are counted in units, a quarter note being Units::perQuarter of them:
// the least common multiple of every divisions value, so each duration is whole.
using Time = int64_t;

constexpr int MostStaves = 64;
constexpr int64_t MostDivisions = 1 << 24;
// What a score may come to, each far past what a note file holds, so that
// neither time nor memory grows without bound: its length as played, in
// quarter notes; its notes and tempo changes as played; its measures of
// all parts, as written and as played (those for each track); its tracks.
constexpr int64_t MostQuarterNotes = 1 << 20;
constexpr size_t MostEvents = 1 << 22;
constexpr size_t MostPartMeasures = 1 << 21;
constexpr size_t MostPlayedMeasures = 1 << 24;
constexpr size_t MostTracks = 0xFFFF;
constexpr uint16_t MostTicksPerQuarter = 0x7FFF;
constexpr uint16_t FineTicksPerQuarter = 30240;  // for units finer than a file holds: 2^5 3^3 5 7
constexpr double StartTempo = 120;               // quarter notes a minute
constexpr int Velocity = 80;
constexpr uint8_t TrackName = 0x03;
constexpr uint8_t ProgramChange = 0xC0;

[[noreturn]] void refuse(const std::string& why) { throw Failure("not a readable MusicXML score: " + why); }

bool named(pugi::xml_node node, const char* name) { return std::strcmp(node.name(), name) == 0; }

// A number in an element's text or an attribute, with white space around it
// allowed; `fallback` when there is none or it is not a finite number.
double numberIn(const char* text, double fallback)
{
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || !std::isfinite(value))
        return fallback;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    return *end ? fallback : value;
}

double numberOf(pugi::xml_node node, double fallback)
{
    return node ? numberIn(node.child_value(), fallback) : fallback;
}

// A whole number in an element's text, within lo to hi, so that no number
// of the file overflows what holds it; `fallback` when there is none.
int wholeOf(pugi::xml_node node, int fallback, int lo, int hi)
{
    return int(std::clamp(std::round(numberOf(node, fallback)), double(lo), double(hi)));
}

// A part as the score lists it, and its measures in order, however the file
// lays them out.
struct Part {
    std::string id, name;
    int channel = 0;  // 1 to 16 as the score gives it; 0: none given
    int program = -1;
    std::map<std::string, int> unpitchedKeys;  // an instrument's key for unpitched notes
    int firstUnpitchedKey = -1;
    std::vector<pugi::xml_node> measures;
    int staves = 1;
};

// What a measure of one part holds, timed from the measure's start.
struct NoteItem {
    Time at, length;
    int key;
    int staff;  // from 0
    bool tieStart, tieStop;
};

struct TempoItem {
    Time at;
    double quartersPerMinute;
};

struct Meter {
    int beats = 4, beatType = 4;
};

struct MeasureItems {
    std::vector<NoteItem> notes;
    std::vector<TempoItem> tempos;
    Time span = 0;  // the furthest its content reaches
    Meter meter;    // in effect in it
    bool meterChanged = false;
    bool repeatForward = false;
    int repeatBackward = 0;          // times the section is played, 0: no backward repeat
    std::vector<int> endingNumbers;  // of an ending that starts here
    bool endingEnds = false;         // an ending stops or is discontinued here
};

// A note value's length as a power of two quarter notes ("eighth" is -1);
// false for an unknown one.
bool exponentOf(const char* type, int& exponent)
{
    static const std::map<std::string, int> exponents = {
        {"maxima", 5}, {"long", 4},  {"breve", 3}, {"whole", 2},  {"half", 1},   {"quarter", 0}, {"eighth", -1},
        {"16th", -2},  {"32nd", -3}, {"64th", -4}, {"128th", -5}, {"256th", -6}, {"512th", -7},  {"1024th", -8}};
    auto found = exponents.find(type);
    if (found == exponents.end())
        return false;
    exponent = found->second;
    return true;
}

// A quarter note's share of a beat unit ("eighth" is 0.5), 0 for an unknown one.
double quartersOfUnit(const char* unit)
{
    int exponent = 0;
    return exponentOf(unit, exponent) ? std::ldexp(1.0, exponent) : 0;
}

struct Fraction {
    int64_t num, den;
};

// A note of a tuplet as written, in quarter notes: its value, dots and time
// modification, exact where its duration is rounded to the divisions.
bool tupletLength(pugi::xml_node note, Fraction& length)
{
    pugi::xml_node modification = note.child("time-modification");
    int exponent = 0;
    if (!modification || !exponentOf(note.child_value("type"), exponent))
        return false;
    double actual = numberOf(modification.child("actual-notes"), 0);
    double normal = numberOf(modification.child("normal-notes"), 0);
    if (!(actual >= 1 && actual <= 1000 && normal >= 1 && normal <= 1000))
        return false;
    int dots = int(std::min<ptrdiff_t>(std::distance(note.children("dot").begin(), note.children("dot").end()), 8));
    length = {int64_t(1) << std::max(exponent, 0), int64_t(1) << std::max(-exponent, 0)};
    length.num *= ((int64_t(2) << dots) - 1) * int64_t(normal);
    length.den *= (int64_t(1) << dots) * int64_t(actual);
    int64_t common = std::gcd(length.num, length.den);
    length = {length.num / common, length.den / common};
    return true;
}

// The least common multiple of every divisions value in the file, and of
// the tuplets' lengths where it stays within MostDivisions.
Time unitsPerQuarter(const pugi::xml_document& doc)
{
    Time units = 1;
    for (pugi::xpath_node found : doc.select_nodes("//attributes/divisions")) {
        double value = numberOf(found.node(), 0);
        if (!(value >= 1 && value <= double(MostDivisions)) || value != std::floor(value))
            refuse("divisions of '" + std::string(found.node().child_value()) + "', where a whole number from 1 to " +
                   std::to_string(MostDivisions) + " belongs");
        units = std::lcm(units, Time(value));
        if (units > MostDivisions)
            refuse("its divisions have no common multiple under " + std::to_string(MostDivisions));
    }
    Fraction length;
    for (pugi::xpath_node found : doc.select_nodes("//note[time-modification]"))
        if (tupletLength(found.node(), length) && std::lcm(units, length.den) <= MostDivisions)
            units = std::lcm(units, length.den);
    return units;
}

std::vector<int> endingNumbersOf(const char* text)
{
    std::vector<int> numbers;
    for (const char* p = text; *p;) {
        char* end = nullptr;
        long n = std::strtol(p, &end, 10);
        if (end == p) {
            ++p;
            continue;
        }
        if (n >= 1 && n <= 1000)
            numbers.push_back(int(n));
        p = end;
    }
    return numbers;
}

// The tempo a metronome mark gives, in quarter notes a minute; 0 where it
// gives none (a change of beat unit, or words for its speed).
double metronomeTempo(pugi::xml_node metronome)
{
    pugi::xml_node unit = metronome.child("beat-unit");
    if (!unit || unit.next_sibling("beat-unit"))
        return 0;
    double quarters = quartersOfUnit(unit.child_value());
    double dot = quarters / 2;
    for (pugi::xml_node n = unit.next_sibling(); n && named(n, "beat-unit-dot"); n = n.next_sibling()) {
        quarters += dot;
        dot /= 2;
    }
    const char* text = metronome.child_value("per-minute");
    while (*text && !std::isdigit(static_cast<unsigned char>(*text)))
        ++text;  // "c. 120"
    double perMinute = std::strtod(text, nullptr);
    return std::isfinite(perMinute) && perMinute > 0 ? perMinute * quarters : 0;
}

class PartReader {
public:
    PartReader(Part& part, Time units, bool keepGrace)
        : part(part),
          units(units),
          keepGrace(keepGrace),
          unitsPerDivision(units)
    {
    }

    // The part's measures in the file's order: divisions, transposition and
    // meter carry on from one to the next as they stand in the file.
    std::vector<MeasureItems> read()
    {
        std::vector<MeasureItems> out;
        for (pugi::xml_node measure : part.measures)
            out.push_back(readMeasure(measure));
        return out;
    }

private:
    // Grace notes waiting for the note they lead to, in one voice.
    struct Waiting {
        std::vector<NoteItem> graces;
    };

    Part& part;
    Time units;
    bool keepGrace;
    Time unitsPerDivision;
    std::map<int, int> transposition;  // semitones, by staff from 1; 0 for every staff
    Meter meter;
    std::map<std::string, Waiting> waiting;

    Time durationOf(pugi::xml_node node, int measureNumber)
    {
        double value = numberOf(node.child("duration"), 0);
        if (!(value >= 0 && value * double(unitsPerDivision) <= double(MostQuarterNotes * units)))
            refuse("measure " + std::to_string(measureNumber) + ": a duration of '" +
                   std::string(node.child_value("duration")) + "'");
        return std::llround(value * double(unitsPerDivision));
    }

    int staffOf(pugi::xml_node node) { return wholeOf(node.child("staff"), 1, 1, part.staves) - 1; }

    void readAttributes(pugi::xml_node attributes)
    {
        if (pugi::xml_node d = attributes.child("divisions"))
            unitsPerDivision = units / Time(numberOf(d, 1));
        for (pugi::xml_node t : attributes.children("transpose")) {
            double semitones = std::clamp(numberOf(t.child("chromatic"), 0), -127.0, 127.0) +
                               12 * std::clamp(numberOf(t.child("octave-change"), 0), -10.0, 10.0);
            // A transposition without a staff number is every staff's.
            int staff = int(std::clamp(numberIn(t.attribute("number").value(), 0), 0.0, double(MostStaves)));
            if (staff == 0)
                transposition.clear();
            transposition[staff] = int(std::lround(semitones));
        }
        if (pugi::xml_node time = attributes.child("time")) {
            int beats = 0;
            for (const char* p = time.child_value("beats"); *p;) {
                char* end = nullptr;
                long n = std::strtol(p, &end, 10);
                if (end == p) {
                    ++p;
                    continue;
                }
                beats += int(std::clamp(n, 0L, 1000L));
                p = end;
            }
            int beatType = wholeOf(time.child("beat-type"), 0, 0, 1 << 16);
            if (beats >= 1 && beatType >= 1 && beatType <= 1024) {
                meter = {std::min(beats, 1000), beatType};
                meterChanged = true;
            }
        }
    }

    int sounding(int key, int staff) const
    {
        auto own = transposition.find(staff + 1);
        auto all = transposition.find(0);
        return key + (own != transposition.end() ? own->second : all != transposition.end() ? all->second : 0);
    }

    // The note's key as it sounds; -1 for none a MIDI file holds.
    int keyOf(pugi::xml_node note, int staff) const
    {
        static const int Steps[] = {9, 11, 0, 2, 4, 5, 7};  // A to G above C
        if (pugi::xml_node pitch = note.child("pitch")) {
            const char* step = pitch.child_value("step");
            if (step[0] < 'A' || step[0] > 'G' || step[1])
                return -1;
            double octave = numberOf(pitch.child("octave"), 4);
            double alter = numberOf(pitch.child("alter"), 0);
            if (std::abs(octave) > 20 || std::abs(alter) > 20)
                return -1;
            int key = int(octave + 1) * 12 + Steps[step[0] - 'A'] + int(std::lround(alter));
            key = sounding(key, staff);
            return key >= 0 && key < MidiKeys ? key : -1;
        }
        if (pugi::xml_node unpitched = note.child("unpitched")) {
            auto found = part.unpitchedKeys.find(note.child("instrument").attribute("id").value());
            if (found != part.unpitchedKeys.end())
                return found->second;
            if (part.firstUnpitchedKey >= 0)
                return part.firstUnpitchedKey;
            const char* step = unpitched.child_value("display-step");
            if (step[0] < 'A' || step[0] > 'G' || step[1])
                return -1;
            double octave = numberOf(unpitched.child("display-octave"), 4);
            if (std::abs(octave) > 20)
                return -1;
            int key = int(octave + 1) * 12 + Steps[step[0] - 'A'];
            return key >= 0 && key < MidiKeys ? key : -1;
        }
        return -1;
    }

    bool meterChanged = false;

    MeasureItems readMeasure(pugi::xml_node measure)
    {
        MeasureItems items;
        int number = int(std::clamp(numberIn(measure.attribute("number").value(), 0), -1e9, 1e9));
        meterChanged = false;
        Time cursor = 0, chordAt = 0, chordLength = 0;
        auto reach = [&](Time t) {
            if (t > MostQuarterNotes * units)
                refuse("measure " + std::to_string(number) + " lasts longer than " + std::to_string(MostQuarterNotes) +
                       " quarter notes");
            items.span = std::max(items.span, t);
        };
        for (pugi::xml_node child : measure.children()) {
            if (named(child, "attributes")) {
                readAttributes(child);
            } else if (named(child, "backup")) {
                cursor = std::max<Time>(0, cursor - durationOf(child, number));
            } else if (named(child, "forward")) {
                cursor += durationOf(child, number);
                reach(cursor);
            } else if (named(child, "direction") || named(child, "sound")) {
                readTempo(child, cursor, items);
            } else if (named(child, "barline")) {
                readBarline(child, items);
            } else if (named(child, "note")) {
                bool chord = child.child("chord");
                bool grace = child.child("grace");
                bool rest = child.child("rest");
                int staff = staffOf(child);
                std::string voice = std::to_string(staff) + "/" + child.child_value("voice");
                if (grace) {
                    if (!keepGrace || rest || child.child("cue"))
                        continue;
                    int key = keyOf(child, staff);
                    if (key >= 0) {
                        // at: 0 for a grace note of its own, -1 for one of a chord with the one before.
                        std::vector<NoteItem>& graces = waiting[voice].graces;
                        graces.push_back({chord && !graces.empty() ? -1 : 0, 0, key, staff, false, false});
                    }
                    continue;
                }
                Time length = durationOf(child, number);
                // A tuplet's note as written, where its duration rounds that to the divisions.
                if (Fraction exact; tupletLength(child, exact) && units % exact.den == 0) {
                    Time written = exact.num * (units / exact.den);
                    if (std::abs(written - length) < unitsPerDivision)
                        length = written;
                }
                if (!chord) {
                    chordAt = cursor;
                    chordLength = length;
                    cursor += length;
                    reach(cursor);
                    // Grace notes before it take the first half of its time.
                    std::vector<NoteItem> graces;
                    if (auto w = waiting.find(voice); w != waiting.end()) {
                        graces.swap(w->second.graces);
                        waiting.erase(w);
                    }
                    if (!graces.empty() && !rest) {
                        size_t slots = size_t(
                            std::count_if(graces.begin(), graces.end(), [](const NoteItem& g) { return g.at == 0; }));
                        Time share = chordLength / 2 / Time(std::max<size_t>(slots, 1)), at = chordAt - share;
                        for (NoteItem& g : graces) {
                            if (g.at == 0)
                                at += share;
                            g.at = at;
                            g.length = share;
                            if (share > 0)
                                items.notes.push_back(g);
                        }
                        chordAt += share * Time(slots);
                        chordLength -= share * Time(slots);
                    }
                }
                if (rest || child.child("cue"))
                    continue;
                int key = keyOf(child, staff);
                if (key < 0 || chordLength <= 0)
                    continue;
                bool tieStart = false, tieStop = false;
                for (pugi::xml_node tie : child.children("tie")) {
                    tieStart |= std::strcmp(tie.attribute("type").value(), "start") == 0;
                    tieStop |= std::strcmp(tie.attribute("type").value(), "stop") == 0;
                }
                if (!child.child("tie")) {
                    for (pugi::xml_node tied : child.child("notations").children("tied")) {
                        tieStart |= std::strcmp(tied.attribute("type").value(), "start") == 0;
                        tieStop |= std::strcmp(tied.attribute("type").value(), "stop") == 0;
                    }
                }
                items.notes.push_back({chordAt, chordLength, key, staff, tieStart, tieStop});
            }
        }
        waiting.clear();
        // In time order, so a tie finds the note it goes on from whatever the voices' order.
        std::stable_sort(items.notes.begin(), items.notes.end(),
                         [](const NoteItem& a, const NoteItem& b) { return a.at < b.at; });
        items.meter = meter;
        items.meterChanged = meterChanged;
        return items;
    }

    void readTempo(pugi::xml_node node, Time cursor, MeasureItems& items)
    {
        pugi::xml_node sound = named(node, "sound") ? node : node.child("sound");
        if (sound && sound.attribute("tempo")) {
            double tempo = numberIn(sound.attribute("tempo").value(), 0);
            if (tempo > 0)
                items.tempos.push_back({cursor, tempo});
            return;
        }
        if (named(node, "sound"))
            return;
        for (pugi::xml_node type : node.children("direction-type"))
            if (double tempo = metronomeTempo(type.child("metronome")); tempo > 0) {
                items.tempos.push_back({cursor, tempo});
                return;
            }
    }

    void readBarline(pugi::xml_node barline, MeasureItems& items)
    {
        if (pugi::xml_node repeat = barline.child("repeat")) {
            const char* direction = repeat.attribute("direction").value();
            if (std::strcmp(direction, "forward") == 0) {
                items.repeatForward = true;
            } else if (std::strcmp(direction, "backward") == 0) {
                double times = repeat.attribute("times") ? numberIn(repeat.attribute("times").value(), 2) : 2;
                items.repeatBackward = int(std::clamp(times, 1.0, 100.0));
            }
        }
        if (pugi::xml_node ending = barline.child("ending")) {
            const char* type = ending.attribute("type").value();
            if (std::strcmp(type, "start") == 0)
                items.endingNumbers = endingNumbersOf(ending.attribute("number").value());
            else if (std::strcmp(type, "stop") == 0 || std::strcmp(type, "discontinue") == 0)
                items.endingEnds = true;
        }
    }
};

// The parts in the order the part list gives, each with its measures.
std::vector<Part> partsOf(pugi::xml_node score, bool timewise)
{
    std::vector<Part> parts;
    std::map<std::string, size_t> byId;
    for (pugi::xml_node entry : score.child("part-list").children("score-part")) {
        Part part;
        part.id = entry.attribute("id").value();
        if (byId.count(part.id))
            continue;
        part.name = entry.child_value("part-name");
        while (!part.name.empty() && std::isspace(static_cast<unsigned char>(part.name.back())))
            part.name.pop_back();
        part.name.erase(0, part.name.find_first_not_of(" \t\r\n"));
        for (pugi::xml_node instrument : entry.children("midi-instrument")) {
            int channel = wholeOf(instrument.child("midi-channel"), 0, 0, 1000);
            if (part.channel == 0 && channel >= 1 && channel <= 16)
                part.channel = channel;
            int program = wholeOf(instrument.child("midi-program"), 0, 0, 1000);
            if (part.program < 0 && program >= 1 && program <= 128)
                part.program = program - 1;
            int key = wholeOf(instrument.child("midi-unpitched"), 0, 0, 1000);
            if (key >= 1 && key <= MidiKeys) {
                part.unpitchedKeys.emplace(instrument.attribute("id").value(), key - 1);
                if (part.firstUnpitchedKey < 0)
                    part.firstUnpitchedKey = key - 1;
            }
        }
        byId[part.id] = parts.size();
        parts.push_back(std::move(part));
    }
    auto add = [&](pugi::xml_node holder, pugi::xml_node measure, size_t index) {
        auto found = byId.find(holder.attribute("id").value());
        if (found == byId.end())
            refuse("part '" + std::string(holder.attribute("id").value()) + "' is not in the part list");
        Part& part = parts[found->second];
        if (part.measures.size() <= index)
            part.measures.resize(index + 1);
        if (!part.measures[index])
            part.measures[index] = measure;
    };
    if (timewise) {
        auto all = score.children("measure");
        if (size_t(std::distance(all.begin(), all.end())) * std::max<size_t>(parts.size(), 1) > MostPartMeasures)
            refuse("it has more than " + std::to_string(MostPartMeasures) + " measures in all its parts");
        size_t index = 0;
        for (pugi::xml_node measure : score.children("measure")) {
            for (pugi::xml_node inPart : measure.children("part"))
                add(inPart, inPart, index);
            ++index;
        }
    } else {
        for (pugi::xml_node part : score.children("part")) {
            size_t index = 0;
            for (pugi::xml_node measure : part.children("measure"))
                add(part, measure, index++);
        }
    }
    std::erase_if(parts, [](const Part& p) { return p.measures.empty(); });
    if (parts.empty())
        refuse("it has no parts");
    for (Part& part : parts) {
        for (pugi::xml_node measure : part.measures) {
            for (pugi::xml_node staves : measure.children("attributes"))
                part.staves = std::max(part.staves, wholeOf(staves.child("staves"), 1, 1, MostStaves + 1));
            for (pugi::xml_node note : measure.children("note"))
                part.staves = std::max(part.staves, wholeOf(note.child("staff"), 1, 1, MostStaves + 1));
        }
        if (part.staves > MostStaves)
            refuse("part '" + part.id + "' has more than " + std::to_string(MostStaves) + " staves");
    }
    return parts;
}

// The measures in the order they are played: repeats taken as often as
// they say, an ending only in the passes it is numbered for.
std::vector<size_t> playingOrder(const std::vector<MeasureItems>& bars, size_t tracks)
{
    // Where each ending that starts in a measure ends.
    std::vector<size_t> endingLast(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        if (bars[i].endingNumbers.empty())
            continue;
        size_t j = i;
        while (j + 1 < bars.size() && !bars[j].endingEnds && !bars[j].repeatBackward &&
               bars[j + 1].endingNumbers.empty())
            ++j;
        endingLast[i] = j;
    }
    std::vector<size_t> order;
    size_t start = 0;
    int pass = 1;
    for (size_t i = 0; i < bars.size();) {
        if (order.size() * tracks > MostPlayedMeasures)
            refuse("its repeats unfold into more than " + std::to_string(MostPlayedMeasures / tracks) +
                   " measures of its " + std::to_string(tracks) + (tracks == 1 ? " track" : " tracks"));
        if (bars[i].repeatForward && i != start) {
            start = i;
            pass = 1;
        }
        const std::vector<int>& numbers = bars[i].endingNumbers;
        if (!numbers.empty()) {
            size_t last = endingLast[i];
            if (std::find(numbers.begin(), numbers.end(), pass) == numbers.end()) {
                i = last + 1;
                continue;
            }
            for (size_t k = i; k <= last; ++k)
                order.push_back(k);
            const MeasureItems& end = bars[last];
            int times = std::max(end.repeatBackward, *std::max_element(numbers.begin(), numbers.end()) + 1);
            if (end.repeatBackward && pass < times) {
                ++pass;
                i = start;
            } else {
                i = last + 1;
                start = i;
                pass = 1;
            }
            continue;
        }
        order.push_back(i);
        if (bars[i].repeatBackward && pass < bars[i].repeatBackward) {
            ++pass;
            i = start;
            continue;
        }
        if (bars[i].repeatBackward) {
            start = i + 1;
            pass = 1;
        }
        ++i;
    }
    return order;
}

struct Note {
    Time on, off;
    int key;
};

struct Track {
    std::string name;
    int channel;
    int program;
    std::vector<Note> notes;
    std::map<std::pair<int, Time>, size_t> tied;  // the notes a tie goes on from, by key and end
};

// A part's notes as its one MIDI channel can hold them: a key struck in one
// voice or staff while another holds it is held on to the later end, as one
// note of the staff that struck it first (as MuseScore plays it), rather
// than cut short by the first note-off.
void holdOnce(std::vector<Track>::iterator first, std::vector<Track>::iterator last)
{
    struct Placed {
        Note note;
        size_t staff;
    };
    std::vector<Placed> notes;
    for (auto t = first; t != last; ++t) {
        for (const Note& n : t->notes)
            notes.push_back({n, size_t(t - first)});
        t->notes.clear();
    }
    std::stable_sort(notes.begin(), notes.end(), [](const Placed& a, const Placed& b) {
        return a.note.key != b.note.key ? a.note.key < b.note.key
               : a.note.on != b.note.on ? a.note.on < b.note.on
                                        : a.staff < b.staff;
    });
    Note* held = nullptr;
    for (const Placed& p : notes) {
        if (held && held->key == p.note.key && p.note.on < held->off) {
            held->off = std::max(held->off, p.note.off);
            continue;
        }
        std::vector<Note>& into = first[ptrdiff_t(p.staff)].notes;
        into.push_back(p.note);
        held = &into.back();
    }
}

uint32_t usPerQuarter(double quartersPerMinute)
{
    return uint32_t(std::llround(std::clamp(60e6 / quartersPerMinute, 1.0, double(0xFFFFFF))));
}

}  // namespace

smf::Tracks musicXmlTracks(std::string_view bytes, bool keepGrace)
{
    checkInputSize(bytes.size());
    std::string unpacked;
    if (isZip(bytes)) {
        unpacked = unpackMxl(bytes);
        bytes = unpacked;
    }
    pugi::xml_document doc;
    // The default options: no DOCTYPE read, so no entity of its own expanded.
    pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default);
    if (!parsed)
        throw Failure("not well-formed XML: " + std::string(parsed.description()) + " at byte " +
                      std::to_string(parsed.offset));
    pugi::xml_node score = doc.document_element();
    bool timewise = named(score, "score-timewise");
    if (!timewise && !named(score, "score-partwise"))
        throw Failure("not a MusicXML score: its root element is <" + std::string(score.name()) +
                      ">, not <score-partwise> or <score-timewise>");

    Time units = unitsPerQuarter(doc);
    std::vector<Part> parts = partsOf(score, timewise);
    std::vector<std::vector<MeasureItems>> measures;
    size_t count = 0;
    for (Part& part : parts) {
        measures.push_back(PartReader(part, units, keepGrace).read());
        count = std::max(count, measures.back().size());
    }
    if (count * parts.size() > MostPartMeasures)
        refuse("it has more than " + std::to_string(MostPartMeasures) + " measures in all its parts");
    for (std::vector<MeasureItems>& m : measures)
        m.resize(count);

    // The score's bars: the repeats and endings any part marks, each measure
    // as long as the longest part makes it, or its meter where none fills it.
    std::vector<MeasureItems> bars(count);
    std::vector<Time> lengths(count);
    for (size_t i = 0; i < count; ++i) {
        for (const std::vector<MeasureItems>& m : measures) {
            MeasureItems& bar = bars[i];
            bar.repeatForward |= m[i].repeatForward;
            bar.repeatBackward = std::max(bar.repeatBackward, m[i].repeatBackward);
            if (bar.endingNumbers.empty())
                bar.endingNumbers = m[i].endingNumbers;
            bar.endingEnds |= m[i].endingEnds;
            lengths[i] = std::max(lengths[i], m[i].span);
        }
        const Meter& meter = measures.front()[i].meter;
        if (lengths[i] == 0)
            lengths[i] = units * 4 * meter.beats / meter.beatType;
    }

    std::vector<Track> tracks;
    std::vector<size_t> firstTrack;
    int nextChannel = 1;
    for (const Part& part : parts) {
        firstTrack.push_back(tracks.size());
        int channel = part.channel;
        if (channel == 0) {
            channel = part.firstUnpitchedKey >= 0 ? DrumChannel : nextChannel;
            if (channel != DrumChannel)
                nextChannel = nextChannel % 16 + 1 == DrumChannel ? DrumChannel + 1 : nextChannel % 16 + 1;
        }
        for (int s = 0; s < part.staves; ++s)
            tracks.push_back({part.name, channel, part.program, {}, {}});
    }

    struct Timed {
        Time at;
        uint32_t usPerQuarter;  // 0 for a meter
        Meter meter;
    };
    std::vector<Timed> timing;
    size_t events = 0;
    auto play = [&](size_t more) {
        events += more;
        if (events > MostEvents)
            refuse("it plays more than " + std::to_string(MostEvents) + " notes and changes of tempo and meter");
    };
    Time start = 0;
    if (tracks.size() > MostTracks)
        refuse("it has more than " + std::to_string(MostTracks) + " parts and staves");
    for (size_t i : playingOrder(bars, tracks.size())) {
        for (Track& track : tracks)  // ties that went nowhere
            std::erase_if(track.tied, [&](const auto& tie) { return tie.first.second < start; });
        for (size_t p = 0; p < parts.size(); ++p) {
            const MeasureItems& m = measures[p][i];
            play(m.tempos.size() + m.meterChanged);
            for (const TempoItem& t : m.tempos)
                timing.push_back({start + t.at, usPerQuarter(t.quartersPerMinute), {}});
            if (p == 0 && m.meterChanged)
                timing.push_back({start, 0, m.meter});
            for (const NoteItem& n : m.notes) {
                Track& track = tracks[firstTrack[p] + size_t(n.staff)];
                Time on = start + n.at, off = on + n.length;
                size_t index;
                // A tie goes on from a note of the key ending where this starts, in whichever voice.
                if (auto tied = track.tied.find({n.key, on}); n.tieStop && tied != track.tied.end()) {
                    index = tied->second;
                    track.tied.erase(tied);
                    track.notes[index].off = off;
                } else {
                    play(1);
                    index = track.notes.size();
                    track.notes.push_back({on, off, n.key});
                }
                if (n.tieStart)
                    track.tied[{n.key, off}] = index;
            }
        }
        start += lengths[i];
        if (start > MostQuarterNotes * units)
            refuse("it plays for longer than " + std::to_string(MostQuarterNotes) + " quarter notes");
    }

    for (size_t p = 0; p < parts.size(); ++p) {
        auto first = tracks.begin() + ptrdiff_t(firstTrack[p]);
        holdOnce(first, first + parts[p].staves);
    }
    uint16_t ticksPerQuarter = units <= MostTicksPerQuarter ? uint16_t(units) : FineTicksPerQuarter;
    auto tick = [&](Time t) {
        return uint64_t(t / units * ticksPerQuarter + (t % units * ticksPerQuarter + units / 2) / units);
    };
    smf::Tracks held;
    held.ticksPerQuarter = ticksPerQuarter;
    auto meta = [&](uint64_t at, uint8_t type, std::string payload) {
        held.payloads.push_back(std::move(payload));
        smf::Event e;
        e.tick = at;
        e.status = smf::Meta;
        e.metaType = type;
        e.payload = held.payloads.back();
        return e;
    };
    for (size_t t = 0; t < tracks.size(); ++t) {
        const Track& track = tracks[t];
        std::vector<smf::Event> events;
        if (!track.name.empty())
            events.push_back(meta(0, TrackName, track.name));
        uint8_t channel = uint8_t(track.channel - 1);
        if (track.program >= 0)
            events.push_back({0, uint8_t(ProgramChange | channel), {uint8_t(track.program), 0}, 0, {}});
        if (t == 0) {
            timing.insert(timing.begin(), {0, usPerQuarter(StartTempo), {}});
            std::stable_sort(timing.begin(), timing.end(), [](const Timed& a, const Timed& b) { return a.at < b.at; });
            for (const Timed& change : timing) {
                if (change.usPerQuarter) {
                    uint32_t us = change.usPerQuarter;
                    events.push_back(meta(tick(change.at), smf::TempoChange,
                                          {char(us >> 16), char(us >> 8 & 0xFF), char(us & 0xFF)}));
                } else if (std::has_single_bit(unsigned(change.meter.beatType)) && change.meter.beats <= 255) {
                    events.push_back(meta(
                        tick(change.at), smf::TimeSignature,
                        {char(change.meter.beats), char(std::countr_zero(unsigned(change.meter.beatType))), 24, 8}));
                }
            }
        }
        // The track holds the note-offs before the note-ons of a tick, so a key struck again sounds again.
        std::vector<smf::HeldNote> notes;
        notes.reserve(track.notes.size());
        for (const Note& n : track.notes)
            notes.push_back({tick(n.on), tick(n.off), channel, uint8_t(n.key), Velocity});
        held.tracks.emplace_back(std::move(events), std::move(notes));
    }
    return held;
}

std::string musicXmlToMidi(std::string_view bytes, bool keepGrace)
{
    return smf::writeTracks(musicXmlTracks(bytes, keepGrace));
}

bool isMusicXml(std::string_view head, std::string_view fileName)
{
    if (hasExtension(fileName, {"musicxml", "xml", "mxl"}))
        return true;
    if (isZip(head))
        return head.find("META-INF/container.xml") != std::string_view::npos;
    constexpr std::string_view Bom = "\xEF\xBB\xBF";
    if (head.starts_with(Bom))
        head.remove_prefix(Bom.size());
    size_t first = head.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || head[first] != '<')
        return false;
    for (std::string_view root : {"<score-partwise", "<score-timewise"})
        for (size_t at = head.find(root); at != std::string_view::npos; at = head.find(root, at + 1))
            if (at + root.size() < head.size() && head[at + root.size()] != '\0' &&
                std::strchr(" \t\r\n>/", head[at + root.size()]))
                return true;
    return false;
}

Imported importMusicXml(std::string_view bytes, const ImportOptions& options)
{
    return importSmf(musicXmlTracks(bytes, options.keepGrace), options);
}

std::string listMusicXml(std::string_view bytes, const ImportOptions& options)
{
    return listSmf(musicXmlTracks(bytes, options.keepGrace));
}

}  // namespace formats
