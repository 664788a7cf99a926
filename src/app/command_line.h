// The viewer's command line: klangoscope [OPTION]... [FILE.MUS | DIRECTORY].
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "staff/notepic.h"

namespace app {

struct CommandLine {
    enum class Action { Run, Help, Version, Usage } action = Action::Run;
    bool fullscreen = false;
    const int8_t* staff = whitenotenum;  // the step table the staff places notes by
    std::string operand;                 // the file or directory to start with; empty for none
    std::string problem;                 // for Usage: what is wrong, in one line
};

// Reads the arguments after the program's name; names nothing on disk yet.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// What --help prints.
extern const char* const UsageText;

}  // namespace app
