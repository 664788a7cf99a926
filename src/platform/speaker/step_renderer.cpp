#include "platform/speaker/step_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace speaker {

namespace {

constexpr int Phases = 512;           // table resolution between two samples
constexpr double CutoffHz = 20000.0;  // half-amplitude point of the kernel
constexpr double KaiserBeta = 7.5;    // about 75 dB stop band
constexpr int Taps = StepRenderer::KernelTaps;
constexpr int Half = Taps / 2;

// Zeroth-order modified Bessel function, by its power series.
double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 64; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

// The step residuals by phase: row p holds, for the taps j = -Half+1 .. Half
// around a step at fraction p / Phases after sample 0, the band-limited step at
// j - p / Phases minus the hard step that rises at j = 1.
struct StepTable {
    std::vector<float> rows;  // (Phases + 1) x Taps

    StepTable() : rows((Phases + 1) * Taps)
    {
        // The windowed-sinc impulse on a grid of 1/Phases samples over the
        // kernel's span, integrated (trapezoids) and scaled to end at exactly 1.
        const int points = Taps * Phases + 1;
        const double wc = 2.0 * CutoffHz / SampleRateHz;
        std::vector<double> impulse(points), integral(points);
        for (int i = 0; i < points; ++i) {
            double x = double(i) / Phases - Half;
            double r = x / Half;
            double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * wc * x) / (std::numbers::pi * wc * x);
            impulse[i] = wc * sinc * besselI0(KaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) /
                         besselI0(KaiserBeta);
        }
        integral[0] = 0.0;
        for (int i = 1; i < points; ++i)
            integral[i] = integral[i - 1] + 0.5 * (impulse[i - 1] + impulse[i]) / Phases;
        const double total = integral[points - 1];
        for (int p = 0; p <= Phases; ++p)
            for (int k = 0; k < Taps; ++k) {
                int j = k - Half + 1;
                double s = integral[(j + Half) * Phases - p] / total;
                rows[p * Taps + k] = float(s - (j >= 1 ? 1.0 : 0.0));
            }
    }
};

// Never torn down: the audio device's thread may still be rendering while the
// process ends and its static objects are destroyed.
const StepTable& table()
{
    static const StepTable& t = *new StepTable;
    return t;
}

}  // namespace

// The shared table is built here, by whoever makes the renderer, so the audio
// thread never spends its time on it.
StepRenderer::StepRenderer() { table(); }

// The step's taps are interpolated between the two nearest table phases. The
// hard part of the step goes into the integer track at the sample after it.
void StepRenderer::step(int64_t sample, double fraction, int newLevel)
{
    int delta = newLevel - lastLevel;
    lastLevel = newLevel;
    if (delta == 0)
        return;
    double pos = fraction * Phases;
    int p = std::min(int(pos), Phases - 1);
    float t = float(pos - p);
    const float* a = &table().rows[p * Taps];
    const float* b = a + Taps;
    int64_t first = sample - Reach;
    for (int k = 0; k < Taps; ++k)
        residual[size_t(first + k) % RingSize] += float(delta) * (a[k] + t * (b[k] - a[k]));
    levelDelta[size_t(sample + 1) % RingSize] += int8_t(delta);
}

void StepRenderer::render(float* out, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        size_t slot = size_t(rendered) % RingSize;
        level += levelDelta[slot];
        out[i] = Amplitude * (float(level) + residual[slot]);
        levelDelta[slot] = 0;
        residual[slot] = 0.0f;
        ++rendered;
    }
}

}  // namespace speaker
