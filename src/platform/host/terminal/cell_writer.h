// The terminal's cells kept up to date: given what the screen should show, the
// bytes that make the terminal show it, sending only the cells that changed,
// grouped in runs, each colour and cursor move written only when it changes.
// Cells under an image (ImageCell) are left to the image.
#pragma once
#include <cstdint>
#include <string>

#include "platform/host/terminal/capabilities.h"
#include "platform/host/terminal/cells.h"

namespace host::terminal {

// The emulated cursor as the terminal shows it: a place in its cells, a shape.
struct CursorLook {
    bool visible = false;
    int column = 0, row = 0;  // the terminal's cell, 0-based
    bool block = false;       // a block rather than an underline
    bool operator==(const CursorLook&) const = default;
};

// The colours a cell is written in: 0xRRGGBB, a palette index or an ANSI
// colour, by the depth. Text reads on its background at 3:1 or more (the
// VGA's light magenta on magenta does not), lighter or darker as it needs;
// blanks, blocks and shades keep their colours.
struct Ink {
    uint32_t fg = 0, bg = 0;
};
Ink inkOf(ColourDepth depth, const TermCell& cell);

// 0xRRGGBB text on `bg`, taken lighter or darker as far as it needs to read.
uint32_t readableText(uint32_t fg, uint32_t bg);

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
    struct Pen {
        uint32_t fg = 0, bg = 0;  // 0xRRGGBB, a palette index or an ANSI colour, by the depth
        bool blink = false;
        bool operator==(const Pen&) const = default;
    };
    Pen penOf(const TermCell& cell);
    void colour(std::string& out, uint32_t ink, bool background) const;

    ColourDepth depth;
    bool synchronized;
    CellGrid shown;  // what the terminal shows; 0x0 when unknown
    CursorLook shownCursor;
    bool cursorKnown = false;
    int atColumn = -1, atRow = -1;  // where the terminal's cursor is; -1 when unknown
    Pen pen;                        // the colours the terminal writes with
    bool penKnown = false;
    // The colours last chosen, for the cells like it.
    TermCell lastCell;
    Ink lastInk;
    bool lastKnown = false;
};

// The PC colour (0-15) nearest to 0xRRGGBB; exact for the VGA's own colours.
int nearestPcColour(uint32_t rgb);

// The ANSI colour (0-15) that text of PC colour `fg` is written in on PC
// colour `bg` with 16 colours: the one of the same name, or where that is
// hard to read in the usual palettes (light magenta on magenta), the one
// nearest to it that keeps a contrast of 3:1 there.
int ansiText(int fg, int bg);

// The 256-colour palette's colour `index` (16-255: the cube and the greys).
uint32_t paletteColour(int index);

}  // namespace host::terminal
