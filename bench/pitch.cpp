// Pitch: a tone of f Hz must sound at 1193182 / (1193181 / f) Hz to within
// 0.01 Hz. Plays 440 Hz and 2 kHz through the real audio path (SDL's disk
// driver) and measures each from its rising zero crossings over many seconds.
//   pitch [seconds per tone, default 20] [capture file, default /tmp/klangoscope-pitch.f32]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio_capture.h"

namespace {

constexpr uint16_t Tones[] = {440, 2000};
constexpr uint16_t GapMs = 300;

// The mean period from the first to the last rising zero crossing between
// `from` and `to`, as a frequency.
double measuredHz(const std::vector<float>& s, size_t from, size_t to)
{
    std::vector<double> rising;
    for (double at : bench::crossings(s, 0.0f, from, to))
        if (s[size_t(at) + 1] > 0.0f)
            rising.push_back(at);
    if (rising.size() < 2)
        return 0.0;
    return bench::RateHz * double(rising.size() - 1) / (rising.back() - rising.front());
}

}  // namespace

int main(int argc, char** argv)
{
    int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    std::string path = argc > 2 ? argv[2] : "/tmp/klangoscope-pitch.f32";
    std::vector<float> s = bench::captureTones(path, Tones, uint16_t(seconds * 1000), GapMs);

    // Each tone is one run of non-silent samples; its first and last 100 ms
    // (onset, offset) are left out.
    bool met = true;
    size_t i = 0;
    for (uint16_t f : Tones) {
        while (i < s.size() && s[i] == 0.0f)
            ++i;
        size_t start = i;
        size_t quiet = 0;
        for (; i < s.size() && quiet < bench::RateHz / 100; ++i)
            quiet = s[i] == 0.0f ? quiet + 1 : 0;
        size_t end = i - quiet;
        size_t margin = bench::RateHz / 10;
        if (end < start + 3 * margin) {
            std::printf("%5u Hz: tone not found in the capture\n", f);
            return 1;
        }
        double expected = bench::TimerHz / double(console::timerCount(uint16_t(f)));
        double got = measuredHz(s, start + margin, end - margin);
        double error = got - expected;
        met = met && std::fabs(error) <= 0.01;
        std::printf("%5u Hz: expected %.6f Hz, measured %.6f Hz over %.1f s, error %+.6f Hz\n", f, expected, got,
                    double(end - start) / bench::RateHz, error);
    }
    std::printf("pitch: largest error within 0.01 Hz: %s\n", bench::verdict(met));
    return met ? 0 : 1;
}
