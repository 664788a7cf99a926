#include "platform/speaker/speaker_synth.h"

#include <algorithm>

#include "base/arith.h"

namespace speaker {

namespace {

constexpr int64_t UsPerSecond = 1'000'000;

using base::ceilDiv;
using base::floorDiv;

int64_t samplesOf(int64_t us) { return us * SampleRateHz / UsPerSecond; }

}  // namespace

// Machine time counts in whole microseconds; mapping it to ticks by exact
// rational arithmetic from one fixed epoch keeps hours of music free of drift.
int64_t SpeakerSynth::tickAt(int64_t atUs) const
{
    return epochTick + floorDiv((atUs - epochUs) * TimerHz, UsPerSecond);
}

int64_t SpeakerSynth::sampleAt(int64_t atUs) const { return floorDiv(tickAt(atUs) * SampleRateHz, TimerHz); }

void SpeakerSynth::tie(int64_t atUs, int64_t sample)
{
    epochUs = atUs;
    epochTick = ceilDiv(sample * TimerHz, SampleRateHz);
    tied = true;
}

void SpeakerSynth::tieForRecording(int64_t startUs)
{
    tie(startUs, renderer.earliest());
    held = true;
}

void SpeakerSynth::followDevice(int64_t atUs, int64_t sample)
{
    followedUs = atUs;
    followedSample = sample + samplesOf(LatencyUs);
    held = true;
    tied = false;
    if (!timer.idle())
        tie(followedUs, followedSample);
}

// The clocks are tied by the first sound (unless a tie is held), and tied anew
// only while the speaker is idle (silent, every change rendered) and a change would otherwise land
// too close to the rendered samples or too far ahead of them; while a piece
// sounds its edges keep their exact spacing.
void SpeakerSynth::change(int64_t atUs, uint32_t divisor)
{
    if (divisor < LowestAudibleDivisor)
        divisor = 0;
    if (!tied && divisor == 0)
        return;
    if (!tied && held) {
        tie(atUs, followedSample + floorDiv((atUs - followedUs) * SampleRateHz, UsPerSecond));
    } else if (!tied) {
        tie(atUs, renderer.earliest() + samplesOf(LatencyUs));
    } else if (!held && timer.idle() && divisor != 0) {
        int64_t lead = sampleAt(atUs) - renderer.earliest();
        if (lead < samplesOf(MinLeadUs) || lead > samplesOf(MaxLeadUs))
            tie(atUs, renderer.earliest() + samplesOf(LatencyUs));
    }
    timer.change(tickAt(atUs), divisor);
}

// Edges are taken from the timer as far as the steps starting in this block
// reach; the tick of each gives its sample and fraction exactly.
void SpeakerSynth::render(float* out, size_t count)
{
    while (count > 0) {
        size_t n = std::min(count, StepRenderer::MaxBlock);
        int64_t reach = renderer.renderedSamples() + int64_t(n) + StepRenderer::Reach;
        int64_t limit = ceilDiv(reach * TimerHz, SampleRateHz);
        TimerCounter::Edge edge;
        while (timer.next(limit, edge)) {
            int64_t scaled = edge.tick * SampleRateHz;
            int64_t sample = floorDiv(scaled, TimerHz);
            renderer.step(sample, double(scaled - sample * TimerHz) / TimerHz, edge.level);
        }
        renderer.render(out, n);
        out += n;
        count -= n;
    }
}

}  // namespace speaker
