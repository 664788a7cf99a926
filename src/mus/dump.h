// A note file shown record by record, as text or as JSON, and a JSON dump read
// back into the piece it shows.
#pragma once
#include <string>
#include <string_view>

#include "mus/piece.h"

namespace mus {

// One line per record (index, octave, note, staccato, length, then frequency,
// time, end_delay and the pitch's name), then the count and the playing time.
// The columns keep the record's names: `time` is how long the tone is held,
// not when it starts.
std::string dumpText(const formats::LoadedPiece& loaded, int64_t playingUs);

// The same as JSON, with the bytes past the last record, so it can rebuild the
// file byte for byte.
std::string dumpJson(const formats::LoadedPiece& loaded, int64_t playingUs);

// The piece a JSON dump holds; only the stored fields are read. Throws Failure
// (SourceError for text that is not JSON).
formats::Piece parseDump(std::string_view json);

}  // namespace mus
