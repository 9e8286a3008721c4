#pragma once
// Draws its image as a background and over it the part of a fill image that a 0..1 value
// cuts from one of four sides; below a low limit a second fill image may take over.
#include "platform/ui/widgets/ImageWidget.h"

enum : int {
    UI_PROGRESS_LEFT = 0,
    UI_PROGRESS_TOP = 1,
    UI_PROGRESS_RIGHT = 2,
    UI_PROGRESS_BOTTOM = 3
};

class CProgressBar : public CImageWidget {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::ProgressBar(); }
    static CProgressBar* Cast(CWidget* widget) { return WidgetCast<CProgressBar>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    [[nodiscard]] int DrawSelf(ITorvelGraphicsContext* context, const CRect& rect) override;
    void Shutdown() override;
    CWidget* CreateInstance() const override { return new CProgressBar; }
    void CopyFrom(CWidget* other) override;

    void SetValue(float value) { m_value = Clamp01(value); }
    float GetValue() const { return m_value; }
    void SetLowLimit(float value) { m_lowLimit = Clamp01(value); }
    float GetLowLimit() const { return m_lowLimit; }
    void SetMode(int side) { m_side = side < 0 ? 0 : side > 3 ? 3 : side; }
    int GetMode() const { return m_side; }
    void SetFillSurface(CTorvelSurface* surface) { HoldSurface(m_fill, surface); }
    void SetLowFillSurface(CTorvelSurface* surface) { HoldSurface(m_lowFill, surface); }
    CTorvelSurface* GetFillSurface() const { return m_fill; }
    CTorvelSurface* GetLowFillSurface() const { return m_lowFill; }

private:
    static float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

    CTorvelSurface* m_fill = nullptr;
    CTorvelSurface* m_lowFill = nullptr;
    float m_value = 0.0f;
    float m_lowLimit = 0.0f;
    int m_side = UI_PROGRESS_LEFT;
};
