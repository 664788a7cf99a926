// The terminal's screen as cells, each a character with its colours: what the
// text screen and the symbols of the graphics plane become before they are
// written out, so that one writer sends only the cells that changed.
#pragma once
#include <cstdint>
#include <vector>

namespace host::terminal {

// What a cell under an image holds: the image shows there, and the cell is
// never written.
inline constexpr char32_t ImageCell = 0xFFFFFFFF;

struct TermCell {
    char32_t ch = U' ';
    uint32_t fg = 0xAAAAAA, bg = 0x000000;  // 0xRRGGBB
    bool blink = false;
    bool operator==(const TermCell&) const = default;
};

// A rectangle of cells, row by row.
struct CellGrid {
    int columns = 0, rows = 0;
    std::vector<TermCell> cells;

    void resize(int c, int r)
    {
        columns = c;
        rows = r;
        cells.assign(size_t(c) * size_t(r), TermCell{});
    }
    TermCell& at(int col, int row) { return cells[size_t(row) * size_t(columns) + size_t(col)]; }
    const TermCell& at(int col, int row) const { return cells[size_t(row) * size_t(columns) + size_t(col)]; }
};

}  // namespace host::terminal
