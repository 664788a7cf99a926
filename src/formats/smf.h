// Standard MIDI files (SMF), read and written: chunks, variable-length
// quantities, running status, sysex and escapes, meta events of any length.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// A file's tracks held as events, as a reader that makes MIDI of its input
// makes them: what writeTracks writes, and what the MIDI import reads without
// writing and parsing the bytes between.
struct Tracks {
    uint16_t ticksPerQuarter = 0;
    std::vector<std::vector<Event>> tracks;  // each in time order, without its end-of-track event
    std::deque<std::string> payloads;        // the bytes the events' payloads view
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
inline std::string writeTracks(const Tracks& held) { return writeTracks(held.ticksPerQuarter, held.tracks); }

}  // namespace formats::smf
