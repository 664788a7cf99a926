#include "platform/host/sdl/window_point.h"

#include <algorithm>

namespace host::sdl {

SDL_Rect pictureRect(int width, int height)
{
    int w = std::min(width, height * 4 / 3);
    int h = std::min(height, w * 3 / 4);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

std::optional<video::ScreenPoint> windowPoint(int x, int y, int windowWidth, int windowHeight, int pixelWidth,
                                              int pixelHeight, bool graphics)
{
    if (windowWidth <= 0 || windowHeight <= 0)
        return std::nullopt;
    SDL_Rect picture = pictureRect(pixelWidth, pixelHeight);
    // The pixel the point covers, its middle on a high-density display.
    double px = (x + 0.5) * pixelWidth / windowWidth, py = (y + 0.5) * pixelHeight / windowHeight;
    return video::screenPoint(px, py, {double(picture.x), double(picture.y), double(picture.w), double(picture.h)},
                              graphics);
}

}  // namespace host::sdl
