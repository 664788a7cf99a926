// One picture of the video memory, kept: what the tests pin, the screenshots
// and staff pages write, and the browser's reference frames hold.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/video/video.h"

namespace video {

struct Frame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xFFRRGGBB, row by row
};

// The picture a fresh composer makes of the memory, at the blink phase of time 0.
Frame frameOf(const Memory& memory);

// Its pixels as bytes, red, green, blue, and an opaque alpha when asked for.
std::vector<uint8_t> rgbBytes(const Frame& frame, bool withAlpha);

}  // namespace video
