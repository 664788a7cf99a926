/*
 * Reads and writes the text screen held in video::memory: its cells, cursor position and cursor
 * shape. Changes to that memory are followed by video::touch(). Positions off the screen are
 * ignored when written and read as 0, so callers may pass areas that overlap the edges. A cell
 * travels as one 16-bit word, attribute in the high byte.
 */
#include "platform/text/text.h"

#include <new>

#include "platform/video/video.h"

namespace {

int16_t videoMode = TextMode;

bool onScreen(int16_t row, int16_t column)
{
    return row >= 0 && row < ScreenRows && column >= 0 && column < ScreenColumns;
}

}  // namespace

void readcur(int16_t* row, int16_t* column)
{
    *row = video::memory.cursorRow;
    *column = video::memory.cursorCol;
}

// The bit hidecur sets comes back in start, so handing both values to setcursz later restores a
// hidden cursor as hidden.
void getcursz(int16_t* start, int16_t* end)
{
    *start = video::memory.cursorStart;
    *end = video::memory.cursorEnd;
}

void setcursz(int16_t start, int16_t end)
{
    video::memory.cursorStart = static_cast<uint8_t>(start);
    video::memory.cursorEnd = static_cast<uint8_t>(end);
    video::touch();
}

void gotoxy_(int16_t row, int16_t column)
{
    if (!onScreen(row, column))
        return;
    video::memory.cursorRow = static_cast<uint8_t>(row);
    video::memory.cursorCol = static_cast<uint8_t>(column);
    video::touch();
}

// Bit 0x20 of the start line switches the cursor off, as on the CRT controller.
void hidecur() { setcursz(0x30, 0); }

int16_t vidmode() { return videoMode; }

// A BIOS mode set: blank screen, cursor home in the mode's default shape.
void mode(int16_t number)
{
    videoMode = number;
    video::memory.graphics = false;
    for (auto& row : video::memory.cells)
        for (auto& cell : row)
            cell = {' ', 0x07};
    video::memory.cursorRow = video::memory.cursorCol = 0;
    video::memory.cursorStart = 6;
    video::memory.cursorEnd = 7;
    video::touch();
}

void clrscrn()
{
    // The whole screen takes the attribute of the cell under the cursor. The cursor can serve as
    // an index because gotoxy_ and mode store only positions on the screen.
    uint8_t attr = video::memory.cells[video::memory.cursorRow][video::memory.cursorCol].attr;
    fill_(0, 0, ScreenRows - 1, ScreenColumns - 1, ' ', attr);
    gotoxy_(0, 0);
}

void fill_(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t ch, uint8_t attr)
{
    for (int16_t row = top; row <= bottom; ++row)
        for (int16_t column = left; column <= right; ++column)
            printc(row, column, attr, ch);
}

// The caller owns the buffer until srestore frees it, so one save serves one restore. Null means
// the allocation failed, and srestore then does nothing.
uint16_t* ssave()
{
    auto* buffer = new (std::nothrow) uint16_t[ScreenRows * ScreenColumns];
    if (!buffer)
        return nullptr;
    for (int16_t row = 0; row < ScreenRows; ++row)
        for (int16_t column = 0; column < ScreenColumns; ++column)
            buffer[row * ScreenColumns + column] = readcell(row, column);
    return buffer;
}

void srestore(uint16_t* buffer)
{
    if (!buffer)
        return;
    for (int16_t row = 0; row < ScreenRows; ++row)
        for (int16_t column = 0; column < ScreenColumns; ++column) {
            uint16_t cell = buffer[row * ScreenColumns + column];
            printc(row, column, static_cast<uint8_t>(cell >> 8), static_cast<uint8_t>(cell));
        }
    delete[] buffer;
}

uint16_t readcell(int16_t row, int16_t column)
{
    if (!onScreen(row, column))
        return 0;
    const video::Cell& cell = video::memory.cells[row][column];
    // Character 0x41 with attribute 0x1F gives 0x1F41.
    return static_cast<uint16_t>(cell.ch | cell.attr << 8);
}

void printc(int16_t row, int16_t column, uint8_t attr, uint8_t ch)
{
    if (!onScreen(row, column))
        return;
    video::memory.cells[row][column] = {ch, attr};
    video::touch();
}

void prints(int16_t row, int16_t column, uint8_t attr, const char* text)
{
    // Text does not wrap: printc drops the characters past the right edge.
    for (; *text; ++text, ++column)
        printc(row, column, attr, static_cast<uint8_t>(*text));
}
