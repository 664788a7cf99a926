/*
 * Runs a `mus` command line from its arguments to its exit status. The first argument picks an
 * entry in the command table, whose flags tell the parser which options to accept; the parsed
 * arguments then go to that entry's function, which reads its input, converts it and writes or
 * plays the result. The same table and the option list produce the help texts. Errors travel as
 * exceptions to one place at the end, which prints them and chooses the status: wrong usage apart
 * from failed work, with file names attached on the way by a wrapper around each step.
 */
#include "mus/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "base/visible.h"

#include "formats/open.h"
#include "mus/dump.h"
#include "mus/files.h"
#include "mus/midi_export.h"
#include "mus/notation.h"
#include "mus/pages.h"
#include "mus/perform.h"
#include "mus/piece.h"
#include "mus/play.h"
#include "mus/video.h"
#include "mus/wav.h"
#include "music/format.h"
#include "platform/console/console.h"
#include "staff/notepic.h"

namespace mus {

namespace {

// Success is the plain 0 that run returns; a stopped play leaves with a status of its own.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Feeds the help only: the third field names the flag in Takes that a command must set for the
// option to be listed, and null lists it for every command. Parsing has its own chain of tests in
// parse, so a new option has to be added in both places. The leading blanks of a long option line
// it up with those that have a short form.
const OptionHelp Options[] = {
    {"    --json", "the same as JSON", &Takes::json},
    {"-o, --output=FILE", "the file to write; - is standard output, as - is standard input for FILE", &Takes::output},
    {"    --track=N", "the track, from 1", &Takes::part},
    {"    --channel=N", "the channel, 1 to 16", &Takes::part},
    {"    --skyline",
     "the highest note sounding at every moment in all parts but the drums, or in the tracks and channels given "
     "(--track and --channel as often as needed), for a tune that moves between parts",
     &Takes::part},
    {"    --tune=N", "of a file of several tunes, the one whose reference number (X:) is N; the first by default",
     &Takes::part},
    {"    --keep-grace", "play the grace notes, which are left out otherwise", &Takes::part},
    {"    --keep-silence", "keep the silence before the first note, which is left out otherwise", &Takes::part},
    {"    --list",
     "each track and channel with notes: its name, program, notes, range, share of chords and melody score, the "
     "one taken unasked marked (taken); of a file of several tunes, each tune's X: and T:",
     &Takes::part},
    {"    --staff=MODE",
     "where the staff places notes: 'original' (the default) or 'pitch', as the viewer's option does", &Takes::page},
    {"    --scale=N", "each pixel N times as wide and high, 1 to 8", &Takes::page},
    {"    --notes", "the note presentation (the default)", &Takes::video},
    {"    --colour", "the colour presentation", &Takes::video},
    {"    --size=WxH",
     "the picture's size, even numbers up to 7680x4320 (1280x960 by default); another shape than 4:3 gets bars",
     &Takes::video},
    {"    --fps=N", "frames a second, 1 to 120 (30 by default)", &Takes::video},
    {"    --from=T", "start at T into the piece: seconds (12.5) or minutes and seconds (1:02.5)", &Takes::video},
    {"    --to=T", "end at T into the piece (its end by default)", &Takes::video},
    {"    --format=NAME",
     "mp4 (H.264, AAC), webm (VP9, Opus) or mkv (FFV1, FLAC, lossless), instead of -o's extension; -o - streams "
     "webm or mkv",
     &Takes::video},
    {"-h, --help", "show this help and exit", nullptr},
};

// Kept out of Options, where a null flag would list it in every command's help, while run accepts
// it only in place of a command.
const OptionHelp Version = {"    --version", "show the version and exit", nullptr};

// png's -o names a folder, not a file.
const char* const PagesFlags = "-o, --output=DIR";
const char* const PagesFolder = "the folder to write the pages into, made when it is not there";

const char* const About = "Make, inspect, render and play the .MUS note files that the klangoscope viewer plays.";

const char* const ExitStatus =
    "Exit status: 0 done, 1 failed (the file is named on standard error), 2 usage; mus play stopped by Ctrl+C "
    "130, by SIGTERM 143.";

std::string inputsText()
{
    return "A note file is read up to the " + std::to_string(MaxRecords) + " records the viewer loads; a source or " +
           "a file to import up to " + mus::MaxInputText +
           ". A file that begins as another format does (MIDI, WAV, PNG, text, ...) is refused where a note file is "
           "expected.";
}

// `text` in lines of at most 79 columns, each after `indent` (the first after `first`).
std::string wrapped(const std::string& text, const std::string& first, size_t indent)
{
    // Reading word by word drops the text's own line breaks and runs of blanks.
    std::istringstream words(text);
    std::string out = first, line, word;
    // Pads `first` up to the indent. One that is longer stays whole, and the first word then
    // follows it without a blank, so callers keep it shorter than the indent.
    out.resize(std::max(out.size(), indent), ' ');
    size_t column = out.size();
    bool empty = true;
    while (words >> word) {
        // The 1 is the blank before the word: at column 70 a word of 8 letters ends at 79 and
        // stays, one of 9 moves down. A word too long for a whole line stands alone on one, since
        // an empty line is never broken again.
        if (!empty && column + 1 + word.size() > 79) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            empty = true;
        }
        if (!empty)
            out += ' ', ++column;
        out += word;
        column += word.size();
        empty = false;
    }
    return out + "\n";
}

// The texts begin after 23 columns, past the longest flags in the table. The second form lets the
// general help put another text beside an option's flags.
std::string optionLine(const char* flags, const char* text) { return wrapped(text, "  " + std::string(flags), 23); }
std::string optionLine(const OptionHelp& o, const char* text) { return optionLine(o.flags, text); }

// `first` marks the start of the whole help, so the general help shows "Usage:" once and "or:" for
// every later line, even of another command. Both words are padded to 7 columns.
std::string usageLines(const Command& c, bool first)
{
    std::string out;
    for (const char* usage : c.usages) {
        out += std::string(first ? "Usage: " : "  or:  ") + "mus " + c.name + " " + usage + "\n";
        first = false;
    }
    return out;
}

std::string commandHelp(const Command& c)
{
    std::string out = usageLines(c, true) + wrapped(c.does, "", 0) + "\nOptions:\n";
    for (const OptionHelp& o : Options) {
        // A command that writes pages shows -o with the folder's wording in place of the table's.
        bool folder = o.takenBy == &Takes::output && c.takes.page;
        if (!o.takenBy || c.takes.*o.takenBy)
            out += folder ? optionLine(PagesFlags, PagesFolder) : optionLine(o, o.text);
    }
    return out + "\n" + wrapped(inputsText(), "", 0) + "\n" +
           wrapped("Exit status: " + std::string(c.exits) + ".", "", 0);
}

// Lists the usage of all commands, then what each does, then every option once with the commands
// that take it.
std::string generalHelp(const std::vector<Command>& commands)
{
    std::string out;
    for (const Command& c : commands)
        out += usageLines(c, out.empty());
    out += wrapped(About, "", 0) + "\nCommands:\n";
    for (const Command& c : commands)
        out += wrapped(c.does, "  " + std::string(c.name), 11);
    out += "\nOptions (mus COMMAND --help shows a command's own):\n";
    for (const OptionHelp& o : Options) {
        std::string takers;
        // Collects the takers in table order, so --json gets "(dump" here and its closing bracket
        // below. A page command is left out for -o, as its folder meaning is added separately.
        for (const Command& c : commands)
            if (o.takenBy && c.takes.*o.takenBy && !(o.takenBy == &Takes::output && c.takes.page))
                takers += (takers.empty() ? "(" : ", ") + std::string(c.name);
        if (o.takenBy == &Takes::output)
            takers += ") " + std::string(o.text) + "; (png) " + PagesFolder;
        else if (!takers.empty())
            takers += ") " + std::string(o.text);
        // Without takers, as for --help, the option's own text stands alone.
        out += optionLine(o, takers.empty() ? o.text : takers.c_str());
    }
    out += optionLine(Version, Version.text);
    return out + "\n" + wrapped(inputsText(), "", 0) + "\n" + wrapped(ExitStatus, "", 0);
}

// A command line that cannot be carried out. Neither this nor FileError derives from
// std::exception, so runCommandLine needs a handler for each.
struct UsageError {
    std::string what;
};

// A problem with a file, to be told as "mus: FILE: what".
struct FileError {
    std::string file, what;
};

// Everything shown from a file or a name goes through here, so that no
// control character of theirs reaches the terminal.
void tell(const std::string& line) { std::fputs((base::visible(line) + "\n").c_str(), stderr); }

// The one place a Failure learns which file it is about: a source's own
// line and column, a page's own file, else `file`.
template <class Step>
decltype(auto) about(const std::string& file, Step&& step)
{
    // A SourceError is also a Failure, so its handler has to stand before the general one. It
    // passes on the detail and not what(), which already begins with line and column and would
    // tell the place twice. Other exceptions, a FileError from an inner step among them, go
    // through unchanged.
    try {
        return step();
    } catch (const mus::SourceError& e) {
        throw FileError{file + ":" + std::to_string(e.line) + ":" + std::to_string(e.column), e.detail};
    } catch (const mus::PageFailure& e) {
        throw FileError{e.file, e.what()};
    } catch (const mus::Failure& e) {
        throw FileError{file, e.what()};
    }
}

void writeOut(const std::string& text)
{
    // The flush belongs to the check: output may still sit in the buffer, and an error such as a
    // full disk would otherwise show only after the status was decided.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw FileError{"standard output", "cannot write: " + mus::systemError()};
}

}  // namespace

// The command line after the command's name: one input, and the options the
// command takes.
struct Arguments {
    bool help = false;
    std::string input;
    // Unset until -o is seen; import then derives a name, while the other commands that write
    // refuse to go on.
    std::optional<std::string> output;
    bool json = false;
    bool list = false;
    formats::ImportOptions import;
    const int8_t* staff = whitenotenum;
    int scale = 1;
    // Its container and output are filled in at the end of parse, once both -o and --format are
    // known.
    mus::VideoRequest video;
    std::optional<mus::Container> format;
};

namespace {

// Reads a whole number from 1 to 65535, the outer limit for every numeric option; callers with a
// smaller range check the result again.
int number(const std::string& option, const std::string& text)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old error would be taken for this
    // number's.
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 1 || value > 65535)
        throw UsageError{option + " needs a number from 1, not '" + text + "'"};
    return int(value);
}

// "1280x960": two even numbers up to the largest picture.
void size(const std::string& text, mus::VideoRequest& video)
{
    int width = 0, height = 0, length = 0;
    // %n records how many characters were read, so trailing text shows as a difference:
    // "1280x960p" reads 8 of its 9. The limit of 5 characters keeps each number within an int, and
    // the test of the first character refuses a leading sign or blank, which %d would accept.
    if (std::sscanf(text.c_str(), "%5dx%5d%n", &width, &height, &length) != 2 || size_t(length) != text.size() ||
        !std::isdigit(static_cast<unsigned char>(text[0])) || width < 2 || height < 2 || width % 2 || height % 2 ||
        width > mus::MaxVideoWidth || height > mus::MaxVideoHeight)
        throw UsageError{"--size needs WIDTHxHEIGHT, even numbers from 2x2 to " + std::to_string(mus::MaxVideoWidth) +
                         "x" + std::to_string(mus::MaxVideoHeight) + ", not '" + text + "'"};
    video.width = width;
    video.height = height;
}

// "12.5" or "1:02.5", to the microsecond.
int64_t moment(const std::string& option, const std::string& text)
{
    // With a colon the text splits into minutes and seconds: "1:02.5" gives 1 and 2.5, so
    // 60,000,000 + 2,500,000 = 62,500,000 microseconds.
    long minutes = 0;
    std::string seconds = text;
    if (size_t colon = text.find(':'); colon != std::string::npos) {
        char* end = nullptr;
        minutes = std::strtol(text.c_str(), &end, 10);
        // The "?" fails the digit test below, so bad minutes get the same message as bad seconds.
        if (end != text.c_str() + colon || colon == 0 || minutes < 0 || minutes > 100'000)
            seconds = "?";
        else
            seconds = text.substr(colon + 1);
    }
    char* end = nullptr;
    // Requiring a digit first keeps out what strtod would also read, such as "inf", "nan" or a
    // sign.
    double value = seconds.empty() || !std::isdigit(static_cast<unsigned char>(seconds[0]))
                       ? -1
                       : std::strtod(seconds.c_str(), &end);
    // The order matters: `end` is still null when value was set to -1, and the first test then
    // stops before it is followed. Seconds after a colon must stay below 60, so "1:75" is refused
    // while "75" is fine.
    if (value < 0 || *end != '\0' || (text.find(':') != std::string::npos && value >= 60) || value > 6e6)
        throw UsageError{option + " needs a time, seconds (12.5) or minutes and seconds (1:02.5), not '" + text + "'"};
    return int64_t(minutes) * 60'000'000 + int64_t(value * 1e6 + 0.5);
}

// Reads the arguments from left to right, then checks the combinations, which can be judged only
// when all have been seen. An option the command does not take falls through to the "unknown
// option" error, because each test includes its flag in `takes`.
Arguments parse(const std::string& command, const std::vector<std::string>& args, Takes takes)
{
    Arguments a;
    bool haveInput = false, optionsEnded = false;
    auto operand = [&](const std::string& name) {
        if (name.empty())
            throw UsageError{command + ": an empty file name"};
        if (haveInput)
            throw UsageError{command + ": one input file only ('" + name + "' is one too many)"};
        a.input = name;
        haveInput = true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (optionsEnded) {
            operand(arg);
            continue;
        }
        std::string value;
        bool inlineValue = false;
        // Only arguments that begin with "--" are split, at their first "=": "--size=640x480"
        // becomes "--size" and "640x480", while a file named a=b.mid stays whole.
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            inlineValue = true;
        }
        // Takes the text after "=" or else the next argument, moving i past it, so it must be
        // called only once for an option. The next argument is taken whatever it looks like, which
        // is what lets "-o -" name standard output.
        auto takeValue = [&]() {
            if (inlineValue)
                return value;
            if (i + 1 >= args.size())
                throw UsageError{arg + " needs a value"};
            return args[++i];
        };
        // The tests for !inlineValue make an option without a value refuse one: "--json=1" ends as
        // an unknown option.
        if (arg == "--" && !inlineValue) {
            optionsEnded = true;
        } else if ((arg == "-h" || arg == "--help") && !inlineValue) {
            // Returns before the checks at the end, so help needs neither an input file nor -o.
            a.help = true;
            return a;
        } else if (takes.output && (arg == "-o" || arg == "--output")) {
            // A second -o is an error, whereas a repeated --scale or --fps replaces the earlier
            // value and --track and --channel add up.
            if (a.output)
                throw UsageError{command + ": -o given twice"};
            a.output = takeValue();
            if (a.output->empty())
                throw UsageError{command + ": an empty file name for -o"};
        } else if (takes.json && arg == "--json" && !inlineValue) {
            a.json = true;
        } else if (takes.part && arg == "--list" && !inlineValue) {
            a.list = true;
        } else if (takes.part && arg == "--skyline" && !inlineValue) {
            a.import.skyline = true;
        } else if (takes.part && arg == "--keep-silence" && !inlineValue) {
            a.import.keepSilence = true;
        } else if (takes.part && arg == "--keep-grace" && !inlineValue) {
            a.import.keepGrace = true;
        } else if (takes.part && arg == "--tune") {
            a.import.tune = number(arg, takeValue());
        } else if (takes.part && arg == "--track") {
            a.import.tracks.push_back(number(arg, takeValue()));
        } else if (takes.part && arg == "--channel") {
            a.import.channels.push_back(number(arg, takeValue()));
            if (a.import.channels.back() > formats::Channels)
                throw UsageError{"--channel needs a number from 1 to " + std::to_string(formats::Channels)};
        } else if (takes.page && arg == "--staff") {
            std::string mode = takeValue();
            // A null result means the mode's name is not known; the message then lists the names
            // that are.
            a.staff = notestepsnamed(mode);
            if (!a.staff)
                throw UsageError{"invalid staff mode '" + mode + "' (" + notestepnames + ")"};
        } else if (takes.page && arg == "--scale") {
            a.scale = number(arg, takeValue());
            if (a.scale > mus::MaxPageScale)
                throw UsageError{"--scale needs a number from 1 to " + std::to_string(mus::MaxPageScale)};
        } else if (takes.video && (arg == "--notes" || arg == "--colour") && !inlineValue) {
            a.video.colour = arg == "--colour";
        } else if (takes.video && arg == "--size") {
            size(takeValue(), a.video);
        } else if (takes.video && arg == "--fps") {
            a.video.fps = number(arg, takeValue());
            if (a.video.fps > mus::MaxVideoFps)
                throw UsageError{"--fps needs a number from 1 to " + std::to_string(mus::MaxVideoFps)};
        } else if (takes.video && arg == "--from") {
            a.video.fromUs = moment(arg, takeValue());
        } else if (takes.video && arg == "--to") {
            a.video.toUs = moment(arg, takeValue());
        } else if (takes.video && arg == "--format") {
            std::string name = takeValue();
            // containerOf is also given whole output names below, so the bare name gets a dot to
            // look like an extension. A name with a dot of its own, such as a.webm, is refused for
            // that reason.
            a.format = mus::containerOf("." + name);
            if (!a.format || name.find('.') != std::string::npos)
                throw UsageError{"--format needs mp4, webm or mkv, not '" + name + "'"};
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this test and becomes the input, standard input. The
            // message shows the argument as typed, with any value after "=".
            throw UsageError{command + ": unknown option '" + args[i] + "'"};
        } else {
            operand(args[i]);
        }
    }
    if (!haveInput)
        throw UsageError{command + " needs an input file"};
    const formats::ImportOptions& i = a.import;
    // The list covers all parts and goes to standard output, so options that choose a part or a
    // file have no place beside it; --tune and --keep-grace remain allowed.
    if (a.list && (a.output || !i.tracks.empty() || !i.channels.empty() || i.keepSilence || i.skyline))
        throw UsageError{command + ": --list takes no -o, --track, --channel, --skyline or --keep-silence"};
    if (std::string conflict = formats::conflict(i); !conflict.empty())
        throw UsageError{command + ": " + conflict};
    // Without -o the output is named after the input, and standard input has no name to use.
    if (takes.part && !a.output && a.input == mus::StandardStream)
        throw UsageError{command + " of standard input needs -o OUTPUT"};
    // Commands that take a part are excepted, as import can name its output itself. After this
    // check a video command is certain to have an output, which the block below relies on.
    if (takes.output && !a.list && !a.output && !takes.part)
        throw UsageError{command + " needs -o OUTPUT"};
    if (takes.video) {
        // --format wins over the extension, and is the only way to tell the container when -o is
        // standard output.
        std::optional<mus::Container> container = a.format ? a.format : mus::containerOf(*a.output);
        if (!container)
            throw UsageError{command + ": '" + *a.output +
                             "' is no video file name: .mp4, .webm or .mkv (or --format)"};
        if (a.video.toUs && *a.video.toUs <= a.video.fromUs)
            throw UsageError{command + ": --to must come after --from"};
        a.video.container = *container;
        a.video.output = *a.output;
    }
    return a;
}

formats::LoadedPiece load(const std::string& path)
{
    return about(path, [&] { return mus::loadPiece(path); });
}

// Writes a piece the viewer can load, or says why it cannot.
void writePiece(const std::string& source, const std::string& path, const formats::Piece& piece)
{
    // Checked before the output is opened, so a piece the viewer would refuse leaves an existing
    // file as it was. A fault in the piece is reported against the source, one in writing against
    // the output.
    about(source, [&] { formats::checkLoadable(piece); });
    about(path, [&] { mus::writeWhole(path, formats::pieceBytes(piece)); });
}

// Before anything is read or written.
void refuseOutputOverInput(const Arguments& a)
{
    about(*a.output, [&] { mus::refuseOutputOverInput(a.input, *a.output); });
}

bool endsWith(const std::string& s, const std::string& tail)
{
    // The length test comes first because the subtraction is unsigned and would wrap for an `s`
    // shorter than the tail. Case counts: ".JSON" does not match ".json".
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void dump(const Arguments& a)
{
    formats::LoadedPiece loaded = load(a.input);
    int64_t playingUs = mus::perform(loaded.sounds).lengthUs;
    writeOut(a.json ? mus::dumpJson(loaded, playingUs) : mus::dumpText(loaded, playingUs));
}

void build(const Arguments& a)
{
    refuseOutputOverInput(a);
    formats::Piece piece = about(a.input, [&] {
        // The callback is handed the beginning of the input and refuses another format by
        // throwing, which about reports with the input's name.
        std::string text = mus::readInput(a.input, [](std::string_view head) {
            if (std::string format = otherFormat(head, Expected::Text); !format.empty())
                throw mus::Failure("not a notation source nor a dump: " + format);
        });
        // The name alone decides, so standard input is read as notation.
        return endsWith(a.input, ".json") ? mus::parseDump(text) : mus::parseNotation(text);
    });
    writePiece(a.input, *a.output, piece);
}

void wav(const Arguments& a)
{
    refuseOutputOverInput(a);
    formats::LoadedPiece loaded = load(a.input);
    about(*a.output, [&] { mus::writeWav(*a.output, mus::perform(loaded.sounds)); });
}

// The input to import, with the reader that recognises it.
formats::Input readImport(const std::string& input)
{
    return about(input, [&] { return mus::readFrom(input, [&](int fd) { return formats::readMusic(fd, input); }); });
}

// What the viewer opens: a note file, or the line the import takes unasked of
// any file a reader reads, with what it took said as import says it.
formats::LoadedPiece loadViewed(const std::string& input)
{
    // Standard input, and any file no reader claims, is loaded as a note file, whose own checks
    // then report what is wrong with it.
    if (input == mus::StandardStream || !formats::readerOf(fileHead(input.c_str()), input))
        return load(input);
    formats::Input music = readImport(input);
    formats::Imported imported = about(input, [&] { return music.reader->import(music.bytes, {}); });
    tell("mus: took " + imported.took + "; mus import --list shows the others");
    // The imported piece is turned into file bytes and read again, so the video gets what loading
    // a note file with these bytes would give.
    return about(input, [&] { return formats::readPiece(formats::pieceBytes(imported.piece)); });
}

void video(const Arguments& a)
{
    refuseOutputOverInput(a);
    formats::LoadedPiece loaded = loadViewed(a.input);
    // Progress goes to standard error, as standard output may be carrying the video itself, and
    // only when a terminal is there to show it.
    about(*a.output, [&] { mus::writeVideo(loaded, a.video, isatty(STDERR_FILENO) ? stderr : nullptr); });
}

void listImportParts(const Arguments& a)
{
    formats::Input music = readImport(a.input);
    // The import options go along, since --tune and --keep-grace may accompany --list.
    writeOut(about(a.input, [&] { return music.reader->list(music.bytes, a.import); }));
}

// FILE.MUS for FILE.mid, FILE.abc and any FILE.EXT, else the name with .MUS
// added (a name that is its extension alone, as .mid, keeps it).
std::string noteFileBeside(const std::string& input)
{
    size_t dot = input.rfind('.');
    size_t base = input.rfind('/') == std::string::npos ? 0 : input.rfind('/') + 1;
    // The dot must lie inside the file's own name: in "songs.d/tune" it belongs to the folder, so
    // the result is "songs.d/tune.MUS".
    bool extension = dot != std::string::npos && dot > base;
    return (extension ? input.substr(0, dot) : input) + ".MUS";
}

void import(const Arguments& given)
{
    if (given.list)
        return listImportParts(given);
    Arguments a = given;
    bool beside = !a.output;
    if (beside) {
        a.output = noteFileBeside(a.input);
        struct stat existing;
        // lstat looks at the name itself and does not follow a link, so even a link to a missing
        // file counts as existing and is not written through.
        if (lstat(a.output->c_str(), &existing) == 0)
            throw FileError{*a.output, "exists already; -o " + *a.output + " replaces it"};
    }
    refuseOutputOverInput(a);
    formats::Input music = readImport(a.input);
    formats::Imported imported = about(a.input, [&] { return music.reader->import(music.bytes, a.import); });
    writePiece(a.input, *a.output, imported.piece);
    // These messages come after the write, so nothing is announced for an import that failed. The
    // file's name is told only when the user did not give it.
    if (beside)
        tell("mus: wrote " + *a.output);
    if (imported.droppedMs) {
        char seconds[32];
        // One decimal is enough here: 2345 ms shows as 2.3 s.
        std::snprintf(seconds, sizeof seconds, "%.1f", double(imported.droppedMs) / 1000);
        tell("mus: dropped " + std::string(seconds) + " s of silence before the first note; --keep-silence keeps it");
    }
    tell("mus: took " + imported.took + "; --list shows the others");
}

void midi(const Arguments& a)
{
    refuseOutputOverInput(a);
    mus::MidiExport file = mus::exportMidi(load(a.input));
    about(*a.output, [&] { mus::writeWhole(*a.output, file.bytes); });
    auto tones = [](int n) { return std::to_string(n) + (n == 1 ? " tone" : " tones"); };
    // Both warnings follow a finished file and leave the exit status at 0.
    if (file.aboveKeys)
        tell("mus: warning: " + *a.output + ": " + tones(file.aboveKeys) +
             " above MIDI's highest key (G9) written as silence");
    if (file.unsounded)
        tell("mus: warning: " + *a.output + ": " + tones(file.unsounded) + " below " +
             std::to_string(LowestFrequencyHz) + " Hz left out, as the speaker does not sound them");
}

void png(const Arguments& a)
{
    // The parser accepts "-" for every command with -o, so the one that needs a folder refuses it
    // here, before the input is read.
    if (*a.output == mus::StandardStream)
        throw UsageError{"png writes its pages into a folder: -o - (standard output) is none"};
    about(a.input, [&] { mus::refusePagesOverInput(a.input, *a.output); });
    formats::LoadedPiece loaded = load(a.input);
    // notesteps is a global and not an argument of the page writer, so it has to be set before the
    // pages are drawn.
    notesteps = a.staff;
    about(*a.output, [&] { mus::writeStaffPages(loaded.piece.records, *a.output, a.scale); });
}

void play(const Arguments& a)
{
    formats::LoadedPiece loaded = load(a.input);
    // The progress line is shown only on a terminal; redirected output stays empty.
    int stopped = about(a.input, [&] { return mus::play(loaded, isatty(STDOUT_FILENO) ? stdout : nullptr); });
    // Leaves the process here, because run would return 0 for a command that comes back. The
    // status is 128 plus the signal: 2 for SIGINT gives 130, 15 for SIGTERM gives 143.
    if (stopped)
        std::exit(128 + stopped);
}

// The files a command reads or writes, as bash's _filedir takes them.
const char* const NoteFiles = "[mM][uU][sS]";  // in any case, as the viewer's pick list matches them
const char* const SourceFiles = "@(txt|json)";
const char* const MidiFiles = "@(mid|midi)";
// A macro, so that its text can be joined to the neighbouring literals in both patterns below; a
// constant pointer could not be.
#define IMPORTED "mid|midi|abc|musicxml|xml|mxl"  // the endings the import's readers know
const char* const ImportFiles = "@(" IMPORTED ")";
const char* const Folders = "-d";
const char* const ViewedFiles = "@([mM][uU][sS]|" IMPORTED ")";  // what the viewer opens
#undef IMPORTED
const char* const VideoFiles = "@(mp4|webm|mkv)";

}  // namespace

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. An entry gives the name, usages, description, accepted options, file patterns for
// input and output, and the function to run; play adds its own exit statuses. Its order is the
// order in the help and in the list of names. The `takes` flags steer parsing as well as help, so
// they must agree with the usage text.
const std::vector<Command>& commands()
{
    static const std::vector<Command> all = {
        {"dump",
         {"FILE.MUS [--json]"},
         "one line per record: index, octave, note, staccato, length, frequency, time (how long the tone is held), "
         "end_delay and pitch; then the count and the playing time",
         {.json = true},
         NoteFiles,
         "",
         dump},
        {"build",
         {"SOURCE -o FILE.MUS"},
         "a note file from the text notation (SOURCE.txt, see man mus), or from a dump made by 'mus dump --json' "
         "(SOURCE.json)",
         {.output = true},
         SourceFiles,
         NoteFiles,
         build},
        {"wav",
         {"FILE.MUS -o OUT.wav"},
         "what the viewer plays, as 48000 Hz mono 16-bit WAV",
         {.output = true},
         NoteFiles,
         "wav",
         wav},
        {"video",
         {"FILE -o OUT [--notes|--colour] [--size WxH] [--fps N] [--from T] [--to T] [--format NAME]"},
         "a presentation as the viewer shows and sounds it, as a video: OUT.mp4 (H.264, AAC), OUT.webm (VP9, Opus) "
         "or OUT.mkv (FFV1, FLAC, lossless); FILE is a note file or any file the viewer imports, whose part is "
         "taken as mus import takes it unasked; on a terminal a line shows how far it is",
         {.output = true, .video = true},
         ViewedFiles,
         VideoFiles,
         video},
        {"midi",
         {"FILE.MUS -o OUT.mid"},
         "what the viewer plays, as the notes of a type 0 MIDI file",
         {.output = true},
         NoteFiles,
         MidiFiles,
         midi},
        {"import",
         {"FILE [-o FILE.MUS] [--track N] [--channel N] [--skyline] [--tune N] [--keep-grace] [--keep-silence]",
          "--list FILE"},
         "the highest voice of one part of a MIDI file, an ABC tune or a MusicXML score, by default the part most "
         "like a melody, from its first note; says on standard error which it took; without -o, FILE.MUS beside "
         "FILE (its extension replaced), which it never replaces",
         {.output = true, .part = true},
         ImportFiles,
         NoteFiles,
         import},
        {"png",
         {"FILE.MUS -o DIR [--staff=MODE] [--scale=N]"},
         "the note presentation's pages as the viewer draws them, each complete with its last note, as "
         "DIR/page-01.png and on; pages of an earlier, longer piece past the new last are removed",
         {.output = true, .page = true},
         NoteFiles,
         Folders,
         png},
        {"play",
         {"FILE.MUS"},
         "hear the piece as the viewer plays it, through the audio device and no window; on a terminal one line "
         "shows the record, the time and the note; Ctrl+C stops it (exit status 130)",
         {},
         NoteFiles,
         "",
         play,
         "0 played to its end, 1 failed (the file is named on standard error) or no audio device, 2 usage, 130 "
         "stopped by Ctrl+C, 143 by SIGTERM"},
    };
    return all;
}

// A view of the static table, valid for the whole run; --version is not in it and is fetched
// separately.
std::span<const OptionHelp> commandOptions() { return Options; }

const OptionHelp& versionOption() { return Version; }

namespace {

// "dump, build, ... or play".
std::string commandNames()
{
    std::string names;
    // Comparing addresses finds the last entry, which works because commands() returns the same
    // vector at every call.
    for (const Command& c : commands())
        names += (names.empty() ? "" : &c == &commands().back() ? " or " : ", ") + std::string(c.name);
    return names;
}

// Takes its arguments by value, since it removes the command's name and passes on the rest.
int run(std::vector<std::string> args)
{
    if (args.empty())
        throw UsageError{"a command is needed: " + commandNames()};
    std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        writeOut(generalHelp(commands()));
        return 0;
    }
    if (command == "--version") {
        writeOut("mus " KLANGOSCOPE_VERSION "\n");
        return 0;
    }
    for (const Command& c : commands())
        if (command == c.name) {
            // The whole line is parsed before the command starts, so a mistake in a later option
            // is found before any file is opened.
            Arguments a = parse(command, args, c.takes);
            if (a.help)
                writeOut(commandHelp(c));
            else
                c.run(a);
            return 0;
        }
    throw UsageError{"unknown command '" + command + "'"};
}

}  // namespace

// The outermost layer, which turns every exception into a message and a status. A usage error
// returns its own status with a hint at the help; the other handlers print and fall through to the
// common failure status at the end.
int runCommandLine(const std::vector<std::string>& args, const std::string& invoked)
{
    try {
        return run(args);
    } catch (const UsageError& e) {
        tell("mus: " + e.what + " (" + invoked + " --help tells more)");
        return ExitUsage;
    } catch (const FileError& e) {
        // FileError arrives with the name that about or the failing step attached.
        tell("mus: " + e.file + ": " + e.what);
    } catch (const std::bad_alloc&) {
        // Stands before the general handler, which would catch it too, as std::bad_alloc is a
        // std::exception.
        tell("mus: out of memory");
    } catch (const std::exception& e) {
        tell(std::string("mus: ") + e.what());
    } catch (...) {
        tell("mus: an unexpected failure");
    }
    return ExitFailure;
}

}  // namespace mus
