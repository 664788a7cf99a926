// The pointer (a mouse, a touch screen) as data: what a host reports of it, in
// the screen's own terms: a cell (column 0-79, row 0-24) in text mode, a pixel
// of the plane in graphics mode.
#pragma once
#include <cstdint>

namespace keyboard {

enum class PointerButton : uint8_t { Primary, Secondary, Middle };

struct PointerEvent {
    enum Kind : uint8_t { Press, Release, Wheel };
    Kind kind;
    PointerButton button;  // of a press or release
    int16_t x, y;          // column and row, or pixel
    int16_t wheel;         // of a wheel turn: steps, positive towards the user (down a list)
    bool operator==(const PointerEvent&) const = default;
};

}  // namespace keyboard
