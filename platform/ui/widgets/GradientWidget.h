#pragma once
// Fills its rectangle with a vertical, horizontal or radial two-colour gradient. A radial
// gradient is rendered once into a small surface shared by name through the resource
// manager, and stretched over the target.
#include "platform/ui/widgets/ImageWidget.h"

enum : int {
    UI_GRADIENT_MODE_MASK = static_cast<int>(0xF0000000u),
    UI_GRADIENT_VERTICAL = 0,
    UI_GRADIENT_HORIZONTAL = 0x10000000,
    UI_GRADIENT_RADIAL = 0x20000000,
};

class CGradientWidget : public CImageWidget {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::Gradient(); }
    static CGradientWidget* Cast(CWidget* widget) { return WidgetCast<CGradientWidget>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    [[nodiscard]] int DrawSelf(ITorvelGraphicsContext* context, const CRect& rect) override;
    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    CWidget* CreateInstance() const override { return new CGradientWidget; }
    void CopyFrom(CWidget* other) override;

    void SetColor1(uint32_t argb) { m_colour1 = argb | 0xFF000000u; }
    void SetColor2(uint32_t argb) { m_colour2 = argb | 0xFF000000u; }
    uint32_t GetColor1() const { return m_colour1; }
    uint32_t GetColor2() const { return m_colour2; }
    void SetRadius(float factor) { m_radius = factor; }
    float GetRadius() const { return m_radius; }
    int GetMode() const { return GetFlags() & UI_GRADIENT_MODE_MASK; }
    void SetMode(int mode)
    {
        SetFlags((GetFlags() & ~UI_GRADIENT_MODE_MASK) | (mode & UI_GRADIENT_MODE_MASK));
    }
    // The shared name of the radial gradient surface for these colours and radius.
    static CTorvelString RadialCacheName(uint32_t outer, uint32_t inner, float radius);

private:
    [[nodiscard]] int DrawRadial(ITorvelGraphicsContext* context);

    uint32_t m_colour1 = 0xFFFFFFFFu;
    uint32_t m_colour2 = 0xFF000000u;
    float m_radius = 1.0f;
};
