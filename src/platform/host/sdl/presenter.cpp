#include "platform/host/sdl/presenter.h"

#include <algorithm>
#include <cstring>

#include "platform/host/sdl/clock.h"
#include "platform/host/sdl/icon.h"

namespace host::sdl {

namespace {

// Both planes are shown at 4:3: 640x480 with square pixels, 720x400 as the
// monitor stretched it.
SDL_Rect pictureRect(int width, int height)
{
    int w = std::min(width, height * 4 / 3);
    int h = std::min(height, w * 3 / 4);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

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

}  // namespace

// The window, hidden until its first frame, and SDL's software renderer,
// whose frames go straight to the display: the pictures are at most 640x480
// and change rarely, and the renderer loads no OpenGL (no driver libraries,
// no rasteriser threads). Render targets are needed for the scaling. It does
// not wait for the display's refresh: the pacing is the host's own.
bool Presenter::open()
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int width, height;
    initialSize(width, height);
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window)
        setIcon(window);
    if (window)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) {
        close();
        return false;
    }
    textTexture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        video::TextWidth, video::TextHeight));
    if (!textTexture) {
        close();
        return false;
    }
    SDL_SetTextureScaleMode(textTexture.get(), SDL_ScaleModeNearest);
    return true;
}

// The texture of the plane shown; the graphics plane's is made when it is
// first shown, so that a session in text mode does not hold it.
SDL_Texture* Presenter::planeTexture()
{
    if (!composer.graphics())
        return textTexture.get();
    if (!graphTexture) {
        graphTexture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             video::GraphWidth, video::GraphHeight));
        SDL_SetTextureScaleMode(graphTexture.get(), SDL_ScaleModeNearest);
    }
    return graphTexture.get();
}

void Presenter::setTitle(const std::string& text)
{
    title = text;
    if (window)
        SDL_SetWindowTitle(window, title.c_str());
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
    scaled.reset();
    textTexture.reset();
    graphTexture.reset();
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    renderer = nullptr;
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

// Uploads just the part of the picture that changed into the texture of its
// plane, and presents it. What the frame costs is timed on the monotonic
// clock, which machine time need not keep pace with.
void Presenter::presentIfDue(int64_t nowUs)
{
    if (!window || !pacer.due(nowUs) || !pending(nowUs))
        return;
    int64_t startUs = monotonicUs();
    video::PixelRect damage = composer.compose(video::memory, nowUs);
    if ((damage.empty() && !stale) || !planeTexture())
        return;
    if (!damage.empty()) {
        SDL_Rect rect{damage.left, damage.top, damage.right - damage.left, damage.bottom - damage.top};
        const uint32_t* first = composer.image() + size_t(damage.top) * composer.width() + damage.left;
        SDL_UpdateTexture(planeTexture(), &rect, first, composer.width() * int(sizeof(uint32_t)));
    }
    draw();
    stale = false;
    pacer.presented(nowUs, nowUs + (monotonicUs() - startUs));
}

// Sharp bilinear: the plane is first enlarged by whole factors with nearest
// neighbour, then filtered down (or up) the last fraction to its place, so
// pixels stay crisp and evenly sized at any window size; a picture that is a
// whole multiple needs only the first step. The drawable size counts a
// high-DPI display's real pixels.
void Presenter::draw()
{
    if (!shown) {
        SDL_ShowWindow(window);
        shown = true;
    }
    int outWidth, outHeight;
    SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight);
    SDL_Rect picture = pictureRect(outWidth, outHeight);
    SDL_Texture* source = planeTexture();
    int sourceWidth = composer.width();
    int sourceHeight = composer.height();
    int width = sourceWidth * std::max(1, picture.w / sourceWidth);
    int height = sourceHeight * std::max(1, picture.h / sourceHeight);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    if (width == picture.w && height == picture.h) {
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, source, nullptr, &picture);
        SDL_RenderPresent(renderer);
        return;
    }
    if (!scaled || width != scaledWidth || height != scaledHeight) {
        // In the window's own format, so that SDL's software renderer filters
        // it straight onto the window rather than through a window-sized copy.
        scaled.reset(
            SDL_CreateTexture(renderer, SDL_GetWindowPixelFormat(window), SDL_TEXTUREACCESS_TARGET, width, height));
        SDL_SetTextureScaleMode(scaled.get(), SDL_ScaleModeLinear);
        scaledWidth = width;
        scaledHeight = height;
    }
    SDL_SetRenderTarget(renderer, scaled.get());
    SDL_RenderCopy(renderer, source, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, scaled.get(), nullptr, &picture);
    SDL_RenderPresent(renderer);
}

}  // namespace host::sdl
