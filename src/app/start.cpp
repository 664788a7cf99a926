#include "app/start.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "music/musiclib.h"
#include "platform/window/window.h"
#include "shell/notemain.h"
#include "staff/notepic.h"

namespace {

constexpr int ExitRefused = 1;
constexpr int ExitUsage = 2;

[[noreturn]] void badCommandLine(const std::string& problem)
{
    std::fprintf(stderr, "klangoscope: %s\nTry 'klangoscope --help' for more information.\n", problem.c_str());
    std::exit(ExitUsage);
}

std::string systemError() { return std::strerror(errno); }

// The directory to start in becomes the working directory, as the shell's
// own start in it would have made it.
void enter(const std::string& directory)
{
    if (chdir(directory.c_str()) != 0)
        badCommandLine("cannot enter '" + directory + "': " + systemError());
}

void open(const std::string& operand)
{
    struct stat st;
    if (stat(operand.c_str(), &st) != 0)
        badCommandLine("cannot open '" + operand + "': " + systemError());
    if (S_ISDIR(st.st_mode))
        return enter(operand);
    char* full = realpath(operand.c_str(), nullptr);
    if (!full)
        badCommandLine("cannot open '" + operand + "': " + systemError());
    std::string path = full;
    std::free(full);
    enter(path.substr(0, path.find_last_of('/') + 1));
    NoteFileLoad load = loadMusic(path.c_str());
    if (load.refusal != LoadRefusal::None) {
        std::fprintf(stderr, "klangoscope: %s: %s\n", operand.c_str(), refusal_text(load).c_str());
        std::exit(ExitRefused);
    }
}

}  // namespace

void startFromCommandLine(int argc, char** argv)
{
    app::CommandLine c = app::parseCommandLine({argv + 1, argv + argc});
    switch (c.action) {
    case app::CommandLine::Action::Help: std::fputs(app::UsageText, stdout); std::exit(0);
    case app::CommandLine::Action::Version: std::puts("klangoscope " KLANGOSCOPE_VERSION); std::exit(0);
    case app::CommandLine::Action::Usage: badCommandLine(c.problem);
    case app::CommandLine::Action::Run: break;
    }
    notesteps = c.staff;
    if (c.fullscreen)
        fullscreenwindow(true);
    if (!c.operand.empty())
        open(c.operand);
}
