// Where a fault stands in a text a reader was given.
#pragma once
#include <string>

#include "formats/failure.h"

namespace formats {

// A fault in a source, with where it stands (line and column from 1).
struct SourceError : Failure {
    SourceError(int line, int column, const std::string& what)
        : Failure(std::to_string(line) + ":" + std::to_string(column) + ": " + what),
          line(line),
          column(column),
          detail(what)
    {
    }
    int line, column;
    std::string detail;  // the text without the place
};

// Moves a place in a source past the byte c: columns count characters, so
// UTF-8 continuation bytes do not move them.
inline void stepPlace(char c, int& line, int& column)
{
    if (c == '\n')
        ++line, column = 1;
    else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
        ++column;
}

}  // namespace formats
