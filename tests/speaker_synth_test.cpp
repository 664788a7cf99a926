// The speaker as heard: band-limited steps at exact positions, the tone's
// period, exact silence, and how machine time maps to samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/console/console.h"
#include "platform/speaker/speaker_synth.h"

using speaker::SampleRateHz;
using speaker::SpeakerSynth;
using speaker::StepRenderer;
using speaker::TimerHz;

namespace {

const uint32_t Divisor440 = console::timerCount(440);

std::vector<float> play(SpeakerSynth& synth, double seconds)
{
    std::vector<float> out(size_t(seconds * SampleRateHz));
    synth.render(out.data(), out.size());
    return out;
}

// Index of the first sample at or after `from` that is not exactly zero, or -1.
int64_t firstSound(const std::vector<float>& out, size_t from = 0)
{
    for (size_t i = from; i < out.size(); ++i)
        if (out[i] != 0.0f)
            return int64_t(i);
    return -1;
}

// Positions (in samples, interpolated) where the signal rises through `level`.
std::vector<double> risingThrough(const std::vector<float>& out, float level)
{
    std::vector<double> at;
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i - 1] < level && out[i] >= level)
            at.push_back(double(i - 1) + (level - out[i - 1]) / (out[i] - out[i - 1]));
    return at;
}

}  // namespace

// A step lies at its exact fractional position: the centroid of its
// sample-to-sample rises (a symmetric pulse half a sample after the step) says
// where.
TEST(StepRenderer, StepPlacedAtItsFraction)
{
    for (double fraction : {0.0, 0.25, 0.5, 0.999}) {
        StepRenderer renderer;
        renderer.step(100, fraction, 1);
        std::vector<float> out(300);
        renderer.render(out.data(), out.size());
        double moment = 0.0, total = 0.0;
        for (size_t i = 1; i < out.size(); ++i) {
            moment += double(i) * (out[i] - out[i - 1]);
            total += out[i] - out[i - 1];
        }
        EXPECT_NEAR(moment / total - 0.5, 100 + fraction, 0.001) << fraction;
        EXPECT_EQ(out[100 - StepRenderer::Reach - 1], 0.0f);
        EXPECT_EQ(out[100 + StepRenderer::Reach + 2], StepRenderer::Amplitude);
    }
}

// The audio device's thread may still be rendering while the process ends:
// what a renderer reads must outlast the static objects' destruction (with
// AddressSanitizer, reading a destroyed table ends the process at once).
TEST(StepRendererDeathTest, RendersOnWhileTheProcessEnds)
{
    EXPECT_EXIT(
        {
            std::atomic<bool> rendering = false;
            std::thread([&rendering] {
                StepRenderer renderer;
                std::vector<float> out(StepRenderer::MaxBlock);
                for (int level = 1;; level = -level) {
                    renderer.step(renderer.earliest(), 0.5, level);
                    renderer.render(out.data(), out.size());
                    rendering = true;
                }
            }).detach();
            while (!rendering) {
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// The wave repeats every `divisor` ticks: over a second of 440 Hz the mean
// period is 2711 ticks to a hundredth of a sample.
TEST(SpeakerSynth, TonePeriodIsTheDivisorInTicks)
{
    SpeakerSynth synth;
    synth.change(0, Divisor440);
    std::vector<float> out = play(synth, 1.2);
    out.erase(out.begin(), out.begin() + SampleRateHz / 10);  // before and at the onset
    std::vector<double> at = risingThrough(out, 0.0f);
    ASSERT_GT(at.size(), 400u);
    double period = (at.back() - at[1]) / double(at.size() - 2);
    EXPECT_NEAR(period, double(Divisor440) * SampleRateHz / TimerHz, 0.01);
}

// Before the first tone and once the last step has passed after nosound, the
// output is exactly zero; a divisor too small to be heard at this rate gives
// silence, not aliases.
TEST(SpeakerSynth, SilenceIsExactlyZero)
{
    SpeakerSynth synth;
    synth.change(0, Divisor440);
    synth.change(50'000, 0);
    std::vector<float> out = play(synth, 0.5);
    int64_t onset = synth.sampleAt(0);
    int64_t offset = synth.sampleAt(50'000);
    EXPECT_EQ(firstSound(out), onset - StepRenderer::Reach);
    EXPECT_EQ(firstSound(out, size_t(offset + StepRenderer::Reach + 2)), -1);

    SpeakerSynth high;
    high.change(0, SpeakerSynth::LowestAudibleDivisor - 1);
    EXPECT_EQ(firstSound(play(high, 0.2)), -1);
    SpeakerSynth highest;
    highest.change(0, SpeakerSynth::LowestAudibleDivisor);
    EXPECT_NE(firstSound(play(highest, 0.2)), -1);
}

// Changes sound at their machine time's sample; a late one (its place already
// rendered) at the first sample still to come. The clocks stay tied across an
// idle spell while the lead stays sane, and are tied anew when it does not.
TEST(SpeakerSynth, MachineTimeToSamples)
{
    const int64_t latency = SpeakerSynth::LatencyUs * SampleRateHz / 1'000'000;
    const int64_t reach = StepRenderer::Reach;
    struct Case {
        const char* name;
        double renderedSeconds;  // rendered after a 10 ms tone at machine time 0
        int64_t nextUs;          // the next tone's machine time
        int64_t expectedOnset;   // its first touched sample
    };
    const Case cases[] = {
        {"on time, after a rest: same tie", 0.1, 200'000, latency + 9600},
        {"far ahead of the device: tied anew", 0.1, 10'000'000, 4800 + latency},
        {"behind the device: tied anew", 2.0, 500'000, 96000 + latency},
    };
    for (const Case& c : cases) {
        SpeakerSynth synth;
        synth.change(0, Divisor440);
        synth.change(10'000, 0);
        std::vector<float> first = play(synth, c.renderedSeconds);
        EXPECT_EQ(firstSound(first), latency) << c.name;
        synth.change(c.nextUs, Divisor440);
        int64_t base = synth.renderedSamples();
        EXPECT_NEAR(firstSound(play(synth, 20.0)) + base, c.expectedOnset, 1) << c.name;
    }

    // A late nosound while sounding is neither lost nor put in the past: the
    // tone goes on to the first sample still to come and stops there.
    SpeakerSynth synth;
    synth.change(0, Divisor440);
    play(synth, 1.0);
    synth.change(100'000, 0);
    std::vector<float> out = play(synth, 0.1);
    float loudest = 0.0f;
    for (int64_t i = 0; i <= reach; ++i)
        loudest = std::max(loudest, std::fabs(out[size_t(i)]));
    EXPECT_GT(loudest, 0.2f);
    EXPECT_EQ(firstSound(out, size_t(2 * reach + 2)), -1);
}
