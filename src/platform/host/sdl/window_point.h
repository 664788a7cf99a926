// The picture's place in the window, and where a pointer over the window
// points on the screen.
#pragma once
#include <SDL.h>

#include <optional>

#include "platform/video/screen_point.h"

namespace host::sdl {

// Both planes are shown at 4:3, centred on black: 640x480 with square pixels,
// 720x400 as the monitor stretched it.
SDL_Rect pictureRect(int width, int height);

// A point in SDL's window coordinates (windowWidth x windowHeight of them) on
// a window of pixelWidth x pixelHeight pixels (more on a high-density
// display): its cell or plane pixel, or nothing in the black bars.
std::optional<video::ScreenPoint> windowPoint(int x, int y, int windowWidth, int windowHeight, int pixelWidth,
                                              int pixelHeight, bool graphics);

}  // namespace host::sdl
