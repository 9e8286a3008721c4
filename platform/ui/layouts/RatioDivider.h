/*
 * Holds the settings of a two-part split; the setters are defined out of line because each must
 * also request a layout.
 */
#pragma once
// Splits the area between two children by a ratio, within a minimum and a maximum.
#include "platform/ui/layouts/Layout.h"

class CRatioDivider : public CLayout {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::RatioDivider(); }
    const CWidgetType* GetType() const override { return StaticType(); }
    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    CWidget* CreateInstance() const override { return new CRatioDivider; }
    void CopyFrom(CWidget* other) override;
    void DoLayout() override;

    float GetRatio() const { return m_ratio; }
    void SetRatio(float ratio);
    int GetMinimum() const { return m_minimum; }
    void SetMinimum(int pixels);
    int GetMaximum() const { return m_maximum; }
    void SetMaximum(int pixels);
    int GetOrientation() const { return m_orientation; }
    void SetOrientation(int orientation);

private:
    // The default of 1 gives the first child the whole extent, unless a limit changes it.
    float m_ratio = 1.0f;
    int m_minimum = 0;
    int m_maximum = 1073741824;
    // 0 places the children side by side and 1 stacks them; DoLayout does nothing for other
    // values.
    int m_orientation = 0;
};
