#include "platform/host/web/presenter.h"

#include "platform/host/web/browser.h"

namespace host::web {

namespace {

// 0xFFRRGGBB as a little-endian word holds the bytes B, G, R, A; the canvas
// wants R, G, B, A.
uint32_t canvasOrder(uint32_t pixel) { return (pixel & 0xFF00FF00) | (pixel >> 16 & 0xFF) | (pixel & 0xFF) << 16; }

}  // namespace

int64_t Presenter::nextFrameUs(int64_t nowUs) const
{
    return pacer.nextFrameUs(nowUs, composer.pending(video::memory, nowUs), composer.nextChangeUs(nowUs));
}

void Presenter::presentIfDue(int64_t nowUs)
{
    if (!pacer.due(nowUs) || !composer.pending(video::memory, nowUs))
        return;
    video::PixelRect damage = composer.compose(video::memory, nowUs);
    if (damage.empty())
        return;
    int width = composer.width();
    rgba.resize(size_t(width) * composer.height());
    const uint32_t* image = composer.image();
    for (int y = damage.top; y < damage.bottom; ++y)
        for (int x = damage.left; x < damage.right; ++x)
            rgba[size_t(y) * width + x] = canvasOrder(image[size_t(y) * width + x]);
    web_show(reinterpret_cast<const uint8_t*>(rgba.data()), width, composer.height(), damage.left, damage.top,
             damage.right, damage.bottom);
    pacer.presented(nowUs, pageClockUs());
}

}  // namespace host::web
