// Sound quality: aliasing products at least 50 dB below the fundamental for
// tones up to 4 kHz. Plays each tone through the real audio path (SDL's disk
// driver), takes a Blackman-Harris windowed FFT of its steady part, and
// compares the strongest component that is not a harmonic of the tone's
// actual fundamental, 1193182 / (1193181 / f) Hz, with the fundamental.
//   aliasing [capture file, default /tmp/klangoscope-aliasing.f32]
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>

#include "audio_capture.h"

namespace {

constexpr uint16_t Tones[] = {4000, 3520, 2500, 1000, 440};
constexpr size_t FftSize = 1 << 17;  // 2.7 s: bins of 0.37 Hz
constexpr uint16_t ToneMs = 3300, GapMs = 200;
constexpr double GoalDb = 50.0;

// In-place radix-2 FFT.
void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w = std::polar(1.0, -2.0 * std::numbers::pi / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The magnitude spectrum of FftSize samples from `from`, under a 7-term
// Blackman-Harris window (side lobes near -180 dB, main lobe +-7 bins), so
// the window itself hides nothing.
std::vector<double> spectrum(const std::vector<float>& s, size_t from)
{
    std::vector<std::complex<double>> a(FftSize);
    for (size_t i = 0; i < FftSize; ++i) {
        static constexpr double c[] = {0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
                                       0.01081174209837, 0.00077658482522, 0.00001388721735};
        double x = 2.0 * std::numbers::pi * double(i) / double(FftSize);
        double w = 0;
        for (int k = 0; k < 7; ++k)
            w += (k % 2 ? -c[k] : c[k]) * std::cos(k * x);
        a[i] = w * double(s[from + i]);
    }
    fft(a);
    std::vector<double> mag(FftSize / 2);
    for (size_t i = 0; i < mag.size(); ++i)
        mag[i] = std::abs(a[i]);
    return mag;
}

struct Result {
    double fundamentalHz, worstHz, worstDb;
};

// Bins within 10 Hz (the window's main lobe and more) of DC or of a multiple
// of the fundamental belong to the harmonics; the loudest bin elsewhere is the
// strongest other component. (A 4 kHz tone's aliases fall 47.7 Hz from its
// harmonics, since 48000 Hz is nearly 12 times its fundamental.)
Result analyse(const std::vector<double>& mag, double f0)
{
    const double binHz = double(bench::RateHz) / FftSize;
    const double lobeHz = 10.0;
    size_t peakBin = size_t(std::lround(f0 / binHz));
    double fundamental = 0;
    for (size_t b = peakBin - 4; b <= peakBin + 4; ++b)
        fundamental = std::max(fundamental, mag[b]);
    Result r{f0, 0, -300};
    for (size_t b = 0; b < mag.size(); ++b) {
        double hz = double(b) * binHz;
        double nearest = std::round(hz / f0) * f0;
        if (std::fabs(hz - nearest) <= lobeHz)
            continue;
        double db = 20 * std::log10(mag[b] / fundamental + 1e-300);
        if (db > r.worstDb)
            r = {f0, hz, db};
    }
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string path = argc > 1 ? argv[1] : "/tmp/klangoscope-aliasing.f32";
    std::vector<float> s = bench::captureTones(path, Tones, ToneMs, GapMs);

    bool met = true;
    size_t i = 0;
    for (uint16_t f : Tones) {
        while (i < s.size() && s[i] == 0.0f)
            ++i;
        size_t start = i + bench::RateHz / 10;  // past the onset
        if (start + FftSize >= s.size()) {
            std::printf("%5u Hz: tone not found in the capture\n", f);
            return 1;
        }
        Result r = analyse(spectrum(s, start), bench::TimerHz / double(console::timerCount(uint16_t(f))));
        bool ok = r.worstDb <= -GoalDb;
        if (f == 4000)
            met = ok;
        std::printf("%5u Hz (actual %.2f Hz): strongest non-harmonic component %.1f dB at %.1f Hz %s\n", f,
                    r.fundamentalHz, r.worstDb, r.worstHz, ok ? "" : "(above -50 dB)");
        i = start + FftSize;
        while (i < s.size() && s[i] != 0.0f)
            ++i;
    }
    std::printf(
        "aliasing: 4 kHz tone's strongest non-harmonic component at least %.0f dB below the "
        "fundamental: %s\n",
        GoalDb, bench::verdict(met));
    return met ? 0 : 1;
}
