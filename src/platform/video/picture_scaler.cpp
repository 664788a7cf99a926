#include "platform/video/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace video {

namespace {

constexpr uint32_t WholeShare = 256;

// A byte of a and one of b mixed, b's having `share` 256ths: 16 bits
// suffice, so the compiler takes many bytes at once.
uint8_t mix(uint8_t a, uint8_t b, uint16_t share)
{
    return uint8_t((a * (WholeShare - share) + b * share + WholeShare / 2) >> 8);
}

// Bytes mixed in blocks of a fixed size, so the compiler need not check the
// count within; the buffers lie apart. One share for all, or one per byte:
// two loops, since only a function's own pointer parameters tell the
// compiler the buffers do not overlap (a template or a local loses it).
constexpr size_t Block = 32;

void mixBytes(const uint8_t* __restrict a, const uint8_t* __restrict b, uint16_t share, uint8_t* __restrict out,
              size_t n)
{
    size_t i = 0;
    for (; i + Block <= n; i += Block)
        for (size_t j = i; j < i + Block; ++j)
            out[j] = mix(a[j], b[j], share);
    for (; i < n; ++i)
        out[i] = mix(a[i], b[i], share);
}

void mixBytes(const uint8_t* __restrict a, const uint8_t* __restrict b, const uint16_t* __restrict shares,
              uint8_t* __restrict out, size_t n)
{
    size_t i = 0;
    for (; i + Block <= n; i += Block)
        for (size_t j = i; j < i + Block; ++j)
            out[j] = mix(a[j], b[j], shares[j]);
    for (; i < n; ++i)
        out[i] = mix(a[i], b[i], shares[i]);
}

// Pixels mixed byte by byte; alpha too, and opaque stays opaque.
template <typename Share>
void mixPixels(const uint32_t* a, const uint32_t* b, Share share, uint32_t* out, size_t pixels)
{
    mixBytes(reinterpret_cast<const uint8_t*>(a), reinterpret_cast<const uint8_t*>(b), share,
             reinterpret_cast<uint8_t*>(out), pixels * sizeof(uint32_t));
}

}  // namespace

PixelRect pictureArea(int width, int height)
{
    int w = std::min(width, height * 4 / 3);
    int h = std::min(height, w * 3 / 4);
    int left = (width - w) / 2, top = (height - h) / 2;
    return {left, top, left + w, top + h};
}

// The plane is enlarged by the whole factor k that fits, to n * k pixels; a
// placed pixel's centre falls at (p + 1/2) * n * k / placed - 1/2 of those,
// here counted in 1/(2 * placed) to stay exact. Beyond the outer centres
// the edge pixel holds.
void ScaleAxis::prepare(int source, int placed)
{
    if (source == sourceSize && size_t(placed) == taps.size())
        return;
    sourceSize = source;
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
    repeating = std::all_of(taps.begin(), taps.end(), [](const Tap& t) { return t.share == 0; });
    shares.clear();
    for (const Tap& t : taps)
        shares.insert(shares.end(), sizeof(uint32_t), uint16_t(t.share));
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

// A row whose pixels, as far as the columns reach, are those of a row kept
// (text and plots repeat rows often) takes that row's filtered pixels.
const uint32_t* PictureScaler::across(const uint32_t* image, int width, int row, int from, int to)
{
    auto pixels = [&](int r) { return image + size_t(r) * size_t(width); };
    const uint32_t* in = pixels(row);
    int first = columns[from].first, last = columns[to - 1].second + 1;
    for (int i = 0; i < 2; ++i)
        if (keptRow[i] == row || (keptRow[i] >= 0 && std::equal(in + first, in + last, pixels(keptRow[i]) + first))) {
            keptRow[i] = row;
            next = i ^ 1;
            return kept[i].data();
        }
    uint32_t* out = kept[next].data();
    size_t n = size_t(to - from);
    if (columns.repeats()) {
        for (size_t p = 0; p < n; ++p)
            out[p] = in[columns[from + int(p)].first];
    } else {
        for (size_t p = 0; p < n; ++p) {
            const ScaleAxis::Tap& t = columns[from + int(p)];
            firsts[p] = in[t.first];
            seconds[p] = in[t.second];
        }
        mixPixels(firsts.data(), seconds.data(), columns.byteShares(from), out, n);
    }
    keptRow[next] = row;
    next ^= 1;
    return out;
}

PixelRect PictureScaler::draw(const uint32_t* image, int width, int height, PixelRect damage, uint32_t* target,
                              int pitch, const PixelRect& picture)
{
    damage = {std::max(0, damage.left), std::max(0, damage.top), std::min(width, damage.right),
              std::min(height, damage.bottom)};
    int placedW = picture.right - picture.left, placedH = picture.bottom - picture.top;
    if (damage.empty() || placedW <= 0 || placedH <= 0)
        return {};
    columns.prepare(width, placedW);
    rows.prepare(height, placedH);

    int fromX, toX, fromY, toY;
    columns.reach(damage.left, damage.right, fromX, toX);
    rows.reach(damage.top, damage.bottom, fromY, toY);
    if (fromX == toX || fromY == toY)
        return {};
    size_t n = size_t(toX - fromX);
    for (auto* row : {&kept[0], &kept[1], &firsts, &seconds})
        row->resize(n);
    keptRow[0] = keptRow[1] = -1;

    for (int y = fromY; y < toY; ++y) {
        const ScaleAxis::Tap& t = rows[y];
        const uint32_t* a = across(image, width, t.first, fromX, toX);
        const uint32_t* b = t.share == 0 ? a : across(image, width, t.second, fromX, toX);
        uint32_t* out = target + size_t(picture.top + y) * size_t(pitch) + size_t(picture.left + fromX);
        if (b == a)  // one plane row, or two alike
            std::memcpy(out, a, n * sizeof(uint32_t));
        else
            mixPixels(a, b, uint16_t(t.share), out, n);
    }
    return {picture.left + fromX, picture.top + fromY, picture.left + toX, picture.top + toY};
}

}  // namespace video
