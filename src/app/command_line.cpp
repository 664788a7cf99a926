/*
 * Turns the program's arguments into a CommandLine and builds the text of --help. Both are driven
 * by the hosts' table: its rows past the first add their own options and settings, so the help and
 * the parser must walk the same rows. Nothing is printed and the program is not ended here: a
 * mistake comes back as a CommandLine whose action is Usage and whose problem says what is wrong.
 * getopt_long does the splitting, the hosts' options being told apart by number ranges laid out
 * after the fixed ones. Options are judged as they come, what depends on several of them once the
 * loop is over.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>

#include <optional>

namespace app {

namespace {

// The help is in two halves because usageText puts the hosts' lines between them. These lines are
// laid out by hand to the column optionLine pads to, so a change of that width has to be made here
// too.
const char* const Usage =
    "Usage: klangoscope [OPTION]... [FILE | DIRECTORY]\n"
    "View and hear .MUS note files: note by note on four treble staves, or as one\n"
    "coloured square per tone, each tone played as the PC speaker played it.\n"
    "\n"
    "With a DIRECTORY, the program starts there, so that \"Load music file\" lists\n"
    "it; with a FILE, it starts in the file's directory with the file loaded. A\n"
    "MIDI file, an ABC tune or a MusicXML score is imported as 'mus import'\n"
    "imports it, in memory: the highest voice of the part most like a melody,\n"
    "from its first note.\n"
    "\n"
    "  -f, --fullscreen   start fullscreen (F11 or Alt+Enter switch it)\n"
    "      --staff=MODE   where the staff places notes: 'original' (the default)\n"
    "                     as the program always drew them, or 'pitch', each note\n"
    "                     at the staff step of the pitch it sounds\n"
    "      --track=N      the track of the file to import, from 1\n"
    "      --channel=N    the channel, 1 to 16\n"
    "      --skyline      the highest note sounding at every moment in all parts\n"
    "                     but the drums, or in the tracks and channels given\n"
    "      --tune=N       of a file of several tunes, the one numbered N (X:)\n";

const char* const UsageEnd =
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when the program ends by Quit, Escape, the window's close\n"
    "button or a signal; 1 when the file cannot be loaded or there is no display;\n"
    "2 for a bad command line.\n";

// The hosts' options come after these, one for each row past the first, then
// their settings, as many again.
enum Option { Staff = 256, Version, Track, Channel, Skyline, Tune, FirstHost };

// An option's line: the option from column 2, its help from column 21, on a
// line of its own when the option reaches that far.
std::string optionLine(const std::string& option, std::string help)
{
    // The padding fills to 21 characters: "  --abc" is 7 long and gets 14 spaces. At 21 or more no
    // gap would be left, so the help moves to a new line with the same indent. Further lines of a
    // help text are indented alike, which is why it is taken by value.
    std::string line = "  " + option;
    line += line.size() < 21 ? std::string(21 - line.size(), ' ') : "\n" + std::string(21, ' ');
    for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
        help.insert(at + 1, 21, ' ');
    return line + help + "\n";
}

// The row of the hosts' table whose option getopt_long gave as `got`.
std::optional<size_t> hostNamed(std::span<const host::Backend> hosts, int got)
{
    // Row 0 is skipped, as it has no option of its own. A row without a short letter answers to
    // FirstHost + i - 1, the number parseCommandLine gave it; the two formulas must stay the same.
    for (size_t i = 1; i < hosts.size(); ++i)
        if (got == (hosts[i].shortOption ? hosts[i].shortOption : FirstHost + int(i) - 1))
            return i;
    return std::nullopt;
}

// A number from 1 to `most`, or the problem with it.
std::optional<int> number(const char* text, int most)
{
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // An empty text leaves *end at zero just as a good number does, so it is tested by itself.
    // *end refuses "12x", and errno, cleared before the call, tells of a value too large for a
    // long.
    if (!*text || *end || errno || value < 1 || value > most)
        return std::nullopt;
    return int(value);
}

// A fresh CommandLine, so what was read before the mistake is dropped.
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
    // The table needs at least one row, as subspan(1) has no meaning on an empty one. Four spaces
    // stand where "-x, " would, so the long options line up.
    for (const host::Backend& b : hosts.subspan(1)) {
        std::string shortForm = b.shortOption ? std::string("-") + b.shortOption + ", " : "    ";
        text += optionLine(shortForm + "--" + b.option, b.help);
        if (b.setting)
            text += optionLine(std::string("    --") + b.setting->name + "=" + b.setting->value, b.setting->help);
    }
    return text + UsageEnd;
}

// getopt_long keeps its place in globals; each call starts it afresh.
CommandLine parseCommandLine(const std::vector<std::string>& args, std::span<const host::Backend> hosts)
{
    // Numbers from 256 up cannot meet the character codes that short options are returned as.
    std::vector<option> options = {
        {"fullscreen", no_argument, nullptr, 'f'},    {"staff", required_argument, nullptr, Staff},
        {"help", no_argument, nullptr, 'h'},          {"version", no_argument, nullptr, Version},
        {"track", required_argument, nullptr, Track}, {"channel", required_argument, nullptr, Channel},
        {"skyline", no_argument, nullptr, Skyline},   {"tune", required_argument, nullptr, Tune},
    };
    // The leading colon makes getopt_long return ':' for a missing value, which otherwise would
    // look like an unknown option.
    std::string shortOptions = ":fh";
    int hostRows = int(hosts.size()) - 1;
    for (int i = 1; i <= hostRows; ++i) {
        const host::Backend& b = hosts[size_t(i)];
        // With three rows hostRows is 2: the options of rows 1 and 2 get 262 and 263, their
        // settings 264 and 265. A row with a short letter is returned as that letter and leaves
        // its number unused.
        options.push_back({b.option, no_argument, nullptr, b.shortOption ? b.shortOption : FirstHost + i - 1});
        if (b.shortOption)
            shortOptions += b.shortOption;
        if (b.setting)
            options.push_back({b.setting->name, required_argument, nullptr, FirstHost + hostRows + i - 1});
    }
    options.push_back({nullptr, 0, nullptr, 0});
    std::vector<std::string> words = {"klangoscope"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken once words is complete, since adding to it could move the strings.
    // getopt_long may reorder argv, which moves these pointers and not the caller's arguments.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = int(words.size());

    CommandLine c;
    // The first row stands unless an option names another; of several, the last wins. The pointer
    // is into the caller's table, which must outlive the result.
    c.host = hosts.data();
    // Zero, not one, makes the GNU getopt_long reset its inner state as well. With opterr at zero
    // it prints nothing itself, so the messages are those made below.
    optind = 0;
    opterr = 0;
    for (;;) {
        int index = -1;
        int got = getopt_long(argc, argv.data(), shortOptions.c_str(), options.data(), &index);
        if (got == -1)
            break;
        std::string seen = argv[optind - 1];
        switch (got) {
        case 'f': c.fullscreen = true; break;
        // Help and version end the reading at once: a mistake after them goes unnoticed, one
        // before them is reported instead.
        case 'h': c.action = CommandLine::Action::Help; return c;
        case Version: c.action = CommandLine::Action::Version; return c;
        case Staff:
            c.staff = notestepsnamed(optarg);
            if (!c.staff)
                return usage("invalid staff mode '" + std::string(optarg) + "' (" + notestepnames + ")");
            break;
        case Track:
        case Channel:
        case Tune: {
            const char* name = got == Track ? "--track" : got == Channel ? "--channel" : "--tune";
            int most = got == Channel ? formats::Channels : 65535;
            std::optional<int> n = number(optarg, most);
            if (!n)
                return usage(std::string(name) + " needs a number from 1 to " + std::to_string(most) + ", not '" +
                             optarg + "'");
            // A repeated --tune replaces the number before it, while tracks and channels add up:
            // --track=2 --track=3 asks for both.
            if (got == Tune)
                c.import.tune = *n;
            else
                (got == Track ? c.import.tracks : c.import.channels).push_back(*n);
            c.importAsked = true;
            break;
        }
        case Skyline: c.import.skyline = c.importAsked = true; break;
        case ':': return usage("option '" + seen + "' needs a value");
        default:
            if (auto row = hostNamed(hosts, got)) {
                c.host = &hosts[*row];
                break;
            }
            if (got >= FirstHost + hostRows && got < FirstHost + 2 * hostRows) {
                // The reverse of the numbering above: with two host rows, 265 gives 265 - 262 - 2
                // + 1, row 2. Giving a setting also picks its host, so the host's own option need
                // not be there.
                size_t row = size_t(got - FirstHost - hostRows + 1);
                std::string problem;
                if (!hosts[row].setting->take(optarg, problem))
                    return usage(problem);
                c.host = &hosts[row];
                break;
            }
            if (seen.starts_with("--"))
                return usage("unknown option '" + seen + "'");
            // A short option is named by optopt because its word may hold several: in -fz only z
            // is unknown.
            return usage(std::string("unknown option '-") + char(optopt) + "'");
        }
    }
    // Checked after the loop, as the options may come in any order.
    if (std::string conflict = formats::conflict(c.import); !conflict.empty())
        return usage(conflict);
    // An empty operand means that none was given, so an empty name has to be refused here or it
    // would pass for no name at all.
    if (optind < argc && !*argv[optind])
        return usage("an empty file or directory name");
    if (optind < argc)
        c.operand = argv[optind++];
    if (optind < argc)
        return usage("one file or directory only ('" + std::string(argv[optind]) + "' is one too many)");
    return c;
}

}  // namespace app
