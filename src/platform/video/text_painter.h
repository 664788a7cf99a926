// The text screen as the VGA draws it: 80x25 cells of 9x16 pixels in the
// 16-colour palette, the blink attribute and the cursor blinking. Only cells
// whose look changed are painted again.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "platform/video/font.h"
#include "platform/video/video.h"

namespace video {

inline constexpr int TextWidth = TextColumns * GlyphWidth;  // 720
inline constexpr int TextHeight = TextRows * GlyphHeight;   // 400

// A rectangle of pixels, right and bottom exclusive.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};

// The rows of the 16-row cell the cursor covers, top and bottom inclusive.
struct CursorLines {
    int top, bottom;
};

// The rows the cursor's start and end scan lines cover; false for a hidden
// cursor (bit 0x20 of the start line) or an empty shape. Shapes within lines
// 0 to 7 are set in the 8-line units of the CGA, as programs do in the 80x25
// colour mode, and are stretched to the 16-line cell the way the VGA BIOS
// does it: the underline (6, 7) covers rows 13 to 15, the block (0, 7) all 16.
// Larger values are taken as rows of the 16-line cell.
bool cursorLines(uint8_t start, uint8_t end, CursorLines& lines);

class TextPainter {
public:
    // Brings the image up to date with the cells and cursor at real time
    // nowUs; returns the part of the image that changed.
    PixelRect paint(const Memory& memory, int64_t nowUs);

    // The image, TextWidth x TextHeight pixels of 0xAARRGGBB, row by row.
    const uint32_t* image() const { return pixels.get(); }

    // True when the last paint showed something that blinks: the cursor, or
    // a cell with the blink attribute.
    bool blinking() const { return blinks; }

    // The blink phase at nowUs; the screen's look can change only when it does.
    static int64_t blinkPhase(int64_t nowUs);

    // The time the blink phase after nowUs begins.
    static int64_t nextBlinkUs(int64_t nowUs);

private:
    void paintCell(int row, int column, uint32_t look);

    // Left unwritten until the first paint, which paints every cell: the
    // megabyte is first touched there (hence new[], not make_unique).
    std::unique_ptr<uint32_t[]> pixels{new uint32_t[size_t(TextWidth) * TextHeight]};
    std::array<uint32_t, TextRows * TextColumns> painted{};  // look of each cell as painted
    bool blinks = false;
};

}  // namespace video
