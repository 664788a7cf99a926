// The viewer's start from its command line, before the screen is set up, and
// its whole run.
#pragma once
#include <span>

#include "platform/host/host.h"

namespace app {

// What the viewer calls itself in its messages and its window's title.
extern const host::Program Viewer;

// Prints the help or the version and ends the program, or ends it with a
// one-line message on a bad command line (status 2) or a file the loader
// refuses (status 1), all before any window opens; else puts in place the
// host of the row of `hosts` the command line picks, goes to the directory
// given (or the file's), loads the file, and sets the staff mode and
// fullscreen for the run.
void startFromCommandLine(int argc, char** argv, std::span<const host::Backend> hosts);

// The viewer from its start to its end, on one of `hosts`.
[[noreturn]] void run(int argc, char** argv, std::span<const host::Backend> hosts);

}  // namespace app
