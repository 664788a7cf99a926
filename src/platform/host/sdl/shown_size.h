// The size a window has on the display, where SDL may take it to have another.
#pragma once
#include <SDL.h>

#include <optional>

namespace host::sdl {

struct Size {
    int width, height;
};

// On X11 fullscreen is asked of the window manager, and SDL gives the
// window's surface the display's size at once; with no window manager the
// window keeps the size it had, and only that much of the surface is seen.
// That size, from the X server; nothing elsewhere, where SDL's own is right.
std::optional<Size> shownSize(SDL_Window* window);

}  // namespace host::sdl
