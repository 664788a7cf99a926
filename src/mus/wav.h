// A performance rendered as the viewer's speaker sounds: 16-bit samples, and
// a WAV file of them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "mus/perform.h"
#include "platform/speaker/speaker_synth.h"

namespace mus {

// The samples of a performance at 48000 Hz, in turn: sample 0 the start of
// the run, the last one once the final step has settled.
class PcmSamples {
public:
    explicit PcmSamples(const Performance& performance);

    // How many samples a performance this long has.
    static int64_t countFor(int64_t lengthUs);

    int64_t total() const { return count; }
    int64_t done() const { return given; }

    // The next samples, at most speaker::StepRenderer::MaxBlock and as many
    // as are left; returns how many.
    size_t next(int16_t* out, size_t most);

private:
    std::unique_ptr<speaker::SpeakerSynth> synth;
    int64_t count = 0, given = 0;
    float block[speaker::StepRenderer::MaxBlock];
};

// Samples as 16-bit PCM: each clamped to [-1, 1], times 32767, rounded half
// away from zero.
void toPcm16(const float* in, int16_t* out, size_t count);

// 48000 Hz, mono, 16-bit PCM; written through an OutputFile. Throws Failure,
// also when the sound is too long for a WAV file's 32-bit sizes.
void writeWav(const std::string& path, const Performance& performance);

}  // namespace mus
