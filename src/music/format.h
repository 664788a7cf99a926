// Files of another kind given where a note file or a notation source is
// expected. A note file has no header of its own, so the loader takes any
// bytes; the signatures of other formats tell a mistake from a piece.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// What is looked at: the first bytes of a file.
inline constexpr size_t FormatHeadBytes = 4096;

enum class Expected {
    NoteFile,  // text and JSON are other formats too: every record of a piece holds a control byte
    Text,      // a notation source or a dump: a NUL byte is binary data
};

// The other format that `head` begins with, as "a MIDI file (mus import
// converts it)"; empty when it shows none.
std::string otherFormat(std::string_view head, Expected expected);

// The refusal of a note file that begins with `head` of another format, as
// "not a note file: a MIDI file (mus import converts it)"; empty when it
// shows none.
std::string noteFileFormatRefusal(std::string_view head);

// The first FormatHeadBytes of the file at `path` (all of a shorter one);
// empty when it is not a regular file or cannot be read. A FIFO is not
// waited on.
std::string fileHead(const char* path);

// noteFileFormatRefusal of the file's head; so empty also when it is not a
// regular file or cannot be read, as the loader tells those.
std::string noteFileFormatRefusal(const char* path);
