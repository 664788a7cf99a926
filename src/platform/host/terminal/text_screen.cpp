#include "platform/host/terminal/text_screen.h"

#include "platform/cp437/cp437.h"
#include "platform/video/text_painter.h"

namespace host::terminal {

// The blink bit blinks, as on the PC and the other hosts, rather than giving
// a bright background: the screen keeps the same colours everywhere.
void textCells(const video::Memory& memory, CellGrid& screen, int column, int row)
{
    for (int r = 0; r < video::TextRows; ++r)
        for (int c = 0; c < video::TextColumns; ++c) {
            const video::Cell& cell = memory.cells[r][c];
            char32_t u = cp437::toUnicode(cell.ch);
            screen.at(column + c, row + r) = {u ? u : U' ', video::VgaColours[cell.attr & 0x0F],
                                              video::VgaColours[(cell.attr >> 4) & 0x07], (cell.attr & 0x80) != 0};
        }
}

CursorLook textCursor(const video::Memory& memory, int column, int row)
{
    video::CursorLines lines{};
    bool on = video::cursorLines(memory.cursorStart, memory.cursorEnd, lines) && memory.cursorRow < video::TextRows &&
              memory.cursorCol < video::TextColumns;
    // Covering more than the cell's lower half, it is a block; else the underline.
    return {on, column + memory.cursorCol, row + memory.cursorRow, lines.top < video::GlyphHeight / 2};
}

}  // namespace host::terminal
