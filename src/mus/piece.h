// A note file as the companion tool reads it from a path.
#pragma once
#include <string>

#include "formats/piece.h"
#include "mus/failure.h"

namespace mus {

// The note file at path ("-": standard input) read to its end, or only until
// it holds more records than the viewer loads; then as readPiece. A file
// that begins as another format does (MIDI, WAV, text, ...) is refused first.
formats::LoadedPiece loadPiece(const std::string& path);

}  // namespace mus
