#include "mus/wav.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "mus/files.h"
#include "mus/piece.h"
#include "platform/speaker/speaker_synth.h"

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

// A sample as 16-bit PCM, rounded half away from zero as lround does; in
// double the sum is exact, so the cut toward zero gives the same value at a
// fraction of the cost.
int16_t pcm16(float sample)
{
    double scaled = double(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
    return static_cast<int16_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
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

// The file starts at the run's start: the synth places that moment at its
// first reachable sample, and the samples before it are left out. It ends once
// the final step has settled.
void writeWav(const std::string& path, const Performance& performance)
{
    int64_t samples = performance.lengthUs * SampleRateHz / 1'000'000 + StepRenderer::Reach + 2;
    if (samples * BytesPerSample > MaxDataBytes)
        throw Failure("too long for a WAV file: " + playingTime(performance.lengthUs) + " of sound, at most " +
                      playingTime(MaxDataBytes / BytesPerSample * 1'000'000 / SampleRateHz));

    SpeakerSynth synth;
    synth.tieForRecording(0);
    for (const auto& change : performance.changes)
        synth.change(change.atUs, change.divisor);

    OutputFile file(path);
    std::vector<uint8_t> head = header(uint32_t(samples * BytesPerSample));
    std::fwrite(head.data(), 1, head.size(), file.stream());
    std::vector<float> block(StepRenderer::MaxBlock);
    std::vector<uint8_t> bytes(WriteSamples * BytesPerSample);
    synth.render(block.data(), StepRenderer::Reach);
    // A write that failed (a full disk, the file size limit) is told by commit, without rendering on.
    for (int64_t done = 0; done < samples && !std::ferror(file.stream());) {
        size_t filled = 0;
        while (filled < WriteSamples && done < samples) {
            size_t n = size_t(std::min<int64_t>(samples - done, StepRenderer::MaxBlock));
            synth.render(block.data(), n);
            for (size_t i = 0; i < n; ++i, ++filled) {
                auto sample = static_cast<uint16_t>(pcm16(block[i]));
                bytes[2 * filled] = uint8_t(sample);
                bytes[2 * filled + 1] = uint8_t(sample >> 8);
            }
            done += int64_t(n);
        }
        std::fwrite(bytes.data(), 1, filled * BytesPerSample, file.stream());
    }
    file.commit();
}

}  // namespace mus
