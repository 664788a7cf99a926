#include "formats/midi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "formats/line.h"
#include "formats/melody.h"
#include "formats/pitch.h"
#include "formats/smf.h"
#include "platform/console/console.h"

namespace formats {

namespace {

constexpr int Channels = 16;
constexpr uint32_t StartUsPerQuarter = 500000;  // 120 quarter notes a minute until told otherwise
constexpr size_t TempoBytes = 3;
constexpr size_t TimeSignatureBytes = 4;
constexpr uint8_t TrackName = 0x03;
constexpr uint8_t ProgramChange = 0xC0;
// Later than anything a note file can hold (10922 records of 65.5 s at most),
// so that a file's times stay in range however far its ticks run.
constexpr double LatestMs = 1e15;

// One note-on or note-off of the file, at its time rounded to the millisecond.
struct NoteEvent {
    int64_t ms;
    int track;
    int channel;  // 1 to 16
    int key;
    bool on;
};

// A tempo change or a time signature, in whichever track it stands.
struct TimingEvent {
    uint64_t tick;
    int track;
    uint32_t usPerQuarter;  // 0 for a time signature, which keeps the tempo
};

// std::llround of a time, which is never negative, without the library call:
// the fraction a double leaves past its whole part is exact.
int64_t rounded(double ms)
{
    auto whole = int64_t(ms);
    return whole + (ms - double(whole) >= 0.5);
}

// Seconds from ticks through the tempo changes of all tracks. Each stretch
// starts where a tempo change or a time signature stands, its time worked out
// from the stretch before; a tick at the start of a stretch is timed by the
// one before. The imports have always been timed to the last bit this way,
// and a rounding to the millisecond can tip on that bit.
class TempoMap {
public:
    TempoMap(uint16_t ticksPerQuarter, std::vector<TimingEvent> events) : ticksPerQuarter(ticksPerQuarter)
    {
        std::stable_sort(events.begin(), events.end(), [](const TimingEvent& a, const TimingEvent& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
        });
        stretches.push_back({0, StartUsPerQuarter, 0.0, secondsPerTick(StartUsPerQuarter)});
        for (const TimingEvent& e : events) {
            if (stretches.back().tick != e.tick)
                stretches.push_back(
                    {e.tick, stretches.back().usPerQuarter, seconds(e.tick), stretches.back().secondsPerTick});
            if (e.usPerQuarter) {
                stretches.back().usPerQuarter = e.usPerQuarter;
                stretches.back().secondsPerTick = secondsPerTick(e.usPerQuarter);
            }
        }
    }

    // An event's time in whole milliseconds, rounded from the absolute
    // seconds so that no error adds up along the piece.
    int64_t milliseconds(uint64_t tick) const { return rounded(std::min(seconds(tick) * 1000, LatestMs)); }

    // A quarter note's length at a moment of the piece.
    double quarterMs(int64_t ms) const
    {
        auto after = std::upper_bound(stretches.begin(), stretches.end(), double(ms) / 1000,
                                      [](double s, const Stretch& st) { return s < st.seconds; });
        return std::prev(after)->usPerQuarter / 1000.0;
    }

private:
    struct Stretch {
        uint64_t tick;
        uint32_t usPerQuarter;
        double seconds;
        double secondsPerTick;  // of usPerQuarter, worked out once
    };
    uint16_t ticksPerQuarter;
    std::vector<Stretch> stretches;

    double secondsPerTick(uint32_t usPerQuarter) const { return usPerQuarter / (double(ticksPerQuarter) * 1000000.0); }

    double seconds(uint64_t tick) const
    {
        auto stretchOf = [&]() -> const Stretch& {
            if (tick == 0 || stretches.size() == 1)  // a piece of one tempo, most often
                return stretches.front();
            return *std::prev(std::upper_bound(stretches.begin(), stretches.end(), tick,
                                               [](uint64_t t, const Stretch& s) { return t <= s.tick; }));
        };
        const Stretch& s = stretchOf();
        return s.seconds + double(tick - s.tick) * s.secondsPerTick;
    }
};

// Whether the bytes are well-formed UTF-8: no stray continuation, no
// overlong form, no surrogate, nothing past U+10FFFF.
bool isUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        auto b = static_cast<unsigned char>(bytes[i]);
        int more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (more < 0 || i + more >= bytes.size())
            return false;
        uint32_t code = more == 0 ? b : b & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            code = code << 6 | (c & 0x3F);
        }
        constexpr uint32_t Least[] = {0, 0x80, 0x800, 0x10000};
        if (code < Least[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += 1 + more;
    }
    return true;
}

}  // namespace

std::string textOf(std::string_view bytes)
{
    if (isUtf8(bytes))
        return std::string(bytes);
    std::string text;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | b >> 6);
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

namespace {

// What the first reading takes from each event: the timing of all tracks,
// the names and programs, where the file ends, and the notes each part strikes.
struct FirstReading {
    std::vector<TimingEvent> timing;
    uint64_t lastTick = 0;
    std::map<int, std::string> names;
    std::map<std::pair<int, int>, int> programs;
    std::map<std::pair<int, int>, PartSummary> struck;  // notes and keys only (struckParts)
    PartSummary* last = nullptr;                        // of struck, where the last note-on went

    void take(int track, const smf::Event& e)
    {
        lastTick = std::max(lastTick, e.tick);
        int kind = e.status & 0xF0;
        if (kind == smf::NoteOn && e.data[1] > 0) {
            strike(track, (e.status & 0x0F) + 1, e.data[0]);
        } else if (kind == ProgramChange) {
            programs.emplace(std::pair{track, (e.status & 0x0F) + 1}, e.data[0]);
        } else if (e.status == smf::Meta && e.metaType == TrackName) {
            names.emplace(track, textOf(e.payload));
        } else if (e.status == smf::Meta && e.metaType == smf::TempoChange) {
            if (e.payload.size() < TempoBytes)
                throw Failure("not a readable MIDI file: track " + std::to_string(track) + ": a tempo change of " +
                              std::to_string(e.payload.size()) + " bytes, where 3 are needed");
            auto b = [&](size_t i) { return uint32_t(uint8_t(e.payload[i])); };
            if (uint32_t us = b(0) << 16 | b(1) << 8 | b(2))  // a tempo of 0 cannot be played: left out
                timing.push_back({e.tick, track, us});
        } else if (e.status == smf::Meta && e.metaType == smf::TimeSignature &&
                   e.payload.size() >= TimeSignatureBytes) {
            timing.push_back({e.tick, track, 0});
        }
    }

    // A note held in memory: what take makes of its note-on and note-off.
    void take(int track, const smf::HeldNote& n)
    {
        lastTick = std::max({lastTick, n.on, n.off});
        if (n.velocity > 0)
            strike(track, n.channel + 1, n.key);
    }

private:
    void strike(int track, int channel, int key)
    {
        if (!last || last->part.track != track || last->part.channel != channel) {
            last = &struck[{track, channel}];
            last->part = {track, channel};
        }
        last->lowestKey = last->notes ? std::min(last->lowestKey, key) : key;
        last->highestKey = last->notes ? std::max(last->highestKey, key) : key;
        ++last->notes;
        last->meanKey += key;  // a sum until struckParts
    }
};

// What a file says besides its notes, from a first reading. The notes are
// read again whenever they are wanted (forEachNote), from the file's bytes
// or from its tracks held in memory, so that only the notes of the parts
// taken are ever held.
struct Score {
    std::string_view bytes;
    const smf::Tracks* held = nullptr;  // or these
    TempoMap tempo;
    int64_t endMs = 0;  // the last event of any kind
    int tracks = 0;
    std::map<int, std::string> names;                   // a track's first name
    std::map<std::pair<int, int>, int> programs;        // a track and channel's first program
    std::map<std::pair<int, int>, PartSummary> struck;  // each part with notes: its notes and range of keys
};

Score scoreOf(FirstReading&& first, uint16_t ticksPerQuarter, int tracks)
{
    TempoMap tempo(ticksPerQuarter, std::move(first.timing));
    int64_t endMs = tempo.milliseconds(first.lastTick);
    return {{},
            nullptr,
            std::move(tempo),
            endMs,
            tracks,
            std::move(first.names),
            std::move(first.programs),
            std::move(first.struck)};
}

// A note-on or note-off as the import takes it; a note-on of velocity 0 is a note-off.
bool isNote(const smf::Event& e) { return (e.status & 0xE0) == smf::NoteOff; }  // 0x8n and 0x9n

NoteEvent noteOf(const Score& score, int track, const smf::Event& e)
{
    return {score.tempo.milliseconds(e.tick), track, (e.status & 0x0F) + 1, e.data[0],
            (e.status & 0xF0) == smf::NoteOn && e.data[1] > 0};
}

Score readScore(std::string_view bytes)
{
    FirstReading first;
    smf::Header header = smf::read(bytes, [&](int track, const smf::Event& e) { first.take(track, e); });
    Score score = scoreOf(std::move(first), header.ticksPerQuarter, header.tracks);
    score.bytes = bytes;
    return score;
}

Score readScore(const smf::Tracks& held)
{
    FirstReading first;
    // What the first reading takes of the notes does not hang on their order.
    for (size_t t = 0; t < held.tracks.size(); ++t)
        held.tracks[t].forEachUnordered([&](const auto& e) { first.take(int(t + 1), e); });
    Score score = scoreOf(std::move(first), held.ticksPerQuarter, int(held.tracks.size()));
    score.held = &held;
    return score;
}

// Every note-on and note-off of the file at its time, track after track,
// each track's in time order.
template <class OnNote>
void forEachNote(const Score& score, OnNote&& onNote)
{
    if (score.held) {
        for (size_t t = 0; t < score.held->tracks.size(); ++t)
            score.held->tracks[t].forEachEvent([&](const smf::Event& e) {
                if (isNote(e))
                    onNote(noteOf(score, int(t + 1), e));
            });
        return;
    }
    smf::read(score.bytes, [&](int track, const smf::Event& e) {
        if (isNote(e))
            onNote(noteOf(score, track, e));
    });
}

// "track 3, channel 2" for what the user asked for; empty when nothing was.
std::string partText(MidiPart part)
{
    std::string text;
    if (part.track)
        text = "track " + std::to_string(part.track);
    if (part.channel)
        text += (text.empty() ? "channel " : ", channel ") + std::to_string(part.channel);
    return text;
}

// The parts with notes as the first reading found them: their names,
// programs, notes and keys, enough to tell drums and to count the candidates,
// but no share of chords, traits nor score (summaries adds those).
std::vector<PartSummary> struckParts(const Score& score)
{
    std::vector<PartSummary> parts;
    for (const auto& [where, s] : score.struck) {
        parts.push_back(s);
        PartSummary& p = parts.back();
        auto name = score.names.find(where.first);
        p.name = name == score.names.end() ? "" : name->second;
        auto program = score.programs.find(where);
        p.program = program == score.programs.end() ? -1 : program->second;
        p.meanKey /= p.notes;  // the sum of the keys, until here
    }
    return parts;
}

// Each track and channel with notes, summed up.
std::vector<PartSummary> summaries(const Score& score)
{
    struct Sums {
        std::array<int, MidiKeys> held{};
        std::array<int, 12> classes{};   // keys held of each pitch class
        int sounding = 0, distinct = 0;  // keys held, and pitch classes among them
        int64_t lastMs = 0, soundingMs = 0, chordMs = 0;
        MelodyCounter melody;
        BeatRepetition beats;
    };
    std::map<std::pair<int, int>, Sums> parts;
    int64_t firstMs = -1, lastMs = 0;
    std::pair<int, int> last{-1, -1};
    Sums* at = nullptr;  // the part of `last`
    forEachNote(score, [&](const NoteEvent& n) {
        if (n.track != last.first || n.channel != last.second) {
            last = {n.track, n.channel};
            at = &parts[last];
        }
        Sums& p = *at;
        if (p.sounding > 0)
            p.soundingMs += n.ms - p.lastMs;
        if (p.distinct > 1)  // a line doubled at the octave is one line
            p.chordMs += n.ms - p.lastMs;
        p.lastMs = n.ms;
        firstMs = firstMs < 0 ? n.ms : std::min(firstMs, n.ms);
        lastMs = std::max(lastMs, n.ms);
        if (n.on) {
            p.melody.strike(n.ms, n.key);
            p.beats.strike(n.ms, n.key, score.tempo.quarterMs(n.ms));
            ++p.held[n.key];
            ++p.sounding;
            p.distinct += p.classes[size_t(n.key % 12)]++ == 0;
        } else if (p.held[n.key] > 0) {
            p.melody.release(n.ms, n.key);
            --p.held[n.key];
            --p.sounding;
            p.distinct -= --p.classes[size_t(n.key % 12)] == 0;
        }
    });
    // A second reading finds the parts that copy another a little later.
    std::map<std::pair<int, int>, size_t> index;
    for (auto& [where, p] : parts)
        index.emplace(where, index.size());
    MelodyEchoes echoes(parts.size());
    forEachNote(score, [&](const NoteEvent& n) {
        if (n.on)
            echoes.sketch(index[{n.track, n.channel}], n.ms, n.key);
    });
    forEachNote(score, [&](const NoteEvent& n) {
        if (n.on)
            echoes.compare(index[{n.track, n.channel}], n.ms, n.key);
    });
    // The notes, keys, names and programs are the first reading's.
    std::vector<PartSummary> out = struckParts(score);
    double pieceMs = double(lastMs - firstMs);
    for (PartSummary& s : out) {
        std::pair<int, int> where{s.part.track, s.part.channel};
        const Sums& p = parts[where];
        s.polyphonic = p.soundingMs ? double(p.chordMs) / double(p.soundingMs) : 0;
        s.traits = p.melody.traits();
        s.traits.sounding = pieceMs > 0 ? double(p.soundingMs) / pieceMs : 1;
        s.traits.perSecond = pieceMs > 0 ? s.traits.onsets * 1000.0 / pieceMs : 0;
        s.traits.chords = s.polyphonic;
        s.traits.echo = echoes.echo(index[where]);
        s.traits.riff = p.beats.share();
        s.traits.beatsApart = p.beats.beatsApart();
        s.traits.named = melodyNamed(s.name, s.program, s.polyphonic);
    }
    std::vector<MelodyTraits*> melodic;
    for (PartSummary& s : out)
        if (s.part.channel != DrumChannel)
            melodic.push_back(&s.traits);
    compareParts(melodic);
    for (PartSummary& s : out)
        s.score = melodyScore(s.traits);
    return out;
}

}  // namespace

// General MIDI's percussive programs that play no tune (from 0): agogo,
// woodblock, taiko drum, melodic tom, synth drum, reverse cymbal; tinkle bell
// and steel drums play tunes.
bool isDrums(const PartSummary& s)
{
    constexpr int Agogo = 113, SteelDrums = 114, ReverseCymbal = 119;
    constexpr int LowestDrumKey = 35, HighestDrumKey = 81;  // the drum map's keys
    constexpr int DrumStrokes = 16;                         // a beat struck on one key, not a tune's few repeated notes
    bool drumProgram = s.program >= Agogo && s.program <= ReverseCymbal && s.program != SteelDrums;
    bool drumKey = s.notes >= DrumStrokes && s.lowestKey == s.highestKey && s.lowestKey >= LowestDrumKey &&
                   s.highestKey <= HighestDrumKey;
    return s.part.channel == DrumChannel || drumProgram || drumKey;
}

namespace {

void checkTrack(const Score& score, int track)
{
    if (track < 0 || track > score.tracks)
        throw Failure("no track " + std::to_string(track) + ": the file has tracks 1 to " +
                      std::to_string(score.tracks));
}

void checkChannel(int channel)
{
    if (channel < 0 || channel > Channels)
        throw Failure("no channel " + std::to_string(channel) + ": channels are 1 to 16");
}

// The parts of `parts` the import may take for `part`: those it names, and
// of them drums only when their channel is asked for, as they have no pitch
// to follow; `drumsLeftOut` is the channel of drums passed over, or 0.
std::vector<const PartSummary*> candidatesOf(const std::vector<PartSummary>& parts, MidiPart part, int& drumsLeftOut)
{
    std::vector<const PartSummary*> candidates;
    drumsLeftOut = 0;
    for (const PartSummary& s : parts) {
        if ((part.track && s.part.track != part.track) || (part.channel && s.part.channel != part.channel))
            continue;
        if (!part.channel && isDrums(s))
            drumsLeftOut = s.part.channel;
        else
            candidates.push_back(&s);
    }
    return candidates;
}

// The part of `parts` (the file's summaries) that becomes the line: the one
// asked for, or the candidate most like a melody.
PartSummary choosePart(const Score& score, const std::vector<PartSummary>& parts, MidiPart part)
{
    checkTrack(score, part.track);
    checkChannel(part.channel);
    int drumsLeftOut = 0;
    std::vector<const PartSummary*> candidates = candidatesOf(parts, part, drumsLeftOut);
    if (candidates.empty()) {
        std::string where = partText(part);
        throw Failure("no notes" + (where.empty() ? "" : " on " + where) +
                      (drumsLeftOut ? ", only drums on channel " + std::to_string(drumsLeftOut) + " (which --channel " +
                                          std::to_string(drumsLeftOut) + " takes)"
                                    : ""));
    }
    return **std::max_element(candidates.begin(), candidates.end(), [](const PartSummary* a, const PartSummary* b) {
        return a->score != b->score ? a->score < b->score : a->notes < b->notes;
    });
}

// The highest voice of the parts taken as the records of one line, from its
// first note on unless the silence before it is kept; `what` names the parts
// in a refusal. A note-off ends the earliest note of its key still sounding;
// a note never let go lasts to the end of the file.
ImportedPart importLine(const Score& score, std::vector<PartSummary> taken, const ImportOptions& options,
                        const std::string& what)
{
    std::vector<PartNote> notes;
    size_t expected = 0;
    for (const PartSummary& s : taken)
        expected += size_t(s.notes);
    notes.reserve(expected);
    std::pair<int, int> lastPart{-1, -1};
    int part = -1;  // of lastPart, in taken
    auto partOf = [&](int track, int channel) {
        if (track != lastPart.first || channel != lastPart.second) {
            lastPart = {track, channel};
            auto s = std::find_if(taken.begin(), taken.end(), [&](const PartSummary& s) {
                return s.part.track == track && s.part.channel == channel;
            });
            part = s == taken.end() ? -1 : int(s - taken.begin());
        }
        return part;
    };
    if (score.held && std::all_of(score.held->tracks.begin(), score.held->tracks.end(),
                                  [](const smf::HeldTrack& t) { return t.notesApart(); })) {
        // Each note-off ends its own note-on: the notes as they are held, in
        // the order of their note-ons.
        for (size_t t = 0; t < score.held->tracks.size(); ++t)
            score.held->tracks[t].forEachNoteByStart([&](const smf::HeldNote& h) {
                if (partOf(int(t + 1), h.channel + 1) < 0)
                    return;
                PartNote& note = notes.emplace_back();  // filled in place, a field at a time
                note.startMs = score.tempo.milliseconds(h.on);
                note.endMs = score.tempo.milliseconds(h.off);
                note.key = h.key;
                note.part = part;
            });
    } else {
        // A part and key's notes not let go, oldest first: the first and last,
        // and from each the next (`later`, beside `notes`).
        constexpr size_t None = SIZE_MAX;
        struct Open {
            size_t first = None, last = None;
        };
        std::vector<std::array<Open, MidiKeys>> sounding(taken.size());
        std::vector<size_t> later;
        later.reserve(expected);
        forEachNote(score, [&](const NoteEvent& n) {
            if (partOf(n.track, n.channel) < 0)
                return;
            Open& open = sounding[size_t(part)][size_t(n.key)];
            if (n.on) {
                (open.last == None ? open.first : later[open.last]) = notes.size();
                open.last = notes.size();
                notes.push_back({n.ms, score.endMs, n.key, part});
                later.push_back(None);
            } else if (open.first != None) {
                notes[open.first].endMs = n.ms;
                open.first = later[open.first];
                if (open.first == None)
                    open.last = None;
            }
        });
    }
    Line line = lineOf(std::move(notes), {.keepGrace = options.keepGrace,
                                          .keepSilence = options.keepSilence,
                                          .quarterMs = [&](int64_t ms) { return score.tempo.quarterMs(ms); }});
    if (line.records.empty())
        throw Failure("no note on " + what + " that the speaker can sound (all below " +
                      std::to_string(LowestFrequencyHz) + " Hz or shorter than a millisecond)");
    return {Piece{std::move(line.records), ""}, std::move(taken), line.droppedMs};
}

}  // namespace

namespace {

std::vector<PartSummary> listParts(const Score& score)
{
    std::vector<PartSummary> parts = summaries(score);
    bool melodic = std::any_of(parts.begin(), parts.end(), [](const PartSummary& s) { return !isDrums(s); });
    if (melodic) {
        MidiPart taken = choosePart(score, parts, {}).part;
        for (PartSummary& s : parts)
            s.taken = s.part.track == taken.track && s.part.channel == taken.channel;
    }
    return parts;
}

ImportedPart importMidi(const Score& score, MidiPart part, const ImportOptions& options)
{
    // Only a choice among parts needs their traits, which take more readings.
    std::vector<PartSummary> parts = struckParts(score);
    int drumsLeftOut = 0;
    if (candidatesOf(parts, part, drumsLeftOut).size() > 1)
        parts = summaries(score);
    PartSummary taken = choosePart(score, parts, part);
    taken.taken = true;
    return importLine(score, {taken}, options, partText(taken.part));
}

ImportedPart importSkyline(const Score& score, const std::vector<int>& tracks, const std::vector<int>& channels,
                           const ImportOptions& options)
{
    for (int track : tracks)
        checkTrack(score, track);
    for (int channel : channels)
        checkChannel(channel);
    auto among = [](const std::vector<int>& values, int value) {
        return std::find(values.begin(), values.end(), value) != values.end();
    };
    std::vector<PartSummary> taken;
    int drumsLeftOut = 0;  // the channel of drums passed over
    for (PartSummary& s : struckParts(score)) {
        if (!tracks.empty() && !among(tracks, s.part.track))
            continue;
        if (channels.empty() && isDrums(s)) {
            drumsLeftOut = s.part.channel;
        } else if (channels.empty() || among(channels, s.part.channel)) {
            s.taken = true;
            taken.push_back(s);
        }
    }
    if (taken.empty())
        throw Failure(
            "no notes on the parts asked for" +
            (drumsLeftOut ? " but drums (which --channel " + std::to_string(drumsLeftOut) + " takes)" : std::string()));
    return importLine(score, taken, options, "the parts taken");
}

}  // namespace

std::vector<PartSummary> listParts(std::string_view bytes) { return listParts(readScore(bytes)); }

std::vector<PartSummary> listParts(const smf::Tracks& held) { return listParts(readScore(held)); }

ImportedPart importMidi(std::string_view bytes, MidiPart part, const ImportOptions& options)
{
    return importMidi(readScore(bytes), part, options);
}

ImportedPart importMidi(const smf::Tracks& held, MidiPart part, const ImportOptions& options)
{
    return importMidi(readScore(held), part, options);
}

ImportedPart importSkyline(std::string_view bytes, const std::vector<int>& tracks, const std::vector<int>& channels,
                           const ImportOptions& options)
{
    return importSkyline(readScore(bytes), tracks, channels, options);
}

ImportedPart importSkyline(const smf::Tracks& held, const std::vector<int>& tracks, const std::vector<int>& channels,
                           const ImportOptions& options)
{
    return importSkyline(readScore(held), tracks, channels, options);
}

}  // namespace formats
