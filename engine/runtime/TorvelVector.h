/*
 * Keeps the plain component arithmetic inline and leaves whatever needs a square root,
 * trigonometry or a tolerance to the source file. Add, Sub, Scale and Divide change the vector in
 * place, while the static operations write into r. There r may be the same object as an input,
 * because Set receives its arguments by value before it stores the first one.
 */
#pragma once
// 2-D and 3-D float vectors: plain values, unset when default-constructed.
struct CTorvelVector2 {
    float x, y;

    // The object comes from new with its components unset, and the caller has to delete it.
    static CTorvelVector2* Create() { return new CTorvelVector2; }
    void InitXY(float ax, float ay) { Set(ax, ay); }
    void Set(float ax, float ay)
    {
        x = ax;
        y = ay;
    }
    void Assign(const CTorvelVector2& o) { *this = o; }
    void InitCopy(const CTorvelVector2& o) { *this = o; }
    // A null pointer gives the zero vector, so the components are set either way.
    void InitFromPointer(const CTorvelVector2* o)
    {
        if (o)
            *this = *o;
        else
            Set(0, 0);
    }
    void Add(const CTorvelVector2& o)
    {
        x += o.x;
        y += o.y;
    }
    void Sub(const CTorvelVector2& o)
    {
        x -= o.x;
        y -= o.y;
    }
    void Scale(float s)
    {
        x *= s;
        y *= s;
    }
    // Takes the reciprocal once and multiplies by it, so s must not be 0; Normalise tests the
    // length before it calls this.
    void Divide(float s) { Scale(1.0f / s); }
    static void Sum(CTorvelVector2& r, const CTorvelVector2& a, const CTorvelVector2& b)
    {
        r.Set(a.x + b.x, a.y + b.y);
    }
    static void Subtract(CTorvelVector2& r, const CTorvelVector2& a, const CTorvelVector2& b)
    {
        r.Set(a.x - b.x, a.y - b.y);
    }
    static void Multiply(CTorvelVector2& r, const CTorvelVector2& a, const CTorvelVector2& b)
    {
        r.Set(a.x * b.x, a.y * b.y);
    }
    // The order is start, then end: from (1, 2) to (4, 6) gives (3, 4).
    static void Difference(CTorvelVector2& r, const CTorvelVector2& from, const CTorvelVector2& to)
    {
        Subtract(r, to, from);
    }
    // t is not clamped: between 2 and 6, 0.25 gives 3 and 1.5 runs past b to 8.
    static void Lerp(CTorvelVector2& r, const CTorvelVector2& a, const CTorvelVector2& b, float t)
    {
        r.Set(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    }
    float Dot(const CTorvelVector2& o) const { return x * o.x + y * o.y; }
    float LengthSquared() const { return x * x + y * y; }
    float Length() const;
    // Both return the old length and leave a length within 0.0001 of zero alone.
    float Normalise();
    float SetLength(float l);
    // Each component is compared on its own with a strict less-than, so an eps of 0 answers 0 even
    // for equal vectors.
    int NearlyEqual(const CTorvelVector2& o, float eps) const;
    // The angle is in radians, and a positive one turns +x towards +y: (1, 0) by pi / 2 lands near
    // (0, 1).
    void Rotate(float angle);
    // A y of 0 is first set to 0.00001, so the vector changes.
    float Angle();
    // A tie counts as vertical, so (0, 0) answers 1.
    int IsMostlyVertical() const;
};

struct CTorvelVector3 {
    float x, y, z;

    static CTorvelVector3* Create() { return new CTorvelVector3; }
    void InitXY(float ax, float ay, float az) { Set(ax, ay, az); }
    void Set(float ax, float ay, float az)
    {
        x = ax;
        y = ay;
        z = az;
    }
    void Assign(const CTorvelVector3& o) { *this = o; }
    void InitCopy(const CTorvelVector3& o) { *this = o; }
    void InitFromPointer(const CTorvelVector3* o)
    {
        if (o)
            *this = *o;
        else
            Set(0, 0, 0);
    }
    void Add(const CTorvelVector3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
    }
    void Sub(const CTorvelVector3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
    }
    void Scale(float s)
    {
        x *= s;
        y *= s;
        z *= s;
    }
    void Divide(float s) { Scale(1.0f / s); }
    static void Sum(CTorvelVector3& r, const CTorvelVector3& a, const CTorvelVector3& b)
    {
        r.Set(a.x + b.x, a.y + b.y, a.z + b.z);
    }
    static void Subtract(CTorvelVector3& r, const CTorvelVector3& a, const CTorvelVector3& b)
    {
        r.Set(a.x - b.x, a.y - b.y, a.z - b.z);
    }
    static void Multiply(CTorvelVector3& r, const CTorvelVector3& a, const CTorvelVector3& b)
    {
        r.Set(a.x * b.x, a.y * b.y, a.z * b.z);
    }
    static void Difference(CTorvelVector3& r, const CTorvelVector3& from, const CTorvelVector3& to)
    {
        Subtract(r, to, from);
    }
    static void Lerp(CTorvelVector3& r, const CTorvelVector3& a, const CTorvelVector3& b, float t)
    {
        r.Set(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }
    // (1, 0, 0) with (0, 1, 0) gives (0, 0, 1); swapping a and b flips the sign, and parallel
    // inputs such as (1, 0, 0) and (2, 0, 0) give zero.
    static void Cross(CTorvelVector3& r, const CTorvelVector3& a, const CTorvelVector3& b)
    {
        r.Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    float Dot(const CTorvelVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const;
    // Follows the 2-D rule: (0, 0, 5) becomes (0, 0, 1) and 5 is returned.
    float Normalise();
    float SetLength(float l);
    int NearlyEqual(const CTorvelVector3& o, float eps) const;
    // 0, 1 or 2: the largest absolute component; x wins ties with y, z must be larger.
    int MajorAxis() const;
};
