// The machine clock locked to a simulated audio device whose clock runs fast
// or slow against the wall: every change of a long piece sounds the lead after
// its machine time, tones and silences keep their lengths, the rate stays in
// its bounds, and a stalled device is taken up again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/speaker/clock_lock.h"
#include "platform/speaker/speaker_synth.h"

using speaker::ClockLock;
using speaker::SampleRateHz;
using speaker::SpeakerSynth;

namespace {

constexpr int64_t BlockSamples = 480;
constexpr int64_t StartWallUs = 5'000'000;

// A device taking samples at `speed` times the nominal rate, asking for a
// block at a time; its callbacks come up to `jitterUs` late.
struct Device {
    double speed;
    int64_t jitterUs;
    std::mt19937 rng{7};

    // When the device takes sample n (counted from its start).
    double wallOf(double n) const { return StartWallUs + n * 1e6 / (SampleRateHz * speed); }
    int64_t reportAt(int64_t block)
    {
        return int64_t(wallOf(double(block * BlockSamples))) + int64_t(rng() % uint64_t(jitterUs + 1));
    }
};

struct Heard {
    double worstLeadErrorUs = 0;    // largest distance of an edge's lag from the lead
    double worstLengthErrorUs = 0;  // largest change of a tone's or silence's length
    double lowestRate = 1, highestRate = 1;
};

// A piece of 401 ms tones and 610 ms silences, from the device's start on for
// `seconds`, played on the machine timeline while the device runs. An edge
// is heard when the device takes its sample; its lag is the machine clock
// then, less its machine time.
Heard play(Device device, double seconds)
{
    ClockLock lock(SampleRateHz);
    SpeakerSynth synth;
    lock.start(StartWallUs, 0);
    synth.followDevice(lock.anchorUs(), lock.anchorSample());

    std::vector<int64_t> edges;
    for (int64_t t = lock.anchorUs(); t < lock.anchorUs() + int64_t(seconds * 1e6);) {
        edges.push_back(t);
        t += edges.size() % 2 ? 401'000 : 610'000;
    }
    Heard heard;
    std::vector<double> lags;
    std::vector<int64_t> samples;  // where the synth put each edge
    size_t next = 0;
    for (int64_t block = 1; next < edges.size(); ++block) {
        int64_t reportUs = device.reportAt(block);
        // The changes the program has made by now, as the machine clock passed them.
        while (samples.size() < edges.size() && edges[samples.size()] <= lock.machineAt(reportUs)) {
            int64_t at = edges[samples.size()];
            synth.change(at, samples.size() % 2 ? 0 : 2711);
            samples.push_back(synth.sampleAt(at));
        }
        // The edges the device takes before this report, on the clock as it runs.
        while (next < samples.size()) {
            double wall = device.wallOf(double(samples[next]));
            if (wall >= double(reportUs))
                break;
            lags.push_back(double(lock.machineAt(int64_t(wall)) - edges[next]));
            ++next;
        }
        if (lock.took(reportUs, block * BlockSamples))
            synth.followDevice(lock.anchorUs(), lock.anchorSample());
        heard.lowestRate = std::min(heard.lowestRate, lock.rate());
        heard.highestRate = std::max(heard.highestRate, lock.rate());
    }
    for (size_t i = 0; i < lags.size(); ++i) {
        heard.worstLeadErrorUs = std::max(heard.worstLeadErrorUs, std::fabs(lags[i] - SpeakerSynth::LatencyUs));
        if (i > 0)
            heard.worstLengthErrorUs = std::max(heard.worstLengthErrorUs, std::fabs(lags[i] - lags[i - 1]));
    }
    return heard;
}

}  // namespace

// A minute of music on devices 1.5 % fast and slow, and on time: each edge's
// lag stays within 5 ms of the lead, each length within 2 ms, and the rate
// within its bounds; the device's pace is learned to a tenth of a per mille.
TEST(ClockLock, FollowsADeviceFastOrSlow)
{
    struct Case {
        const char* name;
        double speed;
        int64_t jitterUs;
    };
    const Case cases[] = {
        {"1.5 % fast", 1.015, 1000},
        {"1.5 % slow", 0.985, 1000},
        {"on time, callbacks late by up to 2 ms", 1.0, 2000},
    };
    for (const Case& c : cases) {
        Heard heard = play(Device{c.speed, c.jitterUs}, 60.0);
        EXPECT_LT(heard.worstLeadErrorUs, 5'000) << c.name;
        EXPECT_LT(heard.worstLengthErrorUs, 2'000) << c.name;
        EXPECT_GE(heard.lowestRate, 1 - ClockLock::MaxRateOffset) << c.name;
        EXPECT_LE(heard.highestRate, 1 + ClockLock::MaxRateOffset) << c.name;
    }
}

// The clock never steps: between two reports it moves by the wall time times
// a rate within the bounds. Over the last ten seconds of a minute it keeps the
// device's pace to a tenth of a per mille.
TEST(ClockLock, LearnsTheDevicesPaceSmoothly)
{
    ClockLock lock(SampleRateHz);
    Device device{0.985, 500};
    lock.start(StartWallUs, 0);
    int64_t lastWall = StartWallUs, lastMachine = lock.machineAt(StartWallUs);
    constexpr int64_t Blocks = 6000, From = 5000;
    int64_t fromWall = 0, fromMachine = 0;
    for (int64_t block = 1; block <= Blocks; ++block) {
        int64_t wall = device.reportAt(block);
        lock.took(wall, block * BlockSamples);
        int64_t machine = lock.machineAt(wall);
        double step = double(machine - lastMachine), span = double(wall - lastWall);
        EXPECT_LE(step, span * (1 + ClockLock::MaxRateOffset) + 1) << block;
        EXPECT_GE(step, span * (1 - ClockLock::MaxRateOffset) - 1) << block;
        lastWall = wall;
        lastMachine = machine;
        if (block == From) {
            fromWall = wall;
            fromMachine = machine;
        }
    }
    EXPECT_NEAR(double(lastMachine - fromMachine) / double(lastWall - fromWall), 0.985, 0.0001);
}

// A device that stops taking samples for half a second is no drift to steer
// out over minutes: the lock is anchored anew where the device is.
TEST(ClockLock, TakesUpAStalledDevice)
{
    ClockLock lock(SampleRateHz);
    lock.start(StartWallUs, 0);
    for (int64_t block = 1; block <= 100; ++block)
        EXPECT_FALSE(lock.took(StartWallUs + block * 10'000, block * BlockSamples));
    int64_t resumedUs = StartWallUs + 1'500'000;  // 500 ms with no samples taken
    EXPECT_TRUE(lock.took(resumedUs, 101 * BlockSamples));
    EXPECT_EQ(lock.anchorSample(), 101 * BlockSamples);
    EXPECT_EQ(lock.anchorUs(), lock.machineAt(resumedUs));
}

// Without a device the clock is the wall clock; a device's start and stop
// never make it jump, and once stopped it runs with the wall again. wallAt
// gives the first wall time at which the clock reaches a machine time.
TEST(ClockLock, RunsWithTheWallBetweenDevices)
{
    ClockLock lock(SampleRateHz);
    EXPECT_EQ(lock.machineAt(123'456), 123'456);
    lock.start(1'000'000, 0);
    for (int64_t block = 1; block <= 500; ++block)
        lock.took(1'000'000 + int64_t(double(block) * 10'000 / 1.02), block * BlockSamples);
    EXPECT_GT(lock.rate(), 1.01);
    int64_t stopUs = 6'000'000, atStop = lock.machineAt(stopUs);
    lock.stop(stopUs);
    EXPECT_EQ(lock.machineAt(stopUs), atStop);
    EXPECT_EQ(lock.machineAt(stopUs + 2'000'000), atStop + 2'000'000);
    lock.start(stopUs + 2'000'000, 500 * BlockSamples);
    EXPECT_EQ(lock.anchorUs(), atStop + 2'000'000);
    for (int64_t machine : {atStop + 2'000'001, atStop + 2'345'678}) {
        int64_t wall = lock.wallAt(machine);
        EXPECT_GE(lock.machineAt(wall), machine);
        EXPECT_LT(lock.machineAt(wall - 1), machine);
    }
}
