#include "game/KibCamera.h"

#include <cmath>

namespace {
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
} // namespace

CKibCamera::CKibCamera()
{
    m_Pan.Set(0.0f, 0.0f);
    m_Target.Set(0.0f, 0.0f);
    m_ScreenSize.Set(0.0f, 0.0f);
    m_ScreenCentre.Set(0.0f, 0.0f);
    m_PanMin.Set(-1.0f, -1.0f);
    m_PanMax.Set(1.0f, 1.0f);
}

void CKibCamera::SetScreenSize(float width, float height)
{
    m_ScreenSize.Set(width, height);
    m_ScreenCentre.Set(width * 0.5f, height * 0.5f);
    Update();
}

void CKibCamera::Reset()
{
    m_Zoom = 1.0f;
    m_ZoomTarget = 1.0f;
    m_Pan.Set(0.0f, 0.0f);
    Update();
}

void CKibCamera::Update()
{
    if (m_Following) {
        m_Pan.x += (-m_Target.x - m_Pan.x) / 6.0f;
        m_Pan.y += (m_Target.y - m_Pan.y) / 6.0f;
    }
    m_Pan.x = Clamp(m_Pan.x, m_PanMin.x, m_PanMax.x);
    m_Pan.y = Clamp(m_Pan.y, m_PanMin.y, m_PanMax.y);
    m_Zoom += (m_ZoomTarget - m_Zoom) / 10.0f;
    m_Zoom = Clamp(m_Zoom, m_ZoomMin, m_ZoomMax);
}

CTorvelVector2 CKibCamera::BoardToScreen(const CTorvelVector2& p) const
{
    CTorvelVector2 s;
    s.Set(m_ScreenCentre.x + (p.x + m_Pan.x) * m_Zoom * m_ScreenCentre.y,
          m_ScreenCentre.y - m_ScreenCentre.y * (p.y - m_Pan.y) * m_Zoom);
    return s;
}

CTorvelVector2 CKibCamera::ScreenToBoard(const CTorvelVector2& s) const
{
    CTorvelVector2 p;
    p.Set((s.x - m_ScreenCentre.x) / m_ScreenCentre.y / m_Zoom - m_Pan.x,
          (m_ScreenCentre.y - s.y) / m_ScreenCentre.y / m_Zoom + m_Pan.y);
    return p;
}

void CKibCamera::Spread(const CTorvelVector2& centre, const CTorvelVector2& half,
                        float out[4]) const
{
    CTorvelVector2 corner;
    corner.Set(centre.x + half.x, centre.y + half.y);
    const CTorvelVector2 p = BoardToScreen(centre);
    const CTorvelVector2 q = BoardToScreen(corner);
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
    return CRectF{float(int(v[0])) / m_ScreenSize.x, float(int(v[1])) / m_ScreenSize.y,
                  float(int(v[2])) / m_ScreenSize.x, float(int(v[3])) / m_ScreenSize.y};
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
    return CRectF{v[0] / m_ScreenSize.x, v[1] / m_ScreenSize.y, v[2] / m_ScreenSize.x,
                  v[3] / m_ScreenSize.y};
}

void CKibCamera::SetTarget(const CTorvelVector2& point)
{
    m_Target = point;
    m_Following = 1;
}

void CKibCamera::ClearTarget() { m_Following = 0; }

void CKibCamera::ZoomBy(float amount)
{
    m_ZoomTarget = Clamp(m_ZoomTarget + amount, m_ZoomMin, m_ZoomMax);
}

void CKibCamera::PanBy(const CTorvelVector2& delta)
{
    m_Pan.x += delta.x;
    m_Pan.y += delta.y;
}
