// Loading the largest loadable note file (10922 records) from disk into the
// sound table and the note-record table, as the Load command does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "music/musiclib.h"
#include "platform/host/headless/headless_host.h"

namespace {

// The note file is written once, before the timed loop; each pass then loads it afresh and frees
// both tables, so allocation and freeing count in the measured time.
void LoadLargestPiece(benchmark::State& state)
{
    char path[] = "/tmp/klangoscope-loader-XXXXXX";
    int fd = mkstemp(path);
    std::vector<unsigned char> bytes;
    // Five bytes a record: octave 0 to 6, note 1 to 13, a third byte 0 to 29, and the length 200,
    // low byte first.
    for (unsigned i = 0; i < MaxRecords; ++i)
        bytes.insert(bytes.end(), {static_cast<unsigned char>(i % 7), static_cast<unsigned char>(i % 13 + 1),
                                   static_cast<unsigned char>(i % 30), 200, 0});
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        state.SkipWithError("cannot write the note file");
        return;
    }
    close(fd);
    for (auto _ : state) {
        SOUNDREC* sounds;
        NOTEREC* notes;
        uint16_t count;
        benchmark::DoNotOptimize(read_note_file_2(path, &sounds, &notes, &count));
        if (count != MaxRecords)
            state.SkipWithError("the piece did not load");
        // The caller owns both tables, so each pass must free them or memory would grow with the
        // iteration count.
        std::free(sounds);
        std::free(notes);
    }
    state.SetItemsProcessed(state.iterations() * MaxRecords);
    unlink(path);
}
BENCHMARK(LoadLargestPiece)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
