// The VGA's 9x16 character cells: the 256 glyphs of code page 437, made from a
// pixel font when the program is built.
#pragma once
#include <cstdint>

namespace video {

inline constexpr int GlyphWidth = 9;
inline constexpr int GlyphHeight = 16;

// One row per scan line; bit 8 is the leftmost of the nine pixels.
extern const uint16_t vgaFont[256][GlyphHeight];

}  // namespace video
