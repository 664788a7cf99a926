// Placing a whole piece of the largest loadable size on the staves, into the
// framebuffer, as the note presentation does between its tones.
#include <benchmark/benchmark.h>

#include <vector>

#include "music/musiclib.h"
#include "platform/graph/graphics.h"
#include "platform/host/headless/headless_host.h"
#include "staff/notepic.h"

namespace {

// A piece over octaves 0 to 6 with every semitone and rests, from a fixed
// linear congruential sequence so each run places the same notes.
std::vector<NOTEREC> piece()
{
    std::vector<NOTEREC> records(MaxRecords);
    uint32_t seed = 12345;
    for (NOTEREC& record : records) {
        seed = seed * 1103515245u + 12345u;
        record = {static_cast<int8_t>((seed >> 16) % 7), static_cast<int8_t>((seed >> 8) % 13 + 1), 0, 200};
    }
    return records;
}

void bench_putnote(benchmark::State& state)
{
    const std::vector<NOTEREC> records = piece();
    setgraphmode(VGAHI);
    setcolor(8);
    setbkcolor(7);
    for (auto _ : state) {
        cleardevice();
        displaylines();
        int16_t x = 15, y = 55;
        for (const NOTEREC& record : records)
            putnote(&x, &y, &record);
        benchmark::DoNotOptimize(x);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(records.size()));
    state.counters["time_per_note"] = benchmark::Counter(static_cast<double>(records.size()),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(bench_putnote)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
