#include "mus/midi_shape.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "mus/piece.h"

namespace mus {

namespace {

constexpr size_t ChunkHead = 8;       // four letters, then a 32-bit length
constexpr uint32_t HeaderLength = 6;  // the only one libsmf reads
constexpr size_t LongestQuantity = 4;

// A stretch of the file still to be read.
struct Cursor {
    const uint8_t* at;
    const uint8_t* end;
    size_t left() const { return size_t(end - at); }
};

[[noreturn]] void damaged(const std::string& what) { throw Failure("not a readable MIDI file: " + what); }

uint32_t bigEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// A variable-length quantity; false when it runs past the end or is longer
// than the four bytes libsmf reads.
bool readQuantity(Cursor& c, uint32_t& value)
{
    value = 0;
    for (size_t i = 0; i < LongestQuantity && c.at < c.end; ++i) {
        uint8_t byte = *c.at++;
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// The data bytes that follow a channel or system status byte; -1 for a
// status libsmf does not know.
int dataBytes(uint8_t status)
{
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0: return 1;
    case 0xF0: break;
    default: return 2;
    }
    switch (status) {
    case 0xF1:
    case 0xF3: return 1;
    case 0xF2: return 2;
    case 0xF6:
    case 0xF8:
    case 0xF9:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE: return 0;
    default: return -1;
    }
}

std::string hex(uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

// Walks one track's events as libsmf will read them, up to its end-of-track
// event. libsmf keeps even a meta or sysex status as the running status, and
// so does this walk, to stay in step with it.
void checkTrack(Cursor c, int track)
{
    const std::string where = "track " + std::to_string(track);
    uint8_t running = 0;
    for (;;) {
        uint32_t delta, length;
        if (!readQuantity(c, delta) || c.left() == 0)
            damaged(where + " is cut short");
        uint8_t status = (*c.at & 0x80) ? *c.at++ : running;
        if (!(status & 0x80))
            damaged(where + ": a data byte where a status byte belongs");
        running = status;
        if (status == 0xFF) {
            if (c.left() == 0)
                damaged(where + " is cut short");
            uint8_t type = *c.at++;
            if (!readQuantity(c, length) || length > c.left())
                damaged(where + " is cut short");
            c.at += length;
            if (type == 0x2F)
                return;
        } else if (status == 0xF0) {
            if (!readQuantity(c, length) || length >= c.left())
                damaged(where + " is cut short");
            c.at += length;
        } else if (status == 0xF7) {
            damaged(where + ": escaped (0xF7) events are not supported");
        } else {
            int data = dataBytes(status);
            if (data < 0)
                damaged(where + ": unknown status byte " + hex(status));
            if (size_t(data) > c.left())
                damaged(where + " is cut short");
            for (int i = 0; i < data; ++i)
                if (*c.at++ & 0x80)
                    damaged(where + ": a status byte among the data of a message");
        }
    }
}

}  // namespace

// The header first: libsmf reads a short one past its end, and leaks what it
// allocated for any file it refuses, so it is handed only headers it takes.
// Then the chunks: libsmf reads one for each track the header declares,
// taking any chunk that is not a track as an empty place; so does the walk.
void checkMidiShape(const std::string& bytes)
{
    const uint8_t* start = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.empty())
        damaged("the file is empty");
    if (bytes.compare(0, 4, "MThd") != 0)
        damaged("it does not begin with \"MThd\"");
    if (bytes.size() < ChunkHead + HeaderLength)
        damaged("the header is cut short");
    if (uint32_t length = bigEndian(start + 4, 4); length != HeaderLength)
        damaged("a header of " + std::to_string(length) + " bytes, where libsmf reads only 6");
    if (uint32_t format = bigEndian(start + 8, 2); format > 1)
        damaged(format == 2 ? "format 2 (independent sequences) is not supported"
                            : "unknown format " + std::to_string(format));
    uint32_t declared = bigEndian(start + 10, 2);
    if (declared == 0)
        damaged("the header declares no tracks");
    if (uint32_t division = bigEndian(start + 12, 2); division & 0x8000)
        damaged("SMPTE time (frames a second) is not supported");
    else if (division == 0)
        damaged("0 ticks a quarter note");
    Cursor c{start + ChunkHead + HeaderLength, start + bytes.size()};
    int tracks = 0;
    for (uint32_t chunk = 0; chunk < declared; ++chunk) {
        if (c.left() <= ChunkHead)
            damaged("cut short: the header declares " + std::to_string(declared) +
                    (declared == 1 ? " track" : " tracks") + ", the file holds " + std::to_string(chunk));
        if (!std::all_of(c.at, c.at + 4, [](uint8_t b) { return std::isalpha(b); }))
            damaged("a chunk without a name at byte " + std::to_string(c.at - start));
        uint32_t length = bigEndian(c.at + 4, 4);
        bool isTrack = std::memcmp(c.at, "MTrk", 4) == 0;
        if (isTrack)
            ++tracks;
        if (length > c.left() - ChunkHead)
            damaged(isTrack ? "track " + std::to_string(tracks) + " is cut short"
                            : "a chunk runs past the end of the file");
        Cursor body{c.at + ChunkHead, c.at + ChunkHead + length};
        if (isTrack)
            checkTrack(body, tracks);
        c.at = body.end;
    }
}

}  // namespace mus
