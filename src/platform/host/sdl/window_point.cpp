/*
 * Places the picture within a window's pixels and maps pointer positions through that same
 * rectangle, so hits agree with what was drawn.
 */
#include "platform/host/sdl/window_point.h"

#include "platform/video/picture_scaler.h"

namespace host::sdl {

SDL_Rect pictureRect(int width, int height)
{
    video::PixelRect area = video::pictureArea(width, height);
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

std::optional<video::ScreenPoint> windowPoint(int x, int y, int windowWidth, int windowHeight, int pixelWidth,
                                              int pixelHeight, bool graphics)
{
    // Both sizes are divisors below.
    if (windowWidth <= 0 || windowHeight <= 0)
        return std::nullopt;
    // Laid out in pixels, as the drawing is, so the point must be scaled to match: x = 10 in a
    // window 640 wide with 1280 pixels gives px = 21.
    SDL_Rect picture = pictureRect(pixelWidth, pixelHeight);
    // The pixel the point covers, its middle on a high-density display.
    double px = (x + 0.5) * pixelWidth / windowWidth, py = (y + 0.5) * pixelHeight / windowHeight;
    return video::screenPoint(px, py, {double(picture.x), double(picture.y), double(picture.w), double(picture.h)},
                              graphics);
}

}  // namespace host::sdl
