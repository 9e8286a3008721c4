#pragma once
// Float RGBA colour, channels normally 0..1. Colours crossing the drawing interface are
// 0xAARRGGBB words.
#include <cstdint>

struct CTorvelColor {
    float r, g, b, a;

    static CTorvelColor* Create() { return new CTorvelColor; }
    void Set(float cr, float cg, float cb, float ca)
    {
        r = cr;
        g = cg;
        b = cb;
        a = ca;
    }
    void Assign(const CTorvelColor& o) { *this = o; }
    void InitFromPointer(const CTorvelColor* o)
    {
        if (o)
            *this = *o;
        else
            Set(0, 0, 0, 0);
    }
    void FromARGB(uint32_t argb);
    // Each channel times 255, truncated and kept within 0..255.
    uint32_t ToARGB() const;
    uint16_t ToRGB444() const;
    uint16_t ToRGB565() const;
    uint16_t ToRGB555() const;

    static void Add(CTorvelColor& result, const CTorvelColor& x, const CTorvelColor& y);
    static void Subtract(CTorvelColor& result, const CTorvelColor& x, const CTorvelColor& y);
    static void Multiply(CTorvelColor& result, const CTorvelColor& x, const CTorvelColor& y);
    static void Lerp(CTorvelColor& result, const CTorvelColor& x, const CTorvelColor& y, float t);
    // r, g and b become 1 - value; alpha is copied.
    static void Invert(CTorvelColor& result, const CTorvelColor& c);
};
