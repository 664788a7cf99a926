#include "platform/text/text.h"

#include <new>

#include "platform/host/video.h"

namespace {

int16_t videoMode = TextMode;

bool onScreen(int16_t row, int16_t column)
{
    return row >= 0 && row < ScreenRows && column >= 0 && column < ScreenColumns;
}

}  // namespace

void readcur(int16_t* row, int16_t* column)
{
    *row = host::video.cursorRow;
    *column = host::video.cursorCol;
}

void getcursz(int16_t* start, int16_t* end)
{
    *start = host::video.cursorStart;
    *end = host::video.cursorEnd;
}

void setcursz(int16_t start, int16_t end)
{
    host::video.cursorStart = static_cast<uint8_t>(start);
    host::video.cursorEnd = static_cast<uint8_t>(end);
    host::touchVideo();
}

void gotoxy_(int16_t row, int16_t column)
{
    if (!onScreen(row, column))
        return;
    host::video.cursorRow = static_cast<uint8_t>(row);
    host::video.cursorCol = static_cast<uint8_t>(column);
    host::touchVideo();
}

// Bit 0x20 of the start line switches the cursor off, as on the CRT controller.
void hidecur() { setcursz(0x30, 0); }

int16_t vidmode() { return videoMode; }

// A BIOS mode set: blank screen, cursor home in the mode's default shape.
void mode(int16_t number)
{
    videoMode = number;
    host::video.graphics = false;
    for (auto& row : host::video.cells)
        for (auto& cell : row)
            cell = {' ', 0x07};
    host::video.cursorRow = host::video.cursorCol = 0;
    host::video.cursorStart = 6;
    host::video.cursorEnd = 7;
    host::touchVideo();
}

void clrscrn()
{
    uint8_t attr = host::video.cells[host::video.cursorRow][host::video.cursorCol].attr;
    fill_(0, 0, ScreenRows - 1, ScreenColumns - 1, ' ', attr);
    gotoxy_(0, 0);
}

void fill_(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t ch, uint8_t attr)
{
    for (int16_t row = top; row <= bottom; ++row)
        for (int16_t column = left; column <= right; ++column)
            printc(row, column, attr, ch);
}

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
    const host::Cell& cell = host::video.cells[row][column];
    return static_cast<uint16_t>(cell.ch | cell.attr << 8);
}

void printc(int16_t row, int16_t column, uint8_t attr, uint8_t ch)
{
    if (!onScreen(row, column))
        return;
    host::video.cells[row][column] = {ch, attr};
    host::touchVideo();
}

void prints(int16_t row, int16_t column, uint8_t attr, const char* text)
{
    for (; *text; ++text, ++column)
        printc(row, column, attr, static_cast<uint8_t>(*text));
}
