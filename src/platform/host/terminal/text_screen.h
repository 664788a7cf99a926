// The machine's text screen as terminal cells: each CP437 code as its Unicode
// character, each attribute as its colours, the blink bit as the terminal's
// blink, the cursor registers as the terminal's cursor.
#pragma once
#include "platform/host/terminal/cell_writer.h"
#include "platform/host/terminal/cells.h"
#include "platform/video/video.h"

namespace host::terminal {

// Writes the 80x25 cells into `screen` with their top left at (column, row).
void textCells(const video::Memory& memory, CellGrid& screen, int column, int row);

// The cursor the registers ask for, with the screen's top left at (column, row).
CursorLook textCursor(const video::Memory& memory, int column, int row);

}  // namespace host::terminal
