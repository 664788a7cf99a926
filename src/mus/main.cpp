// mus: the companion tool of the viewer. It shows what a note file holds,
// builds note files from text or from MIDI, renders them to WAV and to staff
// pages as the viewer plays and draws them, and plays them.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "mus/dump.h"
#include "mus/files.h"
#include "mus/midi.h"
#include "mus/midi_export.h"
#include "mus/notation.h"
#include "mus/pages.h"
#include "mus/perform.h"
#include "mus/piece.h"
#include "mus/pitch.h"
#include "mus/play.h"
#include "mus/wav.h"
#include "platform/console/console.h"
#include "staff/notepic.h"

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

const char* const HelpText =
    "Usage: mus dump FILE.MUS [--json]\n"
    "  or:  mus build SOURCE -o FILE.MUS\n"
    "  or:  mus wav FILE.MUS -o OUT.wav\n"
    "  or:  mus midi FILE.MUS -o OUT.mid\n"
    "  or:  mus import FILE.mid [-o FILE.MUS] [--track N] [--channel N]\n"
    "                   [--skyline] [--keep-silence]\n"
    "  or:  mus import --list FILE.mid\n"
    "  or:  mus png FILE.MUS -o DIR [--staff=MODE] [--scale=N]\n"
    "  or:  mus play FILE.MUS\n"
    "Make, inspect, render and play the .MUS note files that the klangoscope viewer\n"
    "plays.\n"
    "\n"
    "Commands:\n"
    "  dump     one line per record: index, octave, note, staccato, length,\n"
    "           frequency, time, end_delay and pitch; then the count and the\n"
    "           playing time\n"
    "  build    a note file from the text notation (SOURCE.txt, see the README),\n"
    "           or from a dump made by 'mus dump --json' (SOURCE.json)\n"
    "  wav      what the viewer plays, as 48000 Hz mono 16-bit WAV\n"
    "  midi     what the viewer plays, as the notes of a type 0 MIDI file\n"
    "  import   the highest voice of one part of a MIDI file, by default the\n"
    "           part most like a melody; says on standard error which it took;\n"
    "           without -o, FILE.MUS beside FILE.mid, which it never replaces\n"
    "  png      the note presentation's pages as the viewer draws them, each\n"
    "           complete with its last note, as DIR/page-01.png and on\n"
    "  play     hear the piece as the viewer plays it, through the audio device\n"
    "           and no window; on a terminal one line shows the record, the time\n"
    "           and the note; Ctrl+C stops it (exit status 130)\n"
    "\n"
    "Options:\n"
    "      --json           (dump) the same as JSON\n"
    "  -o, --output=FILE    (build, wav, midi, import) the file to write; - is\n"
    "                       standard output, as - is standard input for FILE;\n"
    "                       (png) the folder to write the pages into\n"
    "      --track=N        (import) the track, from 1\n"
    "      --channel=N      (import) the channel, 1 to 16\n"
    "      --skyline        (import) the highest note sounding at every moment in\n"
    "                       all parts but the drums, or in the tracks and\n"
    "                       channels given (--track and --channel as often as\n"
    "                       needed), for a tune that moves between parts\n"
    "      --keep-silence   (import) keep the silence before the first note,\n"
    "                       which is left out otherwise\n"
    "      --list           (import) each track and channel with notes: its name,\n"
    "                       program, notes, range, share of chords and melody\n"
    "                       score, the one taken unasked marked (taken)\n"
    "      --staff=MODE     (png) where the staff places notes: 'original' (the\n"
    "                       default) or 'pitch', as the viewer's option does\n"
    "      --scale=N        (png) each pixel N times as wide and high, 1 to 8\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 failed (the file is named on standard error), 2 usage;\n"
    "mus play stopped by Ctrl+C 130, by SIGTERM 143.\n";

struct UsageError {
    std::string what;
};

// A problem with a file, to be told as "mus: FILE: what".
struct FileError {
    std::string file, what;
};

// The command line after the command's name: one input, and the options the
// command takes.
struct Arguments {
    std::string input;
    std::optional<std::string> output;
    bool json = false;
    bool list = false;
    std::vector<int> tracks, channels;  // more than one of either only with --skyline
    bool skyline = false;
    mus::ImportOptions import;
    const int8_t* staff = whitenotenum;
    int scale = 1;
};

int number(const std::string& option, const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 1 || value > 65535)
        throw UsageError{option + " needs a number from 1, not '" + text + "'"};
    return int(value);
}

// What a command takes besides its input file.
struct Takes {
    bool output = false;  // -o FILE, needed
    bool json = false;    // --json
    bool part = false;    // --track N, --channel N, --keep-silence, and --list or no -o
    bool page = false;    // --staff=MODE, --scale N
};

Arguments parse(const std::string& command, const std::vector<std::string>& args, Takes takes)
{
    Arguments a;
    bool haveInput = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            inlineValue = true;
        }
        auto takeValue = [&]() {
            if (inlineValue)
                return value;
            if (i + 1 >= args.size())
                throw UsageError{arg + " needs a value"};
            return args[++i];
        };
        if (takes.output && (arg == "-o" || arg == "--output")) {
            a.output = takeValue();
        } else if (takes.json && arg == "--json" && !inlineValue) {
            a.json = true;
        } else if (takes.part && arg == "--list" && !inlineValue) {
            a.list = true;
        } else if (takes.part && arg == "--skyline" && !inlineValue) {
            a.skyline = true;
        } else if (takes.part && arg == "--keep-silence" && !inlineValue) {
            a.import.keepSilence = true;
        } else if (takes.part && arg == "--track") {
            a.tracks.push_back(number(arg, takeValue()));
        } else if (takes.part && arg == "--channel") {
            a.channels.push_back(number(arg, takeValue()));
            if (a.channels.back() > 16)
                throw UsageError{"--channel needs a number from 1 to 16"};
        } else if (takes.page && arg == "--staff") {
            std::string mode = takeValue();
            a.staff = notestepsnamed(mode);
            if (!a.staff)
                throw UsageError{"invalid staff mode '" + mode + "' (" + notestepnames + ")"};
        } else if (takes.page && arg == "--scale") {
            a.scale = number(arg, takeValue());
            if (a.scale > mus::MaxPageScale)
                throw UsageError{"--scale needs a number from 1 to " + std::to_string(mus::MaxPageScale)};
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{command + ": unknown option '" + args[i] + "'"};
        } else if (haveInput) {
            throw UsageError{command + ": one input file only ('" + args[i] + "' is one too many)"};
        } else {
            a.input = args[i];
            haveInput = true;
        }
    }
    if (!haveInput)
        throw UsageError{command + " needs an input file"};
    if (a.list && (a.output || !a.tracks.empty() || !a.channels.empty() || a.import.keepSilence || a.skyline))
        throw UsageError{command + ": --list takes no -o, --track, --channel, --skyline or --keep-silence"};
    if (!a.skyline && (a.tracks.size() > 1 || a.channels.size() > 1))
        throw UsageError{command + ": --track and --channel once each; --skyline takes several parts"};
    if (takes.part && !a.output && a.input == mus::StandardStream)
        throw UsageError{command + " of standard input needs -o OUTPUT"};
    if (takes.output && !a.list && (a.output ? a.output->empty() : !takes.part))
        throw UsageError{command + " needs -o OUTPUT"};
    return a;
}

mus::LoadedPiece load(const std::string& path)
{
    try {
        return mus::loadPiece(path);
    } catch (const mus::Failure& e) {
        throw FileError{path, e.what()};
    }
}

// Writes a piece the viewer can load, or says why it cannot.
void writePiece(const std::string& source, const std::string& path, const mus::Piece& piece)
{
    try {
        mus::checkLoadable(piece);
    } catch (const mus::Failure& e) {
        throw FileError{source, e.what()};
    }
    try {
        mus::writeWhole(path, mus::pieceBytes(piece));
    } catch (const mus::Failure& e) {
        throw FileError{path, e.what()};
    }
}

// Before anything is read or written.
void refuseOutputOverInput(const Arguments& a)
{
    try {
        mus::refuseOutputOverInput(a.input, *a.output);
    } catch (const mus::Failure& e) {
        throw FileError{*a.output, e.what()};
    }
}

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void dump(const Arguments& a)
{
    mus::LoadedPiece loaded = load(a.input);
    int64_t playingUs = mus::perform(loaded.sounds).lengthUs;
    std::string text = a.json ? mus::dumpJson(loaded, playingUs) : mus::dumpText(loaded, playingUs);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw FileError{"standard output", "cannot write: " + mus::systemError()};
}

void build(const Arguments& a)
{
    refuseOutputOverInput(a);
    mus::Piece piece;
    try {
        std::string text = mus::readWhole(a.input);
        piece = endsWith(a.input, ".json") ? mus::parseDump(text) : mus::parseNotation(text);
    } catch (const mus::SourceError& e) {
        throw FileError{a.input + ":" + std::to_string(e.line) + ":" + std::to_string(e.column), e.detail};
    } catch (const mus::Failure& e) {
        throw FileError{a.input, e.what()};
    }
    writePiece(a.input, *a.output, piece);
}

void wav(const Arguments& a)
{
    refuseOutputOverInput(a);
    mus::LoadedPiece loaded = load(a.input);
    try {
        mus::writeWav(*a.output, mus::perform(loaded.sounds));
    } catch (const mus::Failure& e) {
        throw FileError{*a.output, e.what()};
    }
}

// "track 3 "Solo-Right", channel 1".
std::string partName(const mus::PartSummary& s)
{
    return "track " + std::to_string(s.part.track) + (s.name.empty() ? "" : " \"" + s.name + "\"") + ", channel " +
           std::to_string(s.part.channel);
}

std::string keyName(int key)
{
    mus::Pitch pitch;
    return mus::pitchOf(key - mus::MidiKeyOfC0, pitch) ? mus::pitchName(pitch.note, pitch.octave) : "?";
}

void listParts(const Arguments& a)
{
    std::vector<mus::PartSummary> parts;
    try {
        parts = mus::listParts(mus::readWhole(a.input));
    } catch (const mus::Failure& e) {
        throw FileError{a.input, e.what()};
    }
    for (const mus::PartSummary& s : parts) {
        std::string program = s.part.channel == mus::DrumChannel ? "drums"
                              : s.program < 0                    ? "no program"
                                                                 : "program " + std::to_string(s.program + 1);
        std::printf("%s: %s, %d %s, %s to %s, %.0f%% chords", partName(s).c_str(), program.c_str(), s.notes,
                    s.notes == 1 ? "note" : "notes", keyName(s.lowestKey).c_str(), keyName(s.highestKey).c_str(),
                    s.polyphonic * 100);
        if (s.part.channel != mus::DrumChannel)
            std::printf(", melody score %.2f%s", s.score, s.taken ? " (taken)" : "");
        std::putchar('\n');
    }
    if (std::fflush(stdout) != 0)
        throw FileError{"standard output", "cannot write: " + mus::systemError()};
}

// FILE.MUS for FILE.mid or FILE.midi (any case), else the name with .MUS added.
std::string noteFileBeside(const std::string& midi)
{
    size_t dot = midi.rfind('.');
    std::string extension = dot == std::string::npos || midi.find('/', dot) != std::string::npos ? ""
                                                                                                 : midi.substr(dot + 1);
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return (extension == "mid" || extension == "midi" ? midi.substr(0, dot) : midi) + ".MUS";
}

void import(const Arguments& given)
{
    if (given.list)
        return listParts(given);
    Arguments a = given;
    bool beside = !a.output;
    if (beside) {
        a.output = noteFileBeside(a.input);
        struct stat existing;
        if (lstat(a.output->c_str(), &existing) == 0)
            throw FileError{*a.output, "exists already; -o " + *a.output + " replaces it"};
    }
    refuseOutputOverInput(a);
    mus::ImportedPart imported;
    try {
        std::string bytes = mus::readWhole(a.input);
        auto first = [](const std::vector<int>& values) { return values.empty() ? 0 : values.front(); };
        imported = a.skyline ? mus::importSkyline(bytes, a.tracks, a.channels, a.import)
                             : mus::importMidi(bytes, {first(a.tracks), first(a.channels)}, a.import);
    } catch (const mus::Failure& e) {
        throw FileError{a.input, e.what()};
    }
    writePiece(a.input, *a.output, imported.piece);
    if (beside)
        std::fprintf(stderr, "mus: wrote %s\n", a.output->c_str());
    if (imported.droppedMs)
        std::fprintf(stderr, "mus: dropped %.1f s of silence before the first note; --keep-silence keeps it\n",
                     double(imported.droppedMs) / 1000);
    std::string parts;
    int notes = 0;
    for (const mus::PartSummary& s : imported.taken) {
        parts += (parts.empty() ? "" : "; ") + partName(s);
        notes += s.notes;
    }
    std::fprintf(stderr, "mus: took %s%s (%d %s); --list shows the others\n",
                 imported.taken.size() > 1 ? "the highest voice of " : "", parts.c_str(), notes,
                 notes == 1 ? "note" : "notes");
}

void midi(const Arguments& a)
{
    refuseOutputOverInput(a);
    mus::MidiExport file = mus::exportMidi(load(a.input));
    try {
        mus::writeWhole(*a.output, file.bytes);
    } catch (const mus::Failure& e) {
        throw FileError{*a.output, e.what()};
    }
    auto tones = [](int n) { return std::to_string(n) + (n == 1 ? " tone" : " tones"); };
    if (file.aboveKeys)
        std::fprintf(stderr, "mus: warning: %s: %s above MIDI's highest key (G9) written as silence\n",
                     a.output->c_str(), tones(file.aboveKeys).c_str());
    if (file.unsounded)
        std::fprintf(stderr, "mus: warning: %s: %s below %u Hz left out, as the speaker does not sound them\n",
                     a.output->c_str(), tones(file.unsounded).c_str(), unsigned(LowestFrequencyHz));
}

void png(const Arguments& a)
{
    mus::LoadedPiece loaded = load(a.input);
    notesteps = a.staff;
    try {
        mus::writeStaffPages(loaded.piece.records, *a.output, a.scale);
    } catch (const mus::PageFailure& e) {
        throw FileError{e.file, e.what()};
    }
}

void play(const Arguments& a)
{
    mus::LoadedPiece loaded = load(a.input);
    int stopped;
    try {
        stopped = mus::play(loaded, isatty(STDOUT_FILENO) ? stdout : nullptr);
    } catch (const mus::Failure& e) {
        throw FileError{a.input, e.what()};
    }
    if (stopped)
        std::exit(128 + stopped);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.empty())
            throw UsageError{"a command is needed: dump, build, wav, midi, import, png or play"};
        std::string command = args.front();
        args.erase(args.begin());
        if (command == "--help" || command == "-h" || command == "help") {
            std::fputs(HelpText, stdout);
            return 0;
        }
        if (command == "--version") {
            std::puts("mus " KLANGOSCOPE_VERSION);
            return 0;
        }
        struct Command {
            const char* name;
            Takes takes;
            void (*run)(const Arguments&);
        };
        static const Command commands[] = {
            {"dump", {.json = true}, dump},
            {"build", {.output = true}, build},
            {"wav", {.output = true}, wav},
            {"import", {.output = true, .part = true}, import},
            {"midi", {.output = true}, midi},
            {"png", {.output = true, .page = true}, png},
            {"play", {}, play},
        };
        const Command* chosen = nullptr;
        for (const Command& c : commands)
            if (command == c.name)
                chosen = &c;
        if (!chosen)
            throw UsageError{"unknown command '" + command + "'"};
        chosen->run(parse(command, args, chosen->takes));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "mus: %s (mus --help tells more)\n", e.what.c_str());
        return ExitUsage;
    } catch (const FileError& e) {
        std::fprintf(stderr, "mus: %s: %s\n", e.file.c_str(), e.what.c_str());
        return ExitFailure;
    }
    return 0;
}
