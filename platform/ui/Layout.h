#pragma once
// Widgets that place their children. A layout is flagged when its rectangle or a child's
// geometry changes or a child leaves, lays out at once when a child is added, and otherwise
// in its next update.
#include "platform/ui/Widget.h"

class CLayout : public CWidget {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::Layout(); }
    const CWidgetType* GetType() const override { return StaticType(); }

    int Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect) override;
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

// Places every child by alignment flags and margins.
class CAlignment : public CLayout {
public:
    enum : int {
        H_LEFT = 0, H_CENTER = 4, H_SCALED = 8, H_RIGHT = 12, H_MASK = 12,
        V_TOP = 0, V_CENTER = 1, V_SCALED = 2, V_BOTTOM = 3, V_MASK = 3,
    };
    static const CWidgetType* StaticType() { return UIWidgetTypes::Alignment(); }
    const CWidgetType* GetType() const override { return StaticType(); }
    int Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect) override;
    CWidget* CreateInstance() const override { return new CAlignment; }
    void CopyFrom(CWidget* other) override;
    void DoLayout() override;

    int GetFlags() const { return m_flags; }
    void SetFlags(int flags);
    int GetMargin(int index) const { return index >= 0 && index < 4 ? m_margins[index] : 0; }
    void SetMargin(int index, int value);

private:
    int m_flags = 0;
    int m_margins[4] = {0, 0, 0, 0};
};

// Gives every child the largest rectangle of one aspect ratio.
class CAspectLayout : public CLayout {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::AspectLayout(); }
    const CWidgetType* GetType() const override { return StaticType(); }
    int Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect) override;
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
    CRect m_fitted{};
};

// Splits the area into a part sized by an aspect ratio and the rest; even children fill
// the first part, odd children the second.
class CDivider : public CLayout {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::Divider(); }
    const CWidgetType* GetType() const override { return StaticType(); }
    int Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect) override;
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

// Splits the area between two children by a ratio, within a minimum and a maximum.
class CRatioDivider : public CLayout {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::RatioDivider(); }
    const CWidgetType* GetType() const override { return StaticType(); }
    int Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect) override;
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
    float m_ratio = 1.0f;
    int m_minimum = 0;
    int m_maximum = 1073741824;
    int m_orientation = 0;
};
