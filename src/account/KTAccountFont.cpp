/*
 * Builds a default QFont at a pixel size rounded to the nearest whole pixel, at least 1 (0.4 gives
 * 1, 14.6 gives 15), optionally bold.
 */
#include "KTAccountFont.h"

#include <algorithm>
#include <cmath>

namespace KTAccountFont {

QFont system(double pixels, bool bold)
{
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setBold(bold);
    return font;
}

} // namespace KTAccountFont
