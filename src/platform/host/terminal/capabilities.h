// What the terminal can do, decided once at start from the environment, the
// terminal database of libchafa and the terminal's answers to a few queries.
//
// The host writes capabilityQueries(), reads the replies until one for which
// endsReplies() holds (or a short timeout: a terminal that answers nothing
// answers no DA1 either), and hands them with the environment, its TIOCGWINSZ
// and the user's --terminal-graphics choice to decideCapabilities().
#pragma once
#include <sys/ioctl.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/terminal/reply.h"

namespace host::terminal {

// How the graphics plane is drawn.
enum class Graphics { Kitty, Sixel, Iterm, Symbols };

// The symbols the terminal's font can be trusted to have.
enum class SymbolSet {
    PcFont,   // the Linux console: only what code page 437 holds (blocks, halves, box lines)
    Unicode,  // block elements, quadrants and box lines, which every common monospace font has
};

struct Capabilities {
    Graphics graphics = Graphics::Symbols;
    SymbolSet symbols = SymbolSet::Unicode;
    bool trueColor = false;             // 24-bit colour (SGR 38;2 / 48;2)
    bool synchronizedUpdate = false;    // DEC mode 2026
    bool kittyKeyboard = false;         // the kitty keyboard protocol (CSI > flags u)
    int cellWidth = 0, cellHeight = 0;  // a cell in pixels; 0 when the terminal does not tell
    // Why the plane is not drawn as the user or the terminal asked, for the
    // host to show on standard error after the terminal is restored; empty
    // when there is nothing to tell.
    std::string notice;
    bool operator==(const Capabilities&) const = default;
};

// The queries, in one write: the kitty graphics query, DECRQM for mode 2026,
// the kitty keyboard flags, the cell size in pixels, and last the primary
// device attributes, which every terminal answers.
std::string_view capabilityQueries();

// The answer to the last query: nothing after it answers the queries.
bool endsReplies(const Reply& reply);

// The word of --terminal-graphics=WORD, or a message that names the four.
struct GraphicsWord {
    std::optional<Graphics> graphics;
    std::string refusal;  // set when graphics is not
};
GraphicsWord readGraphicsWord(std::string_view word);

// `environment` as "NAME=value" strings (environ); `size` from TIOCGWINSZ;
// `chosen` the user's --terminal-graphics, if given.
Capabilities decideCapabilities(const std::vector<std::string>& environment, const std::vector<Reply>& replies,
                                const winsize& size, std::optional<Graphics> chosen);

}  // namespace host::terminal
