// Sharp bilinear scaling of a plane's picture onto the window's surface, done
// again only where the picture changed, with exactly the pixels that scaling
// the whole picture gives: the plane is enlarged by whole factors with
// nearest neighbour, then SDL's bilinear filter takes it the last fraction to
// its place.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>

#include "platform/video/text_painter.h"

namespace host::sdl {

// Along one axis of the filter, from the enlarged picture (enlarged pixels)
// to its place (placed pixels): what must be filtered again when the enlarged
// pixels [from, to) changed.
struct FilterSpan {
    int sourceFrom, sourceTo;    // enlarged pixels the filter reads
    int placedFrom, placedTo;    // placed pixels it writes, all as if whole
    int changedFrom, changedTo;  // placed pixels whose value may have changed
};

// SDL's filter steps through the source by a fixed-point ratio: where that is
// exact, a run of whole periods filters just as the whole axis does, given a
// margin that keeps its edges' clamping away; otherwise the whole axis.
bool exactStep(int enlarged, int placed);
FilterSpan filterSpan(int enlarged, int placed, int from, int to);

class PictureScaler {
public:
    // Brings `picture` on `target` up to date with the part `damage` of
    // image (width x height pixels of 0xFFRRGGBB) and returns the rectangle
    // of target that changed.
    SDL_Rect draw(const uint32_t* image, int width, int height, video::PixelRect damage, SDL_Surface* target,
                  const SDL_Rect& picture);

private:
    // Filters the enlarged pixels [fromX, toX) x [fromY, toY) again onto
    // target; returns the part of target that changed.
    SDL_Rect filter(int fromX, int toX, int fromY, int toY, SDL_Surface* target, const SDL_Rect& picture);

    struct SurfaceDeleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

    Surface enlarged;  // the whole-multiple intermediate, in the target's format
};

}  // namespace host::sdl
