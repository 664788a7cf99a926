// Tone timing. Plays a generated piece through the program's own mbeep and
// delay on the real audio path (SDL's disk driver), finds each onset, offset
// and pitch change in the recording, and measures it two ways:
// - against the machine timeline from the start of the piece (the key press
//   that would start it): when the device took the edge, on the machine clock,
//   less the edge's machine time, is its lag; every lag within 5 ms of the
//   speaker's lead, from the first edge to the last;
// - spacing: against the piece's timeline (sum of times, end_delays and 10 ms
//   gaps) lined up at the first note, in the recording's samples; every edge
//   within 1 ms, so every tone and silence keeps its length.
//   tone_timing [seconds, or short for 15; default 180] [capture file, default /tmp/klangoscope-timing.f32]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "audio_capture.h"
#include "music/musiclib.h"
#include "platform/console/console.h"

namespace {

// A piece of the given length: notes over five octaves, lengths from 30 ms to
// 0.9 s, some end delays, repeated notes (each set apart by 10 ms of silence)
// and single rests (through which the tone before goes on).
std::vector<SOUNDREC> makePiece(double seconds)
{
    std::mt19937 rng(1234);
    const uint16_t lengths[] = {30, 60, 100, 150, 200, 250, 400, 600, 900};
    const uint16_t endDelays[] = {0, 0, 0, 0, 0, 20, 50, 120};
    std::vector<SOUNDREC> piece;
    double total = 0;
    uint16_t last = 0;
    while (total < seconds * 1000) {
        SOUNDREC r{};
        int kind = int(rng() % 100);
        if (kind < 10 && last != 0)
            r.frequency = 0;
        else if (kind < 22 && last != 0)
            r.frequency = last;
        else
            r.frequency = get_note_freq(int16_t(rng() % 12), int16_t(1 + rng() % 6));
        r.time = lengths[rng() % std::size(lengths)];
        r.end_delay = endDelays[rng() % std::size(endDelays)];
        total += r.time + r.end_delay + (r.frequency == last ? 10 : 0);
        last = r.frequency;
        piece.push_back(r);
    }
    return piece;
}

enum class Kind { Onset, Offset, Retune };

struct Event {
    double ms;
    Kind kind;
    uint32_t from, to;  // divisors: before and after a retune
};

// What the piece should sound like: a repeated frequency is silenced for
// 10 ms first, a frequency of 18 Hz or less changes nothing, and the speaker
// goes off at the end.
std::vector<Event> idealTimeline(const std::vector<SOUNDREC>& piece)
{
    std::vector<Event> events;
    double t = 0;
    uint16_t last = 0;
    uint32_t sounding = 0;
    for (const SOUNDREC& r : piece) {
        if (r.frequency == last) {
            if (sounding != 0)
                events.push_back({t, Kind::Offset, sounding, 0});
            sounding = 0;
            t += 10;
        }
        if (r.frequency >= 19) {
            uint32_t d = console::timerCount(r.frequency);
            if (sounding == 0)
                events.push_back({t, Kind::Onset, 0, d});
            else if (d != sounding)
                events.push_back({t, Kind::Retune, sounding, d});
            sounding = d;
        }
        t += r.time + r.end_delay;
        last = r.frequency;
    }
    if (sounding != 0)
        events.push_back({t, Kind::Offset, sounding, 0});
    return events;
}

struct Span {
    double onset, offset;           // samples, where the step passes half its height
    std::vector<double> crossings;  // zero crossings between them
};

// The recording's tones: runs of sound between spells of at least 2 ms of
// silence, with their edges interpolated to a fraction of a sample.
std::vector<Span> findSpans(const std::vector<float>& s)
{
    const float quiet = 0.02f * bench::Amplitude, half = 0.5f * bench::Amplitude;
    const size_t minSilence = bench::RateHz / 500;
    std::vector<Span> spans;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::fabs(s[i]) < half)
            ++i;
        if (i >= s.size())
            break;
        size_t first = i;
        size_t quietRun = 0, lastLoud = i;
        for (; i < s.size() && quietRun < minSilence; ++i) {
            if (std::fabs(s[i]) >= half)
                lastLoud = i;
            quietRun = std::fabs(s[i]) < quiet ? quietRun + 1 : 0;
        }
        Span span;
        auto at = [&](size_t a, size_t b) {
            float x = std::fabs(s[a]) - half, y = std::fabs(s[b]) - half;
            return double(a) + x / (x - y);
        };
        span.onset = at(first - 1, first);
        span.offset = at(lastLoud, lastLoud + 1);
        span.crossings = bench::crossings(s, 0.0f, first + 1, lastLoud);
        spans.push_back(std::move(span));
    }
    return spans;
}

double ticksToSamples(double ticks) { return ticks * bench::RateHz / bench::TimerHz; }

// How far (in samples) a gap between crossings may stray from a half-cycle of
// the old tone and still count as one: crossings interpolated linearly on the
// band-limited wave are off by up to a tenth of a sample, so a gap by up to two.
constexpr double OldHalfTolerance = 0.25;

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 180;
    if (argc > 1)
        seconds = std::strcmp(argv[1], "short") == 0 ? 15 : std::atof(argv[1]);
    std::string path = argc > 2 ? argv[2] : "/tmp/klangoscope-timing.f32";
    std::vector<SOUNDREC> piece = makePiece(seconds);
    std::vector<Event> ideal = idealTimeline(piece);

    bench::Recording recording = bench::record(path, [&] {
        for (const SOUNDREC& r : piece) {
            mbeep(r.frequency, r.time);
            delay(r.end_delay);
        }
        nosound();
    });
    const std::vector<float>& s = recording.samples;
    std::vector<Span> spans = findSpans(s);

    size_t onsets = 0;
    for (const Event& e : ideal)
        onsets += e.kind == Kind::Onset;
    if (spans.size() != onsets) {
        std::printf("tone_timing: %zu tones in the recording, %zu in the piece\n", spans.size(), onsets);
        return 1;
    }

    // The first onset ties the recording to the timeline. A pitch change keeps
    // the level and runs the rest of the half-cycle in progress at the new
    // length: the first gap between crossings that is not a half of the old
    // tone holds it, and if a fraction f of the old half had passed there, the
    // gap g is f * oldHalf + (1 - f) * newHalf, which places the change.
    const double perMs = bench::RateHz / 1000.0;
    const double origin = spans[0].onset - ideal[0].ms * perMs;
    double worstEdge = 0, worstRetune = 0;
    std::vector<double> lags;  // ms, of every edge found
    auto lagAt = [&](double sample, const Event& e) {
        double machineMs = (recording.times.machineUsAt(sample) - double(recording.startUs)) / 1000.0;
        lags.push_back(machineMs - e.ms);
    };
    size_t edges = 0, retunes = 0, spanIndex = 0;
    std::vector<double> at;  // the current span's onset and crossings
    size_t next = 0;         // the first gap of it not yet accounted for
    bool ok = true;
    for (const Event& e : ideal) {
        double idealAt = origin + e.ms * perMs;
        if (e.kind == Kind::Onset) {
            const Span& sp = spans[spanIndex];
            worstEdge = std::max(worstEdge, std::fabs(sp.onset - idealAt) / perMs);
            lagAt(sp.onset, e);
            at.assign(1, sp.onset);
            at.insert(at.end(), sp.crossings.begin(), sp.crossings.end());
            next = 0;
            ++edges;
        } else if (e.kind == Kind::Offset) {
            worstEdge = std::max(worstEdge, std::fabs(spans[spanIndex].offset - idealAt) / perMs);
            lagAt(spans[spanIndex].offset, e);
            ++spanIndex;
            ++edges;
        } else {
            // The length of gap k at divisor d: an odd divisor's high half has the extra tick.
            auto halfOf = [&](uint32_t d, size_t k) {
                bool high = s[size_t((at[k] + at[k + 1]) / 2)] > 0;
                return ticksToSamples(high ? (d + 1) / 2 : d / 2);
            };
            size_t k = next;
            while (k + 1 < at.size() && std::fabs(at[k + 1] - at[k] - halfOf(e.from, k)) < OldHalfTolerance)
                ++k;
            double g = 0, oldHalf = 0, newHalf = 0;
            if (k + 1 < at.size()) {
                g = at[k + 1] - at[k];
                oldHalf = halfOf(e.from, k);
                newHalf = halfOf(e.to, k);
            }
            if (g < std::min(oldHalf, newHalf) - OldHalfTolerance ||
                g > std::max(oldHalf, newHalf) + OldHalfTolerance) {
                std::printf("tone_timing: pitch change at %.1f ms not found\n", e.ms);
                ok = false;
                continue;
            }
            double f = (g - newHalf) / (oldHalf - newHalf);
            worstRetune = std::max(worstRetune, std::fabs(at[k] + f * oldHalf - idealAt) / perMs);
            lagAt(at[k] + f * oldHalf, e);
            next = k + 1;
            ++retunes;
        }
    }

    const double leadMs = speaker::SpeakerSynth::LatencyUs / 1000.0;
    std::vector<double> off;  // each edge's distance from the lead
    for (double lag : lags)
        off.push_back(std::fabs(lag - leadMs));
    std::sort(off.begin(), off.end());
    double worstLag = off.back(), mostLag = off[off.size() * 99 / 100];
    const bench::TakeTimes& t = recording.times;
    double first = spans.front().onset, last = spans.back().offset;
    double pace = (t.machineUsAt(last) - t.machineUsAt(first)) / (t.wallUsAt(last) - t.wallUsAt(first));

    double worst = std::max(worstEdge, worstRetune);
    bool met = ok && worst < 1.0 && worstLag < 5.0;
    std::printf("piece: %zu records, %.1f s, %zu onsets and offsets, %zu pitch changes\n", piece.size(),
                ideal.back().ms / 1000.0, edges, retunes);
    std::printf(
        "lag behind the machine timeline: first edge %.1f ms, last edge %.1f ms, "
        "farthest from the %.0f ms lead by %.2f ms (goal < 5 ms), 99 %% of edges within %.2f ms\n",
        lags.front(), lags.back(), leadMs, worstLag, mostLag);
    std::printf("the device's clock, which the machine clock follows, against the wall: %+.3f %%\n", (pace - 1) * 100);
    std::printf(
        "spacing: onsets and offsets within %.3f ms, pitch changes within %.3f ms of the timeline "
        "lined up at the first note (goal < 1 ms)\n",
        worstEdge, worstRetune);
    std::printf("tone_timing: %s\n", bench::verdict(met));
    return met ? 0 : 1;
}
