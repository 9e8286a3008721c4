/*
 * Does the square-root and trigonometric work of the 2-D and 3-D vectors. Both types send
 * normalising and length setting through the same two templates, which measure first, skip a
 * vector too short to divide by, and return the length from before the change.
 */
#include "engine/runtime/TorvelVector.h"

#include <cmath>

namespace {
bool NearZero(float length) { return length > -0.0001f && length < 0.0001f; }

template <class V>
float NormaliseVector(V& v)
{
    const float length = v.Length();
    if (!NearZero(length)) v.Divide(length);
    return length;
}

// (3, 4) with l = 10 is scaled by 10 / 5 to (6, 8) and 5 is returned; a negative l also reverses
// the direction.
template <class V>
float SetVectorLength(V& v, float l)
{
    const float length = v.Length();
    if (!NearZero(length)) v.Scale(l / length);
    return length;
}
} // namespace

float CTorvelVector2::Length() const { return std::sqrt(LengthSquared()); }

float CTorvelVector2::Normalise() { return NormaliseVector(*this); }

float CTorvelVector2::SetLength(float l) { return SetVectorLength(*this, l); }

int CTorvelVector2::NearlyEqual(const CTorvelVector2& o, float eps) const
{
    return std::fabs(x - o.x) < eps && std::fabs(y - o.y) < eps ? 1 : 0;
}

void CTorvelVector2::Rotate(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Set takes both results by value, so the new y still uses the old x.
    Set(c * x - s * y, s * x + c * y);
}

float CTorvelVector2::Angle()
{
    if (y == 0.0f) y = 0.00001f;
    float a = std::atan(x / y);
    // atan spans only half a turn; the shift separates opposite directions: (0, -1) gives 0, (0,
    // 1) gives -pi.
    if (y > 0.0f) a -= 3.1415927f;
    return a;
}

int CTorvelVector2::IsMostlyVertical() const { return std::fabs(x) <= std::fabs(y) ? 1 : 0; }

float CTorvelVector3::Length() const { return std::sqrt(LengthSquared()); }

float CTorvelVector3::Normalise() { return NormaliseVector(*this); }

float CTorvelVector3::SetLength(float l) { return SetVectorLength(*this, l); }

int CTorvelVector3::NearlyEqual(const CTorvelVector3& o, float eps) const
{
    return std::fabs(x - o.x) < eps && std::fabs(y - o.y) < eps && std::fabs(z - o.z) < eps ? 1 : 0;
}

int CTorvelVector3::MajorAxis() const
{
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    int axis = ay > ax ? 1 : 0;
    const float best = axis ? ay : ax;
    if (az > best) axis = 2;
    return axis;
}
