#include "app/command_line.h"

#include <getopt.h>

namespace app {

namespace {

const char* const Usage =
    "Usage: klangoscope [OPTION]... [FILE.MUS | DIRECTORY]\n"
    "View and hear .MUS note files: note by note on four treble staves, or as one\n"
    "coloured square per tone, each tone played as the PC speaker played it.\n"
    "\n"
    "With a DIRECTORY, the program starts there, so that \"Load music file\" lists\n"
    "it; with a FILE, it starts in the file's directory with the file loaded.\n"
    "\n"
    "  -f, --fullscreen   start fullscreen (F11 or Alt+Enter switch it)\n"
    "      --staff=MODE   where the staff places notes: 'original' (the default)\n"
    "                     as the program always drew them, or 'pitch', each note\n"
    "                     at the staff step of the pitch it sounds\n";

const char* const UsageEnd =
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when the program ends by Quit, Escape, the window's close\n"
    "button or a signal; 1 when the file cannot be loaded or there is no display;\n"
    "2 for a bad command line.\n";

// The hosts' options come after these, one for each row past the first.
enum Option { Staff = 256, Version, FirstHost };

CommandLine usage(std::string problem)
{
    CommandLine c;
    c.action = CommandLine::Action::Usage;
    c.problem = std::move(problem);
    return c;
}

}  // namespace

// A host's line is laid out as the others: its option, then its help from column 22.
std::string usageText(std::span<const host::Backend> hosts)
{
    std::string text = Usage;
    for (const host::Backend& b : hosts.subspan(1)) {
        std::string option = std::string("      --") + b.option;
        text += option + std::string(option.size() < 21 ? 21 - option.size() : 1, ' ') + b.help + "\n";
    }
    return text + UsageEnd;
}

// getopt_long keeps its place in globals; each call starts it afresh.
CommandLine parseCommandLine(const std::vector<std::string>& args, std::span<const host::Backend> hosts)
{
    std::vector<option> options = {
        {"fullscreen", no_argument, nullptr, 'f'},
        {"staff", required_argument, nullptr, Staff},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, Version},
    };
    for (size_t i = 1; i < hosts.size(); ++i)
        options.push_back({hosts[i].option, no_argument, nullptr, FirstHost + int(i) - 1});
    options.push_back({nullptr, 0, nullptr, 0});
    std::vector<std::string> words = {"klangoscope"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = int(words.size());

    CommandLine c;
    c.host = hosts.data();
    optind = 0;
    opterr = 0;
    for (;;) {
        int index = -1;
        int got = getopt_long(argc, argv.data(), ":fh", options.data(), &index);
        if (got == -1)
            break;
        std::string seen = argv[optind - 1];
        switch (got) {
        case 'f': c.fullscreen = true; break;
        case 'h': c.action = CommandLine::Action::Help; return c;
        case Version: c.action = CommandLine::Action::Version; return c;
        case Staff:
            c.staff = notestepsnamed(optarg);
            if (!c.staff)
                return usage("invalid staff mode '" + std::string(optarg) + "' (" + notestepnames + ")");
            break;
        case ':': return usage("option '" + seen + "' needs a value");
        default:
            if (got >= FirstHost && got < FirstHost + int(hosts.size()) - 1) {
                c.host = &hosts[size_t(got - FirstHost + 1)];
                break;
            }
            if (seen.starts_with("--"))
                return usage("unknown option '" + seen + "'");
            return usage(std::string("unknown option '-") + char(optopt) + "'");
        }
    }
    if (optind < argc && !*argv[optind])
        return usage("an empty file or directory name");
    if (optind < argc)
        c.operand = argv[optind++];
    if (optind < argc)
        return usage("one file or directory only ('" + std::string(argv[optind]) + "' is one too many)");
    return c;
}

}  // namespace app
