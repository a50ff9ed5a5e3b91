#pragma once

#include <QFont>

// The system font at a size in pixels (the "points" of the layouts), rounded to whole pixels
// and never below 1.
namespace KTAccountFont {

QFont system(double pixels, bool bold = false);

} // namespace KTAccountFont
