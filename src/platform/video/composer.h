// The video memory as a picture: the text screen (720x400, drawn with the font,
// the cursor and blinking characters at their blink phase) or the graphics
// plane (640x480 through its palette), as one image of 0xFFRRGGBB pixels.
// Every host shows pixels from here, and so do the tests. Only what changed
// since the last picture is composed again.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/video/text_painter.h"
#include "platform/video/video.h"

namespace video {

class Composer {
public:
    Composer();

    // True when composing at nowUs would change the picture: the memory was
    // written, the display switched planes, or the text screen blinked.
    bool pending(const Memory& memory, int64_t nowUs) const;

    // When the picture next changes by itself (the blink), or INT64_MAX.
    int64_t nextChangeUs(int64_t nowUs) const;

    // Brings the picture up to date with the memory at nowUs and returns the
    // part of it that changed; all of it after a switch of planes.
    PixelRect compose(const Memory& memory, int64_t nowUs);

    // The picture: width() x height() pixels, row by row.
    int width() const { return showsGraphics ? GraphWidth : TextWidth; }
    int height() const { return showsGraphics ? GraphHeight : TextHeight; }
    const uint32_t* image() const { return showsGraphics ? plane.data() : text->image(); }
    // A copy of it, for keeping.
    std::vector<uint32_t> copy() const { return {image(), image() + size_t(width()) * size_t(height())}; }

private:
    PixelRect composeGraphics(const Memory& memory);

    std::unique_ptr<TextPainter> text;  // large: kept off the stack
    int64_t paintedPhase = -1;
    bool composed = false;  // a picture has been made at all
    bool showsGraphics = false;
    uint32_t seenChanges = 0;  // memory.changes as of the last picture

    bool planeComposed = false;
    std::vector<uint32_t> plane;       // the graphics plane's picture
    std::vector<uint8_t> planePixels;  // the colour numbers it was made from
    std::vector<uint32_t> planePalette;
};

}  // namespace video
