#include "formats/line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "formats/failure.h"
#include "formats/order.h"
#include "formats/piece.h"
#include "formats/pitch.h"
#include "music/timeline.h"
#include "platform/console/console.h"

namespace formats {

namespace {

constexpr int Silence = -1;               // a segment's key when nothing sounds
constexpr int UnheardKey = 14;            // D0, 18 Hz: a tone the speaker does not sound
constexpr int64_t LongestRecord = 65535;  // a record's length field
// At most a tenth of its strokes chords: a part of one line, whose notes each
// end where the next begins however long the player holds them.
constexpr double OneLineChords = 0.1;
constexpr int64_t LegatoMs = 300;      // a chorded part's note held longer than this into the next is meant so
constexpr int64_t LegatoJoinMs = 15;   // a note starting this soon after another ends follows it
constexpr size_t HeldOverOnsets = 64;  // how far a held note is followed to where it ends
constexpr int64_t StrumMs = 30;        // notes struck within this of each other are one chord
constexpr int64_t GraceMs = 50;        // an ornament is shorter than this...
constexpr int GraceStep = 2;           // ...leads by a step...
constexpr int64_t GraceJoinMs = 15;    // ...straight into the next note...
constexpr int64_t GraceRatio = 4;      // ...which is longer by this much at least

// A stretch of the line: one key from start to end, or silence.
struct Segment {
    int64_t startMs;
    int64_t endMs;
    int key;              // Silence when nothing sounds
    bool struck = false;  // the key starts here, rather than coming back from under a higher one
};

// The records emitted so far, and the speaker's timeline as they leave it
// when played from the line's start.
struct Playback {
    std::vector<NOTEREC> records;
    int64_t startMs = 0;
    music::ToneTimeline timeline;

    int64_t atMs() const { return startMs + timeline.atMs(); }
};

// The notes of each part, in the order they start (the lower key first).
std::map<int, std::vector<PartNote>> byPart(std::vector<PartNote> notes)
{
    std::map<int, std::vector<PartNote>> parts;
    if (!notes.empty() &&
        std::all_of(notes.begin(), notes.end(), [&](const PartNote& n) { return n.part == notes.front().part; }))
        parts[notes.front().part] = std::move(notes);
    else
        for (const PartNote& n : notes)
            parts[n.part].push_back(n);
    // Mostly they come in order of their starts, only a chord's keys not.
    auto earlier = [](const PartNote& a, const PartNote& b) { return a.startMs < b.startMs; };
    auto lower = [](const PartNote& a, const PartNote& b) { return a.key < b.key; };
    for (auto& [part, own] : parts) {
        if (!std::is_sorted(own.begin(), own.end(), earlier))
            std::stable_sort(own.begin(), own.end(), earlier);
        for (auto from = own.begin(); from != own.end();) {
            auto to = std::find_if(from, own.end(), [&](const PartNote& n) { return n.startMs != from->startMs; });
            if (!std::is_sorted(from, to, lower))
                std::stable_sort(from, to, lower);
            from = to;
        }
    }
    return parts;
}

// Where each onset of a part starts, as indexes into its notes: an onset's
// notes run from one index to the next.
std::vector<size_t> onsetsOf(const std::vector<PartNote>& notes)
{
    std::vector<size_t> onsets;
    onsets.reserve(notes.size() + 1);
    for (size_t i = 0; i < notes.size(); ++i)
        if (i == 0 || notes[i].startMs != notes[i - 1].startMs)
            onsets.push_back(i);
    onsets.push_back(notes.size());
    return onsets;
}

// Ornaments leave the line: a lone note under GraceMs that leads by a step,
// straight on, into a note GraceRatio times as long at least. The onsets
// (onsetsOf the notes) become those of the notes kept: an ornament is an
// onset of its own between two others.
void dropGraces(std::vector<PartNote>& notes, std::vector<size_t>& onsets)
{
    // An onset is judged on notes and onsets still where they stood: the kept
    // ones move only to places before it.
    size_t kept = 0, keptOnsets = 0;
    for (size_t o = 0; o + 1 < onsets.size(); ++o) {
        size_t from = onsets[o], to = onsets[o + 1];
        if (o + 2 < onsets.size() && to - from == 1) {
            const PartNote& g = notes[onsets[o]];
            const PartNote& next = notes[onsets[o + 2] - 1];  // the top of the next onset
            int64_t length = g.endMs - g.startMs;
            int step = std::abs(next.key - g.key);
            if (length < GraceMs && next.startMs - g.endMs <= GraceJoinMs && step >= 1 && step <= GraceStep &&
                next.endMs - next.startMs >= GraceRatio * length)
                continue;
        }
        onsets[keptOnsets++] = kept;
        for (size_t i = from; i < to; ++i)
            if (kept++ != i)
                notes[kept - 1] = notes[i];
    }
    onsets[keptOnsets++] = kept;
    onsets.resize(keptOnsets);
    notes.resize(kept);
}

// A note held into the next ends where the next starts, so that the next is
// heard at its time: always in a part of one line, in a part of chords where
// the next would be the top once the held one ends.
void endHeldNotes(std::vector<PartNote>& notes, const std::vector<size_t>& onsets)
{
    size_t strokes = 0, chords = 0;  // a chord's notes strummed one after another are one stroke
    for (size_t o = 0, next; o + 1 < onsets.size(); o = next) {
        for (next = o + 1;
             next + 1 < onsets.size() && notes[onsets[next]].startMs - notes[onsets[o]].startMs < StrumMs;)
            ++next;
        ++strokes;
        chords += onsets[next] - onsets[o] > 1;
    }
    if (double(chords) <= OneLineChords * double(strokes)) {
        // A note held over later ones that end before it is held on purpose, above
        // them; it ends at the first one it does not outlast. (The later onsets'
        // notes still end where they did: only the earlier ones are cut.)
        auto outlasts = [&](size_t onset, int64_t endMs) {
            return std::any_of(notes.begin() + ptrdiff_t(onsets[onset]), notes.begin() + ptrdiff_t(onsets[onset + 1]),
                               [&](const PartNote& n) { return n.endMs > endMs; });
        };
        for (size_t o = 0; o + 2 < onsets.size(); ++o)
            for (size_t i = onsets[o]; i < onsets[o + 1]; ++i)
                for (size_t later = o + 1; later + 1 < onsets.size() && later <= o + HeldOverOnsets &&
                                           notes[onsets[later]].startMs < notes[i].endMs;
                     ++later)
                    if (outlasts(later, notes[i].endMs)) {
                        notes[i].endMs = notes[onsets[later]].startMs;
                        break;
                    }
        return;
    }
    // Chords: a higher note held into a new top is cut where the new one starts
    // only when the new one would be the top once it ends, briefly after. A key
    // struck again while it sounds is one note to the longest end, so that at
    // most one note a key sounds.
    std::array<int, MidiKeys> sounding;
    sounding.fill(-1);
    for (size_t o = 0; o + 1 < onsets.size(); ++o) {
        int64_t now = notes[onsets[o]].startMs;
        for (size_t i = onsets[o]; i < onsets[o + 1]; ++i) {
            int& before = sounding[notes[i].key];
            if (before >= 0 && notes[before].endMs > now) {
                notes[i].endMs = std::max(notes[i].endMs, notes[before].endMs);
                notes[before].endMs = now;
            }
            before = int(i);
        }
        const PartNote& top = notes[onsets[o + 1] - 1];
        for (int key = top.key + 1; key < MidiKeys; ++key) {
            if (sounding[key] < 0)
                continue;
            PartNote& held = notes[sounding[key]];
            int64_t overlap = held.endMs - now;
            if (overlap <= 0 || overlap > LegatoMs || top.endMs - held.endMs <= overlap)
                continue;
            bool higherNext = false;
            for (size_t j = onsets[o + 1];
                 j < notes.size() && notes[j].startMs <= held.endMs + LegatoJoinMs && !higherNext; ++j)
                higherNext = notes[j].key > top.key;
            if (!higherNext)
                held.endMs = now;
        }
    }
}

// What a record of a MIDI key (key 69 is A4) holds, and its frequency.
struct Tone {
    Pitch pitch;
    uint16_t frequency;
};

constexpr Tone Rest{{0, RestNote}, 0};

// The tones of the keys, looked up once for a line.
class Tones {
public:
    Tones()
    {
        for (int key = 0; key < MidiKeys; ++key)
            tones[size_t(key)] = {pitchOfKey(key), frequencyOfKey(key)};
    }

    const Tone& of(int key) const
    {
        if (key < 0 || key >= MidiKeys)
            throw Failure("key " + std::to_string(key) + " lies outside the note file's octaves");
        return tones[size_t(key)];
    }

    // The highest key held down, `top` (-1: none), if the speaker can sound
    // it; a key the speaker cannot sound is silence, and every key below it
    // is lower still.
    int audible(int top) const { return top >= 0 && tones[size_t(top)].frequency >= LowestFrequencyHz ? top : Silence; }

private:
    std::array<Tone, MidiKeys> tones;
};

// The highest voice from moment to moment ("skyline"): stretches of one key
// or of silence. Notes starting or ending at the same millisecond count as
// one moment. A key struck again while it is the highest starts a new
// stretch, so that a repeated note is heard twice; a key struck twice is held
// until both notes end. The silence after the last note is left out; the one
// before the first is kept.
std::vector<Segment> skyline(const std::vector<PartNote>& notes, const Tones& tones)
{
    // The starts and the ends, each walked in time order: through the notes
    // where they stand in it (as one part's starts do), else through their
    // order sorted. What a moment does to the keys held does not hang on the
    // order within it.
    std::vector<uint32_t> starts = orderBy(notes, &PartNote::startMs), ends = orderBy(notes, &PartNote::endMs);
    auto nth = [&](const std::vector<uint32_t>& sorted, size_t k) -> const PartNote& {
        return nthIn(notes, sorted, k);
    };
    std::array<int, MidiKeys> held{};
    static_assert(MidiKeys == 2 * 64);
    std::array<uint64_t, 2> down{};  // a bit for each key held down
    auto hold = [&](int key, int by) {
        held[key] += by;
        uint64_t bit = uint64_t(1) << (key & 63);
        down[key >> 6] = held[key] > 0 ? down[key >> 6] | bit : down[key >> 6] & ~bit;
    };
    std::vector<Segment> line{{0, 0, Silence}};
    line.reserve(2 * notes.size() + 1);
    for (size_t s = 0, e = 0; s < notes.size() || e < notes.size();) {
        int64_t ms = std::min(s < notes.size() ? nth(starts, s).startMs : INT64_MAX,
                              e < notes.size() ? nth(ends, e).endMs : INT64_MAX);
        std::bitset<MidiKeys> struck;
        for (; e < notes.size() && nth(ends, e).endMs == ms; ++e)
            hold(nth(ends, e).key, -1);
        for (; s < notes.size() && nth(starts, s).startMs == ms; ++s) {
            int key = nth(starts, s).key;
            hold(key, 1);
            struck.set(key);
        }
        int highest = down[1] ? 127 - std::countl_zero(down[1]) : 63 - std::countl_zero(down[0]);  // -1: none
        int top = tones.audible(highest);
        bool strikes = top != Silence && struck[top];
        if (top != line.back().key || strikes) {
            line.back().endMs = ms;
            Segment& next = line.emplace_back();  // filled in place, a field at a time
            next.startMs = next.endMs = ms;
            next.key = top;
            next.struck = strikes;
        }
    }
    std::erase_if(line, [](const Segment& s) { return s.endMs == s.startMs; });
    if (!line.empty() && line.back().key == Silence)
        line.pop_back();
    return line;
}

// What the ear takes for the tune: a held note that comes back between two
// notes for less than a quarter note is silence (the tune's breath, not a
// note to strike again), as are held notes that come back after the last one
// for less than a quarter note in all, and one that comes back for less than
// a gap one hears; and a silence too short to hear is the tone before ringing on.
void asHeard(std::vector<Segment>& line, const LineSettings& settings)
{
    auto comesBack = [&](size_t i) { return line[i].key != Silence && !line[i].struck && line[i - 1].key != Silence; };
    auto underAQuarter = [&](int64_t startMs, int64_t endMs) {
        return double(endMs - startMs) < settings.quarterMs(startMs);
    };
    size_t tail = line.size();  // where the notes coming back after the last one start
    while (tail > 1 && comesBack(tail - 1))
        --tail;
    bool tailHeard = tail == line.size() || !underAQuarter(line[tail].startMs, line.back().endMs);
    for (size_t i = 1; i < line.size(); ++i) {
        Segment& s = line[i];
        bool beforeNote = i + 1 < line.size() && line[i + 1].struck;
        if (comesBack(i) && ((beforeNote && underAQuarter(s.startMs, s.endMs)) || s.endMs - s.startMs < RepeatGapMs ||
                             (i >= tail && !tailHeard)))
            s.key = Silence;
    }
    size_t kept = 0;  // silences side by side become one
    for (size_t i = 0; i < line.size(); ++i) {
        if (kept && line[i].key == Silence && line[kept - 1].key == Silence)
            line[kept - 1].endMs = line[i].endMs;
        else if (kept++ != i)
            line[kept - 1] = line[i];
    }
    line.resize(kept);
    for (size_t i = 1; i + 1 < line.size(); ++i)
        if (line[i].key == Silence && line[i - 1].key != Silence && line[i].endMs - line[i].startMs < RepeatGapMs)
            line[i - 1].endMs = line[i].endMs, line[i].endMs = line[i].startMs;
    std::erase_if(line, [](const Segment& s) { return s.endMs == s.startMs; });
    if (!line.empty() && line.back().key == Silence)
        line.pop_back();
}

// Appends a record of the tone and plays it on the timeline as the viewer
// will. The record is written a field at a time, as it is read.
void append(Playback& play, const Tone& tone, int64_t length)
{
    if (note_file_size_check((play.records.size() + 1) * sizeof(NOTEREC)).refusal == LoadRefusal::TooManyRecords)
        throw tooManyRecords();
    NOTEREC& record = play.records.emplace_back();
    record.octave = tone.pitch.octave;
    record.note = tone.pitch.note;
    record.length = static_cast<uint16_t>(length);
    play.timeline.play(sound_at(record, tone.frequency));
}
// A tone from where the records stand until untilMs; a repeat of the last
// frequency loses its first 10 ms to mbeep's gap. Beyond the longest record
// the tone rings on through a rest, then through itself again: after the rest
// lastfreq is 0, so it goes on with no gap.
void playTone(Playback& play, const Tone& tone, int64_t untilMs)
{
    int64_t left = std::max<int64_t>(untilMs - play.atMs() - play.timeline.gapBefore(tone.frequency), 0);
    bool rest = false;
    do {
        int64_t length = std::min(left, LongestRecord);
        append(play, rest ? Rest : tone, length);
        left -= length;
        rest = !rest;
    } while (left > 0);
}

// Silence from where the records stand until untilMs. A sounding tone takes
// two rests to stop: the first clears lastfreq (unless a rest already did),
// the second, repeating 0, switches the speaker off; every rest after that
// costs 10 ms more than its length. (A silence too short for that is the tone
// ringing on: asHeard leaves none after a tone.) After a rest, a silence
// shorter than a rest's gap is a tone too low to sound, which costs no gap:
// the speaker stays as it is, silent.
void playSilence(Playback& play, const Tones& tones, int64_t untilMs)
{
    const music::ToneTimeline& speaker = play.timeline;
    if (speaker.sounding() && speaker.lastFrequency())
        append(play, Rest, 0);
    for (int64_t left; (left = untilMs - play.atMs()) > 0;) {
        int64_t gap = speaker.gapBefore(0);
        if (left < gap) {
            append(play, tones.of(UnheardKey), left);
            break;
        }
        int64_t span = std::min(left, LongestRecord + gap);
        if (left - span > 0 && left - span < gap)
            span -= gap;  // so that the last rest has room for its gap
        append(play, Rest, span - gap);
    }
}

// The records of the line, each tone and each silence starting at its time
// in the file as far as mbeep's rules allow.
std::vector<NOTEREC> play(const std::vector<Segment>& line, const Tones& tones)
{
    Playback playback;
    playback.records.reserve(line.size());
    playback.startMs = line.front().startMs;
    for (const Segment& s : line) {
        if (s.key != Silence)
            playTone(playback, tones.of(s.key), s.endMs);
        else
            playSilence(playback, tones, s.endMs);
    }
    return std::move(playback.records);
}

}  // namespace

Line lineOf(std::vector<PartNote> notes, const LineSettings& settings)
{
    std::map<int, std::vector<PartNote>> parts = byPart(std::move(notes));
    notes.clear();
    for (auto& [part, own] : parts) {
        std::vector<size_t> onsets = onsetsOf(own);
        if (!settings.keepGrace)
            dropGraces(own, onsets);
        endHeldNotes(own, onsets);
        if (parts.size() == 1)
            notes = std::move(own);
        else
            notes.insert(notes.end(), own.begin(), own.end());
    }
    Tones tones;
    std::vector<Segment> line = skyline(notes, tones);
    asHeard(line, settings);
    if (line.empty())
        return {};
    Line out;
    if (!settings.keepSilence && line.front().key == Silence) {
        out.droppedMs = line.front().endMs;
        line.erase(line.begin());
    }
    out.records = play(line, tones);
    return out;
}

}  // namespace formats
