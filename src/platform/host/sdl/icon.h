// The window's icon: the program's pixel icon, made from data/icon.txt when
// the program is built.
#pragma once
#include <cstdint>

namespace host::sdl {

inline constexpr int IconSize = 16;

// Row by row, 0xAARRGGBB.
extern const uint32_t windowIcon[IconSize * IconSize];

}  // namespace host::sdl
