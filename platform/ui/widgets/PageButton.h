#pragma once
// A toggle that names a page view and one of its pages by path: a click navigates there,
// and the toggle shows whether that page is visible.
#include "platform/ui/widgets/ToggleButton.h"

class CPageView;

class CPageButton : public CToggleButton {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::PageButton(); }
    static CPageButton* Cast(CWidget* widget) { return WidgetCast<CPageButton>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    void Shutdown() override;
    CWidget* CreateInstance() const override { return new CPageButton; }
    [[nodiscard]] int UpdateSelf(float seconds) override;
    void FireClick() override;
    // It leads to another page rather than switching faces: it flashes as a button does.
    void Flash() override { CButton::Flash(); }

    virtual int Reserved(int) { return 0; }
    virtual void SetPageView(CPageView* view);

    CPageView* GetPageView() const { return m_view; }
    void SetPageViewPath(const CTorvelString& path) { m_viewPath = path; }
    const CTorvelString& GetPageViewPath() const { return m_viewPath; }
    void SetPagePath(const CTorvelString& path) { m_pagePath = path; }
    const CTorvelString& GetPage() const { return m_pagePath; }

private:
    CTorvelString m_viewPath;
    CTorvelString m_pagePath;
    CPageView* m_view = nullptr;
};
