/*
 * Builds rotation, scale, projection and camera matrices and applies them to vectors. RotateVector
 * and TransformPoint take the dot products of the first three rows with the vector, so Multiply(a,
 * b) gives a transform that applies b first and then a. The projection and look-at results are
 * laid out transposed, which reverses that order: there the view goes in as a and the projection
 * as b. Angles are in radians.
 */
#include "engine/runtime/TorvelMatrix4.h"

#include <cmath>
#include <cstring>

void CTorvelMatrix4::SetIdentity()
{
    std::memset(m, 0, sizeof m);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void CTorvelMatrix4::SetScale(float sx, float sy, float sz)
{
    std::memset(m, 0, sizeof m);
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
    m[15] = 1.0f;
}

void CTorvelMatrix4::SetRotationX(float a)
{
    SetIdentity();
    m[5] = m[10] = std::cos(a);
    m[9] = std::sin(a);
    m[6] = -m[9];
}

void CTorvelMatrix4::SetRotationY(float a)
{
    SetIdentity();
    m[0] = m[10] = std::cos(a);
    m[2] = std::sin(a);
    m[8] = -m[2];
}

void CTorvelMatrix4::SetRotationZ(float a)
{
    SetIdentity();
    m[0] = m[5] = std::cos(a);
    m[4] = std::sin(a);
    m[1] = -m[4];
}

// The product is x * y * z, so a vector is turned about z first, then y, then x. Multiply3x3
// writes nine elements only; the SetIdentity before it clears any old translation.
void CTorvelMatrix4::SetRotationEuler(float ax, float ay, float az)
{
    CTorvelMatrix4 x, y, z, xy;
    x.SetRotationX(ax);
    y.SetRotationY(ay);
    z.SetRotationZ(az);
    xy.SetIdentity();
    xy.Multiply3x3(x, y);
    SetIdentity();
    Multiply3x3(xy, z);
}

// The axis must have unit length, as nothing here normalises it. With axis (0, 0, 1) the terms
// reduce to m[0] = c, m[1] = -s, m[4] = s and m[10] = c + t = 1, the same as SetRotationZ.
void CTorvelMatrix4::SetRotationAxis(const CTorvelVector3& axis, float a)
{
    const float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    std::memset(m, 0, sizeof m);
    m[0] = c + t * x * x;
    m[1] = t * x * y - s * z;
    m[2] = t * x * z + s * y;
    m[4] = t * x * y + s * z;
    m[5] = c + t * y * y;
    m[6] = t * y * z - s * x;
    m[8] = t * x * z - s * y;
    m[9] = t * y * z + s * x;
    m[10] = c + t * z * z;
    m[15] = 1.0f;
}

void CTorvelMatrix4::Multiply3x3(const CTorvelMatrix4& a, const CTorvelMatrix4& b)
{
    float r[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) sum += a.m[4 * row + k] * b.m[4 * k + col];
            r[3 * row + col] = sum;
        }
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m[4 * row + col] = r[3 * row + col];
}

void CTorvelMatrix4::Multiply(const CTorvelMatrix4& a, const CTorvelMatrix4& b)
{
    float r[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[4 * row + k] * b.m[4 * k + col];
            r[4 * row + col] = sum;
        }
    std::memcpy(m, r, sizeof m);
}

void CTorvelMatrix4::RotateVector(CTorvelVector3& v) const
{
    const CTorvelVector3 o = v;
    v.Set(m[0] * o.x + m[1] * o.y + m[2] * o.z, m[4] * o.x + m[5] * o.y + m[6] * o.z,
          m[8] * o.x + m[9] * o.y + m[10] * o.z);
}

void CTorvelMatrix4::TransformPoint(CTorvelVector3& v) const
{
    RotateVector(v);
    v.x += m[3];
    v.y += m[7];
    v.z += m[11];
}

// Multiplies by the transpose, which is the inverse for a pure rotation only: under a scale of 2,
// x = 1 goes to 2 and comes back as 4.
void CTorvelMatrix4::InverseRotateVector(CTorvelVector3& v) const
{
    const CTorvelVector3 o = v;
    v.Set(m[0] * o.x + m[4] * o.y + m[8] * o.z, m[1] * o.x + m[5] * o.y + m[9] * o.z,
          m[2] * o.x + m[6] * o.y + m[10] * o.z);
}

void CTorvelMatrix4::InverseTransformPoint(CTorvelVector3& v) const
{
    v.x -= m[3];
    v.y -= m[7];
    v.z -= m[11];
    InverseRotateVector(v);
}

void CTorvelMatrix4::InvertRigid()
{
    for (int row = 0; row < 3; ++row)
        for (int col = row + 1; col < 3; ++col) {
            const float t = m[4 * row + col];
            m[4 * row + col] = m[4 * col + row];
            m[4 * col + row] = t;
        }
    // The inverse translation is the old one turned back and negated. For a quarter turn about z
    // with translation (5, 0, 0), the transposed part gives (0, -5, 0), so (0, 5, 0) is stored.
    CTorvelVector3 t{m[3], m[7], m[11]};
    RotateVector(t); // the part is transposed already
    m[3] = -t.x;
    m[7] = -t.y;
    m[11] = -t.z;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

void CTorvelMatrix4::SetFrustum(float l, float r, float b, float t, float n, float f)
{
    std::memset(m, 0, sizeof m);
    m[0] = 2 * n / (r - l);
    m[5] = 2 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    // Maps z = -n to -1 and z = -f to 1 after the divide by w = -z. With n = 1 and f = 3, m[10] =
    // -2 and m[14] = -3, so z = -3 gives (6 - 3) / 3 = 1.
    m[10] = -(f + n) / (f - n);
    m[11] = -1.0f;
    m[14] = -2 * f * n / (f - n);
}

void CTorvelMatrix4::SetPerspective(float fovy, float aspect, float n, float f)
{
    const float top = std::tan(fovy / 2) * n;
    const float right = top * aspect;
    SetFrustum(-right, right, -top, top, n, f);
}

void CTorvelMatrix4::SetLookAt(const CTorvelVector3& eye, const CTorvelVector3& target,
                               const CTorvelVector3& up)
{
    CTorvelVector3 f, s, u;
    CTorvelVector3::Subtract(f, target, eye);
    f.Normalise();
    // An up vector parallel to the view direction makes this product zero and leaves no side axis.
    // u needs no normalising, being the product of two perpendicular unit vectors.
    CTorvelVector3::Cross(s, f, up);
    s.Normalise();
    CTorvelVector3::Cross(u, s, f);
    m[0] = s.x;
    m[4] = s.y;
    m[8] = s.z;
    m[1] = u.x;
    m[5] = u.y;
    m[9] = u.z;
    m[2] = -f.x;
    m[6] = -f.y;
    m[10] = -f.z;
    m[12] = -s.Dot(eye);
    m[13] = -u.Dot(eye);
    m[14] = f.Dot(eye);
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

void CTorvelMatrix4::SetLookAtUp(const CTorvelVector3& eye, const CTorvelVector3& target)
{
    SetLookAt(eye, target, CTorvelVector3{0.0f, 1.0f, 0.0f});
}
