// What the measures of the MIDI import share: the labelled evaluation set
// (bench/melody_labels.tsv), each file's bytes (abcmidi's tunes through
// abc2midi, the made cases as bench/made_cases.py writes them), and a file
// with its track names taken out.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/midi.h"
#include "formats/smf.h"
#include "mus/files.h"

extern char** environ;

namespace evaluation {

struct Label {
    std::string source;  // the Debian package, or "made"
    std::string file, why;
    std::vector<std::string> parts;  // TRACK:CHANNEL; empty: no tune stands out
};

inline std::vector<Label> labels(const std::string& path)
{
    std::vector<Label> out;
    std::ifstream in(path);
    if (!in)
        throw mus::Failure("cannot read " + path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Label label;
        std::string parts;
        std::getline(fields, label.source, '\t');
        std::getline(fields, label.file, '\t');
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

// Runs a program with its output thrown away; whether it ran and succeeded.
inline bool run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child;
    int status = -1;
    if (posix_spawnp(&child, argv[0], &quiet, nullptr, argv.data(), environ) != 0 || waitpid(child, &status, 0) < 0)
        status = -1;
    posix_spawn_file_actions_destroy(&quiet);
    return status == 0;
}

// A scratch folder for the files the set is made of, removed at the end.
class Files {
public:
    Files() : scratch(std::filesystem::temp_directory_path() / ("klangoscope-eval." + std::to_string(getpid())))
    {
        std::filesystem::create_directories(scratch / "made");
        if (!run({"/usr/bin/python3", BENCH_DIR "/made_cases.py", (scratch / "made").string()}))
            throw mus::Failure("bench/made_cases.py could not write the made cases (install python3-mido)");
    }
    ~Files() { std::filesystem::remove_all(scratch); }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // Where the label's MIDI file is: "abc:FILE" is converted by abc2midi,
    // "made:NAME" is a made case.
    std::string path(const Label& label) const
    {
        const std::string& file = label.file;
        if (file.rfind("made:", 0) == 0)
            return (scratch / "made" / file.substr(5)).string();
        if (file.rfind("abc:", 0) != 0)
            return file;
        std::string abc = file.substr(4), out = (scratch / "tune.mid").string();
        std::filesystem::remove(out);
        if (!run({"abc2midi", abc, "-o", out, "-silent"}) || !std::filesystem::exists(out))
            throw mus::Failure("abc2midi could not convert " + abc + " (install abcmidi)");
        return out;
    }

    std::string bytes(const Label& label) const { return mus::readWhole(path(label)); }

    // A file of the scratch folder's, for a measure's own use.
    std::string scratchFile(const std::string& name) const { return (scratch / name).string(); }

private:
    std::filesystem::path scratch;
};

// The same file with every track name turned into a plain text event.
inline std::string withoutNames(std::string bytes)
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

inline std::string where(const formats::MidiPart& p)
{
    return std::to_string(p.track) + ":" + std::to_string(p.channel);
}

inline bool labelled(const Label& label, const formats::MidiPart& p)
{
    for (const std::string& part : label.parts)
        if (part == where(p))
            return true;
    return false;
}

// The file name the tables show: a made case's name, else the file's.
inline std::string shortName(const Label& label) { return std::filesystem::path(label.file).filename().string(); }

}  // namespace evaluation
