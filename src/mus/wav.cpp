#include "mus/wav.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <vector>

#include "mus/files.h"
#include "mus/piece.h"

namespace mus {

namespace {

using speaker::SampleRateHz;
using speaker::SpeakerSynth;
using speaker::StepRenderer;

constexpr int BytesPerSample = 2;
constexpr int64_t HeaderBytes = 44;
constexpr int64_t MaxDataBytes = 0xFFFFFFFFLL - (HeaderBytes - 8);
constexpr size_t WriteSamples = 64 * StepRenderer::MaxBlock;  // a write of 128 KiB

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

std::vector<uint8_t> header(uint32_t dataBytes)
{
    std::vector<uint8_t> h;
    putTag(h, "RIFF");
    put32(h, uint32_t(HeaderBytes - 8 + dataBytes));
    putTag(h, "WAVE");
    putTag(h, "fmt ");
    put32(h, 16);
    put16(h, 1);  // PCM
    put16(h, 1);  // mono
    put32(h, SampleRateHz);
    put32(h, SampleRateHz * BytesPerSample);
    put16(h, BytesPerSample);
    put16(h, 8 * BytesPerSample);
    putTag(h, "data");
    put32(h, dataBytes);
    return h;
}

}  // namespace

// Rounding half away from zero in single precision, branch-free so that the
// compiler does many at once: below 2^15 the fraction v - trunc(v) is exact,
// so this is what adding 0.5 in double and cutting toward zero gives. Where
// the processor has AVX2, twice as many at once.
__attribute__((target_clones("avx2", "default"))) void toPcm16(const float* in, int16_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        float v = std::min(std::max(in[i], -1.0f), 1.0f) * 32767.0f;
        auto whole = static_cast<int32_t>(v);
        float fraction = v - static_cast<float>(whole);
        whole += int32_t(fraction >= 0.5f) - int32_t(fraction <= -0.5f);
        out[i] = static_cast<int16_t>(whole);
    }
}

// The synth places the run's start at its first reachable sample; the
// samples before it are left out.
PcmSamples::PcmSamples(const Performance& performance)
    : synth(std::make_unique<SpeakerSynth>()),
      count(countFor(performance.lengthUs))
{
    synth->tieForRecording(0);
    for (const auto& change : performance.changes)
        synth->change(change.atUs, change.divisor);
    synth->render(block, StepRenderer::Reach);
}

// To the run's end, and on until the final step has settled.
int64_t PcmSamples::countFor(int64_t lengthUs) { return lengthUs * SampleRateHz / 1'000'000 + StepRenderer::Reach + 2; }

size_t PcmSamples::next(int16_t* out, size_t most)
{
    size_t n = size_t(std::min<int64_t>({count - given, int64_t(most), int64_t(StepRenderer::MaxBlock)}));
    synth->render(block, n);
    toPcm16(block, out, n);
    given += int64_t(n);
    return n;
}

void writeWav(const std::string& path, const Performance& performance)
{
    PcmSamples samples(performance);
    if (samples.total() * BytesPerSample > MaxDataBytes)
        throw Failure("too long for a WAV file: " + playingTime(performance.lengthUs) + " of sound, at most " +
                      playingTime(MaxDataBytes / BytesPerSample * 1'000'000 / SampleRateHz));

    OutputFile file(path);
    std::vector<uint8_t> head = header(uint32_t(samples.total() * BytesPerSample));
    std::fwrite(head.data(), 1, head.size(), file.stream());
    std::vector<int16_t> pcm(WriteSamples);
    // A write that failed (a full disk, the file size limit) is told by commit, without rendering on.
    while (samples.done() < samples.total() && !std::ferror(file.stream())) {
        size_t filled = 0;
        while (filled < WriteSamples && samples.done() < samples.total())
            filled += samples.next(pcm.data() + filled, WriteSamples - filled);
        // WAV's samples are little-endian.
        if constexpr (std::endian::native == std::endian::big)
            for (size_t i = 0; i < filled; ++i)
                pcm[i] = int16_t(uint16_t(pcm[i]) >> 8 | uint16_t(pcm[i]) << 8);
        std::fwrite(pcm.data(), BytesPerSample, filled, file.stream());
    }
    file.commit();
}

}  // namespace mus
