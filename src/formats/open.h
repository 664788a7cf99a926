// The readers of the music people have, one a row: each knows its input by
// its name or its first bytes and makes of it the line the viewer plays, so
// that the viewer and mus open every format through the same table.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formats/options.h"
#include "formats/piece.h"
#include "formats/smf.h"

namespace formats {

// A piece imported, and what of its input it holds.
struct Imported {
    Piece piece;
    std::string title;      // what was taken, short, for the window's title: `track 3 "Flute"`
    std::string took;       // the same in full for mus's report: `track 3 "Flute", channel 1 (120 notes)`
    int64_t droppedMs = 0;  // the silence before the first note that was left out
};

struct Reader {
    const char* name;  // of the format, as a refusal names it: "MIDI"
    // Whether an input that begins with `head` (its first FormatHeadBytes or
    // all of it) is of this format; `fileName` is its path, or "-" or empty
    // where it has none.
    bool (*recognise)(std::string_view head, std::string_view fileName);
    // The whole input's line as the options ask; throws Failure.
    Imported (*import)(std::string_view bytes, const ImportOptions& options);
    // What mus import --list prints: what the input holds to take, a line each.
    std::string (*list)(std::string_view bytes, const ImportOptions& options);
};

// Every reader, in the order they are asked.
std::span<const Reader> readers();

// The formats read, as a refusal names them: "MIDI, ABC or MusicXML".
std::string readerNames();

// The first reader that recognises the input; null when none does.
const Reader* readerOf(std::string_view head, std::string_view fileName);

// The same, or a Failure that says what the input is not (and what it is, when
// its first bytes show another format).
const Reader& readerFor(std::string_view head, std::string_view fileName);

// An input to import, and the reader that takes it.
struct Input {
    const Reader* reader;
    std::string bytes;
};

// What `fd` reads, up to MaxInputBytes, with its reader found from its head
// and its file name (readerFor) before more is read. Throws Failure.
Input readMusic(int fd, std::string_view fileName);

// Whether the name ends in "." and one of `extensions` (lower case; the
// name's in any case).
bool hasExtension(std::string_view fileName, std::initializer_list<std::string_view> extensions);

// For readers that make a standard MIDI file of their input, its bytes or its
// tracks held: the part the options ask for, or the skyline of the parts,
// with what was taken.
Imported importSmf(std::string_view smf, const ImportOptions& options);
Imported importSmf(const smf::Tracks& smf, const ImportOptions& options);

// Every track and channel with notes: its name, program, notes, range, share
// of chords and melody score, the one taken unasked marked, a line each.
std::string listSmf(std::string_view smf);
std::string listSmf(const smf::Tracks& smf);

}  // namespace formats
