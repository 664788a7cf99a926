#include "platform/host/terminal/capabilities.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace host::terminal {

namespace {

constexpr std::string_view KittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view Queries =
    "\x1b[?2026$p"               // synchronized update
    "\x1b[?u"                    // kitty keyboard
    "\x1b[16t"                   // cell size in pixels
    "\x1b[>q"                    // XTVERSION
    "\x1bP+q636f6c6f7273\x1b\\"  // XTGETTCAP colors
    "\x1b[c";                    // DA1, answered by all

constexpr std::array<std::pair<std::string_view, Graphics>, 4> GraphicsWords = {{
    {"sixel", Graphics::Sixel},
    {"kitty", Graphics::Kitty},
    {"iterm", Graphics::Iterm},
    {"symbols", Graphics::Symbols},
}};

std::string_view valueOf(const std::vector<std::string>& environment, std::string_view name)
{
    for (const std::string& entry : environment)
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
            return std::string_view(entry).substr(name.size() + 1);
    return {};
}

// The numbers of a parameter string such as "62;4;22" (a leading '?' skipped);
// a field that is not a number ends them.
std::vector<int> numbers(std::string_view text)
{
    if (!text.empty() && text.front() == '?')
        text.remove_prefix(1);
    std::vector<int> out;
    while (!text.empty()) {
        int value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc{})
            break;
        out.push_back(value);
        text.remove_prefix(size_t(end - text.data()));
        if (text.empty() || text.front() != ';')
            break;
        text.remove_prefix(1);
    }
    return out;
}

bool isCsi(const Reply& r, char final) { return r.introducer == '[' && r.final == final; }

// What the terminal database says of the terminal the environment names.
struct Database {
    bool sixel = false, kitty = false, iterm = false, direct = false;
};

Database fromDatabase(const std::vector<std::string>& environment)
{
    std::vector<gchar*> envp;
    envp.reserve(environment.size() + 1);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<gchar*>(entry.c_str()));  // chafa only reads them
    envp.push_back(nullptr);
    ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp.data());
    Database db{chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS) != 0,
                chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1) != 0,
                chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE) != 0,
                chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FG_DIRECT) != 0};
    chafa_term_info_unref(info);
    return db;
}

bool saneCell(int width, int height)
{
    return width >= 2 && height >= 2 && width <= MaxCellPixels && height <= MaxCellPixels;
}

// XTGETTCAP's answer for "colors", "1+r636f6c6f7273=323536" for 256: the
// number, in hex digits of its decimal digits; 0 when not answered.
int tcapColours(std::string_view body)
{
    constexpr std::string_view Head = "1+r636f6c6f7273=";
    if (!body.starts_with(Head))
        return 0;
    body.remove_prefix(Head.size());
    int n = 0;
    for (size_t i = 0; i + 1 < body.size() && i < 16; i += 2) {
        if (body[i] != '3' || body[i + 1] < '0' || body[i + 1] > '9')
            return 0;
        n = n * 10 + (body[i + 1] - '0');
    }
    return n;
}

}  // namespace

TerminalSize terminalSize(const winsize& size)
{
    TerminalSize t{std::clamp<int>(size.ws_col, 1, MaxColumns), std::clamp<int>(size.ws_row, 1, MaxRows), 0, 0};
    if (size.ws_col > 0 && size.ws_row > 0 && saneCell(size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row)) {
        t.cellWidth = size.ws_xpixel / size.ws_col;
        t.cellHeight = size.ws_ypixel / size.ws_row;
    }
    return t;
}

std::string capabilityQueries(const std::vector<std::string>& environment)
{
    // tmux and GNU screen take an APC string for the window's title, and
    // pass no image on anyway.
    std::string_view term = valueOf(environment, "TERM");
    bool multiplexer = !valueOf(environment, "TMUX").empty() || term.starts_with("screen") || term.starts_with("tmux");
    return (multiplexer ? std::string() : std::string(KittyQuery)) + std::string(Queries);
}

bool endsReplies(const Reply& reply) { return isCsi(reply, 'c') && !reply.body.empty() && reply.body.front() == '?'; }

GraphicsWord readGraphicsWord(std::string_view word)
{
    for (const auto& [name, graphics] : GraphicsWords)
        if (word == name)
            return {graphics, {}};
    return {std::nullopt, "unknown terminal graphics '" + std::string(word) + "': use sixel, kitty, iterm or symbols"};
}

Capabilities decideCapabilities(const std::vector<std::string>& environment, const std::vector<Reply>& replies,
                                const winsize& size, std::optional<Graphics> chosen)
{
    std::string_view term = valueOf(environment, "TERM"), colorTerm = valueOf(environment, "COLORTERM"),
                     program = valueOf(environment, "TERM_PROGRAM");
    bool console = term == "linux" || term.starts_with("linux-");
    Database db = fromDatabase(environment);

    Capabilities caps;
    bool kitty = db.kitty, sixel = db.sixel;
    // iTerm2 itself, also over SSH (LC_TERMINAL), and the terminals that took up its images.
    bool iterm = db.iterm || program == "iTerm.app" || program == "WezTerm" || program == "mintty" ||
                 valueOf(environment, "LC_TERMINAL") == "iTerm2";
    int replyCellWidth = 0, replyCellHeight = 0, tcap = 0;
    std::string_view version;
    for (const Reply& r : replies) {
        if (r.introducer == '_' && r.body.starts_with("Gi=31;"))
            kitty = kitty || r.body.substr(6) == "OK";
        else if (isCsi(r, 'c') && r.body.starts_with("?")) {
            std::vector<int> attributes = numbers(r.body);
            for (size_t i = 1; i < attributes.size(); ++i)  // the first is the terminal's class
                sixel = sixel || attributes[i] == 4;
        } else if (isCsi(r, 'y') && r.body.starts_with("?") && r.body.ends_with("$")) {
            std::vector<int> mode = numbers(r.body);
            caps.synchronizedUpdate = mode.size() == 2 && mode[0] == 2026 && (mode[1] == 1 || mode[1] == 2);
        } else if (isCsi(r, 'u') && r.body.starts_with("?")) {
            caps.kittyKeyboard = numbers(r.body).size() == 1;
        } else if (isCsi(r, 't')) {
            std::vector<int> cell = numbers(r.body);
            if (cell.size() == 3 && cell[0] == 6 && saneCell(cell[2], cell[1])) {
                replyCellHeight = cell[1];
                replyCellWidth = cell[2];
            }
        } else if (r.introducer == 'P' && r.body.starts_with(">|")) {
            version = std::string_view(r.body).substr(2);
        } else if (r.introducer == 'P') {
            tcap = std::max(tcap, tcapColours(r.body));
        }
    }
    TerminalSize told = terminalSize(size);
    if (told.cellWidth > 0) {
        caps.cellWidth = told.cellWidth;
        caps.cellHeight = told.cellHeight;
    } else {
        caps.cellWidth = replyCellWidth;
        caps.cellHeight = replyCellHeight;
    }

    // xterm has direct colour whatever its TERM, and says 256 colours to
    // XTGETTCAP; tmux turns both into what the terminal outside it has. The
    // database's 256 colours are not taken: it says so of any TERM, even none.
    bool xterm = version.starts_with("XTerm(");
    caps.eightBitMeta = xterm;
    caps.sixelKeepsClear = xterm;
    caps.colours = console ? ColourDepth::Ansi16
                   : colorTerm == "truecolor" || colorTerm == "24bit" || db.direct || xterm || tcap >= 1 << 24
                       ? ColourDepth::TrueColour
                   : tcap >= 256 || term.ends_with("256color") || version.starts_with("tmux ") ? ColourDepth::Palette256
                                                                                               : ColourDepth::Ansi16;
    caps.symbols = console ? SymbolSet::PcFont : SymbolSet::Unicode;
    // Kitty's images can be replaced in place by id; sixel paints over what
    // was there; iTerm2's images are whole files, the largest to send.
    Graphics wanted = chosen    ? *chosen
                      : console ? Graphics::Symbols
                      : kitty   ? Graphics::Kitty
                      : sixel   ? Graphics::Sixel
                      : iterm   ? Graphics::Iterm
                                : Graphics::Symbols;
    // An image of a guessed size would overrun its cells or leave gaps
    // between them: without the cell's pixels, symbols are drawn instead.
    if (wanted != Graphics::Symbols && (caps.cellWidth <= 0 || caps.cellHeight <= 0)) {
        caps.notice = "the terminal does not tell its cell size in pixels: the graphics are drawn with symbols";
        wanted = Graphics::Symbols;
    }
    caps.graphics = wanted;
    return caps;
}

}  // namespace host::terminal
