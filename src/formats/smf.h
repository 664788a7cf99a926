// Standard MIDI files (SMF), read and written: chunks, variable-length
// quantities, running status, sysex and escapes, meta events of any length.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/order.h"

namespace formats::smf {

inline constexpr uint8_t Meta = 0xFF;
inline constexpr uint8_t Sysex = 0xF0;
inline constexpr uint8_t Escape = 0xF7;
inline constexpr uint8_t EndOfTrack = 0x2F;
inline constexpr uint8_t TempoChange = 0x51;
inline constexpr uint8_t TimeSignature = 0x58;

// One event of a track at its tick from the start of the track.
struct Event {
    uint64_t tick = 0;
    uint8_t status = 0;        // 0x80 to 0xEF a channel message, Sysex, Escape, Meta, or a system message
    uint8_t data[2]{};         // the data bytes of a channel or system message
    uint8_t metaType = 0;      // of a meta event
    std::string_view payload;  // the bytes of a meta, sysex or escape event
};

inline constexpr uint8_t NoteOff = 0x80;
inline constexpr uint8_t NoteOn = 0x90;

// A note of a track held in memory: the note-on and note-off it makes.
struct HeldNote {
    uint64_t on = 0, off = 0;  // ticks
    uint8_t channel = 0;       // 0 to 15
    uint8_t key = 0, velocity = 0;
};

// A track held in memory as a reader that makes MIDI of its input makes it:
// its notes apart from its other events, in a third of the room their events
// would take. Its file holds at each tick the other events first, then the
// notes' ends, then their starts, each in the order the notes stand.
class HeldTrack {
public:
    // `others`, in time order, holds no note-on nor note-off.
    HeldTrack(std::vector<Event> others, std::vector<HeldNote> notes);

    size_t events() const { return others.size() + 2 * notes.size(); }

    // Each event of the track once, the others in their order and then each
    // note, which stands for its two: for what does not hang on the order of
    // the notes.
    template <class Each>
    void forEachUnordered(Each&& each) const
    {
        for (const Event& e : others)
            each(e);
        for (const HeldNote& n : notes)
            each(n);
    }

    // Whether each note's note-off, read in the file's order, ends that very
    // note: every note is struck (a velocity above 0) and ends after it starts,
    // and none starts on its channel and key while another sounds there.
    bool notesApart() const { return apart; }

    // Each note in the order of their starts (the order they stand in where
    // two start at one tick), as the file's note-ons come.
    template <class Each>
    void forEachNoteByStart(Each&& each) const
    {
        for (size_t k = 0; k < notes.size(); ++k)
            each(nth(byStart, k));
    }

    // Each event of the track in the order its file holds them, its end left out.
    template <class Each>
    void forEachEvent(Each&& each) const
    {
        size_t other = 0, on = 0, off = 0;
        while (other < others.size() || on < notes.size() || off < notes.size()) {
            uint64_t otherTick = other < others.size() ? others[other].tick : UINT64_MAX;
            uint64_t onTick = on < notes.size() ? nth(byStart, on).on : UINT64_MAX;
            uint64_t offTick = off < notes.size() ? nth(byEnd, off).off : UINT64_MAX;
            if (otherTick <= onTick && otherTick <= offTick)
                each(others[other++]);
            else if (offTick <= onTick)
                each(event(nth(byEnd, off++), false));
            else
                each(event(nth(byStart, on++), true));
        }
    }

private:
    std::vector<Event> others;
    std::vector<HeldNote> notes;
    // The notes in the order of their starts and of their ends (the order
    // they stand in where two fall at one tick); empty where it is theirs.
    std::vector<uint32_t> byStart, byEnd;
    bool apart = true;

    const HeldNote& nth(const std::vector<uint32_t>& order, size_t k) const { return nthIn(notes, order, k); }

    static Event event(const HeldNote& n, bool on)
    {
        Event e;
        e.tick = on ? n.on : n.off;
        e.status = uint8_t((on ? NoteOn : NoteOff) | n.channel);
        e.data[0] = n.key;
        e.data[1] = on ? n.velocity : 0;
        return e;
    }
};

// A file's tracks held in memory: what writeTracks writes, and what the MIDI
// import reads without writing and parsing the bytes between.
struct Tracks {
    uint16_t ticksPerQuarter = 0;
    std::vector<HeldTrack> tracks;
    std::deque<std::string> payloads;  // the bytes the events' payloads view
};

// What the header of a file says.
struct Header {
    int format = 0;  // 0 or 1
    int tracks = 0;
    uint16_t ticksPerQuarter = 0;
};

// Throws Failure, as read does, unless `head` (a file's first bytes) begins
// as a MIDI file does; so a file is refused before more of it is read.
void checkHead(std::string_view head);

// Walks the file's tracks in order, handing on every event up to and with each
// track's end-of-track event (tracks counted from 1). Chunks other than
// tracks are skipped; what follows the last declared track is not read. Every
// length is checked against what is left, so a damaged file throws Failure
// with a one-line reason; so do format 2 and SMPTE time, which the import
// cannot time. Linear in the size of the file.
Header read(std::string_view bytes, const std::function<void(int track, const Event& event)>& onEvent);

// A format 0 file of one track holding the events in time order, with
// running status, and its end-of-track event added after the last. Two
// events further apart than a delta time holds (0x0FFFFFFF ticks) have empty
// text events between them.
std::string writeSingleTrack(uint16_t ticksPerQuarter, const std::vector<Event>& events);

// A format 1 file of the tracks in order, each as writeSingleTrack writes
// its one: the first track is where a reader looks for the tempo map.
std::string writeTracks(uint16_t ticksPerQuarter, const std::vector<std::vector<Event>>& tracks);
std::string writeTracks(const Tracks& held);

}  // namespace formats::smf
