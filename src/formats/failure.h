// How the companion tool reports what goes wrong.
#pragma once
#include <stdexcept>
#include <string>

namespace formats {

// Something the user must hear about; the text says what, the caller adds
// which file (or where in it) the text is about.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A fault in a source text, with where it stands (line and column from 1):
// its text is "LINE:COLUMN: what", and the caller puts the file's name
// before it, as "FILE:LINE:COLUMN: what".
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

}  // namespace formats
