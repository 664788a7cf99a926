#include <cmath>

#include "platform/graph/graph_state.h"
#include "platform/graph/graphics.h"
#include "platform/video/video.h"

namespace {

// HSV with full value to 0xRRGGBB; hue in degrees [0, 360).
uint32_t fromHsv(double hue, double saturation)
{
    double sector = hue / 60.0;
    double fraction = sector - std::floor(sector);
    double low = 1.0 - saturation;
    double falling = 1.0 - saturation * fraction;
    double rising = 1.0 - saturation * (1.0 - fraction);
    double r, g, b;
    switch (static_cast<int>(sector) % 6) {
    case 0: r = 1, g = rising, b = low; break;
    case 1: r = falling, g = 1, b = low; break;
    case 2: r = low, g = 1, b = rising; break;
    case 3: r = low, g = falling, b = 1; break;
    case 4: r = rising, g = low, b = 1; break;
    default: r = 1, g = low, b = falling; break;
    }
    auto channel = [](double v) { return static_cast<uint32_t>(std::lround(v * 255.0)); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

}  // namespace

namespace graph {

// 0 to 15 are the VGA's colours. The device also receives numbers above 15 (the
// colour presentation's frequency bands); each of those gets a bright colour of
// its own: number n has hue (n - 16) x 137.508 degrees (the golden angle) at
// full value and saturation 0.75, so every one stands out on black and each
// differs from its neighbours by more than a third of the colour wheel.
uint32_t defaultColour(uint8_t number)
{
    if (number < 16)
        return video::VgaColours[number];
    double hue = std::fmod((number - 16) * 137.50776405, 360.0);
    return fromHsv(hue, 0.75);
}

void resetPalette()
{
    for (int n = 0; n < 256; ++n)
        video::memory.palette[n] = defaultColour(static_cast<uint8_t>(n));
    video::touch();
}

}  // namespace graph

// As on the VGA, the background is whatever colour entry 0 shows; the pixels
// keep their numbers.
void setbkcolor(int16_t color)
{
    video::memory.palette[0] = graph::defaultColour(static_cast<uint8_t>(color));
    video::touch();
}
