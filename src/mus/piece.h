// A note file as the companion tool handles it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mus/failure.h"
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

// Loads through the viewer's own loader; throws Failure when the viewer would
// not load the file, saying why.
LoadedPiece loadPiece(const std::string& path);

// Throws Failure unless the viewer can load the piece: 1 to MaxRecords records.
void checkLoadable(const Piece& piece);

// The file's bytes: the records as stored, then the trailing bytes.
std::string pieceBytes(const Piece& piece);

}  // namespace mus
