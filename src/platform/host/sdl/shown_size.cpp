/*
 * Reads a window's size through Xlib, giving nothing when either lookup fails.
 */
#include "platform/host/sdl/shown_size.h"

#include <SDL_syswm.h>

namespace host::sdl {

std::optional<Size> shownSize(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL checks this version before it fills info, so it must be set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return std::nullopt;
    return Size{attributes.width, attributes.height};
}

}  // namespace host::sdl
