// Sharp bilinear scaling of a plane's picture onto a window's pixels, the
// desktop's and the page's alike: the
// plane as if enlarged by whole factors with nearest neighbour, then taken the
// last fraction to its place by a bilinear filter. Each placed pixel depends
// on at most two plane pixels across and two down, so a change is scaled
// again just where it shows, with exactly the pixels of the whole picture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/video/text_painter.h"

namespace video {

// Where a window of width x height pixels shows the picture: at 4:3, as large
// as fits, centred (black around it).
PixelRect pictureArea(int width, int height);

// Along one axis: for each placed pixel, the two plane pixels it is drawn
// from and the second one's share, in 256ths.
class ScaleAxis {
public:
    struct Tap {
        int first, second;
        uint32_t share;
    };

    // A plane of `source` pixels placed on `placed` pixels; nothing to do
    // when the axis is laid out so already.
    void prepare(int source, int placed);
    const Tap& operator[](int p) const { return taps[size_t(p)]; }

    // Every placed pixel is one plane pixel: a whole multiple (or the same size).
    bool repeats() const { return repeating; }

    // The shares from placed pixel p on, once for each byte of a pixel.
    const uint16_t* byteShares(int p) const { return shares.data() + size_t(p) * sizeof(uint32_t); }

    // The placed pixels [from, to) drawn from any of the plane pixels [first, last).
    void reach(int first, int last, int& from, int& to) const;

private:
    int sourceSize = -1;
    std::vector<Tap> taps;  // one for each placed pixel
    std::vector<uint16_t> shares;
    bool repeating = false;
};

class PictureScaler {
public:
    // Brings `picture` on `target` (pixels of 0x..RRGGBB, `pitch` pixels
    // apart) up to date with the part `damage` of `image` (width x height
    // pixels of 0xFFRRGGBB); returns the part of target that changed.
    PixelRect draw(const uint32_t* image, int width, int height, PixelRect damage, uint32_t* target, int pitch,
                   const PixelRect& picture);

private:
    // Plane row `row` filtered across into the placed columns [from, to) of
    // one of the two rows kept.
    const uint32_t* across(const uint32_t* image, int width, int row, int from, int to);

    ScaleAxis columns, rows;
    std::vector<uint32_t> kept[2];          // two plane rows filtered across, for the filter down
    std::vector<uint32_t> firsts, seconds;  // a row's pixels as the columns' taps pick them
    int keptRow[2] = {-1, -1};
    int next = 0;  // the one to fill next
};

}  // namespace video
