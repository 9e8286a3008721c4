#pragma once
// Maps board units to screen pixels: board origin at the screen centre, one board unit is
// half the screen height, y grows upwards. Pans and zooms with easing.
#include "engine/runtime/Rect.h"

class CKibCamera {
public:
    CKibCamera();

    void SetScreenSize(float width, float height);
    void Reset();
    void Update();

    CTorvelVector2 BoardToScreen(const CTorvelVector2& point) const;
    CTorvelVector2 ScreenToBoard(const CTorvelVector2& point) const;
    CRect ProjectToRect(const CTorvelVector2& centre, const CTorvelVector2& half) const;
    CRectF ProjectToRectF(const CTorvelVector2& centre, const CTorvelVector2& half) const;
    CRect Project(const CTorvelVector2& centre, float half) const;
    CRectF Project2(const CTorvelVector2& centre, float half) const;

    void SetTarget(const CTorvelVector2& point);
    void ClearTarget();
    void ZoomBy(float amount);
    void PanBy(const CTorvelVector2& delta);

    int m_following = 0;
    CTorvelVector2 m_pan;
    CTorvelVector2 m_target;
    CTorvelVector2 m_screenSize;
    CTorvelVector2 m_screenCentre;
    CTorvelVector2 m_panMin;
    CTorvelVector2 m_panMax;
    float m_zoomMin = 0.1f;
    float m_zoomMax = 4.0f;
    float m_zoom = 1.0f;
    float m_zoomTarget = 1.0f;

private:
    // Screen points of a centre and of centre + half size, spread symmetrically.
    void Spread(const CTorvelVector2& centre, const CTorvelVector2& half, float out[4]) const;
};
