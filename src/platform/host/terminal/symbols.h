// The symbols the graphics plane is drawn with when the terminal shows no
// images: block elements, quadrants and box lines, each with the 8x8 pixels a
// terminal's font gives it, and the one that draws a cell's pixels best.
//
// chafa's own choice (1.12) keeps one line of a cell and drops the other
// where two thin lines share it, as two staff lines do in every cell row of
// a staff at 25 rows; the staff page must keep all five, so the choice is
// made here, exactly, over the few colours of the plane.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/host/terminal/capabilities.h"

namespace host::terminal {

struct Symbol {
    char32_t ch;
    uint64_t mask;  // row by row from the top, each row's left pixel its highest bit: set where the fg shows
};

// The symbols `set` allows, the space first.
std::vector<Symbol> symbolsOf(SymbolSet set);

struct Drawn {
    char32_t ch;
    uint32_t fg, bg;
};

// The symbol and its two colours that put the fewest of the cell's 8x8
// `pixels` (row by row, `pitch` apart) wrong, a pixel of a minority colour
// lost counting twice one of the majority's covered, so that thin lines stay.
Drawn bestSymbol(const std::vector<Symbol>& symbols, const uint32_t* pixels, int pitch);

}  // namespace host::terminal
