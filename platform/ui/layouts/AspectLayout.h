/*
 * Declares a layout that stores an aspect, an alignment and the rectangle last worked out from
 * them, which callers can read back.
 */
#pragma once
// Gives every child the largest rectangle of one aspect ratio.
#include "platform/ui/layouts/Layout.h"

class CAspectLayout : public CLayout {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::AspectLayout(); }
    const CWidgetType* GetType() const override { return StaticType(); }
    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    CWidget* CreateInstance() const override { return new CAspectLayout; }
    void CopyFrom(CWidget* other) override;
    void DoLayout() override;

    float GetAspect() const { return m_aspect; }
    void SetAspect(float aspect);
    float GetAlign() const { return m_align; }
    void SetAlign(float align);
    const CRect& GetFittedRect() const { return m_fitted; }

private:
    float m_aspect = 1.0f;
    float m_align = 0.5f;
    // Starts as the rectangle given to Init and is recomputed by DoLayout, so after a setter it is
    // out of date until the next layout.
    CRect m_fitted{};
};
