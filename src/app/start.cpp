#include "app/start.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "base/visible.h"
#include "music/format.h"
#include "music/musiclib.h"
#include "platform/window/window.h"
#include "shell/notemain.h"
#include "staff/notepic.h"

namespace {

constexpr int ExitRefused = 1;
constexpr int ExitUsage = 2;

const std::string ImportOptions = "--track, --channel, --skyline and --tune";

// The command the user started the program with, which its hints name: the
// bare name from PATH, a path or a script of a checkout's.
std::string command;

[[noreturn]] void badCommandLine(const std::string& problem)
{
    std::fprintf(stderr, "klangoscope: %s\nTry '%s --help' for more information.\n", base::visible(problem).c_str(),
                 base::visible(command).c_str());
    std::exit(ExitUsage);
}

// `placed`: the reason begins with the line and column in the file, which
// follow its name as a compiler's do ("tune.abc:4:3: ...").
[[noreturn]] void refuse(const std::string& operand, const std::string& why, bool placed = false)
{
    std::fprintf(stderr, "klangoscope: %s\n", base::visible(operand + (placed ? ":" : ": ") + why).c_str());
    std::exit(ExitRefused);
}

// Reads errno as it is now, so it must be called before another library call can change it.
std::string systemError() { return std::strerror(errno); }

// --help and --version, with a write error told as any other failure.
[[noreturn]] void print(const char* text)
{
    // fputs may only fill the buffer; a full disk or closed pipe can first show up at the flush,
    // so both results are checked.
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "klangoscope: standard output: cannot write: %s\n", systemError().c_str());
        std::exit(ExitRefused);
    }
    std::exit(0);
}

// The directory to start in becomes the working directory, as the shell's
// own start in it would have made it.
void enter(const std::string& directory)
{
    if (chdir(directory.c_str()) != 0)
        badCommandLine("cannot enter '" + directory + "': " + systemError());
}

// A file of another format is imported as the command line asks; the
// import's options are for such a file alone.
void open(const app::CommandLine& c)
{
    const std::string& operand = c.operand;
    struct stat st;
    if (stat(operand.c_str(), &st) != 0)
        badCommandLine("cannot open '" + operand + "': " + systemError());
    if (S_ISDIR(st.st_mode) && !c.importAsked)
        return enter(operand);
    char* full = realpath(operand.c_str(), nullptr);
    if (!full)
        badCommandLine("cannot open '" + operand + "': " + systemError());
    std::string path = full;
    std::free(full);
    bool imported = !S_ISDIR(st.st_mode) && isImport(path.c_str());
    if (c.importAsked && !imported)
        badCommandLine(ImportOptions + " are for a file to import, not '" + operand + "'");
    enter(path.substr(0, path.find_last_of('/') + 1));
    if (imported) {
        bool placed = false;
        if (std::string refusal = importMusic(path.c_str(), c.import, &placed); !refusal.empty())
            refuse(operand, refusal, placed);
        return;
    }
    if (std::string refusal = noteFileFormatRefusal(path.c_str()); !refusal.empty())
        refuse(operand, refusal);
    NoteFileLoad load = loadMusic(path.c_str());
    if (load.refusal != LoadRefusal::None)
        refuse(operand, refusal_text(load));
}

}  // namespace

namespace app {

const host::Program Viewer = {"klangoscope", "Klangoscope"};

// The host is made only once the command line is good, so that a mistake in
// it is told before any window or device is opened.
void startFromCommandLine(int argc, char** argv, std::span<const host::Backend> hosts)
{
    command = argc > 0 && *argv[0] ? argv[0] : Viewer.name;
    host::Program viewer = Viewer;
    for (const host::Backend& b : hosts.subspan(1))
        if (b.inTerminal && viewer.inTerminal.empty())
            viewer.inTerminal = command + " --" + b.option;
    host::name(viewer);
    CommandLine c = parseCommandLine({argv + 1, argv + argc}, hosts);
    switch (c.action) {
    case CommandLine::Action::Help: print(usageText(hosts).c_str());
    case CommandLine::Action::Version: print("klangoscope " KLANGOSCOPE_VERSION "\n");
    case CommandLine::Action::Usage: badCommandLine(c.problem);
    case CommandLine::Action::Run: break;
    }
    host::install(c.host->make());
    notesteps = c.staff;
    if (c.fullscreen)
        window::setFullscreen(true);
    if (!c.operand.empty())
        open(c);
    else if (c.importAsked)
        badCommandLine(ImportOptions + " need a file to import");
}

void run(int argc, char** argv, std::span<const host::Backend> hosts)
{
    startFromCommandLine(argc, argv, hosts);
    setupScreen();
    mainMenu();
    processQuit();
}

}  // namespace app
