#include "platform/video/text_painter.h"

#include <algorithm>

namespace video {

namespace {

// The VGA blinks from its frame counter: the cursor every 8 frames (3.75 Hz
// at 60 frames a second), blinking characters every 16. A phase is one
// eighth of those frames; the cursor shows in even phases, blinking
// characters in phases 0 and 1 of every 4.
constexpr int64_t PhasesPerTwoSeconds = 15;
constexpr int64_t TwoSecondsUs = 2'000'000;

// The look of a cell is all that decides its pixels, packed so that one
// comparison tells whether it must be painted again. A painted look always
// has the top bit set, so the zeroed start state matches none.
constexpr uint32_t Painted = 0x8000'0000;
constexpr uint32_t ForegroundShown = 1 << 15;
constexpr uint32_t CursorShown = 1 << 24;

}  // namespace

bool cursorLines(uint8_t start, uint8_t end, CursorLines& lines)
{
    if (start & 0x20)
        return false;
    start &= 0x1F;
    end &= 0x1F;
    if (start < 8 && end < 8)
        lines = {start == 0 ? 0 : 2 * start + 1, 2 * end + 1};
    else
        lines = {start, std::min<int>(end, GlyphHeight - 1)};
    return lines.top <= lines.bottom;
}

int64_t TextPainter::blinkPhase(int64_t nowUs) { return nowUs * PhasesPerTwoSeconds / TwoSecondsUs; }

int64_t TextPainter::nextBlinkUs(int64_t nowUs)
{
    int64_t next = blinkPhase(nowUs) + 1;
    return (next * TwoSecondsUs + PhasesPerTwoSeconds - 1) / PhasesPerTwoSeconds;
}

PixelRect TextPainter::paint(const Memory& memory, int64_t nowUs)
{
    int64_t phase = blinkPhase(nowUs);
    bool cursorOn = phase % 2 == 0;
    bool blinkOn = phase % 4 < 2;
    CursorLines lines{};
    bool cursorVisible = cursorLines(memory.cursorStart, memory.cursorEnd, lines) && memory.cursorRow < TextRows &&
                         memory.cursorCol < TextColumns;
    blinks = cursorVisible;

    int top = TextRows, bottom = -1, left = TextColumns, right = -1;
    for (int row = 0; row < TextRows; ++row)
        for (int column = 0; column < TextColumns; ++column) {
            const Cell& cell = memory.cells[row][column];
            bool blinking = cell.attr & 0x80;
            blinks |= blinking;
            uint32_t look = Painted | cell.ch | uint32_t(cell.attr & 0x7F) << 8;
            if (!blinking || blinkOn)
                look |= ForegroundShown;
            if (cursorVisible && cursorOn && row == memory.cursorRow && column == memory.cursorCol)
                look |= CursorShown | uint32_t(lines.top) << 16 | uint32_t(lines.bottom) << 20;
            if (look == painted[row * TextColumns + column])
                continue;
            paintCell(row, column, look);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
            left = std::min(left, column);
            right = std::max(right, column);
        }
    if (bottom < 0)
        return {};
    return {left * GlyphWidth, top * GlyphHeight, (right + 1) * GlyphWidth, (bottom + 1) * GlyphHeight};
}

// Paints one cell from its look: the glyph in the foreground colour (unless
// blinked away) over the background, and the cursor's rows solid in the
// foreground colour.
void TextPainter::paintCell(int row, int column, uint32_t look)
{
    painted[row * TextColumns + column] = look;
    uint8_t ch = look & 0xFF;
    uint32_t background = 0xFF00'0000 | VgaColours[(look >> 12) & 0x7];
    uint32_t foreground = 0xFF00'0000 | VgaColours[(look >> 8) & 0xF];
    uint32_t ink = look & ForegroundShown ? foreground : background;
    int cursorTop = (look >> 16) & 0xF, cursorBottom = (look >> 20) & 0xF;
    bool cursor = look & CursorShown;

    uint32_t* out = &pixels[size_t(row) * GlyphHeight * TextWidth + size_t(column) * GlyphWidth];
    for (int y = 0; y < GlyphHeight; ++y, out += TextWidth) {
        if (cursor && y >= cursorTop && y <= cursorBottom) {
            std::fill_n(out, GlyphWidth, foreground);
            continue;
        }
        uint16_t bits = vgaFont[ch][y];
        for (int x = 0; x < GlyphWidth; ++x)
            out[x] = bits & (0x100 >> x) ? ink : background;
    }
}

}  // namespace video
