#pragma once
// Value-returning shorthands over the engine's vector operations, so the rules read like
// their formulas.
#include "engine/runtime/TorvelVector.h"

inline CTorvelVector2 KibVec(float x, float y)
{
    CTorvelVector2 v;
    v.Set(x, y);
    return v;
}

inline CTorvelVector2 KibAdd(const CTorvelVector2& a, const CTorvelVector2& b)
{
    CTorvelVector2 r;
    CTorvelVector2::Sum(r, a, b);
    return r;
}

inline CTorvelVector2 KibSub(const CTorvelVector2& a, const CTorvelVector2& b)
{
    CTorvelVector2 r;
    CTorvelVector2::Subtract(r, a, b);
    return r;
}

inline CTorvelVector2 KibScaled(CTorvelVector2 a, float s)
{
    a.Scale(s);
    return a;
}

inline CTorvelVector2 KibNeg(const CTorvelVector2& a) { return KibVec(-a.x, -a.y); }
