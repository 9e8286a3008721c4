#pragma once
// Shared by the files that implement CTorvelSurface: the value types it draws with and the
// small pixel helpers of every software routine.
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelMatrix4.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace torvel_surface {

inline uint16_t Get16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Put16(uint8_t* p, uint32_t v)
{
    uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
}
inline uint32_t Get32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
// A 24-bit pixel is handled as b0 << 16 | b1 << 8 | b2 and written back in that order.
inline uint32_t Get24(const uint8_t* p)
{
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}
inline void Put24(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 16);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v);
}

// The stored pixel of any bytes-per-pixel as one value.
inline uint32_t GetStored(const uint8_t* p, int bpp)
{
    switch (bpp) {
    case 1: return *p;
    case 2: return Get16(p);
    case 3: return Get24(p);
    default: return Get32(p);
    }
}
inline void PutStored(uint8_t* p, int bpp, uint32_t v)
{
    switch (bpp) {
    case 1: *p = uint8_t(v); break;
    case 2: Put16(p, v); break;
    case 3: Put24(p, v); break;
    default: Put32(p, v); break;
    }
}

// The colour key compared in key form: 32-bit pixels by their low 24 bits.
inline uint32_t KeyForm(uint32_t stored, int bpp)
{
    return bpp == 4 ? (stored & 0xFFFFFF) : stored;
}

// Mask of the 50 % blend ((s & m) >> 1) + ((d & m) >> 1) by destination format.
inline uint32_t HalfMask(int format)
{
    switch (format) {
    case TE_PIXEL_PALETTE: return 0;
    case TE_PIXEL_RGB444: return 0x0EEE;
    case TE_PIXEL_RGB555: return 0x7BDE;
    case TE_PIXEL_RGB565: return 0xF7DE;
    case TE_PIXEL_RGB888: return 0xFEFEFE;
    case TE_PIXEL_ARGB8888:
    case TE_PIXEL_RGBA8888: return 0xFEFEFEFE;
    default: return 0xFFFFFFFF;
    }
}
inline uint32_t Half(uint32_t s, uint32_t d, uint32_t m) { return ((s & m) >> 1) + ((d & m) >> 1); }

inline uint32_t Clamp255(int v) { return v < 0 ? 0u : (v > 255 ? 255u : uint32_t(v)); }

// Channels of the 16-bit formats widened to 8 bits and packed back.
struct Rgb {
    int r, g, b;
};
inline Rgb Unpack16(int format, uint32_t v)
{
    switch (format) {
    case TE_PIXEL_RGB444:
        return {int((v >> 8) & 0xF) << 4, int((v >> 4) & 0xF) << 4, int(v & 0xF) << 4};
    case TE_PIXEL_RGB555:
        return {int((v >> 10) & 0x1F) << 3, int((v >> 5) & 0x1F) << 3, int(v & 0x1F) << 3};
    default: return {int((v >> 11) & 0x1F) << 3, int((v >> 5) & 0x3F) << 2, int(v & 0x1F) << 3};
    }
}
inline uint32_t Pack16(int format, Rgb c)
{
    uint32_t r = Clamp255(c.r), g = Clamp255(c.g), b = Clamp255(c.b);
    switch (format) {
    case TE_PIXEL_RGB444: return ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
    case TE_PIXEL_RGB555: return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    default: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    }
}
inline Rgb FromWord(uint32_t c)
{
    return {int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)};
}

// Float to int truncated toward zero, kept inside the int range (NaN gives 0).
inline int TruncToInt(float v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

inline bool Empty(const CRect& r) { return r.left >= r.right || r.top >= r.bottom; }
inline CRect MakeRect(int l, int t, int r, int b)
{
    CRect c;
    c.left = l;
    c.top = t;
    c.right = r;
    c.bottom = b;
    return c;
}
inline bool Inside(const CRect& r, int w, int h)
{
    return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h;
}

// The software surface behind a blit source, or null when it is not one with pixels.
inline CTorvelSurface* SurfaceOf(ITorvelGraphicsContext* ctx)
{
    if (!ctx || ctx->GetRenderer() != TE_RENDERER_SOFTWARE) return nullptr;
    auto* s = static_cast<CTorvelSurface*>(ctx);
    return s->GetPixels() ? s : nullptr;
}

// Locks a surface for the length of a routine and unlocks it at the end.
class LockScope {
public:
    explicit LockScope(CTorvelSurface* s) : m_s(s)
    {
        if (m_s) m_s->Lock(nullptr, 0);
    }
    ~LockScope()
    {
        if (m_s) m_s->Unlock();
    }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

private:
    CTorvelSurface* m_s;
};

inline float MatrixTranslationX(const CTorvelMatrix4* m) { return m->m[3]; }
inline float MatrixTranslationY(const CTorvelMatrix4* m) { return m->m[7]; }

} // namespace torvel_surface
