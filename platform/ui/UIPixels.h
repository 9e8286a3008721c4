#pragma once
// Whole pixels from a value computed from layout numbers. Layout files may hold any float,
// and a float outside the int range has no int value, so the result is truncated toward
// zero and held to a range far beyond any screen, in which sums of positions and sizes
// cannot overflow; a value that is not a number gives 0.
#include <cmath>

constexpr int UI_PIXELS_LIMIT = 1 << 24;

inline int UIPixels(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= UI_PIXELS_LIMIT) return UI_PIXELS_LIMIT;
    if (value <= -UI_PIXELS_LIMIT) return -UI_PIXELS_LIMIT;
    return static_cast<int>(value);
}
