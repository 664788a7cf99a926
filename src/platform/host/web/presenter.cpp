/*
 * Turns the machine's video memory into pixels for the page's two canvases. A due frame is
 * composed, its damaged part reordered into the kept picture and shown, then scaled onto the view,
 * and last the screen's words are said. The view's size is polled, so a resize brings a frame even
 * when the machine's picture stands still.
 */
#include "platform/host/web/presenter.h"

#include "platform/host/web/browser.h"

namespace host::web {

namespace {

// 0xFFRRGGBB as a little-endian word holds the bytes B, G, R, A; the canvas
// wants R, G, B, A. The scaler mixes byte by byte, so it takes either order.
uint32_t canvasOrder(uint32_t pixel) { return (pixel & 0xFF00FF00) | (pixel >> 16 & 0xFF) | (pixel & 0xFF) << 16; }

constexpr uint32_t OpaqueBlack = 0xFF000000;

}  // namespace

bool Presenter::viewResized() const
{
    int width = 0, height = 0;
    web_view_size(&width, &height);
    return width != viewWidth || height != viewHeight;
}

int64_t Presenter::nextFrameUs(int64_t nowUs) const
{
    return pacer.nextFrameUs(nowUs, composer.pending(video::memory, nowUs) || viewResized(),
                             composer.nextChangeUs(nowUs));
}

bool Presenter::presentIfDue(int64_t nowUs)
{
    bool resized = viewResized();
    if (!pacer.due(nowUs) || (!composer.pending(video::memory, nowUs) && !resized))
        return false;
    // Read before composing, since compose can change the width that showsGraphics goes by.
    bool presented = showsGraphics();
    video::PixelRect damage = composer.compose(video::memory, nowUs);
    if (showsGraphics() != presented)
        web_presenting(showsGraphics());
    // A resize alone goes on with empty damage: the first canvas is left as it is, and the view is
    // scaled again from the pixels kept in rgba.
    if (damage.empty() && !resized)
        return false;
    int width = composer.width();
    rgba.resize(size_t(width) * composer.height());
    const uint32_t* image = composer.image();
    for (int y = damage.top; y < damage.bottom; ++y)
        for (int x = damage.left; x < damage.right; ++x)
            rgba[size_t(y) * width + x] = canvasOrder(image[size_t(y) * width + x]);
    if (!damage.empty())
        web_show(reinterpret_cast<const uint8_t*>(rgba.data()), width, composer.height(), damage.left, damage.top,
                 damage.right, damage.bottom);
    drawView(damage);
    std::string words = reader.next(video::memory);
    if (!words.empty())
        web_say(words.c_str());
    // The clock is read again here, so the pacer gets both the frame's start and its end.
    pacer.presented(nowUs, pageClockUs());
    return true;
}

void Presenter::drawView(video::PixelRect damage)
{
    int width = 0, height = 0;
    web_view_size(&width, &height);
    bool whole = width != viewWidth || height != viewHeight;
    if (whole) {
        view.assign(size_t(width) * size_t(height), OpaqueBlack);
        viewWidth = width;
        viewHeight = height;
        damage = {0, 0, composer.width(), composer.height()};
    }
    // Only after the size is recorded: a hidden view, 0x0, then no longer counts as resized, and
    // is drawn whole once shown again.
    if (width <= 0 || height <= 0)
        return;
    video::PixelRect drawn = scaler.draw(rgba.data(), composer.width(), composer.height(), damage, view.data(), width,
                                         video::pictureArea(width, height));
    // The black around the picture is new too, so the whole view goes out.
    if (whole)
        drawn = {0, 0, width, height};
    if (!drawn.empty())
        web_show_view(reinterpret_cast<const uint8_t*>(view.data()), width, height, drawn.left, drawn.top, drawn.right,
                      drawn.bottom);
}

}  // namespace host::web
