// How often `mus import` takes the part a musician would call the melody:
// for every file of the labelled evaluation set (bench/melody_labels.tsv), the
// part chosen, the parts labelled and each part's score; then the hit rate,
// again with every track name removed, and for the files whose melody track
// is named so, how many the score alone still gets right.
// With --traits, each part's traits too, one line each.
//   build/melody_choice [--traits] [bench/melody_labels.tsv]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/midi.h"
#include "formats/smf.h"
#include "mus/files.h"

extern char** environ;

namespace {

struct Label {
    std::string source, why;
    std::vector<std::string> parts;  // TRACK:CHANNEL; empty: no tune stands out
};

std::vector<Label> labels(const std::string& path)
{
    std::vector<Label> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Label label;
        std::string parts;
        std::getline(fields, label.source, '\t');
        std::getline(fields, parts, '\t');
        std::getline(fields, label.why);
        std::istringstream words(parts);
        for (std::string part; words >> part;)
            if (part != "-")
                label.parts.push_back(part);
        out.push_back(label);
    }
    return out;
}

// The file's bytes; "abc:FILE" is the tune's MIDI file as abc2midi makes it.
std::string midiBytes(const std::string& source, const std::string& scratch)
{
    if (source.rfind("abc:", 0) != 0)
        return mus::readWhole(source);
    std::string abc = source.substr(4), out = scratch + "/tune.mid";
    std::filesystem::remove(out);
    const char* argv[] = {"abc2midi", abc.c_str(), "-o", out.c_str(), "-silent", nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child;
    int status = 0;
    if (posix_spawnp(&child, "abc2midi", &quiet, nullptr, const_cast<char**>(argv), environ) != 0 ||
        waitpid(child, &status, 0) < 0)
        status = -1;
    posix_spawn_file_actions_destroy(&quiet);
    if (status != 0 || !std::filesystem::exists(out))
        throw mus::Failure("abc2midi could not convert " + abc + " (install abcmidi)");
    return mus::readWhole(out);
}

// The same file with every track name turned into a plain text event.
std::string withoutNames(std::string bytes)
{
    std::vector<size_t> at;
    formats::smf::read(bytes, [&](int, const formats::smf::Event& e) {
        if (e.status == formats::smf::Meta && e.metaType == 0x03) {
            size_t lengthBytes = 1;
            for (size_t n = e.payload.size(); n >= 0x80; n >>= 7)
                ++lengthBytes;
            at.push_back(size_t(e.payload.data() - bytes.data()) - lengthBytes - 1);
        }
    });
    for (size_t i : at)
        bytes[i] = 0x01;
    return bytes;
}

std::string where(const formats::MidiPart& p) { return std::to_string(p.track) + ":" + std::to_string(p.channel); }

bool labelled(const Label& label, const formats::MidiPart& p)
{
    for (const std::string& part : label.parts)
        if (part == where(p))
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    bool traits = argc > 1 && std::string(argv[1]) == "--traits";
    std::string table = argc > 1 + traits ? argv[1 + traits] : BENCH_DIR "/melody_labels.tsv";
    std::string scratch = std::filesystem::temp_directory_path() / ("melody_choice." + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    int files = 0, hits = 0, hitsUnnamed = 0, named = 0, namedHitsUnnamed = 0, unclear = 0;
    for (const Label& label : labels(table)) {
        if (label.parts.empty()) {
            ++unclear;
            std::printf("%s: no tune stands out (%s); left out\n", label.source.c_str(), label.why.c_str());
            continue;
        }
        std::string bytes;
        try {
            bytes = midiBytes(label.source, scratch);
        } catch (const mus::Failure& e) {
            std::printf("%s: %s\n", label.source.c_str(), e.what());
            return 1;
        }
        formats::PartSummary taken = formats::importMidi(bytes, {}).taken.front();
        formats::PartSummary takenUnnamed = formats::importMidi(withoutNames(bytes), {}).taken.front();
        bool hit = labelled(label, taken.part), hitUnnamed = labelled(label, takenUnnamed.part);
        bool melodyNamed = false;
        std::string scores;
        for (const formats::PartSummary& s : formats::listParts(bytes)) {
            if (s.part.channel == formats::DrumChannel)
                continue;
            melodyNamed |= labelled(label, s.part) && s.traits.named;
            char text[64];
            std::snprintf(text, sizeof text, " %s%s=%.2f", where(s.part).c_str(), labelled(label, s.part) ? "*" : "",
                          s.score);
            scores += text;
            const formats::MelodyTraits& t = s.traits;
            if (traits)
                std::printf(
                    "    %-6s%s onsets %5d mean %5.1f steps %.2f leaps %.2f pitches %.2f patterns %.2f "
                    "even %.2f sounding %.2f chords %.2f%s: %.2f\n",
                    where(s.part).c_str(), labelled(label, s.part) ? "*" : " ", t.onsets, t.meanKey, t.steps, t.leaps,
                    t.pitchVariety, t.patternVariety, t.evenness, t.sounding, t.chords, t.named ? " named" : "",
                    s.score);
        }
        ++files;
        hits += hit;
        hitsUnnamed += hitUnnamed;
        named += melodyNamed;
        namedHitsUnnamed += melodyNamed && hitUnnamed;
        std::string file = std::filesystem::path(label.source).filename();
        std::printf("%-28s took %-5s %s, without names %-5s %s; labelled", file.c_str(), where(taken.part).c_str(),
                    hit ? "hit " : "MISS", where(takenUnnamed.part).c_str(), hitUnnamed ? "hit " : "MISS");
        for (const std::string& part : label.parts)
            std::printf(" %s", part.c_str());
        std::printf(";%s\n", scores.c_str());
    }
    std::filesystem::remove_all(scratch);
    auto percent = [](int part, int whole) { return whole ? 100.0 * part / whole : 0.0; };
    std::printf("\n%d files labelled (%d more with no clear tune, left out)\n", files, unclear);
    std::printf("hit rate:                %d of %d, %.1f %%\n", hits, files, percent(hits, files));
    std::printf("with names removed:      %d of %d, %.1f %%\n", hitsUnnamed, files, percent(hitsUnnamed, files));
    std::printf("melody track named, names removed: %d of %d\n", namedHitsUnnamed, named);
    return 0;
}
