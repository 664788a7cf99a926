#include "platform/host/sdl/picture_scaler.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace host::sdl {

namespace {

// SDL steps through a scaled source in 16.16 fixed point.
constexpr int64_t FixedOne = 1 << 16;

// Periods of margin on either side of a filtered run: the filter reads a
// pixel either side, and clamps at the ends of what it is given.
constexpr int MarginPeriods = 2;

// Enlarged pixels filtered at a time along the banded axis.
constexpr int BandPixels = 64;

int floorDiv(int64_t a, int64_t b) { return int(a >= 0 ? a / b : -((-a + b - 1) / b)); }
int ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// Nearest neighbour by whole factor k steps exactly only when k divides the
// fixed-point one; then each source pixel is k pixels wherever it lies.
bool exactFactor(int k) { return FixedOne % k == 0; }

SDL_Rect toRect(int left, int top, int right, int bottom) { return {left, top, right - left, bottom - top}; }

// Enlarges part of the image by whole factors at (x, y) of a surface laid out
// as the image is (32-bit, red to blue from the high byte), each pixel
// repeated: what SDL's nearest neighbour gives at exact factors, without its
// per-pixel stepping. False for a surface of another layout.
bool repeatPixels(const uint32_t* image, int width, const video::PixelRect& part, int kx, int ky, SDL_Surface* into,
                  int x, int y)
{
    Uint32 format = into->format->format;
    if ((format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) || SDL_MUSTLOCK(into))
        return false;
    size_t rowBytes = size_t(part.right - part.left) * kx * sizeof(uint32_t);
    for (int row = part.top; row < part.bottom; ++row) {
        const uint32_t* in = image + size_t(row) * width;
        auto* line = static_cast<uint8_t*>(into->pixels) + size_t(y + row * ky) * into->pitch;
        uint32_t* out = reinterpret_cast<uint32_t*>(line) + x + part.left * kx;
        for (int column = part.left; column < part.right; ++column)
            out = std::fill_n(out, kx, in[column]);
        for (int copy = 1; copy < ky; ++copy)
            std::memcpy(line + size_t(copy) * into->pitch + (x + part.left * kx) * sizeof(uint32_t),
                        line + (x + part.left * kx) * sizeof(uint32_t), rowBytes);
    }
    return true;
}

}  // namespace

bool exactStep(int enlarged, int placed) { return (int64_t(enlarged) * FixedOne) % placed == 0; }

FilterSpan filterSpan(int enlarged, int placed, int from, int to)
{
    if (!exactStep(enlarged, placed))
        return {0, enlarged, 0, placed, 0, placed};
    int changedFrom = std::max(0, floorDiv(int64_t(from - 2) * placed, enlarged) - 1);
    int changedTo = std::min(placed, ceilDiv(int64_t(to + 2) * placed, enlarged) + 1);
    int common = std::gcd(enlarged, placed);
    int sourcePeriod = enlarged / common, placedPeriod = placed / common;
    int first = std::max(0, changedFrom / placedPeriod - MarginPeriods);
    int last = std::min(common, ceilDiv(changedTo, placedPeriod) + MarginPeriods);
    return {first * sourcePeriod, last * sourcePeriod, first * placedPeriod,
            last * placedPeriod,  changedFrom,         changedTo};
}

SDL_Rect PictureScaler::draw(const uint32_t* image, int width, int height, video::PixelRect damage, SDL_Surface* target,
                             const SDL_Rect& picture)
{
    damage = {std::max(0, damage.left), std::max(0, damage.top), std::min(width, damage.right),
              std::min(height, damage.bottom)};
    if (damage.empty())
        return {0, 0, 0, 0};
    // The image is only read; SDL's surface type has no const form.
    Surface source(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image), width, height, 32,
                                                      width * int(sizeof(uint32_t)), SDL_PIXELFORMAT_ARGB8888));
    if (!source)
        return {0, 0, 0, 0};
    SDL_SetSurfaceBlendMode(source.get(), SDL_BLENDMODE_NONE);
    int kx = std::max(1, picture.w / width), ky = std::max(1, picture.h / height);
    int enlargedWidth = width * kx, enlargedHeight = height * ky;

    // What the enlarging redoes: the damage, or whole rows or columns where
    // the factor does not step exactly.
    video::PixelRect enlarge = damage;
    if (!exactFactor(kx))
        enlarge.left = 0, enlarge.right = width;
    if (!exactFactor(ky))
        enlarge.top = 0, enlarge.bottom = height;
    auto enlargeInto = [&](SDL_Surface* into, int x, int y, const video::PixelRect& part) {
        SDL_Rect from = toRect(part.left, part.top, part.right, part.bottom);
        SDL_Rect to{x + from.x * kx, y + from.y * ky, from.w * kx, from.h * ky};
        SDL_Rect placed = to;  // SDL writes back what it clipped `to` to
        if (!exactFactor(kx) || !exactFactor(ky) || !repeatPixels(image, width, part, kx, ky, into, x, y))
            SDL_BlitScaled(source.get(), &from, into, &to);
        return placed;
    };

    if (enlargedWidth == picture.w && enlargedHeight == picture.h) {
        enlarged.reset();
        return enlargeInto(target, picture.x, picture.y, enlarge);
    }
    if (!enlarged || enlarged->w != enlargedWidth || enlarged->h != enlargedHeight ||
        enlarged->format->format != target->format->format) {
        enlarged.reset(SDL_CreateRGBSurfaceWithFormat(0, enlargedWidth, enlargedHeight, 32, target->format->format));
        if (!enlarged)
            return {0, 0, 0, 0};
        enlarge = {0, 0, width, height};
    }
    enlargeInto(enlarged.get(), 0, 0, enlarge);

    // A part is filtered in bands along an axis that steps exactly, so that
    // what is filtered aside stays small; the whole picture at once.
    int fromX = damage.left * kx, toX = damage.right * kx, fromY = damage.top * ky, toY = damage.bottom * ky;
    bool whole = damage.left == 0 && damage.top == 0 && damage.right == width && damage.bottom == height;
    bool rows = !whole && exactStep(enlargedHeight, picture.h);
    bool columns = !whole && !rows && exactStep(enlargedWidth, picture.w);
    int bandStart = rows ? fromY : fromX, bandEnd = rows ? toY : toX;
    SDL_Rect changed{0, 0, 0, 0};
    for (int first = bandStart; first < bandEnd; first += BandPixels) {
        int last = rows || columns ? std::min(bandEnd, first + BandPixels) : bandEnd;
        SDL_Rect band = filter(rows ? fromX : first, rows ? toX : last, rows ? first : fromY, rows ? last : toY, target,
                               picture);
        SDL_UnionRect(&changed, &band, &changed);
        if (!rows && !columns)
            break;
    }
    return changed;
}

SDL_Rect PictureScaler::filter(int fromX, int toX, int fromY, int toY, SDL_Surface* target, const SDL_Rect& picture)
{
    FilterSpan across = filterSpan(enlarged->w, picture.w, fromX, toX);
    FilterSpan down = filterSpan(enlarged->h, picture.h, fromY, toY);
    SDL_Rect read = toRect(across.sourceFrom, down.sourceFrom, across.sourceTo, down.sourceTo);
    SDL_Rect changed = toRect(picture.x + across.changedFrom, picture.y + down.changedFrom,
                              picture.x + across.changedTo, picture.y + down.changedTo);
    SDL_Rect written = toRect(picture.x + across.placedFrom, picture.y + down.placedFrom, picture.x + across.placedTo,
                              picture.y + down.placedTo);
    if (written.w == changed.w && written.h == changed.h) {
        SDL_SoftStretchLinear(enlarged.get(), &read, target, &written);
        return written;
    }
    // The run's margins are filtered as its edges, not as the whole picture
    // would have them: filtered aside, and only the changed part kept.
    Surface run(SDL_CreateRGBSurfaceWithFormat(0, written.w, written.h, 32, target->format->format));
    if (!run)
        return {0, 0, 0, 0};
    SDL_SetSurfaceBlendMode(run.get(), SDL_BLENDMODE_NONE);
    SDL_SoftStretchLinear(enlarged.get(), &read, run.get(), nullptr);
    SDL_Rect keep{changed.x - written.x, changed.y - written.y, changed.w, changed.h};
    SDL_Rect place = changed;
    SDL_BlitSurface(run.get(), &keep, target, &place);
    return changed;
}

}  // namespace host::sdl
