// The floor for `mus wav`: the plainest square wave a C programmer would
// write for a note file, a hard +/- level per sample (no band limiting, no
// timer chip, no gaps), as 48000 Hz mono 16-bit WAV, so that bench/wav_cpu.sh
// can set the renderer's CPU time beside it.
//   build/naive_square FILE.MUS OUT.wav
#include <cmath>
#include <cstdint>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!in || !out)
        return 1;
    unsigned char header[44] = {};  // left zero: the floor writes the samples, not a valid header
    std::fwrite(header, 1, sizeof header, out);
    static int16_t buffer[65536];
    size_t filled = 0;
    unsigned char record[5];
    double phase = 0;
    while (std::fread(record, 1, 5, in) == 5) {
        auto octave = int8_t(record[0]), note = int8_t(record[1]);
        unsigned length = record[3] | record[4] << 8;
        double hz = note == 13 ? 0 : 440 * std::pow(1.0595, note + 12 * octave - 47);
        for (unsigned i = 0; i < length * 48; ++i) {
            phase += hz / 48000;
            if (phase >= 1)
                phase -= std::floor(phase);
            buffer[filled++] = hz == 0 ? 0 : phase < 0.5 ? 8191 : -8191;
            if (filled == 65536) {
                std::fwrite(buffer, 2, filled, out);
                filled = 0;
            }
        }
    }
    std::fwrite(buffer, 2, filled, out);
    std::fclose(in);
    return std::fclose(out) == 0 ? 0 : 1;
}
