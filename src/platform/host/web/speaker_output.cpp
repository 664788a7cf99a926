#include "platform/host/web/speaker_output.h"

#include <algorithm>
#include <cmath>

#include "platform/host/web/browser.h"

namespace host::web {

namespace {

using speaker::SampleRateHz;
using speaker::SpeakerSynth;

// Samples go out this far ahead of the context's clock, topped up this often:
// a change stamped on time is placed 35 ms (the synth's latency) after the
// samples rendered when its clocks were tied, so it still finds its sample
// unrendered even when the page wakes 10 ms late.
constexpr int64_t AheadUs = 25'000;
constexpr int64_t TopUpUs = 10'000;
static_assert(AheadUs + 10'000 <= SpeakerSynth::LatencyUs);

// Where the first sample of a new start plays, after the context's clock:
// room for the buffer to reach the context before its time.
constexpr int64_t StartLeadUs = 5'000;

// After this much silence nothing is rendered until the next tone. The synth
// then ties its clocks anew, which lets the samples' context times start afresh.
constexpr int64_t IdleUs = 1'000'000;
static_assert(IdleUs - AheadUs > SpeakerSynth::MaxLeadUs);

int64_t samplesOf(int64_t us) { return us * SampleRateHz / 1'000'000; }
int64_t sampleAtTime(double seconds) { return int64_t(std::floor(seconds * SampleRateHz)); }
double timeOfSample(int64_t sample) { return double(sample) / SampleRateHz; }

}  // namespace

void SpeakerOutput::open() { web_audio_open(SampleRateHz); }

// Everything rendered before a start is in the past: the next sample to render
// is put StartLeadUs after the context's present.
void SpeakerOutput::change(int64_t atUs, uint32_t divisor)
{
    bool silence = divisor < SpeakerSynth::LowestAudibleDivisor;
    double now = web_audio_time();
    if (now < 0 || (!playing && silence))
        return;
    if (!playing) {
        firstSample = sampleAtTime(now) + samplesOf(StartLeadUs) - synth.renderedSamples();
        playing = true;
    }
    synth.change(atUs, divisor);
    lastChangeUs = atUs;
    silent = silence;
    web_speaker_changed(double(atUs), int(divisor), timeOfSample(firstSample + synth.sampleAt(atUs)));
}

// Blocks that are silence throughout are not sent: the context plays silence
// where it has nothing.
int64_t SpeakerOutput::pump(int64_t nowUs)
{
    if (!playing)
        return INT64_MAX;
    double now = web_audio_time();
    if (now < 0) {
        playing = false;
        return INT64_MAX;
    }
    int64_t target = sampleAtTime(now) + samplesOf(AheadUs) - firstSample;
    float block[speaker::StepRenderer::MaxBlock];
    while (synth.renderedSamples() < target) {
        int64_t start = synth.renderedSamples();
        auto count = size_t(std::min<int64_t>(target - start, speaker::StepRenderer::MaxBlock));
        synth.render(block, count);
        if (std::any_of(block, block + count, [](float v) { return v != 0.0f; }))
            web_audio_play(block, int(count), SampleRateHz, timeOfSample(firstSample + start));
    }
    if (silent && nowUs - lastChangeUs >= IdleUs) {
        playing = false;
        return INT64_MAX;
    }
    return nowUs + TopUpUs;
}

}  // namespace host::web
