// The terminal's cells kept up to date: given what the screen should show, the
// bytes that make the terminal show it, sending only the cells that changed,
// grouped in runs, each colour and cursor move written only when it changes.
// Cells under an image (ImageCell) are left to the image.
#pragma once
#include <cstdint>
#include <string>

#include "platform/host/terminal/cells.h"

namespace host::terminal {

// How the terminal is told colours: the exact 0xRRGGBB, or the nearest of the
// PC's 16 as the ANSI colour of the same name.
enum class ColourDepth { Ansi16, TrueColour };

// The emulated cursor as the terminal shows it: a place in its cells, a shape.
struct CursorLook {
    bool visible = false;
    int column = 0, row = 0;  // the terminal's cell, 0-based
    bool block = false;       // a block rather than an underline
    bool operator==(const CursorLook&) const = default;
};

class CellWriter {
public:
    CellWriter(ColourDepth depth, bool synchronizedUpdate) : depth(depth), synchronized(synchronizedUpdate) {}

    // The bytes that bring the terminal from what it showed to `screen` (the
    // terminal's whole size) and `cursor`; empty when nothing changed.
    std::string update(const CellGrid& screen, const CursorLook& cursor);

    // The terminal's screen is no longer what was written (cleared, resized,
    // drawn over by an image, or back from a suspension): the next update
    // clears it and writes every cell.
    void forget() { shown.resize(0, 0); }

private:
    void moveTo(std::string& out, int column, int row);
    void colours(std::string& out, const TermCell& cell);
    void colour(std::string& out, uint32_t rgb, bool background);

    ColourDepth depth;
    bool synchronized;
    CellGrid shown;  // what the terminal shows; 0x0 when unknown
    CursorLook shownCursor;
    bool cursorKnown = false;
    int atColumn = -1, atRow = -1;  // where the terminal's cursor is; -1 when unknown
    TermCell pen;                   // the colours the terminal writes with
    bool penKnown = false;
};

// The PC colour (0-15) nearest to 0xRRGGBB; exact for the VGA's own colours.
int nearestPcColour(uint32_t rgb);

}  // namespace host::terminal
