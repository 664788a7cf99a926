// Build-time maker of mus's bash completion: the rows of mus's table of
// commands as bash functions, in front of the completion's hand-written
// part, and the commands' names, one a line, for the install check.
//
//   completiongen COMPLETION.bash OUT OUT.commands
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "mus/commands.h"

namespace {

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "completiongen: %s\n", what.c_str());
    std::exit(1);
}

// "-o, --output=FILE" as the words a shell offers: "-o", "--output=".
std::vector<std::string> offered(const mus::OptionHelp& option)
{
    // The order of the spellings is kept, since tableFunctions() judges the whole option by its
    // last word.
    std::vector<std::string> words;
    std::istringstream flags(option.flags);
    std::string word;
    while (flags >> word) {
        if (word.back() == ',')
            word.pop_back();
        // Cuts the value's name but keeps the "=", which marks an option that takes a value:
        // "--output=FILE" becomes "--output=".
        if (size_t eq = word.find('='); eq != std::string::npos)
            word.resize(eq + 1);
        words.push_back(word);
    }
    return words;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// Builds three bash functions as text: one echoes the words that can stand alone, one tells
// whether an option takes a value, one sets the variables for a command. The option rows are read
// twice, first for the lists that hold for all commands, then for each command's own options.
std::string tableFunctions()
{
    std::vector<std::string> alone, valued;
    for (const mus::Command& c : mus::commands())
        alone.push_back(c.name);
    for (const mus::OptionHelp& o : mus::commandOptions()) {
        std::vector<std::string> words = offered(o);
        // The last spelling decides for all of them: "-o, --output=FILE" gives "-o" and
        // "--output=", so "-o" counts as valued too although it has no "=" itself.
        bool takesValue = words.back().back() == '=';
        for (std::string w : words) {
            // An option without takenBy belongs to no command, so its long spelling is offered in
            // a command's place. This comes before the "=" is stripped below, so the offered word
            // keeps it.
            if (!o.takenBy && w.rfind("--", 0) == 0)
                alone.push_back(w);
            if (takesValue) {
                // The case pattern is to match the bare option name, so "--output=" is listed as
                // "--output".
                if (w.back() == '=')
                    w.pop_back();
                valued.push_back(w);
            }
        }
    }
    alone.push_back(offered(mus::versionOption()).back());

    std::string out =
        "# The commands, and the words taken alone instead of one.\n"
        "_mus_table_commands() { echo '" +
        joined(alone) +
        "'; }\n\n"
        "# Whether option $1 takes a value (the next word, when not after \"=\").\n"
        "_mus_table_valued() {\n"
        "    case $1 in\n"
        "    ";
    // Joins the names into one case pattern, such as "-o | --output".
    for (size_t i = 0; i < valued.size(); ++i)
        out += (i ? " | " : "") + valued[i];
    out +=
        ") return 0 ;;\n    esac\n    return 1\n}\n\n"
        "# Sets options, reads and writes (the files of the input and of -o, as\n"
        "# _filedir takes them) for command $1; fails for none.\n"
        "_mus_table_command() {\n"
        "    case $1 in\n";
    for (const mus::Command& c : mus::commands()) {
        std::vector<std::string> options;
        for (const mus::OptionHelp& o : mus::commandOptions())
            if (o.takenBy && c.takes.*o.takenBy)
                for (const std::string& w : offered(o))
                    options.push_back(w);
        out += "    " + std::string(c.name) + ") options='" + joined(options) + "' reads='" + c.reads + "' writes='" +
               c.writes + "' ;;\n";
    }
    return out + "    *) return 1 ;;\n    esac\n}\n";
}

std::string slurp(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(std::string("cannot read ") + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const char* path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    // The flush brings out errors of buffered text here; the destructor would drop them silently.
    if (!(out << text) || !out.flush())
        fail(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        fail("usage: completiongen COMPLETION.bash OUT OUT.commands");
    std::string handWritten = slurp(argv[1]);
    const std::string shell = "# shellcheck shell=bash\n";
    // The shellcheck line has to stay first in the output, so it is required here, written ahead
    // of the generated part and cut from the hand-written one below.
    if (handWritten.rfind(shell, 0) != 0)
        fail(std::string(argv[1]) + " does not begin with " + shell);
    // Without a slash in the path, rfind() gives npos, and npos + 1 wraps to 0, which keeps the
    // whole name.
    write(argv[2], shell + "# Made at build time: the rows of mus's table of commands, then " +
                       std::string(argv[1]).substr(std::string(argv[1]).rfind('/') + 1) + ".\n\n" + tableFunctions() +
                       "\n" + handWritten.substr(shell.size()));
    std::string names;
    for (const mus::Command& c : mus::commands())
        names += std::string(c.name) + "\n";
    write(argv[3], names);
}
