/*
 * Shrinks a rectangle in place to a given aspect ratio.
 */
#include "engine/runtime/Rect.h"

#include <cmath>

int CRect::FitAspect(float aspect, float align)
{
    const int width = Width();
    const int height = GetHeight();
    if (width <= 0 || height <= 0 || aspect <= 0.0f) return 0;
    // A box too narrow for the ratio keeps its width: 100 by 100 at aspect 2 becomes 50 high, and
    // align 0.5 moves top down by 25.
    if ((static_cast<float>(width) / static_cast<float>(height)) / aspect <= 1.0f) {
        const int e = static_cast<int>(std::lround(static_cast<float>(width) / aspect));
        top += static_cast<int>(std::floor(align * static_cast<float>(height - e) + 0.5f));
        bottom = top + e;
    } else {
        const int e = static_cast<int>(std::lround(aspect * static_cast<float>(height)));
        left += static_cast<int>(std::floor(align * static_cast<float>(width - e) + 0.5f));
        right = left + e;
    }
    return 1;
}
