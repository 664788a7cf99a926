// The plane's images in sixel, written here rather than by libchafa: its
// palette is the image's own colours (a staff page has a handful), and an
// image may end inside a band of six rows, so that it covers exactly the
// cells it is drawn on.
#pragma once
#include <cstdint>
#include <string>

namespace host::terminal {

// The sixel image of `width` x `height` pixels (0x..RRGGBB) from `first`,
// rows `pitch` pixels apart: DCS P q with the raster attributes, the palette
// of the colours used (the 256 most used; any other as the nearest of them),
// the bands, ST. With `shown` (the same place in what the terminal shows
// now), the pixels it already has are left out: their bits are clear, which
// keeps what is there.
std::string sixelImage(const uint32_t* first, int pitch, int width, int height, const uint32_t* shown = nullptr);

}  // namespace host::terminal
