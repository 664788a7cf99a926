// The commands of mus, one row each: its name, synopsis, options, help text,
// the files it reads and writes, and its handler. The usage text, each
// command's --help and, at build time, the bash completion and the install
// check's list of commands are made from these rows.
#pragma once
#include <span>
#include <string>
#include <vector>

namespace mus {

// What a command takes besides its input file.
struct Takes {
    bool output = false;  // -o FILE, needed
    bool json = false;    // --json
    bool part =
        false;  // --track N, --channel N, --skyline, --tune N, --keep-grace, --keep-silence, and --list or no -o
    bool page = false;   // --staff=MODE, --scale N
    bool video = false;  // --notes, --colour, --size WxH, --fps N, --from T, --to T, --format NAME
};

struct Arguments;

struct Command {
    const char* name;
    std::vector<const char*> usages;  // after "mus NAME "
    const char* does;                 // what it does, for the help
    Takes takes;
    // The files it reads and those -o names, as the completion offers them:
    // bash's _filedir's argument (an extension's pattern, -d for folders), "" for none.
    const char *reads, *writes;
    void (*run)(const Arguments&);
    const char* exits = "0 done, 1 failed (the file is named on standard error), 2 usage";  // its statuses
};

// An option's line in the help, and the commands that take it.
struct OptionHelp {
    const char* flags;  // "-o, --output=FILE": a value after "=", to be given inline or as the next word
    const char* text;
    bool Takes::*takenBy;  // null: every command
};

const std::vector<Command>& commands();

// The options commands take; --version, taken alone instead of a command.
std::span<const OptionHelp> commandOptions();
const OptionHelp& versionOption();

// Runs the command line after the program's name; returns the exit status,
// having told what went wrong on standard error. `invoked` is the command the
// user started mus with, which a hint names (a path, from a checkout).
int runCommandLine(const std::vector<std::string>& args, const std::string& invoked);

}  // namespace mus
