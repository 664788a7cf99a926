// The window that shows the video memory: the text screen (720x400) or the
// graphics plane (640x480), each at 4:3, centred on black, crisp at any
// window size. A frame is presented only when the picture changed, and at
// most 60 times a second.
#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/sdl/text_painter.h"

namespace host::sdl {

class Presenter {
public:
    // Opens the window (hidden until its first frame) and its renderer; false
    // when the display refuses.
    bool open();

    bool isOpen() const { return window != nullptr; }

    // True once a frame has been presented.
    bool hasShown() const { return shown; }

    // The window was resized or uncovered: its picture must be drawn again.
    void windowChanged() { stale = true; }

    // Presents a frame if the picture changed and a frame is due.
    void presentIfDue(int64_t nowUs);

    // When presentIfDue next has something to do; INT64_MAX while nothing
    // changes by itself (nothing blinks) and nothing is waiting to be shown.
    int64_t nextFrameUs(int64_t nowUs) const;

    // What presenting a frame is expected to take, judged by the recent ones.
    int64_t frameCostUs() const { return frameCost; }

private:
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };
    using Texture = std::unique_ptr<SDL_Texture, TextureDeleter>;

    bool openWindow(Uint32 kind);
    void close();
    bool pending(int64_t nowUs) const;
    bool refreshText(int64_t nowUs);
    bool refreshGraphics();
    void draw();

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Texture textTexture, graphTexture, scaled;
    int scaledWidth = 0, scaledHeight = 0;
    bool shown = false;  // the window is mapped (after the first frame)
    bool stale = true;   // the window's picture needs drawing again
    bool showsGraphics = false;
    uint32_t seenChanges = 0;  // video.changes as of the last refresh
    int64_t paintedPhase = -1;
    int64_t lastFrameUs = INT64_MIN / 2;
    int64_t frameCost = 0;

    TextPainter painter;
    bool graphicsUploaded = false;
    std::vector<uint8_t> shownPixels;  // the plane as uploaded
    std::array<uint32_t, 256> shownPalette{};
    std::vector<uint32_t> rowBuffer;  // converted rows on their way up
};

}  // namespace host::sdl
