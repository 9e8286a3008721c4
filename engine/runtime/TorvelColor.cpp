/*
 * Converts colours between four float channels and packed integers, and does arithmetic channel by
 * channel. Packing goes through one clamping helper, while the arithmetic leaves results
 * unclamped.
 */
#include "engine/runtime/TorvelColor.h"

namespace {
// A channel outside 0..1 would spill into its neighbours (or overflow the conversion).
uint32_t Channel(float v)
{
    const float scaled = v * 255.0f;
    // Written as a negated test so that NaN also gives 0.
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    // The fraction is dropped: 0.5 scales to 127.5 and packs as 127.
    return static_cast<uint32_t>(static_cast<int>(scaled));
}
} // namespace

void CTorvelColor::FromARGB(uint32_t argb)
{
    r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    b = static_cast<float>(argb & 0xFF) / 255.0f;
    a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
}

uint32_t CTorvelColor::ToARGB() const
{
    return Channel(a) << 24 | Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

uint16_t CTorvelColor::ToRGB444() const
{
    // Green's high four bits already sit in place, so they are only masked: 1, 0.5, 0 packs as
    // 0xF70.
    return static_cast<uint16_t>((Channel(r) >> 4) << 8 | (Channel(g) & 0xF0) | Channel(b) >> 4);
}

uint16_t CTorvelColor::ToRGB565() const
{
    return static_cast<uint16_t>((Channel(r) >> 3) << 11 | (Channel(g) >> 2) << 5 |
                                 Channel(b) >> 3);
}

uint16_t CTorvelColor::ToRGB555() const
{
    return static_cast<uint16_t>((Channel(r) >> 3) << 10 | (Channel(g) >> 3) << 5 |
                                 Channel(b) >> 3);
}

void CTorvelColor::Add(CTorvelColor& result, const CTorvelColor& x, const CTorvelColor& y)
{
    // The sums are computed before Set runs, so result may be x or y itself.
    result.Set(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}

void CTorvelColor::Subtract(CTorvelColor& result, const CTorvelColor& x, const CTorvelColor& y)
{
    result.Set(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}

void CTorvelColor::Multiply(CTorvelColor& result, const CTorvelColor& x, const CTorvelColor& y)
{
    result.Set(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}

void CTorvelColor::Lerp(CTorvelColor& result, const CTorvelColor& x, const CTorvelColor& y, float t)
{
    // A t outside 0..1 extrapolates.
    result.Set(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
               x.a + (y.a - x.a) * t);
}

void CTorvelColor::Invert(CTorvelColor& result, const CTorvelColor& c)
{
    // Alpha is carried over, not inverted.
    result.Set(1 - c.r, 1 - c.g, 1 - c.b, c.a);
}
