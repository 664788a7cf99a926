#include "platform/host/sdl/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace host::sdl {

namespace {

constexpr uint32_t WholeShare = 256;
constexpr uint32_t Opaque = 0xFF000000;

// a and b mixed, b having `share` 256ths; red and blue in one multiply, a
// byte of headroom each.
uint32_t mix(uint32_t a, uint32_t b, uint32_t share)
{
    uint32_t keep = WholeShare - share;
    uint32_t redBlue = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * share + 0x800080) >> 8) & 0xFF00FF;
    uint32_t green = (((a & 0xFF00) * keep + (b & 0xFF00) * share + 0x8000) >> 8) & 0xFF00;
    return Opaque | redBlue | green;
}

// A row of a and b mixed alike, in blocks of a fixed size the compiler
// takes at once, apart from each other.
void mixRow(const uint32_t* __restrict a, const uint32_t* __restrict b, uint32_t share, uint32_t* __restrict out,
            size_t n)
{
    constexpr size_t Block = 8;
    size_t x = 0;
    for (; x + Block <= n; x += Block)
        for (size_t i = 0; i < Block; ++i)
            out[x + i] = mix(a[x + i], b[x + i], share);
    for (; x < n; ++x)
        out[x] = mix(a[x], b[x], share);
}

}  // namespace

// The plane is enlarged by the whole factor k that fits, to n * k pixels; a
// placed pixel's centre falls at (p + 1/2) * n * k / placed - 1/2 of those,
// here counted in 1/(2 * placed) to stay exact. Beyond the outer centres
// the edge pixel holds.
void ScaleAxis::prepare(int source, int placed)
{
    taps.assign(size_t(std::max(0, placed)), {});
    if (source <= 0)
        return;
    int64_t factor = std::max(1, placed / source), enlarged = source * factor, unit = 2 * int64_t(placed);
    for (int p = 0; p < placed; ++p) {
        int64_t at = (2 * int64_t(p) + 1) * enlarged - placed;
        int64_t pixel = at < 0 ? 0 : at / unit;
        uint32_t share = at < 0 ? 0 : uint32_t(((at % unit) * WholeShare + placed) / unit);
        if (share == WholeShare)
            ++pixel, share = 0;
        if (pixel >= enlarged - 1)
            pixel = enlarged - 1, share = 0;
        int first = int(pixel / factor), second = int((pixel + 1) / factor);
        if (share == 0 || second == first)
            second = first, share = 0;
        taps[size_t(p)] = {first, second, share};
    }
}

// The taps only move forward, and second is first or the one after it.
void ScaleAxis::reach(int first, int last, int& from, int& to) const
{
    from = int(std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.second < first; }) -
               taps.begin());
    to = int(std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.first < last; }) -
             taps.begin());
    to = std::max(from, to);
}

const uint32_t* PictureScaler::across(const uint32_t* image, int width, int row, int from, int to)
{
    for (int i = 0; i < 2; ++i)
        if (keptRow[i] == row) {
            next = i ^ 1;
            return kept[i].data();
        }
    uint32_t* out = kept[next].data();
    const uint32_t* in = image + size_t(row) * size_t(width);
    for (int p = from; p < to; ++p) {
        const ScaleAxis::Tap& t = columns[p];
        out[p - from] = mix(in[t.first], in[t.second], t.share);
    }
    keptRow[next] = row;
    next ^= 1;
    return out;
}

video::PixelRect PictureScaler::draw(const uint32_t* image, int width, int height, video::PixelRect damage,
                                     uint32_t* target, int pitch, const video::PixelRect& picture)
{
    damage = {std::max(0, damage.left), std::max(0, damage.top), std::min(width, damage.right),
              std::min(height, damage.bottom)};
    int placedW = picture.right - picture.left, placedH = picture.bottom - picture.top;
    if (damage.empty() || placedW <= 0 || placedH <= 0)
        return {};
    if (width != sourceWidth || placedW != placedWidth)
        columns.prepare(sourceWidth = width, placedWidth = placedW);
    if (height != sourceHeight || placedH != placedHeight)
        rows.prepare(sourceHeight = height, placedHeight = placedH);

    int fromX, toX, fromY, toY;
    columns.reach(damage.left, damage.right, fromX, toX);
    rows.reach(damage.top, damage.bottom, fromY, toY);
    if (fromX == toX || fromY == toY)
        return {};
    for (auto& row : kept)
        row.resize(size_t(toX - fromX));
    keptRow[0] = keptRow[1] = -1;

    size_t n = size_t(toX - fromX);
    for (int y = fromY; y < toY; ++y) {
        const ScaleAxis::Tap& t = rows[y];
        const uint32_t* a = across(image, width, t.first, fromX, toX);
        uint32_t* out = target + size_t(picture.top + y) * size_t(pitch) + size_t(picture.left + fromX);
        if (t.share == 0) {
            std::memcpy(out, a, n * sizeof(uint32_t));
            continue;
        }
        mixRow(a, across(image, width, t.second, fromX, toX), t.share, out, n);
    }
    return {picture.left + fromX, picture.top + fromY, picture.left + toX, picture.top + toY};
}

}  // namespace host::sdl
