// What the measuring programs share: the program's own console layer (sound,
// nosound, delay, mbeep) on a host whose speaker is the real SDL audio output,
// recorded by SDL's disk driver, and the reading of that recording.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/host/host.h"
#include "platform/host/offline/offline_host.h"
#include "platform/host/sdl/audio.h"
#include "platform/host/sdl/clock.h"
#include "platform/speaker/speaker_synth.h"

namespace bench {

constexpr int RateHz = speaker::SampleRateHz;
constexpr double TimerHz = double(speaker::TimerHz);
constexpr float Amplitude = speaker::StepRenderer::Amplitude;

// A machine with no window on the real clock: absolute-deadline sleeps, and
// the speaker played through host::sdl::SpeakerOutput.
class AudioHost : public host::OfflineHost {
public:
    host::sdl::SpeakerOutput output;

    int64_t nowUs() override { return host::sdl::monotonicUs(); }
    void sleepUntil(int64_t us) override { host::sdl::sleepUntilUs(us); }
    void speaker(int64_t atUs, uint32_t divisor) override { output.change(atUs, divisor); }
};

// Records what `play` sounds through SDL's disk driver into `path`, and gives
// back the samples. The disk driver sleeps a buffer's length between buffers
// and so runs about 1 % slower than real time: the recording falls behind the
// clock, and the output is kept open for that, the speaker's latency and a
// margin, so the last edges reach the file.
template <class Play>
std::vector<float> capture(const std::string& path, Play play)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    {
        auto h = std::make_unique<AudioHost>();
        if (!h->output.open())
            std::exit(2);
        host::install(h.get());
        int64_t start = h->nowUs();
        play();
        int64_t end = h->nowUs();
        h->sleepUntil(end + (end - start) / 20 + speaker::SpeakerSynth::LatencyUs + 300'000);
        host::install(nullptr);
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<float> samples;
    float buf[4096];
    while (in.read(reinterpret_cast<char*>(buf), sizeof buf) || in.gcount() > 0)
        samples.insert(samples.end(), buf, buf + in.gcount() / sizeof(float));
    return samples;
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
