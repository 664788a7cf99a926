#include "mus/midi.h"

// smf.h includes glib.h inside its extern "C" block, where glib's C++
// templates do not compile; included first, glib's guard keeps it out there.
#include <glib.h>
#include <smf.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "mus/files.h"
#include "mus/midi_shape.h"
#include "mus/pitch.h"
#include "platform/console/console.h"

namespace mus {

namespace {

constexpr int Channels = 16;
constexpr int DrumChannel = 10;
constexpr int Keys = 128;
constexpr int MidiKeyOfC0 = 12;
constexpr int Silence = -1;               // a segment's key when nothing sounds
constexpr int64_t LongestRecord = 65535;  // a record's length field
constexpr NOTEREC Rest{0, RestNote, 0, 0};

// One note-on or note-off of the file, at its time rounded to the millisecond.
struct NoteEvent {
    int64_t ms;
    int track;
    int channel;  // 1 to 16
    int key;
    bool on;
};

// The notes of a file in time order, and where the file ends.
struct Score {
    std::vector<NoteEvent> notes;
    int64_t endMs = 0;  // the last event of any kind
    int tracks = 0;
};

// A stretch of the line: one key from start to end, or silence.
struct Segment {
    int64_t startMs;
    int64_t endMs;
    int key;  // Silence when nothing sounds
};

// The speaker as the records emitted so far leave it under mbeep's rules,
// and the time the next record starts.
struct Playback {
    std::vector<NOTEREC> records;
    uint16_t lastfreq = 0;
    uint16_t sounding = 0;  // 0: silent
    int64_t atMs = 0;
};

// libsmf tells its troubles through glib's log. For as long as this lives
// they are kept, the last one for the failure text, instead of printed.
class LibraryLog {
public:
    LibraryLog()
    {
        id = g_log_set_handler("libsmf", GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                               keep, this);
    }
    ~LibraryLog() { g_log_remove_handler("libsmf", id); }
    LibraryLog(const LibraryLog&) = delete;
    LibraryLog& operator=(const LibraryLog&) = delete;

    // The last message without libsmf's "SMF error: " and its full stop.
    std::string reason() const
    {
        std::string text = last;
        for (const char* prefix : {"SMF error: ", "SMF warning: "})
            if (text.rfind(prefix, 0) == 0)
                text.erase(0, std::strlen(prefix));
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text.empty() ? "libsmf cannot read it" : text;
    }

private:
    static void keep(const gchar*, GLogLevelFlags, const gchar* message, gpointer self)
    {
        static_cast<LibraryLog*>(self)->last = message ? message : "";
    }

    guint id = 0;
    std::string last;
};

// An event's time in whole milliseconds, rounded from the absolute seconds so
// that no error adds up along the piece.
int64_t millisecondsOf(const smf_event_t* event) { return std::llround(event->time_seconds * 1000); }

// A note-on or note-off of a channel message; a note-on of velocity 0 is a
// note-off.
bool noteEvent(const smf_event_t* event, NoteEvent& note)
{
    if (event->midi_buffer_length < 3)
        return false;
    int kind = event->midi_buffer[0] & 0xF0;
    if (kind != 0x80 && kind != 0x90)
        return false;
    note.track = event->track_number;
    note.channel = (event->midi_buffer[0] & 0x0F) + 1;
    note.key = event->midi_buffer[1];
    note.on = kind == 0x90 && event->midi_buffer[2] > 0;
    note.ms = millisecondsOf(event);
    return true;
}

// Every note of the file through libsmf, whose event times already follow
// the tempo changes.
Score readScore(const std::string& bytes)
{
    LibraryLog log;
    std::unique_ptr<smf_t, decltype(&smf_delete)> smf(
        smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size())), smf_delete);
    if (!smf)
        throw Failure("not a readable MIDI file: " + log.reason());
    Score score;
    score.tracks = smf->number_of_tracks;
    while (smf_event_t* event = smf_get_next_event(smf.get())) {
        score.endMs = std::max(score.endMs, millisecondsOf(event));
        NoteEvent note;
        if (noteEvent(event, note))
            score.notes.push_back(note);
    }
    return score;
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

// The track and channel that become the line: the ones asked for, or among
// those allowed the pair with the most note-ons. Drums on channel 10 have no
// pitch to follow, so they are taken only when channel 10 is asked for.
MidiPart choosePart(const Score& score, MidiPart part)
{
    if (part.track < 0 || part.track > score.tracks)
        throw Failure("no track " + std::to_string(part.track) + ": the file has tracks 1 to " +
                      std::to_string(score.tracks));
    if (part.channel < 0 || part.channel > Channels)
        throw Failure("no channel " + std::to_string(part.channel) + ": channels are 1 to 16");
    std::map<std::pair<int, int>, int> strikes;
    bool drumsLeftOut = false;
    for (const NoteEvent& n : score.notes) {
        if (!n.on || (part.track && n.track != part.track) || (part.channel && n.channel != part.channel))
            continue;
        if (!part.channel && n.channel == DrumChannel)
            drumsLeftOut = true;
        else
            ++strikes[{n.track, n.channel}];
    }
    if (strikes.empty()) {
        std::string where = partText(part);
        throw Failure("no notes" + (where.empty() ? "" : " on " + where) +
                      (drumsLeftOut ? ", only drums on channel 10 (which --channel 10 takes)" : ""));
    }
    auto busiest = std::max_element(strikes.begin(), strikes.end(),
                                    [](const auto& a, const auto& b) { return a.second < b.second; });
    return {busiest->first.first, busiest->first.second};
}

// The record that sounds a MIDI key (key 69 is A4).
NOTEREC recordOf(int key)
{
    Pitch pitch;
    if (!pitchOf(key - MidiKeyOfC0, pitch))
        throw Failure("key " + std::to_string(key) + " lies outside the note file's octaves");
    return {pitch.octave, pitch.note, 0, 0};
}

uint16_t frequencyOf(const NOTEREC& record) { return get_note_freq(record.note, record.octave); }

// The highest key held down that the speaker can sound; a key the speaker
// cannot sound is silence, and every key below it is lower still.
int highestAudible(const std::array<int, Keys>& held)
{
    for (int key = Keys - 1; key >= 0; --key)
        if (held[key] > 0)
            return frequencyOf(recordOf(key)) >= LowestFrequencyHz ? key : Silence;
    return Silence;
}

// The highest voice from moment to moment ("skyline"): stretches of one key
// or of silence. Events of the same millisecond count as one moment. A key
// struck again while it is the highest starts a new stretch, so that a
// repeated note is heard twice; a key struck twice is held until both are let
// go. The silence after the last note is left out; the one before the first
// is kept.
std::vector<Segment> skyline(const std::vector<NoteEvent>& notes, int64_t endMs)
{
    std::array<int, Keys> held{};
    std::vector<Segment> line{{0, 0, Silence}};
    for (size_t i = 0; i < notes.size();) {
        int64_t ms = notes[i].ms;
        std::bitset<Keys> struck;
        for (; i < notes.size() && notes[i].ms == ms; ++i) {
            const NoteEvent& n = notes[i];
            if (n.on) {
                ++held[n.key];
                struck.set(n.key);
            } else if (held[n.key] > 0) {
                --held[n.key];
            }
        }
        int top = highestAudible(held);
        if (top != line.back().key || (top != Silence && struck[top])) {
            line.back().endMs = ms;
            line.push_back({ms, ms, top});
        }
    }
    line.back().endMs = endMs;  // a note never let go lasts to the end of the file
    std::erase_if(line, [](const Segment& s) { return s.endMs == s.startMs; });
    if (!line.empty() && line.back().key == Silence)
        line.pop_back();
    return line;
}

// mbeep's 10 ms of silence before a frequency that repeats the last one.
int64_t gapBefore(const Playback& play, uint16_t freq) { return freq == play.lastfreq ? RepeatGapMs : 0; }

// Appends a record and plays it as mbeep does: a repeated frequency silences
// first, and a frequency of 18 Hz or less leaves the speaker as it is.
void append(Playback& play, NOTEREC record, int64_t length)
{
    record.length = static_cast<uint16_t>(length);
    uint16_t freq = frequencyOf(record);
    int64_t gap = gapBefore(play, freq);
    if (gap)
        play.sounding = 0;
    if (freq >= LowestFrequencyHz)
        play.sounding = freq;
    play.atMs += gap + length;
    play.lastfreq = freq;
    play.records.push_back(record);
}

// A tone from where the records stand until untilMs; a repeat of the last
// frequency loses its first 10 ms to mbeep's gap. Beyond the longest record
// the tone rings on through a rest, then through itself again: after the rest
// lastfreq is 0, so it goes on with no gap.
void playTone(Playback& play, const NOTEREC& note, int64_t untilMs)
{
    int64_t left = std::max<int64_t>(untilMs - play.atMs - gapBefore(play, frequencyOf(note)), 0);
    NOTEREC next = note;
    do {
        int64_t length = std::min(left, LongestRecord);
        append(play, next, length);
        left -= length;
        next = next.note == RestNote ? note : Rest;
    } while (left > 0);
}

// Silence from where the records stand until untilMs. A sounding tone takes
// two rests to stop: the first clears lastfreq (unless a rest already did),
// the second, repeating 0, switches the speaker off; every rest after that
// costs 10 ms more than its length. A silence too short for that leaves the
// tone ringing through one rest, or, when the next tone repeats the
// frequency, nothing at all: that tone's own gap is the break. A silence that
// a rest does not fit into is left out.
void playSilence(Playback& play, int64_t untilMs, uint16_t nextFreq)
{
    if (play.sounding && play.lastfreq) {
        int64_t left = untilMs - play.atMs;
        if (left < RepeatGapMs) {
            if (left > 0 && play.sounding != nextFreq)
                append(play, Rest, left);
            return;
        }
        append(play, Rest, 0);
    }
    for (int64_t left; (left = untilMs - play.atMs) > 0;) {
        int64_t gap = gapBefore(play, 0);
        if (left < gap)
            break;
        int64_t span = std::min(left, LongestRecord + gap);
        if (left - span > 0 && left - span < gap)
            span -= gap;  // so that the last rest has room for its gap
        append(play, Rest, span - gap);
    }
}

// The records of the line, each tone and each silence starting at its time
// in the file as far as mbeep's rules allow.
std::vector<NOTEREC> play(const std::vector<Segment>& line)
{
    Playback playback;
    for (size_t i = 0; i < line.size(); ++i) {
        const Segment& s = line[i];
        if (s.key != Silence)
            playTone(playback, recordOf(s.key), s.endMs);
        else
            playSilence(playback, s.endMs, i + 1 < line.size() ? frequencyOf(recordOf(line[i + 1].key)) : 0);
    }
    return playback.records;
}

}  // namespace

Piece importMidi(const std::string& path, MidiPart part)
{
    std::string bytes = readWhole(path);  // the shape check and libsmf both read it from memory
    if (bytes.size() > size_t(INT_MAX))
        throw Failure("not a readable MIDI file: too large");
    checkMidiShape(bytes);
    Score score = readScore(bytes);
    MidiPart chosen = choosePart(score, part);
    std::vector<NoteEvent> notes;
    std::copy_if(score.notes.begin(), score.notes.end(), std::back_inserter(notes),
                 [&](const NoteEvent& n) { return n.track == chosen.track && n.channel == chosen.channel; });
    std::vector<Segment> line = skyline(notes, score.endMs);
    if (line.empty())
        throw Failure("no note on " + partText(chosen) +
                      " that the speaker can sound (all below 19 Hz or shorter than a millisecond)");
    return Piece{play(line), ""};
}

}  // namespace mus
