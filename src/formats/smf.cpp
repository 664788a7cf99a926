/*
 * Parses standard MIDI files into a stream of events, and writes events as such files. read checks
 * the header, walks the chunks and gives each track's body to a TrackReader, which calls onEvent
 * for one event after another and stores none. Writing builds one string: headerOf first, then for
 * each track a ChunkWriter, fed by put in time order and closed by finish, which fills in the
 * chunk's length. Damaged input throws Failure; arguments that cannot be written throw
 * std::invalid_argument. HeldTrack indexes its notes by start and by end, so that its events can
 * be merged in file order without being stored.
 */
#include "formats/smf.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "formats/failure.h"

namespace formats::smf {

namespace {

constexpr size_t ChunkHead = 8;       // four letters, then a 32-bit length
constexpr uint32_t HeaderFields = 6;  // format, tracks, division; a longer header has more to skip
constexpr int LongestQuantity = 4;    // bytes of a variable-length quantity
constexpr uint32_t LargestQuantity = 0x0FFFFFFF;
constexpr uint16_t SmpteDivision = 0x8000;
constexpr uint8_t Bridge = 0x01;  // an empty text event

[[noreturn]] void damaged(const std::string& what) { throw Failure("not a readable MIDI file: " + what); }

// The caller has checked that `count` bytes are there; 4 is the most the result holds. The bytes
// 01 E0 give 480.
uint32_t bigEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

std::string hex(uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

// The data bytes after a channel or system status byte; -1 for a status
// byte the format does not define.
int dataBytes(uint8_t status)
{
    // The high four bits settle a channel message, the low four being its channel; from 0xF0 up
    // the whole byte counts. A byte below 0x80 also comes out as 2, so ChunkWriter::write tests
    // the top bit itself.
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
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE: return 0;
    default: return -1;
    }
}

// The events of one track chunk's body, each length checked against what is left.
class TrackReader {
public:
    TrackReader(std::string_view body, int track) : at(body.data()), end(body.data() + body.size()), track(track) {}

    // Returns only at an end-of-track event; a body that runs out before one throws. Bytes after
    // that event are ignored, since read goes on by the chunk's declared length.
    void run(const std::function<void(int, const Event&)>& onEvent)
    {
        // 64 bits, as seventeen deltas of the longest kind already pass what 32 hold.
        uint64_t tick = 0;
        uint8_t running = 0;  // none
        for (;;) {
            Event e;
            tick += quantity();
            e.tick = tick;
            uint8_t first = byte();
            if (first & 0x80) {
                e.status = first;
            } else if (running) {
                // After 90 3C 40, the bytes 00 3E 40 are a delta of 0 and a second note-on: 3E has
                // its top bit clear, so it is data, and stepping back lets the loop below read it
                // as such.
                e.status = running;
                --at;  // the byte is the first data byte
            } else {
                fail("a data byte where a status byte belongs");
            }
            if (e.status == Meta) {
                e.metaType = byte();
                // The length is read first, which leaves `at` on the payload. The payload is a
                // view into the file's bytes, so a callback that keeps it must keep those bytes
                // alive.
                e.payload = bytes(quantity());
            } else if (e.status == Sysex || e.status == Escape) {
                e.payload = bytes(quantity());
            } else {
                int data = dataBytes(e.status);
                if (data < 0)
                    fail("unknown status byte " + hex(e.status));
                for (int i = 0; i < data; ++i)
                    if ((e.data[i] = byte()) & 0x80)
                        fail("a status byte among the data of a message");
            }
            // Channel messages set the running status and system common
            // messages cancel it. Real-time messages leave it, and so do meta
            // and sysex events, as the common readers have it: files in use
            // run on after a text event.
            if (e.status < 0xF0)
                running = e.status;
            else if (e.status < 0xF8 && e.status != Sysex && e.status != Escape)
                running = 0;
            // Handed on before the test for the end, so the callback also gets the end-of-track
            // event and its tick.
            onEvent(track, e);
            if (e.status == Meta && e.metaType == EndOfTrack)
                return;
        }
    }

private:
    const char* at;
    const char* end;
    int track;

    [[noreturn]] void fail(const std::string& what) const { damaged("track " + std::to_string(track) + ": " + what); }
    [[noreturn]] void cutShort() const { damaged("track " + std::to_string(track) + " is cut short"); }

    uint8_t byte()
    {
        if (at == end)
            cutShort();
        return static_cast<uint8_t>(*at++);
    }

    std::string_view bytes(uint32_t count)
    {
        // Compared with what is left before `at` moves, because a pointer formed past the end of
        // the buffer would already be undefined.
        if (count > size_t(end - at))
            cutShort();
        std::string_view taken(at, count);
        at += count;
        return taken;
    }

    uint32_t quantity()
    {
        // Seven bits a byte, highest first, a set top bit meaning that more follow: 81 48 gives 1
        // * 128 + 72 = 200. Four bytes make 28 bits, so the value cannot overflow.
        uint32_t value = 0;
        for (int i = 0; i < LongestQuantity; ++i) {
            uint8_t b = byte();
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return value;
        }
        fail("a variable-length quantity of more than 4 bytes");
    }
};

void putBig(std::string& out, uint32_t value, int count)
{
    // Highest byte first: 480 in two bytes comes out as 01 E0. Bits that do not fit `count` bytes
    // are dropped.
    for (int i = count - 1; i >= 0; --i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

void putQuantity(std::string& out, uint32_t value)
{
    if (value > LargestQuantity)
        throw std::invalid_argument("a variable-length quantity past 0x0FFFFFFF");
    // As many groups of seven bits as the value needs, and one even for 0. For 200, 200 >> 7 is 1
    // and 200 >> 14 is 0, so two groups: 81 48.
    int groups = 1;
    while (groups < LongestQuantity && value >> (7 * groups))
        ++groups;
    for (int i = groups - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (7 * i) & 0x7F) | (i ? 0x80 : 0)));
}

}  // namespace

void checkHead(std::string_view head)
{
    if (head.empty())
        damaged("the file is empty");
    if (head.substr(0, 4) != "MThd")
        damaged("it does not begin with \"MThd\"");
}

// Events are handed on before later chunks are looked at, so when this throws the caller may
// already have had some and must not take them for the whole piece.
Header read(std::string_view text, const std::function<void(int track, const Event& event)>& onEvent)
{
    const auto* start = reinterpret_cast<const uint8_t*>(text.data());
    checkHead(text);
    if (text.size() < ChunkHead)
        damaged("the header is cut short");
    uint32_t headerLength = bigEndian(start + 4, 4);
    if (headerLength < HeaderFields)
        damaged("a header of " + std::to_string(headerLength) + " bytes, where 6 are needed");
    // The size is at least ChunkHead here, so the subtraction cannot wrap. Together with the test
    // above it ensures that the three fields, bytes 8 to 13, are there.
    if (headerLength > text.size() - ChunkHead)
        damaged("the header is cut short");
    Header header;
    header.format = int(bigEndian(start + 8, 2));
    if (header.format > 1)
        damaged(header.format == 2 ? "format 2 (independent sequences) is not supported"
                                   : "unknown format " + std::to_string(header.format));
    header.tracks = int(bigEndian(start + 10, 2));
    if (header.tracks == 0)
        damaged("the header declares no tracks");
    auto division = static_cast<uint16_t>(bigEndian(start + 12, 2));
    if (division & SmpteDivision)
        damaged("SMPTE time (frames a second) is not supported");
    if (division == 0)
        damaged("0 ticks a quarter note");
    header.ticksPerQuarter = division;

    // Goes by the declared length, which passes over whatever a longer header adds.
    size_t at = ChunkHead + headerLength;
    // Only MTrk chunks move the count, so the loop takes as many chunks as it needs to find the
    // declared tracks.
    for (int track = 0; track < header.tracks;) {
        // `at` stays within the text, as each length is checked below before it is added;
        // otherwise this would wrap to a huge number.
        size_t left = text.size() - at;
        if (left < ChunkHead)
            damaged("cut short: the header declares " + std::to_string(header.tracks) +
                    (header.tracks == 1 ? " track" : " tracks") + ", the file holds " + std::to_string(track));
        // A wrong length in the chunk before usually lands on bytes that are not letters, and is
        // caught here.
        if (!std::all_of(start + at, start + at + 4, [](uint8_t b) { return std::isalpha(b); }))
            damaged("a chunk without a name at byte " + std::to_string(at));
        bool isTrack = text.substr(at, 4) == "MTrk";
        if (isTrack)
            ++track;
        uint32_t length = bigEndian(start + at + 4, 4);
        if (length > left - ChunkHead)
            damaged(isTrack ? "track " + std::to_string(track) + " is cut short"
                            : "a chunk runs past the end of the file");
        // The reader gets this chunk's body alone, so a track without its end event fails there
        // and does not run into the next chunk.
        if (isTrack)
            TrackReader(text.substr(at + ChunkHead, length), track).run(onEvent);
        at += ChunkHead + length;
    }
    return header;
}

namespace {

// One track's chunk, added to a file: its events with running status, then its end.
class ChunkWriter {
public:
    // One writer at a time may be open on a file: finish counts everything from lengthAt to the
    // end of the string as its own chunk.
    ChunkWriter(std::string& file, size_t events) : file(file)
    {
        file += "MTrk";
        lengthAt = file.size();
        putBig(file, 0, 4);                      // the chunk's length, once it is known
        file.reserve(file.size() + events * 4);  // a note's delta and data bytes, mostly
    }

    void put(const Event& e)
    {
        if (e.status == Meta && e.metaType == EndOfTrack)
            throw std::invalid_argument("the end of the track is added by the writer");
        write(e);
    }

    // Called once, after the last put. The end event stands at the tick of the last event, a delta
    // of 0, and the length then covers all that follows its own four bytes.
    void finish()
    {
        Event end;
        end.tick = last;
        end.status = Meta;
        end.metaType = EndOfTrack;
        write(end);
        auto length = uint32_t(file.size() - lengthAt - 4);
        for (int i = 0; i < 4; ++i)
            file[lengthAt + size_t(i)] = static_cast<char>(length >> (8 * (3 - i)));
    }

private:
    std::string& file;
    size_t lengthAt = 0;
    uint64_t last = 0;
    uint8_t running = 0;

    void write(const Event& e)
    {
        if (e.tick < last)
            throw std::invalid_argument("events out of time order");
        // A longer stretch than one delta holds is bridged by events that sound nothing.
        while (e.tick - last > LargestQuantity) {
            // A gap of 0x10000000 ticks becomes one bridge after 0x0FFFFFFF and a delta of 1 to
            // the event itself. The bridge is a meta event, so the running status is given up and
            // the next message states its own.
            putQuantity(file, LargestQuantity);
            file.append({char(Meta), char(Bridge), 0});
            last += LargestQuantity;
            running = 0;
        }
        putQuantity(file, uint32_t(e.tick - last));
        last = e.tick;
        // Left out only for a channel message with the same status as the one before.
        if (e.status != running || e.status >= 0xF0)
            file.push_back(static_cast<char>(e.status));
        if (e.status == Meta)
            file.push_back(static_cast<char>(e.metaType));
        if (e.status == Meta || e.status == Sysex || e.status == Escape) {
            putQuantity(file, uint32_t(e.payload.size()));
            file.append(e.payload);
        } else {
            int data = dataBytes(e.status);
            if (!(e.status & 0x80) || data < 0)
                throw std::invalid_argument("not a status byte: " + hex(e.status));
            for (int i = 0; i < data; ++i)
                file.push_back(static_cast<char>(e.data[i] & 0x7F));
        }
        // Stricter than TrackReader: meta and sysex events also clear the running status, so the
        // message after them is written with its status and reads the same whether or not a reader
        // carries it across. Real-time messages leave it.
        if (e.status < 0xF0)
            running = e.status;
        else if (e.status < 0xF8 || e.status == Meta)
            running = 0;
    }
};

// A file's header, before its tracks.
std::string headerOf(int format, uint16_t ticksPerQuarter, size_t tracks)
{
    // The top bit of the division marks SMPTE time, which leaves 15 bits for the ticks.
    if (ticksPerQuarter == 0 || ticksPerQuarter & SmpteDivision)
        throw std::invalid_argument("ticks a quarter note must be 1 to 32767");
    if (tracks == 0 || tracks > 0xFFFF)
        throw std::invalid_argument("a file holds 1 to 65535 tracks");
    std::string file = "MThd";
    putBig(file, HeaderFields, 4);
    putBig(file, uint32_t(format), 2);
    putBig(file, uint32_t(tracks), 2);
    putBig(file, ticksPerQuarter, 2);
    return file;
}

std::string fileOf(int format, uint16_t ticksPerQuarter, const std::vector<std::vector<Event>>& tracks)
{
    std::string file = headerOf(format, ticksPerQuarter, tracks.size());
    for (const std::vector<Event>& track : tracks) {
        ChunkWriter chunk(file, track.size());
        for (const Event& e : track)
            chunk.put(e);
        chunk.finish();
    }
    return file;
}

}  // namespace

std::string writeSingleTrack(uint16_t ticksPerQuarter, const std::vector<Event>& events)
{
    return fileOf(0, ticksPerQuarter, {events});
}

std::string writeTracks(uint16_t ticksPerQuarter, const std::vector<std::vector<Event>>& tracks)
{
    return fileOf(1, ticksPerQuarter, tracks);
}

std::string writeTracks(const Tracks& held)
{
    std::string file = headerOf(1, held.ticksPerQuarter, held.tracks.size());
    for (const HeldTrack& track : held.tracks) {
        ChunkWriter chunk(file, track.events());
        // Note events are made one by one as they are written, so the track's full list of events
        // is not built in memory.
        track.forEachEvent([&](const Event& e) { chunk.put(e); });
        chunk.finish();
    }
    return file;
}

HeldTrack::HeldTrack(std::vector<Event> others, std::vector<HeldNote> notes)
    : others(std::move(others)),
      notes(std::move(notes))
{
    // `this->notes` is the member; the parameter of the same name has been moved from. byStart
    // must be set before the walk below, which goes by it.
    byStart = orderBy(this->notes, &HeldNote::on);
    byEnd = orderBy(this->notes, &HeldNote::off);
    constexpr size_t Channels = 16, Keys = 128;
    // The tick where the last note on each channel and key ends; 0 at first, so a note may start
    // at tick 0.
    std::vector<uint64_t> lastOff(Channels * Keys);
    forEachNoteByStart([&](const HeldNote& n) {
        if (!apart)
            return;
        size_t at = (n.channel & 0x0F) * Keys + n.key;
        // The key and channel tests stand before lastOff[at], which keeps the index within the
        // table. A start equal to the last end passes, as ends come before starts at one tick:
        // after a note that ends at 480, one from 480 is apart, one from 479 is not. The first
        // failure settles it for the whole track.
        apart = n.velocity > 0 && n.off > n.on && n.key < Keys && n.channel < Channels && n.on >= lastOff[at];
        if (apart)
            lastOff[at] = n.off;
    });
}

}  // namespace formats::smf
