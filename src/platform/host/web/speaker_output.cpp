#include "platform/host/web/speaker_output.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/host/web/browser.h"

namespace host::web {

namespace {

using speaker::SampleRateHz;
using speaker::SpeakerSynth;

// A start places its change this far after the context's present (the synth
// places it LatencyUs after the samples rendered, so those are put in the past,
// where they are silence). Samples then go out AheadUs ahead of the context's
// clock, topped up every TopUpUs: a change on time still finds its place
// unrendered, by the synth's least lead, when the page wakes up to
// LateWakeUs late; and the context does not run dry either.
constexpr int64_t FirstChangeLeadUs = 30'000;
constexpr int64_t AheadUs = 15'000;
constexpr int64_t TopUpUs = 5'000;
constexpr int64_t LateWakeUs = AheadUs - TopUpUs;
static_assert(FirstChangeLeadUs <= SpeakerSynth::LatencyUs);
static_assert(AheadUs + SpeakerSynth::MinLeadUs + LateWakeUs <= FirstChangeLeadUs);

// How far ahead the sound goes out while the machine sleeps: far enough that
// a page held up by its first graphics frame at a cold start (the code it runs
// for the first time, the canvas made anew) still finds the tone handed over.
// With 100 ms, such a start now and then left a short hole in the first tone
// where the first batch of sound ended, 70 ms after the tone's start.
constexpr int64_t QuietAheadUs = 500'000;

// The page's clock and the audio context's drift apart, and with them the
// context times of the machine's changes. A tone that comes out of a silence
// takes back what the two clocks have drifted since the tie, by at most
// MaxShiftUs, moving only the silence before it.
constexpr int64_t MaxShiftUs = 10'000;
static_assert(AheadUs + MaxShiftUs + SpeakerSynth::MinLeadUs <= FirstChangeLeadUs);

// After this much silence the next tone starts afresh: the synth ties its
// clocks anew, and the samples' context times start from the present.
constexpr int64_t IdleUs = 1'000'000;
static_assert(IdleUs - AheadUs > SpeakerSynth::MaxLeadUs);

int64_t samplesOf(int64_t us) { return us * SampleRateHz / 1'000'000; }
int64_t sampleAtTime(double seconds) { return int64_t(std::floor(seconds * SampleRateHz)); }
double timeOfSample(int64_t sample) { return double(sample) / SampleRateHz; }

}  // namespace

void SpeakerOutput::open() { web_audio_open(SampleRateHz); }

void SpeakerOutput::prepare()
{
    if (!synth)
        synth = std::make_unique<SpeakerSynth>();
}

// A clock that moved this far from where the sound was laid out for it did
// not drift: it stopped (a frozen page, a suspended context) or jumped.
constexpr double JumpSeconds = 0.025;
static_assert(JumpSeconds * 1'000'000 > MaxShiftUs);

// While the context is held up and the speaker sounds, it is looked at again
// this often, so that the tone goes on soon after the context does.
constexpr int64_t RetryUs = 50'000;

void SpeakerOutput::change(int64_t atUs, uint32_t divisor)
{
    lastDivisor = divisor;
    prepare();  // before the context's time is read: the first takes a while
    double now = web_audio_time();
    if (!inStep(now))
        return;
    double heardAt = sound(atUs, divisor, now);
    if (heardAt >= 0)
        web_speaker_changed(double(atUs), int(divisor), heardAt);
}

// What the context was given was laid out for its clock as it stood; once
// that clock has stopped or jumped it would be heard late, over whatever the
// machine does next (the menu after a presentation), so it is dropped, and
// the sound starts afresh, tied to the present.
bool SpeakerOutput::inStep(double now)
{
    if (playing && now >= 0) {
        double offset = web_audio_clock_offset();
        if (std::isnan(clockOffset))
            clockOffset = offset;
        if (std::isnan(offset) || std::isnan(clockOffset) || std::abs(offset - clockOffset) <= JumpSeconds)
            return true;
    }
    if (playing) {
        web_audio_cancel();
        synth = std::make_unique<SpeakerSynth>();
        playing = false;
        shift = 0;
    }
    return now >= 0;
}

// At a start the synth ties its clocks anew (it has been idle longer than it
// keeps a tie, or it is new), placing the change LatencyUs after the samples
// rendered. While the speaker is silent nothing is rendered; a change then first
// brings the rendering up to the present, so the synth measures its lead from
// there.
double SpeakerOutput::sound(int64_t atUs, uint32_t divisor, double now)
{
    bool silence = divisor < SpeakerSynth::LowestAudibleDivisor;
    if (shift != 0) {  // a shift not yet reached gives way to this change
        clockOffset += double(shift) / SampleRateHz;
        shift = 0;
    }
    if (playing && silent && atUs - lastChangeUs >= IdleUs)
        playing = false;
    if (!playing && silence)
        return -1;
    if (!playing) {
        firstSample = sampleAtTime(now) + samplesOf(FirstChangeLeadUs - SpeakerSynth::LatencyUs) -
                      synth->renderedSamples();
        clockOffset = web_audio_clock_offset();
        playing = true;
    } else {
        renderTo(sampleAtTime(now) - firstSample);
    }
    int64_t quietFrom = pastLastStep();  // after a silence
    bool outOfSilence = silent && !silence;
    synth->change(atUs, divisor);
    int64_t placed = synth->sampleAt(atUs);
    double offset = web_audio_clock_offset();
    if (outOfSilence && placed - speaker::StepRenderer::Reach > std::max(quietFrom, synth->renderedSamples()) &&
        !std::isnan(offset) && !std::isnan(clockOffset)) {
        auto drift = int64_t(std::lround((clockOffset - offset) * SampleRateHz));
        shift = std::clamp(drift, -samplesOf(MaxShiftUs), samplesOf(MaxShiftUs));
        shiftFrom = std::max(quietFrom, synth->renderedSamples());
        clockOffset -= double(shift) / SampleRateHz;
    }
    lastChangeUs = atUs;
    silent = silence;
    return timeOfSample(firstSample + shift + placed);
}

// The first sample the last change's step no longer reaches.
int64_t SpeakerOutput::pastLastStep() const { return synth->sampleAt(lastChangeUs) + speaker::StepRenderer::Reach + 1; }

// Blocks that are silence throughout are not sent: the context plays silence
// where it has nothing.
void SpeakerOutput::renderTo(int64_t sample)
{
    float block[speaker::StepRenderer::MaxBlock];
    while (synth->renderedSamples() < sample) {
        int64_t start = synth->renderedSamples();
        if (shift != 0 && start == shiftFrom) {
            firstSample += shift;
            shift = 0;
        }
        int64_t end = shift != 0 && start < shiftFrom ? std::min(sample, shiftFrom) : sample;
        auto count = size_t(std::min<int64_t>(end - start, speaker::StepRenderer::MaxBlock));
        synth->render(block, count);
        if (std::any_of(block, block + count, [](float v) { return v != 0.0f; }))
            web_audio_play(block, int(count), SampleRateHz, timeOfSample(firstSample + start));
    }
}

// While the machine is known to leave the speaker alone, its sound is fully
// known up to just before the next change can land, so more of it goes out,
// up to QuietAheadUs: fewer wake-ups, and a frame that takes long leaves no
// gap. Once a silence has been rendered past its step, nothing is left to send
// until the next change.
int64_t SpeakerOutput::pump(int64_t nowUs, int64_t quietUntilUs)
{
    double now = web_audio_time();
    bool audible = lastDivisor >= SpeakerSynth::LowestAudibleDivisor;
    if (!inStep(now))
        return audible ? nowUs + RetryUs : INT64_MAX;
    if (!playing && audible)  // the speaker sounded while its sound was held up
        sound(nowUs, lastDivisor, now);
    if (!playing)
        return INT64_MAX;
    int64_t present = sampleAtTime(now) - firstSample;
    // The synth keeps its tie for a change at least MinLeadUs ahead of the
    // first sample a step can still reach.
    int64_t quiet = synth->sampleAt(quietUntilUs) - samplesOf(SpeakerSynth::MinLeadUs) - speaker::StepRenderer::Reach -
                    1;
    int64_t target = std::max(present + samplesOf(AheadUs), std::min(quiet, present + samplesOf(QuietAheadUs)));
    if (silent)
        target = std::min(target, pastLastStep());
    renderTo(target);
    if (silent && synth->renderedSamples() >= pastLastStep())
        return INT64_MAX;
    int64_t spare = synth->renderedSamples() - present - samplesOf(AheadUs);
    return nowUs + std::max(TopUpUs, spare * 1'000'000 / SampleRateHz);
}

}  // namespace host::web
