// The viewer's command line: klangoscope [OPTION]... [FILE | DIRECTORY].
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/options.h"
#include "platform/host/host.h"
#include "staff/notepic.h"

namespace app {

struct CommandLine {
    enum class Action { Run, Help, Version, Usage } action = Action::Run;
    bool fullscreen = false;
    const int8_t* staff = whitenotenum;   // the step table the staff places notes by
    std::string operand;                  // the file or directory to start with; empty for none
    formats::ImportOptions import;        // how a file of another format is imported
    bool importAsked = false;             // an option of the import was given
    const host::Backend* host = nullptr;  // the row of the hosts' table to run on
    std::string problem;                  // for Usage: what is wrong, in one line
};

// Reads the arguments after the program's name; names nothing on disk yet.
// Each row of `hosts` but the first (the one taken unless another is named)
// is an option of its own.
CommandLine parseCommandLine(const std::vector<std::string>& args, std::span<const host::Backend> hosts);

// What --help prints.
std::string usageText(std::span<const host::Backend> hosts);

}  // namespace app
