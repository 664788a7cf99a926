// The canvas that shows the composer's picture: its backing store is the
// machine's frame itself, 720x400 in text mode, 640x480 in graphics mode, and
// only the part that changed is put, as the frame pacer says.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/video/composer.h"
#include "platform/video/frame_pacer.h"

namespace host::web {

class Presenter {
public:
    // Puts a frame on the canvas if the picture changed and a frame is due.
    void presentIfDue(int64_t nowUs);

    // When presentIfDue next has something to do; INT64_MAX while nothing
    // changes by itself and nothing is waiting to be shown.
    int64_t nextFrameUs(int64_t nowUs) const;

    // What presenting a frame is expected to take, judged by the recent ones.
    int64_t frameCostUs() const { return pacer.frameCostUs(); }

    // The canvas shows the graphics plane, not the text screen.
    bool showsGraphics() const { return composer.width() == video::GraphWidth; }

private:
    video::Composer composer;
    video::FramePacer pacer;
    std::vector<uint32_t> rgba;  // the picture in the canvas's byte order
};

}  // namespace host::web
