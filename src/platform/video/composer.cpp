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

// The part of the plane that changed since the last picture (all of it the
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
    PixelRect damage{GraphWidth, GraphHeight, 0, 0};
    for (int y = 0; y < GraphHeight; ++y) {
        const uint8_t* seen = &planePixels[size_t(y) * GraphWidth];
        const uint8_t* now = memory.pixels[y];
        // Most rows are as they were: memcmp tells that several times faster than a search.
        if (!everything && std::memcmp(now, seen, GraphWidth) == 0)
            continue;
        int left = everything ? 0 : int(std::mismatch(now, now + GraphWidth, seen).first - now);
        if (left == GraphWidth)
            continue;
        int right = GraphWidth;
        while (!everything && now[right - 1] == seen[right - 1])
            --right;
        damage = {std::min(damage.left, left), std::min(damage.top, y), std::max(damage.right, right), y + 1};
    }
    if (damage.empty())
        return {};
    planeComposed = true;
    std::copy(std::begin(memory.palette), std::end(memory.palette), planePalette.begin());
    for (int y = damage.top; y < damage.bottom; ++y) {
        std::memcpy(&planePixels[size_t(y) * GraphWidth + damage.left], memory.pixels[y] + damage.left,
                    size_t(damage.right - damage.left));
        uint32_t* out = &plane[size_t(y) * GraphWidth];
        for (int x = damage.left; x < damage.right; ++x)
            out[x] = 0xFF00'0000 | memory.palette[memory.pixels[y][x]];
    }
    return damage;
}

}  // namespace video
