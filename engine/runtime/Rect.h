#pragma once
// Integer and float rectangles {left, top, right, bottom}: plain values, unset when
// default-constructed. Width and height exclude the right and bottom edges; the hit test
// counts them as inside.
#include "engine/runtime/TorvelVector.h"

struct CRect {
    int left, top, right, bottom;

    CRect& Set(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
        return *this;
    }
    void Assign(const CRect& o) { *this = o; }
    int Width() const { return right - left; }
    int GetHeight() const { return bottom - top; }
    int CenterX() const { return left + (right - left) / 2; }
    int CenterY() const { return top + (bottom - top) / 2; }
    void GetCenter(int& x, int& y) const
    {
        x = CenterX();
        y = CenterY();
    }
    void Offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void SetHeight(int h) { bottom = top + h; }
    void SetSize(int w, int h)
    {
        right = left + w;
        bottom = top + h;
    }
    int Contains(int x, int y) const
    {
        return left <= x && x <= right && top <= y && y <= bottom ? 1 : 0;
    }
    int ContainsPoint(const CTorvelVector2& p) const
    {
        return Contains(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Shrinks to the width-to-height ratio inside the old extent; align 0 keeps the top or
    // left, 0.5 centres, 1 keeps the bottom or right. 0 when nothing could be fitted.
    int FitAspect(float aspect, float align);
    bool operator==(const CRect& o) const = default;
};

struct CRectF {
    float left, top, right, bottom;

    float Height() const { return bottom - top; }
    void Copy(const CRectF& o) { *this = o; }
    bool operator==(const CRectF& o) const = default;
};
