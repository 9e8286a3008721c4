#pragma once
// Splits the area into a part sized by an aspect ratio and the rest; even children fill
// the first part, odd children the second.
#include "platform/ui/layouts/Layout.h"

class CDivider : public CLayout {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::Divider(); }
    const CWidgetType* GetType() const override { return StaticType(); }
    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    CWidget* CreateInstance() const override { return new CDivider; }
    void CopyFrom(CWidget* other) override;
    void DoLayout() override;

    float GetAspect() const { return m_aspect; }
    void SetAspect(float aspect);
    int GetMaxItemWidth() const { return m_maxItemWidth; }
    void SetMaxItemWidth(int pixels);
    int GetMaxItemHeight() const { return m_maxItemHeight; }
    void SetMaxItemHeight(int pixels);
    int GetMode() const { return m_mode; }
    void SetMode(int mode);

private:
    float m_aspect = 1.0f;
    int m_maxItemWidth = 2147483647;
    int m_maxItemHeight = 2147483647;
    int m_mode = 0;
};
