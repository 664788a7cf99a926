/*
 * Composes video memory once into a picture the caller owns, and repacks such a picture into
 * bytes.
 */
#include "platform/video/frame.h"

#include <memory>

#include "platform/video/composer.h"

namespace video {

Frame frameOf(const Memory& memory)
{
    auto composer = std::make_unique<Composer>();  // large: kept off the stack
    // Must come first: the size and pixels read below are those of the last composed picture.
    composer->compose(memory, 0);
    return {composer->width(), composer->height(), composer->copy()};
}

std::vector<uint8_t> rgbBytes(const Frame& frame, bool withAlpha)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(frame.pixels.size() * (withAlpha ? 4 : 3));
    for (uint32_t p : frame.pixels) {
        // 0xFF112233 gives 0x11, 0x22, 0x33.
        bytes.insert(bytes.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        if (withAlpha)
            bytes.push_back(0xFF);
    }
    return bytes;
}

}  // namespace video
