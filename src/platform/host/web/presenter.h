// The page's two canvases. The first one's backing store is the machine's
// frame itself, 720x400 in text mode, 640x480 in graphics mode; the second,
// the view the user sees, is as large as the page shows it in device pixels,
// and holds the picture as the desktop's scaler draws it at that size. Only
// the part that changed is put, as the frame pacer says; what the screen
// says in words goes to the page with it.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/host/web/screen_words.h"
#include "platform/video/composer.h"
#include "platform/video/frame_pacer.h"
#include "platform/video/picture_scaler.h"

namespace host::web {

class Presenter {
public:
    // Puts a frame on the canvases if the picture or the view's size changed
    // and a frame is due; whether it did.
    bool presentIfDue(int64_t nowUs);

    // When presentIfDue next has something to do; INT64_MAX while nothing
    // changes by itself and nothing is waiting to be shown.
    int64_t nextFrameUs(int64_t nowUs) const;

    // What presenting a frame is expected to take, judged by the recent ones.
    int64_t frameCostUs() const { return pacer.frameCostUs(); }

    // The canvas shows the graphics plane, not the text screen.
    bool showsGraphics() const { return composer.width() == video::GraphWidth; }

private:
    bool viewResized() const;
    // The part `damage` of the frame scaled onto the view, all of it when the
    // view has a new size.
    void drawView(video::PixelRect damage);

    video::Composer composer;
    video::FramePacer pacer;
    std::vector<uint32_t> rgba;  // the picture in the canvas's byte order
    video::PictureScaler scaler;
    ScreenReader reader;         // tells the page what the screen says
    std::vector<uint32_t> view;  // the view's pixels, in the same order
    int viewWidth = 0, viewHeight = 0;
};

}  // namespace host::web
