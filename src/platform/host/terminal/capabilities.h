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

// How the terminal is told colours: the nearest of the 16 ANSI colours, of
// the 256-colour palette's cube and greys, or the exact 0xRRGGBB.
enum class ColourDepth { Ansi16, Palette256, TrueColour };

struct Capabilities {
    Graphics graphics = Graphics::Symbols;
    SymbolSet symbols = SymbolSet::Unicode;
    ColourDepth colours = ColourDepth::Ansi16;
    bool synchronizedUpdate = false;  // DEC mode 2026
    bool kittyKeyboard = false;       // the kitty keyboard protocol (CSI > flags u)
    bool eightBitMeta = false;        // xterm: Alt sets the eighth bit (á) unless mode 1036 is set
    // A sixel image's clear pixels keep what was there (P2=1), as xterm has
    // it; mlterm paints them black.
    bool sixelKeepsClear = false;
    int cellWidth = 0, cellHeight = 0;  // a cell in pixels; 0 when the terminal does not tell
    // Why the plane is not drawn as the user or the terminal asked, for the
    // host to show on standard error after the terminal is restored; empty
    // when there is nothing to tell.
    std::string notice;
    bool operator==(const Capabilities&) const = default;
};

// The terminal's size as the host lays it out: in cells, at most
// MaxColumns x MaxRows (a larger one is used as that large), and a cell's
// pixels where the terminal tells a size a font can have, 2 to MaxCellPixels
// a side (else 0). A reply of CSI 16 t is held to the same.
struct TerminalSize {
    int columns = 0, rows = 0, cellWidth = 0, cellHeight = 0;
};
constexpr int MaxColumns = 1024, MaxRows = 512, MaxCellPixels = 256;
TerminalSize terminalSize(const winsize& size);

// The queries, in one write: the kitty graphics query (not in tmux or GNU
// screen, which would take it for a title), DECRQM for mode 2026,
// the kitty keyboard flags, the cell size in pixels, the terminal's name and
// version (XTVERSION), its colours (XTGETTCAP), and last the primary device
// attributes, which every terminal answers.
std::string capabilityQueries(const std::vector<std::string>& environment);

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
