// The text notation `mus build` reads: note names with octaves, lengths as note
// values at a tempo or in milliseconds, rests, staccato, and raw records.
#pragma once
#include <string_view>

#include "mus/piece.h"

namespace mus {

// Moves a place in a source past the byte c: columns count characters, so
// UTF-8 continuation bytes do not move them.
inline void stepPlace(char c, int& line, int& column)
{
    if (c == '\n')
        ++line, column = 1;
    else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
        ++column;
}

// The piece a source describes, one record per note, rest or raw record.
// Throws SourceError.
formats::Piece parseNotation(std::string_view text);

}  // namespace mus
