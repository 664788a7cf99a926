// A piece heard through the speaker and an audio device, with no window: the
// presentations' own timeline, on the real clock.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "mus/piece.h"

namespace mus {

// The progress line before record `index` (from 0) of `count` starts:
// "record 3 of 62  0:01.010 of 0:32.010  A4 440 Hz".
std::string progressLine(size_t index, size_t count, int64_t elapsedUs, int64_t totalUs, const NOTEREC& note,
                         const SOUNDREC& sound);

// Plays the piece; the progress line goes to `progress`, updated in place,
// when it is given. Returns 0 when the piece has been heard to its end, or
// the signal that stopped it (the sound stops at once). Throws Failure
// without an audio device.
int play(const formats::LoadedPiece& loaded, std::FILE* progress);

}  // namespace mus
