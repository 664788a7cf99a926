// What the measuring programs share: the program's own console layer (sound,
// nosound, delay, mbeep) on a host whose speaker is the real SDL audio output,
// recorded by SDL's disk driver, and the reading of that recording.
#pragma once
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/console/console.h"
#include "platform/host/audio/clock.h"
#include "platform/host/audio/speaker_output.h"
#include "platform/host/host.h"
#include "platform/host/offline/offline_host.h"
#include "platform/speaker/speaker_synth.h"

namespace bench {

constexpr int RateHz = speaker::SampleRateHz;
constexpr double TimerHz = double(speaker::TimerHz);
constexpr float Amplitude = speaker::StepRenderer::Amplitude;

// A machine with no window on the real clock: absolute-deadline sleeps, and
// the speaker played through host::audio::SpeakerOutput.
class AudioHost : public host::OfflineHost {
public:
    host::audio::SpeakerOutput output;

    int64_t nowUs() override { return output.nowUs(); }
    void sleepUntil(int64_t us) override { output.sleepUntil(us); }
    void speaker(int64_t atUs, uint32_t divisor) override { output.change(atUs, divisor); }
};

// When the device took its samples: the disk driver writes each block to the
// file when it takes it, through a stdio buffer, so the file grows in chunks;
// a chunk that shows at a time ends within the block that was taken then.
class TakeTimes {
public:
    static constexpr int64_t BlockSamples = 480;  // the SDL output's buffer

    // The file holds `bytes` bytes from machine time machineUs (wall time wallUs) on.
    void grew(int64_t bytes, int64_t machineUs, int64_t wallUs)
    {
        int64_t last = bytes / int64_t(sizeof(float)) - 1;
        int64_t block = last / BlockSamples * BlockSamples;
        if (last >= 0 && (taken.empty() || block > taken.back().sample))
            taken.push_back({block, double(machineUs), double(wallUs)});
    }

    // The machine time at which the device took sample position `sample`: a
    // straight line fitted to the blocks taken within a quarter of a second
    // on either side, so that a callback the scheduler ran late does not count
    // as the device's clock.
    double machineUsAt(double sample) const { return at(sample, &Take::machineUs); }
    double wallUsAt(double sample) const { return at(sample, &Take::wallUs); }

private:
    static constexpr double WindowSamples = RateHz / 4.0;

    struct Take {
        int64_t sample;
        double machineUs, wallUs;
    };
    std::vector<Take> taken;

    double at(double sample, double Take::*clock) const
    {
        auto bySample = [](const Take& t, double s) { return double(t.sample) < s; };
        auto from = std::lower_bound(taken.begin(), taken.end(), sample - WindowSamples, bySample);
        auto to = std::lower_bound(taken.begin(), taken.end(), sample + WindowSamples, bySample);
        if (to - from < 2) {
            from = std::max(taken.begin(), std::min(from, taken.end() - 2));
            to = from + 2;
        }
        double n = double(to - from), sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (auto t = from; t != to; ++t) {
            double x = double(t->sample) - sample, y = (*t).*clock;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        return (sy - slope * sx) / n;
    }
};

struct Recording {
    std::vector<float> samples;
    int64_t startUs = 0;  // machine time at which `play` began
    TakeTimes times;
};

// Records what `play` sounds through SDL's disk driver into `path`, with the
// times at which the device took the samples. The disk driver sleeps a
// buffer's length between buffers and so runs about 1 % slower than real
// time, which the machine clock follows; the output is kept open for the
// speaker's latency and a margin after `play`, so the last edges reach the file.
template <class Play>
Recording record(const std::string& path, Play play)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    Recording r;
    {
        auto h = std::make_unique<AudioHost>();
        if (!h->output.open())
            std::exit(2);
        std::atomic<bool> done{false};
        std::thread watch([&] {
            off_t seen = 0;
            while (!done) {
                struct stat st;
                if (stat(path.c_str(), &st) == 0 && st.st_size != seen) {
                    seen = st.st_size;
                    r.times.grew(int64_t(seen), h->output.nowUs(), host::audio::monotonicUs());
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        host::install(h.get());
        r.startUs = h->nowUs();
        play();
        int64_t end = h->nowUs();
        h->sleepUntil(end + speaker::SpeakerSynth::LatencyUs + 300'000);
        host::install(nullptr);
        done = true;
        watch.join();
    }
    std::ifstream in(path, std::ios::binary);
    float buf[4096];
    while (in.read(reinterpret_cast<char*>(buf), sizeof buf) || in.gcount() > 0)
        r.samples.insert(r.samples.end(), buf, buf + in.gcount() / sizeof(float));
    return r;
}

template <class Play>
std::vector<float> capture(const std::string& path, Play play)
{
    return record(path, play).samples;
}

// Where the signal passes through `level`, rising or falling, interpolated
// between samples, from sample `from` to `to`.
inline std::vector<double> crossings(const std::vector<float>& s, float level, size_t from, size_t to)
{
    std::vector<double> at;
    for (size_t i = std::max<size_t>(from, 1); i < to && i < s.size(); ++i) {
        float a = s[i - 1] - level, b = s[i] - level;
        if ((a < 0) != (b < 0))
            at.push_back(double(i - 1) + a / (a - b));
    }
    return at;
}

// Captures each tone sounding for toneMs, with gapMs of silence after it.
inline std::vector<float> captureTones(const std::string& path, std::span<const uint16_t> tones, uint16_t toneMs,
                                       uint16_t gapMs)
{
    return capture(path, [&] {
        for (uint16_t f : tones) {
            sound(f);
            delay(toneMs);
            nosound();
            delay(gapMs);
        }
    });
}

inline const char* verdict(bool met) { return met ? "goal met" : "GOAL NOT MET"; }

}  // namespace bench
