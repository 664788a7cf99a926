// A note file as the companion tool handles it, and how the tool reports what
// goes wrong.
#pragma once
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "music/musiclib.h"

namespace mus {

// The records of a note file, and the 1 to 4 bytes past the last whole record
// that the viewer ignores (kept so a file can be rebuilt byte for byte).
struct Piece {
    std::vector<NOTEREC> records;
    std::string trailing;
};

// A note file loaded as the viewer loads it, with the tones it derived.
struct LoadedPiece {
    Piece piece;
    std::vector<SOUNDREC> sounds;
};

// Something the user must hear about; the text says what, the caller adds
// which file (or where in it) the text is about.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Loads through the viewer's own loader; throws Failure when the viewer would
// not load the file, saying why.
LoadedPiece loadPiece(const std::string& path);

// Throws Failure unless the viewer can load the piece: 1 to MaxRecords records.
void checkLoadable(const Piece& piece);

// The file's bytes: the records as stored, then the trailing bytes.
std::string pieceBytes(const Piece& piece);

// An output file written under a temporary name in the same folder and renamed
// into place by commit(), so a failed write never leaves a partial file behind.
class OutputFile {
public:
    explicit OutputFile(const std::string& path);  // throws Failure
    ~OutputFile();                                 // removes what was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* stream() { return out; }
    void commit();  // throws Failure

private:
    std::string path, temporary;
    std::FILE* out = nullptr;
};

// The whole of a file; throws Failure ("cannot open: ...", "cannot read: ...").
std::string readWhole(const std::string& path);

// A length of time as "m:ss.mmm", with hours in front when there are any.
std::string playingTime(int64_t us);

// Writes `bytes` as the whole of `path`, through an OutputFile.
void writeWhole(const std::string& path, const std::string& bytes);

}  // namespace mus
