// How long the import of a 10000-note ABC tune takes, from the file to the
// records the viewer loads (as the viewer opens it: our reader, then the MIDI
// import's melody choice and line), and our reader alone (the file read, then
// ABC to MIDI bytes, what abc2midi does), against abc2midi converting the
// same file to a MIDI file: the median of several runs of each, and the ratios.
//   build/abc_speed [RUNS]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/abc.h"
#include "formats/import.h"

extern char** environ;

namespace {

constexpr int Notes = 10000;

// A reel of eight-bar strains in two voices' worth of rules: keys, lengths,
// broken rhythm, triplets, chords, accidentals, ties, repeats written out.
std::string tune()
{
    const char* letters[] = {"G", "A", "B", "c", "d", "e", "f", "g", "a", "^f", "=f", "_B", "d'", "D"};
    std::string body;
    int written = 0, bar = 0;
    for (int i = 0; written < Notes; ++i) {
        int step = i % 16;
        if (step == 0)
            body += bar % 4 == 3 ? " |\n" : " | ";
        if (step == 0)
            ++bar;
        if (step == 4 && written + 3 <= Notes) {
            body += " (3" + std::string(letters[(i * 7) % 14]) + letters[(i * 5 + 1) % 14] + letters[(i * 3 + 2) % 14];
            written += 3;
            i += 1;
        } else if (step == 9 && written + 3 <= Notes) {
            body += " [" + std::string(letters[i % 14]) + letters[(i + 4) % 14] + letters[(i + 7) % 14] + "]";
            written += 3;
        } else if (step == 12) {
            body += std::string(letters[(i * 11) % 14]) + ">" + letters[(i * 13 + 3) % 14];
            written += 2;
            i += 1;
        } else {
            body += letters[(i * 9 + i / 16) % 14];
            ++written;
        }
    }
    return "X:1\nT:Speed\nM:4/4\nL:1/16\nQ:1/4=100\nK:G\n" + body + " |]\n";
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::string text = tune();
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("abc_speed." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string abc = (dir / "tune.abc").string(), mid = (dir / "tune.mid").string();
    std::ofstream(abc, std::ios::binary) << text;

    std::vector<double> ours, reader, theirs;
    size_t records = 0;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        formats::Taken taken = formats::importFile(abc.c_str(), {});
        ours.push_back(seconds(start));
        if (!taken.refusal.empty()) {
            std::fprintf(stderr, "abc_speed: %s\n", taken.refusal.c_str());
            return 1;
        }
        records = taken.imported.piece.records.size();

        start = std::chrono::steady_clock::now();
        std::ifstream in(abc, std::ios::binary);
        std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string midi = formats::abcToMidi(read, 0, false);
        reader.push_back(seconds(start));

        const char* args[] = {"abc2midi", abc.c_str(), "1", "-NGRA", "-NGUI", "-silent", "-o", mid.c_str(), nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", 1, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", 1, 0);
        pid_t pid;
        start = std::chrono::steady_clock::now();
        if (posix_spawnp(&pid, "abc2midi", &quiet, nullptr, const_cast<char**>(args), environ) != 0) {
            std::fprintf(stderr, "abc_speed: cannot run abc2midi\n");
            return 1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        theirs.push_back(seconds(start));
        posix_spawn_file_actions_destroy(&quiet);
    }
    if (!std::getenv("ABC_SPEED_KEEP"))
        std::filesystem::remove_all(dir);
    else
        std::printf("kept %s\n", dir.c_str());
    double a = median(ours), r = median(reader), b = median(theirs);
    std::printf("a tune of %d notes (%zu bytes), median of %d runs\n", Notes, text.size(), runs);
    std::printf("our import (the file to a line of %zu records):    %8.3f ms, %.3f of abc2midi's time\n", records,
                a * 1000, a / b);
    std::printf("our ABC reader alone (ABC to MIDI bytes):          %8.3f ms, %.3f of abc2midi's time\n", r * 1000,
                r / b);
    std::printf("abc2midi converting it to a MIDI file:             %8.3f ms\n", b * 1000);
    return 0;
}
