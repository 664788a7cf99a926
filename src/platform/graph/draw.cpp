#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/graph/clear_watch.h"
#include "platform/graph/graph_state.h"
#include "platform/graph/graphics.h"
#include "platform/video/video.h"

using graph::state;

namespace {

std::function<void()> clearWatcher;

bool onScreen(int32_t x, int32_t y) { return x >= 0 && x < video::GraphWidth && y >= 0 && y < video::GraphHeight; }

void plot(int32_t x, int32_t y)
{
    if (onScreen(x, y))
        video::memory.pixels[y][x] = state.color;
}

// Cuts the span a to b of an axis to the screen's `size` pixels along it;
// false when none of it is on the screen.
bool clipSpan(int32_t& a, int32_t& b, int32_t size)
{
    if (std::max(a, b) < 0 || std::min(a, b) >= size)
        return false;
    a = std::clamp(a, 0, size - 1);
    b = std::clamp(b, 0, size - 1);
    return true;
}

}  // namespace

namespace graph {

// Bresenham's line, both end points included. A thick line is the thin one with
// every pixel stretched across the minor axis, centred on it, so a given line
// always covers the same pixels.
void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // A line along an axis is cut to the screen first, along that axis only (the
    // thickness stretches across it): a colour square can be forty times the
    // screen's size, and walking all of it costs more than drawing what shows.
    bool shows = y1 == y2 ? clipSpan(x1, x2, video::GraphWidth) : x1 != x2 || clipSpan(y1, y2, video::GraphHeight);
    if (!shows) {
        video::touch();
        return;
    }
    int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    bool xMajor = dx >= dy;
    int32_t half = state.thickness / 2;
    int32_t error = dx - dy;
    for (int32_t x = x1, y = y1;;) {
        for (int32_t offset = -half; offset <= half; ++offset) {
            if (xMajor)
                plot(x, y + offset);
            else
                plot(x + offset, y);
        }
        if (x == x2 && y == y2)
            break;
        int32_t twice = 2 * error;
        if (twice > -dy) {
            error -= dy;
            x += sx;
        }
        if (twice < dx) {
            error += dx;
            y += sy;
        }
    }
    video::touch();
}

}  // namespace graph

void graph::watchClears(std::function<void()> watcher) { clearWatcher = std::move(watcher); }

void cleardevice()
{
    if (clearWatcher)
        clearWatcher();
    std::memset(video::memory.pixels, 0, sizeof video::memory.pixels);
    video::touch();
}

void setcolor(int16_t color) { state.color = static_cast<uint8_t>(color); }

// Lines are always solid: style and pattern choose nothing else here.
void setlinestyle(int16_t /*style*/, uint16_t /*pattern*/, int16_t thickness)
{
    state.thickness = thickness == 3 ? 3 : 1;
}

void putpixel(int16_t x, int16_t y, int16_t color)
{
    if (!onScreen(x, y))
        return;
    video::memory.pixels[y][x] = static_cast<uint8_t>(color);
    video::touch();
}

uint8_t getpixel(int16_t x, int16_t y) { return onScreen(x, y) ? video::memory.pixels[y][x] : 0; }

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { graph::drawLine(x1, y1, x2, y2); }

// The four sides, each stretched by half the thickness past both corners so that
// a thick outline has full corners (a rectangle of one point becomes a square
// dot) and is the same set of pixels however it was given.
void rectangle(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    int32_t l = std::min(left, right), r = std::max(left, right);
    int32_t t = std::min(top, bottom), b = std::max(top, bottom);
    int32_t half = state.thickness / 2;
    graph::drawLine(l - half, t, r + half, t);
    graph::drawLine(l - half, b, r + half, b);
    graph::drawLine(l, t - half, l, b + half);
    graph::drawLine(r, t - half, r, b + half);
}
