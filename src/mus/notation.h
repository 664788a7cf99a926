// The text notation `mus build` reads: note names with octaves, lengths as note
// values at a tempo or in milliseconds, rests, staccato, and raw records.
#pragma once
#include <string_view>

#include "formats/source_error.h"
#include "mus/piece.h"

namespace mus {

using formats::SourceError;
using formats::stepPlace;

// The piece a source describes, one record per note, rest or raw record.
// Throws SourceError.
formats::Piece parseNotation(std::string_view text);

}  // namespace mus
