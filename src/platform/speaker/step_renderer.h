// The speaker's output stage: every level edge becomes a band-limited step (a
// Kaiser-windowed sinc, integrated, from an oversampled table) placed at its
// exact fractional sample position, so high tones do not alias.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace speaker {

inline constexpr int SampleRateHz = 48000;

class StepRenderer {
public:
    // A step at position s (s <= x < s + 1) touches the KernelTaps samples
    // s - Reach .. s + Reach + 1.
    static constexpr int KernelTaps = 64;
    static constexpr int Reach = KernelTaps / 2 - 1;

    // Output for level +1; steps overshoot by about 9 %, far from full scale.
    static constexpr float Amplitude = 0.25f;

    // Up to this many samples per render call.
    static constexpr size_t MaxBlock = 1024;

    StepRenderer();

    // The level becomes `level` (-1, 0 or +1) at sample position `sample` +
    // `fraction` (0 <= fraction < 1). The position must be at least earliest().
    void step(int64_t sample, double fraction, int level);

    // The first position a step can still be placed at in full.
    int64_t earliest() const { return rendered + Reach; }

    // Writes the next `count` (at most MaxBlock) samples.
    void render(float* out, size_t count);

    // Samples written so far.
    int64_t renderedSamples() const { return rendered; }

private:
    static constexpr size_t RingSize = 2048;  // > MaxBlock + look-ahead + KernelTaps

    // Residual of the band-limited step against the hard one: zero outside the
    // kernel, so once a step has passed the output is exactly its level.
    std::array<float, RingSize> residual{};
    // Hard level changes, kept as integers so the level never drifts.
    std::array<int8_t, RingSize> levelDelta{};
    int64_t rendered = 0;
    int level = 0;      // the level at the output position
    int lastLevel = 0;  // the level after the last step placed
};

}  // namespace speaker
