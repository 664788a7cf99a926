#include "platform/video/composer.h"

#include <algorithm>
#include <cstring>

namespace video {

Composer::Composer() : text(std::make_unique<TextPainter>()), planePalette(256) {}

bool Composer::pending(const Memory& memory, int64_t nowUs) const
{
    if (!composed || memory.changes != seenChanges || memory.graphics != showsGraphics)
        return true;
    return !showsGraphics && text->blinking() && TextPainter::blinkPhase(nowUs) != paintedPhase;
}

int64_t Composer::nextChangeUs(int64_t nowUs) const
{
    return !showsGraphics && text->blinking() ? TextPainter::nextBlinkUs(nowUs) : INT64_MAX;
}

PixelRect Composer::compose(const Memory& memory, int64_t nowUs)
{
    bool switched = !composed || memory.graphics != showsGraphics;
    composed = true;
    showsGraphics = memory.graphics;
    seenChanges = memory.changes;
    PixelRect damage;
    if (showsGraphics) {
        damage = composeGraphics(memory);
    } else {
        damage = text->paint(memory, nowUs);
        paintedPhase = TextPainter::blinkPhase(nowUs);
    }
    return switched ? PixelRect{0, 0, width(), height()} : damage;
}

// The rows of the plane that changed since the last picture (all of them the
// first time and after a palette change), each pixel's colour number looked
// up in the palette. The plane's buffers are made when it is first shown: a
// session that stays in text mode never needs them.
PixelRect Composer::composeGraphics(const Memory& memory)
{
    if (!planeComposed) {
        plane.resize(size_t(GraphWidth) * GraphHeight);
        planePixels.resize(size_t(GraphWidth) * GraphHeight);
    }
    bool everything = !planeComposed || !std::equal(planePalette.begin(), planePalette.end(), memory.palette);
    int top = GraphHeight, bottom = -1;
    for (int y = 0; y < GraphHeight; ++y)
        if (everything || std::memcmp(&planePixels[size_t(y) * GraphWidth], memory.pixels[y], GraphWidth) != 0) {
            top = std::min(top, y);
            bottom = y;
        }
    if (bottom < 0)
        return {};
    planeComposed = true;
    std::copy(std::begin(memory.palette), std::end(memory.palette), planePalette.begin());
    for (int y = top; y <= bottom; ++y) {
        std::memcpy(&planePixels[size_t(y) * GraphWidth], memory.pixels[y], GraphWidth);
        uint32_t* out = &plane[size_t(y) * GraphWidth];
        for (int x = 0; x < GraphWidth; ++x)
            out[x] = 0xFF00'0000 | memory.palette[memory.pixels[y][x]];
    }
    return {0, top, GraphWidth, bottom + 1};
}

}  // namespace video
