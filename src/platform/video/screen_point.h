// Where a point over the picture lies on the screen, for the hosts' pointers:
// each shows the picture stretched over some rectangle of its own (window or
// page pixels) and hands the point here.
#pragma once
#include <cstdint>
#include <optional>

namespace video {

struct ScreenPoint {
    int16_t x, y;  // column and row in text mode, the plane's pixel in graphics mode
    bool operator==(const ScreenPoint&) const = default;
};

// The rectangle the picture is shown on, in the host's own units.
struct ShownRect {
    double left, top, width, height;
};

// The point (x, y) of the host's units on the screen; nothing outside the
// picture (the black bars around it, or beyond the window).
std::optional<ScreenPoint> screenPoint(double x, double y, const ShownRect& shown, bool graphics);

}  // namespace video
