// A note file in memory: its records, as the viewer loads them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/failure.h"
#include "music/musiclib.h"

namespace formats {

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

// A note file's bytes as the viewer loads them, with the tones its rules
// derive; throws Failure when the viewer would not load them, saying why.
LoadedPiece readPiece(std::string_view bytes);

// The refusal of a piece of more than MaxRecords records, with the count
// when it is known (0: not counted to the end).
Failure tooManyRecords(size_t records = 0);

// Throws Failure unless the viewer can load the piece: 1 to MaxRecords records.
void checkLoadable(const Piece& piece);

// The file's bytes: the records as stored, then the trailing bytes.
std::string pieceBytes(const Piece& piece);

}  // namespace formats
