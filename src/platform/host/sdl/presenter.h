// The window that shows the composer's picture: the text screen (720x400) or
// the graphics plane (640x480), each at 4:3, centred on black, crisp at any
// window size, presented as the frame pacer says.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/host.h"
#include "platform/host/sdl/shown_size.h"
#include "platform/video/composer.h"
#include "platform/video/frame_pacer.h"
#include "platform/video/picture_scaler.h"
#include "platform/video/screen_point.h"

namespace host::sdl {

class Presenter {
public:
    // Opens the window (hidden until its first frame); false when the display
    // refuses.
    bool open();

    bool isOpen() const { return window != nullptr; }

    // True once a frame has been presented.
    bool hasShown() const { return shown; }

    // The title, and desktop fullscreen (the picture stays 4:3 and crisp);
    // both may be set before the window is open.
    void setTitle(const std::string& text);
    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!fullscreen); }

    // The window was resized or uncovered: its picture must be drawn again.
    void windowChanged() { stale = true; }

    // Where a point in the window's coordinates lies on the screen shown: a
    // cell or a plane pixel; nothing in the black bars or before a frame.
    std::optional<video::ScreenPoint> screenPoint(int x, int y) const;

    // Presents a frame if the picture changed and a frame is due.
    void presentIfDue(int64_t nowUs);

    // When presentIfDue next has something to do; INT64_MAX while nothing
    // changes by itself (nothing blinks) and nothing is waiting to be shown.
    int64_t nextFrameUs(int64_t nowUs) const;

    // What presenting a frame is expected to take, judged by the recent ones.
    int64_t frameCostUs() const { return pacer.frameCostUs(); }

private:
    void close();
    bool pending(int64_t nowUs) const;
    void draw(video::PixelRect damage);
    void layOut(SDL_Surface* surface);
    SDL_Surface* canvasFor(SDL_Surface* surface);

    SDL_Window* window = nullptr;
    video::PictureScaler scaler;
    struct SurfaceDeleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, SurfaceDeleter> staging;  // for windows of other pixel layouts
    SDL_Surface* drawnSurface = nullptr;                   // the window's surface, as last drawn
    int drawnWidth = 0, drawnHeight = 0;
    Size laidOut{0, 0};  // the pixels the picture is laid out on, from the surface's corner
    Size seen{0, 0};     // the same in the window's coordinates
    bool shown = false;  // the window is mapped (after the first frame)
    bool stale = true;   // the window's picture needs drawing again
    std::string title = program().title;
    bool fullscreen = false;
    video::Composer composer;
    video::FramePacer pacer;
};

}  // namespace host::sdl
