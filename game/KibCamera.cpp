/*
 * Holds a pan and a zoom, eases both a step per Update, and converts points and boxes between
 * board and screen. Every box projection goes through Spread, and so through BoardToScreen. A
 * non-zero screen size must be set first, because the inverse and the normalised rectangles divide
 * by it. Easing counts calls, not seconds, so its speed follows the update rate.
 */
#include "game/KibCamera.h"

#include <cmath>

namespace {
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
} // namespace

CKibCamera::CKibCamera()
{
    m_pan.Set(0.0f, 0.0f);
    m_target.Set(0.0f, 0.0f);
    m_screenSize.Set(0.0f, 0.0f);
    m_screenCentre.Set(0.0f, 0.0f);
    m_panMin.Set(-1.0f, -1.0f);
    m_panMax.Set(1.0f, 1.0f);
}

void CKibCamera::SetScreenSize(float width, float height)
{
    m_screenSize.Set(width, height);
    m_screenCentre.Set(width * 0.5f, height * 0.5f);
    Update();
}

void CKibCamera::Reset()
{
    m_zoom = 1.0f;
    m_zoomTarget = 1.0f;
    m_pan.Set(0.0f, 0.0f);
    Update();
}

void CKibCamera::Update()
{
    if (m_following) {
        // BoardToScreen adds pan x but subtracts pan y, so centring a point takes a pan of (-x,
        // y). Each call closes a sixth of the gap: from 0 towards 0.6 the pan goes to 0.1, then
        // about 0.183.
        m_pan.x += (-m_target.x - m_pan.x) / 6.0f;
        m_pan.y += (m_target.y - m_pan.y) / 6.0f;
    }
    m_pan.x = Clamp(m_pan.x, m_panMin.x, m_panMax.x);
    m_pan.y = Clamp(m_pan.y, m_panMin.y, m_panMax.y);
    m_zoom += (m_zoomTarget - m_zoom) / 10.0f;
    m_zoom = Clamp(m_zoom, m_zoomMin, m_zoomMax);
}

CTorvelVector2 CKibCamera::BoardToScreen(const CTorvelVector2& p) const
{
    CTorvelVector2 s;
    // Both axes scale by half the height, which keeps board units square. At 800x600, zoom 1 and
    // no pan, (0.5, 0.5) lands on (550, 150).
    s.Set(m_screenCentre.x + (p.x + m_pan.x) * m_zoom * m_screenCentre.y,
          m_screenCentre.y - m_screenCentre.y * (p.y - m_pan.y) * m_zoom);
    return s;
}

CTorvelVector2 CKibCamera::ScreenToBoard(const CTorvelVector2& s) const
{
    CTorvelVector2 p;
    p.Set((s.x - m_screenCentre.x) / m_screenCentre.y / m_zoom - m_pan.x,
          (m_screenCentre.y - s.y) / m_screenCentre.y / m_zoom + m_pan.y);
    return p;
}

void CKibCamera::Spread(const CTorvelVector2& centre, const CTorvelVector2& half,
                        float out[4]) const
{
    CTorvelVector2 corner;
    corner.Set(centre.x + half.x, centre.y + half.y);
    const CTorvelVector2 p = BoardToScreen(centre);
    const CTorvelVector2 q = BoardToScreen(corner);
    // The y axis flips, so the corner lies above the centre on screen; absolute distances keep the
    // output ordered left, top, right, bottom.
    const float dx = std::fabs(q.x - p.x);
    const float dy = std::fabs(q.y - p.y);
    out[0] = p.x - dx;
    out[1] = p.y - dy;
    out[2] = p.x + dx;
    out[3] = p.y + dy;
}

CRect CKibCamera::ProjectToRect(const CTorvelVector2& centre, const CTorvelVector2& half) const
{
    float v[4];
    Spread(centre, half, v);
    CRect r;
    return r.Set(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
}

CRectF CKibCamera::ProjectToRectF(const CTorvelVector2& centre, const CTorvelVector2& half) const
{
    float v[4];
    Spread(centre, half, v);
    // Edges are cut to whole pixels before the division, to match ProjectToRect; Project2 keeps
    // the fractions.
    return CRectF{float(int(v[0])) / m_screenSize.x, float(int(v[1])) / m_screenSize.y,
                  float(int(v[2])) / m_screenSize.x, float(int(v[3])) / m_screenSize.y};
}

CRect CKibCamera::Project(const CTorvelVector2& centre, float half) const
{
    CTorvelVector2 h;
    h.Set(half, half);
    return ProjectToRect(centre, h);
}

CRectF CKibCamera::Project2(const CTorvelVector2& centre, float half) const
{
    CTorvelVector2 h;
    h.Set(half, half);
    float v[4];
    Spread(centre, h, v);
    return CRectF{v[0] / m_screenSize.x, v[1] / m_screenSize.y, v[2] / m_screenSize.x,
                  v[3] / m_screenSize.y};
}

void CKibCamera::SetTarget(const CTorvelVector2& point)
{
    m_target = point;
    m_following = 1;
}

void CKibCamera::ClearTarget() { m_following = 0; }

void CKibCamera::ZoomBy(float amount)
{
    m_zoomTarget = Clamp(m_zoomTarget + amount, m_zoomMin, m_zoomMax);
}

void CKibCamera::PanBy(const CTorvelVector2& delta)
{
    // The pan limits apply at the next Update, where a followed target also pulls the pan back.
    m_pan.x += delta.x;
    m_pan.y += delta.y;
}
