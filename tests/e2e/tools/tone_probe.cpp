// Reads what SDL's disk audio driver wrote (32-bit float, mono, 48000 Hz) and
// prints the tones in it, one line each: start and length in milliseconds from
// the first tone, and the frequency in hertz. A tone is a run of periods of
// one length; silence, or a period of another length, ends it. The turn from
// one tone to the next (a period of neither length) is left out.
//   tone_probe capture.f32
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr double RateHz = 48000;
constexpr double SamePeriod = 0.01;  // periods within 1 % belong to one tone

struct Tone {
    double start, end;  // samples
    int periods;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tone_probe capture.f32\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<float> s;
    float buffer[4096];
    while (in.read(reinterpret_cast<char*>(buffer), sizeof buffer) || in.gcount() > 0)
        s.insert(s.end(), buffer, buffer + in.gcount() / sizeof(float));

    // Rising zero crossings, interpolated between samples.
    std::vector<double> rising;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0)
            rising.push_back(double(i - 1) + s[i - 1] / (s[i - 1] - s[i]));

    std::vector<Tone> tones;
    for (size_t k = 1; k < rising.size(); ++k) {
        double period = rising[k] - rising[k - 1];
        bool joins = !tones.empty() && tones.back().end == rising[k - 1];
        if (joins) {
            double mean = (tones.back().end - tones.back().start) / tones.back().periods;
            if (std::fabs(period - mean) <= SamePeriod * mean) {
                tones.back().end = rising[k];
                ++tones.back().periods;
                continue;
            }
        }
        tones.push_back({rising[k - 1], rising[k], 1});
    }
    if (tones.empty())
        return 0;
    double origin = tones.front().start;
    for (const Tone& t : tones) {
        if (t.periods < 3)
            continue;  // the turn between two tones
        double hz = RateHz * t.periods / (t.end - t.start);
        std::printf("%.1f %.1f %.2f\n", (t.start - origin) * 1000 / RateHz, (t.end - t.start) * 1000 / RateHz, hz);
    }
    return 0;
}
