/*
 * Declares a layout that keeps one packed flag word and four margins, shared by all its children.
 * The setters request a new layout, and DoLayout applies both settings to every child.
 */
#pragma once
// Places every child by alignment flags and margins.
#include "platform/ui/layouts/Layout.h"

class CAlignment : public CLayout {
public:
    // Vertical placement uses the low two bits and horizontal the next two, so H_RIGHT | V_CENTER
    // is 13.
    enum : int {
        H_LEFT = 0,
        H_CENTER = 4,
        H_SCALED = 8,
        H_RIGHT = 12,
        H_MASK = 12,
        V_TOP = 0,
        V_CENTER = 1,
        V_SCALED = 2,
        V_BOTTOM = 3,
        V_MASK = 3,
    };
    static const CWidgetType* StaticType() { return UIWidgetTypes::Alignment(); }
    const CWidgetType* GetType() const override { return StaticType(); }
    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    CWidget* CreateInstance() const override { return new CAlignment; }
    void CopyFrom(CWidget* other) override;
    void DoLayout() override;

    int GetFlags() const { return m_flags; }
    void SetFlags(int flags);
    int GetMargin(int index) const { return index >= 0 && index < 4 ? m_margins[index] : 0; }
    void SetMargin(int index, int value);

private:
    int m_flags = 0;
    // Order: left, top, right, bottom.
    int m_margins[4] = {0, 0, 0, 0};
};
