// A performance rendered as the viewer's speaker sounds, to a WAV file.
#pragma once
#include <string>

#include "mus/perform.h"

namespace mus {

// 48000 Hz, mono, 16-bit PCM; written through an OutputFile. Throws Failure,
// also when the sound is too long for a WAV file's 32-bit sizes.
void writeWav(const std::string& path, const Performance& performance);

}  // namespace mus
