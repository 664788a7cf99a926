// The mus command run as a user runs it, from the tests.
#pragma once
#include <set>
#include <string>
#include <vector>

struct Outcome {
    int status;  // -1 when it did not exit by itself
    std::string out, err;
};

// The whole of a file, or nothing when it cannot be read.
std::string slurp(const std::string& path);

// Writes a file of exactly this text.
void writeText(const std::string& path, const std::string& text);

// Everything in the current directory, to show nothing was left behind.
std::set<std::string> entries();

// Runs mus with the arguments (each quoted for the shell) in the current
// directory, with `environment` (NAME=value words) set for it.
Outcome runMus(const std::vector<std::string>& args, const std::string& environment = "");

// Runs a bash command line in the current directory, with $MUS the tool.
Outcome bash(const std::string& line);
