// Build-time maker of the bash completions, each the rows of a table as bash
// functions in front of the completion's hand-written part: mus's from its
// table of commands, with the commands' names, one a line, for the install
// check; the viewer's from the options its --help lists, its table of hosts'
// among them.
//
//   completiongen COMPLETION.bash OUT OUT.commands
//   completiongen --help-of PROGRAM COMPLETION.bash OUT
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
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
std::vector<std::string> offered(const std::string& optionFlags)
{
    std::vector<std::string> words;
    std::istringstream flags(optionFlags);
    std::string word;
    while (flags >> word) {
        if (word.back() == ',')
            word.pop_back();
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

std::string tableFunctions()
{
    std::vector<std::string> alone, valued;
    for (const mus::Command& c : mus::commands())
        alone.push_back(c.name);
    for (const mus::OptionHelp& o : mus::commandOptions()) {
        std::vector<std::string> words = offered(o.flags);
        bool takesValue = words.back().back() == '=';
        for (std::string w : words) {
            if (!o.takenBy && w.rfind("--", 0) == 0)
                alone.push_back(w);
            if (takesValue) {
                if (w.back() == '=')
                    w.pop_back();
                valued.push_back(w);
            }
        }
    }
    alone.push_back(offered(mus::versionOption().flags).back());

    std::string out =
        "# The commands, and the words taken alone instead of one.\n"
        "_mus_table_commands() { echo '" +
        joined(alone) +
        "'; }\n\n"
        "# Whether option $1 takes a value (the next word, when not after \"=\").\n"
        "_mus_table_valued() {\n"
        "    case $1 in\n"
        "    ";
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
                for (const std::string& w : offered(o.flags))
                    options.push_back(w);
        out += "    " + std::string(c.name) + ") options='" + joined(options) + "' reads='" + c.reads + "' writes='" +
               c.writes + "' ;;\n";
    }
    return out + "    *) return 1 ;;\n    esac\n}\n";
}

// The words a text quotes, as in "'sixel', 'kitty' or 'symbols'": a quote
// after no letter, a word of letters, digits and dashes, a quote before no
// letter (so "the file's" quotes nothing).
std::vector<std::string> quotedWords(const std::string& text)
{
    std::vector<std::string> words;
    auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    for (size_t open = text.find('\''); open != std::string::npos; open = text.find('\'', open + 1)) {
        if (open > 0 && std::isalpha(static_cast<unsigned char>(text[open - 1])))
            continue;
        size_t close = open + 1;
        while (close < text.size() && wordChar(text[close]))
            ++close;
        if (close == open + 1 || close == text.size() || text[close] != '\'' ||
            (close + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[close + 1]))))
            continue;
        words.push_back(text.substr(open + 1, close - open - 1));
        open = close;
    }
    return words;
}

// An option as a program's --help lists it: from column 2 ("  -f, --fullscreen"
// or "      --staff=MODE"), its help after two spaces and on the lines indented
// under it; the values it offers are the words its help quotes ('pitch').
struct ListedOption {
    std::vector<std::string> words;
    std::vector<std::string> values;
};

std::vector<ListedOption> listedOptions(const std::string& help)
{
    std::vector<ListedOption> options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        size_t flags = line.find_first_not_of(' ');
        if (flags == std::string::npos)
            continue;
        std::string text = line.substr(flags);
        if (flags >= 2 && flags <= 6 && text[0] == '-') {
            size_t end = text.find("  ");
            options.push_back({offered(text.substr(0, end)), {}});
            text = end == std::string::npos ? "" : text.substr(end);
        } else if (flags < 7 || options.empty()) {
            continue;
        }
        for (const std::string& value : quotedWords(text))
            options.back().values.push_back(value);
    }
    return options;
}

std::string helpFunctions(const std::string& prefix, const std::string& help)
{
    std::vector<ListedOption> options = listedOptions(help);
    std::vector<std::string> words;
    for (const ListedOption& o : options)
        words.insert(words.end(), o.words.begin(), o.words.end());
    std::string out = "# The options.\n" + prefix + "options() { echo '" + joined(words) +
                      "'; }\n\n"
                      "# Sets the values option $1 offers (none: it takes any); fails for an\n"
                      "# option that takes no value.\n" +
                      prefix +
                      "values() {\n"
                      "    case $1 in\n";
    for (const ListedOption& o : options) {
        if (o.words.back().back() != '=')
            continue;
        std::string names;
        for (const std::string& w : o.words)
            names += (names.empty() ? "" : " | ") + (w.back() == '=' ? w.substr(0, w.size() - 1) : w);
        out += "    " + names + ") values='" + joined(o.values) + "' ;;\n";
    }
    return out + "    *) return 1 ;;\n    esac\n}\n";
}

// What PROGRAM --help prints; a program that fails to is a fault of the build.
std::string helpOf(const char* program)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        fail("cannot make a pipe");
    pid_t child = fork();
    if (child < 0)
        fail("cannot start a process");
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl(program, program, "--help", nullptr);
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string help;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0)
            fail(std::string("cannot read the help of ") + program);
        help.append(buffer, size_t(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(std::string(program) + " --help failed");
    return help;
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

// The hand-written part after the made one, which says where it came from.
std::string completion(const char* handWrittenPath, const std::string& madeFrom, const std::string& functions)
{
    std::string handWritten = slurp(handWrittenPath);
    const std::string shell = "# shellcheck shell=bash\n";
    if (handWritten.rfind(shell, 0) != 0)
        fail(std::string(handWrittenPath) + " does not begin with " + shell);
    std::string name = handWrittenPath;
    name = name.substr(name.rfind('/') + 1);
    return shell + "# Made at build time: " + madeFrom + ", then " + name + ".\n\n" + functions + "\n" +
           handWritten.substr(shell.size());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--help-of") {
        std::string program = argv[2];
        program = program.substr(program.rfind('/') + 1);
        write(argv[4], completion(argv[3], "the options " + program + " --help lists",
                                  helpFunctions("_" + program + "_table_", helpOf(argv[2]))));
        return 0;
    }
    if (argc != 4)
        fail(
            "usage: completiongen COMPLETION.bash OUT OUT.commands\n"
            "       completiongen --help-of PROGRAM COMPLETION.bash OUT");
    write(argv[2], completion(argv[1], "the rows of mus's table of commands", tableFunctions()));
    std::string names;
    for (const mus::Command& c : mus::commands())
        names += std::string(c.name) + "\n";
    write(argv[3], names);
}
