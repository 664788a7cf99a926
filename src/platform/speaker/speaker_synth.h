// The PC speaker as heard: machine-time speaker changes drive the timer
// model, whose edges the step renderer turns into 48000 Hz samples. Pure
// arithmetic, no device; the caller serialises change() and render().
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/speaker/step_renderer.h"
#include "platform/speaker/timer_counter.h"

namespace speaker {

class SpeakerSynth {
public:
    // How far ahead of the rendered samples a change is placed when the
    // machine clock is (re)tied to the sample clock: room for the device's
    // callbacks to come late without a change arriving too late.
    static constexpr int64_t LatencyUs = 35'000;

    // The tie is kept across idle spells while a change would land within this
    // window ahead of the rendered samples, so a piece's rests do not shift it.
    static constexpr int64_t MinLeadUs = 5'000;
    static constexpr int64_t MaxLeadUs = 250'000;

    // Divisors below this give a fundamental above the output's pass band
    // (about 20 kHz); they play as silence rather than as aliases.
    static constexpr uint32_t LowestAudibleDivisor = 60;

    // The speaker changes at machine time atUs: square wave of timer divisor
    // `divisor`, or silence for 0. A change whose place has already been
    // rendered sounds at the first sample still to come.
    void change(int64_t atUs, uint32_t divisor);

    // For a recording rather than a device: machine time startUs becomes the
    // first sample a step can still reach in full (sample StepRenderer::Reach),
    // and the tie never moves, so every change lands on its exact place.
    void tieForRecording(int64_t startUs);

    // For a device whose clock the machine clock follows: it takes sample
    // `sample` at machine time atUs, and every change sounds LatencyUs after
    // its machine time. While the speaker is idle the clocks are tied at the
    // next tone, on the whole sample where this puts it (as a recording puts
    // its first tone), and the tie is then kept until this is called again.
    void followDevice(int64_t atUs, int64_t sample);

    // The next `count` samples.
    void render(float* out, size_t count);

    int64_t renderedSamples() const { return renderer.renderedSamples(); }

    // The sample position (whole part) where a change at atUs would be placed;
    // only meaningful once a change has tied the clocks.
    int64_t sampleAt(int64_t atUs) const;

private:
    TimerCounter timer;
    StepRenderer renderer;
    bool tied = false;
    bool held = false;           // the tie is kept (a recording, or a followed device)
    int64_t followedUs = 0;      // a followed device: a change at this machine time...
    int64_t followedSample = 0;  // ...lands on this sample
    int64_t epochUs = 0;         // machine time that maps to...
    int64_t epochTick = 0;       // ...this timer tick (tick 0 = sample 0)

    int64_t tickAt(int64_t atUs) const;
    void tie(int64_t atUs, int64_t sample);
};

}  // namespace speaker
