/*
 * Turns a host's pointer position into a text cell or plane pixel through its fraction of the
 * shown rectangle.
 */
#include "platform/video/screen_point.h"

#include <cmath>

#include "platform/video/video.h"

namespace video {

std::optional<ScreenPoint> screenPoint(double x, double y, const ShownRect& shown, bool graphics)
{
    if (shown.width <= 0 || shown.height <= 0)
        return std::nullopt;
    double across = (x - shown.left) / shown.width, down = (y - shown.top) / shown.height;
    // Shutting out 1 keeps the floored result in range: 0.999 of 80 columns is 79.
    if (across < 0 || across >= 1 || down < 0 || down >= 1)
        return std::nullopt;
    int columns = graphics ? GraphWidth : TextColumns, rows = graphics ? GraphHeight : TextRows;
    return ScreenPoint{static_cast<int16_t>(std::floor(across * columns)),
                       static_cast<int16_t>(std::floor(down * rows))};
}

}  // namespace video
