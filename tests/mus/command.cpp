/*
 * Runs mus, or a bash line that uses it, through system(), catching both output streams in files
 * that are read back and removed. Those files have fixed names in the current directory, so
 * callers should be in a scratch folder and run one command at a time. entries() called afterwards
 * does not see them.
 */
#include "command.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// In one read: a character at a time, a WAV of tens of megabytes takes seconds
// in the sanitized build.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::set<std::string> entries()
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
        names.insert(e.path().filename().string());
    return names;
}

Outcome runMus(const std::vector<std::string>& args, const std::string& environment)
{
    std::string command = environment + " '" MUS_BINARY "'";
    // Single quotes keep spaces and $ literal, but an argument must not itself contain one.
    for (const std::string& a : args)
        command += " '" + a + "'";
    int status = std::system((command + " >stdout.txt 2>stderr.txt").c_str());
    Outcome run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp("stdout.txt"), slurp("stderr.txt")};
    std::filesystem::remove("stdout.txt");
    std::filesystem::remove("stderr.txt");
    return run;
}

Outcome bash(const std::string& line)
{
    // Going through a file lets the line use its own quotes and bash's <( ), which plain sh may
    // lack.
    std::string script = "MUS='" MUS_BINARY "'; " + line;
    writeText("command.sh", script);
    int status = std::system("bash command.sh >stdout.txt 2>stderr.txt");
    Outcome run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp("stdout.txt"), slurp("stderr.txt")};
    for (const char* name : {"command.sh", "stdout.txt", "stderr.txt"})
        std::filesystem::remove(name);
    return run;
}
