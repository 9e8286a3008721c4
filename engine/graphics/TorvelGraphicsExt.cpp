/*
 * Holds the size and pixel conversion shared by hardware renderers, lifecycle defaults that do
 * nothing but report success, and one process-wide pointer to the current renderer, which is not
 * owned here.
 */
#include "engine/graphics/TorvelGraphicsExt.h"

#include <cmath>
#include <climits>

ITorvelGraphicsExt::ITorvelGraphicsExt() = default;
ITorvelGraphicsExt::~ITorvelGraphicsExt() = default;

namespace {
ITorvelGraphicsExt* g_current = nullptr;

int Truncate(float v)
{
    if (!(v == v)) return 0;
    // 2147483520 is the largest float below 2^31. Casting a float outside int's range is
    // undefined, so such values saturate, and NaN has already become 0.
    if (v >= 2147483520.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}
float Fraction(int px, int size)
{
    return size ? static_cast<float>(px) / static_cast<float>(size) : 0.0f;
}
} // namespace

int ITorvelGraphicsExt::ToPixelX(float x) { return Truncate(static_cast<float>(m_width) * x); }
int ITorvelGraphicsExt::ToPixelY(float y) { return Truncate(static_cast<float>(m_height) * y); }
float ITorvelGraphicsExt::ToNormalizedX(int x) { return Fraction(x, m_width); }
float ITorvelGraphicsExt::ToNormalizedY(int y) { return Fraction(y, m_height); }

int ITorvelGraphicsExt::Resize(int, int) { return TE_OK; }
int ITorvelGraphicsExt::Release() { return 0; }
int ITorvelGraphicsExt::Restore() { return TE_OK; }

ITorvelGraphicsExt* ITorvelGraphicsExt::Current() { return g_current; }
void ITorvelGraphicsExt::SetCurrent(ITorvelGraphicsExt* renderer) { g_current = renderer; }
