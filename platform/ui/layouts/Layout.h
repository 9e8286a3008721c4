#pragma once
// Widgets that place their children. A layout is flagged when its rectangle or a child's
// geometry changes or a child leaves, lays out at once when a child is added, and otherwise
// in its next update.
#include "platform/ui/widgets/Widget.h"

class CLayout : public CWidget {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::Layout(); }
    const CWidgetType* GetType() const override { return StaticType(); }

    int Init(IUIApplication* application, IUIResourceManager* resources,
             const CRect& rect) override;
    void OnRectChanged(const CRect& oldRect, const CRect& newRect) override;
    void OnChildGeometryChanged(CWidget* child, const CRect& rect) override;
    void OnChildAdded(CWidget* child) override;
    void OnChildRemoved(CWidget* child) override;
    int UpdateSelf(float seconds) override;
    virtual void DoLayout() = 0;

    int GetNeedsLayout() const { return m_needsLayout; }
    void SetNeedsLayout(int flag) { m_needsLayout = flag; }

private:
    int m_needsLayout = 0;
};
