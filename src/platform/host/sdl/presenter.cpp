#include "platform/host/sdl/presenter.h"

#include <algorithm>
#include <clocale>

#include "platform/host/audio/clock.h"
#include "platform/host/sdl/icon.h"
#include "platform/host/sdl/shown_size.h"
#include "platform/host/sdl/window_point.h"

namespace host::sdl {

namespace {

// The window's first size: the largest whole multiple of 640x480 that fits
// the display's usable area.
void initialSize(int& width, int& height)
{
    SDL_Rect usable{0, 0, video::GraphWidth, video::GraphHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    int k = std::max(1, std::min(usable.w / video::GraphWidth, usable.h / video::GraphHeight));
    width = video::GraphWidth * k;
    height = video::GraphHeight * k;
}

// The program's icon, enlarged by whole pixels to a size window managers show well.
void setIcon(SDL_Window* window)
{
    constexpr int Scale = 4, Size = IconSize * Scale;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, Size, Size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon)
        return;
    for (int y = 0; y < Size; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < Size; ++x)
            row[x] = windowIcon[(y / Scale) * IconSize + x / Scale];
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// X11 takes a window's title as UTF-8 only when the C library's character
// type is UTF-8; in the "C" locale a title with a dash is lost. Loading the
// locale takes most of a millisecond of start-up, so only a title beyond
// ASCII asks for it.
void readyFor(const std::string& title)
{
    if (std::any_of(title.begin(), title.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

// The window, hidden until its first frame, drawn in its own surface: the
// pictures are at most 640x480 and change rarely, so the scaling is done in
// software, no renderer and no OpenGL are loaded (no driver libraries, no
// rasteriser threads), and only what changed is drawn and sent to the
// display. It does not wait for the display's refresh: the pacing is the
// host's own.
bool Presenter::open()
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int width, height;
    initialSize(width, height);
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    readyFor(title);
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window)
        return false;
    setIcon(window);
    return true;
}

void Presenter::setTitle(const std::string& text)
{
    title = text;
    if (window) {
        readyFor(title);
        SDL_SetWindowTitle(window, title.c_str());
    }
}

void Presenter::setFullscreen(bool on)
{
    fullscreen = on;
    if (window && SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        stale = true;
}

// Lets go of the window and everything drawn with it.
void Presenter::close()
{
    scaler = video::PictureScaler();
    staging.reset();
    if (window)
        SDL_DestroyWindow(window);
    window = nullptr;
}

// Something to show: the picture changed, or the window needs it again.
bool Presenter::pending(int64_t nowUs) const { return stale || composer.pending(video::memory, nowUs); }

int64_t Presenter::nextFrameUs(int64_t nowUs) const
{
    if (!window)
        return INT64_MAX;
    return pacer.nextFrameUs(nowUs, pending(nowUs), composer.nextChangeUs(nowUs));
}

std::optional<video::ScreenPoint> Presenter::screenPoint(int x, int y) const
{
    if (!window || !drawnSurface)
        return std::nullopt;
    return windowPoint(x, y, seen.width, seen.height, laidOut.width, laidOut.height,
                       composer.width() == video::GraphWidth);
}

// Draws just the part of the picture that changed, or all of it when the
// window needs it, and presents that. What the frame costs is timed on the
// monotonic clock, which machine time need not keep pace with.
void Presenter::presentIfDue(int64_t nowUs)
{
    if (!window || !pacer.due(nowUs) || !pending(nowUs))
        return;
    int64_t startUs = audio::monotonicUs();
    video::PixelRect damage = composer.compose(video::memory, nowUs);
    if (damage.empty() && !stale)
        return;
    draw(damage);
    pacer.presented(nowUs, nowUs + (audio::monotonicUs() - startUs));
}

// Where the scaler draws: the window's own pixels when they are laid out as
// the picture is (32 bits, red to blue from the high byte), as X11 gives them
// at 24 and 32 bits depth; otherwise a surface so laid out, copied across.
SDL_Surface* Presenter::canvasFor(SDL_Surface* surface)
{
    Uint32 format = surface->format->format;
    if ((format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) && !SDL_MUSTLOCK(surface)) {
        staging.reset();
        return surface;
    }
    if (!staging || staging->w != surface->w || staging->h != surface->h) {
        staging.reset(SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888));
        if (staging)
            SDL_SetSurfaceBlendMode(staging.get(), SDL_BLENDMODE_NONE);
        stale = true;
    }
    return staging.get();
}

// What of the window's surface the display shows, in pixels and in the
// window's coordinates: all of it, or only as much as the window has (see
// shownSize).
void Presenter::layOut(SDL_Surface* surface)
{
    laidOut = {surface->w, surface->h};
    SDL_GetWindowSize(window, &seen.width, &seen.height);
    if (std::optional<Size> shown = shownSize(window)) {
        laidOut = {std::min(laidOut.width, shown->width), std::min(laidOut.height, shown->height)};
        seen = laidOut;
    }
}

// Sharp bilinear (see PictureScaler), the picture at 4:3 on black. A new
// surface (the window's size changed) is drawn whole.
void Presenter::draw(video::PixelRect damage)
{
    if (!shown) {
        SDL_ShowWindow(window);
        shown = true;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface)
        return;
    if (surface != drawnSurface || surface->w != drawnWidth || surface->h != drawnHeight)
        stale = true;
    SDL_Surface* canvas = canvasFor(surface);
    if (!canvas)
        return;
    if (stale)
        layOut(surface);
    SDL_Rect picture = pictureRect(laidOut.width, laidOut.height);
    int width = composer.width(), height = composer.height();
    if (stale) {
        // The black around the picture, which is drawn whole.
        const SDL_Rect borders[] = {
            {0, 0, surface->w, picture.y},
            {0, picture.y + picture.h, surface->w, surface->h - picture.y - picture.h},
            {0, picture.y, picture.x, picture.h},
            {picture.x + picture.w, picture.y, surface->w - picture.x - picture.w, picture.h},
        };
        SDL_FillRects(canvas, borders, 4, SDL_MapRGB(canvas->format, 0, 0, 0));
        damage = {0, 0, width, height};
    }
    video::PixelRect drawn = scaler.draw(composer.image(), width, height, damage,
                                         static_cast<uint32_t*>(canvas->pixels), canvas->pitch / int(sizeof(uint32_t)),
                                         {picture.x, picture.y, picture.x + picture.w, picture.y + picture.h});
    SDL_Rect changed = stale ? SDL_Rect{0, 0, surface->w, surface->h}
                             : SDL_Rect{drawn.left, drawn.top, drawn.right - drawn.left, drawn.bottom - drawn.top};
    if (canvas != surface) {
        SDL_Rect place = changed;
        SDL_BlitSurface(canvas, &changed, surface, &place);
    }
    if (stale)
        SDL_UpdateWindowSurface(window);
    else
        SDL_UpdateWindowSurfaceRects(window, &changed, 1);
    drawnSurface = surface;
    drawnWidth = surface->w;
    drawnHeight = surface->h;
    stale = false;
}

}  // namespace host::sdl
