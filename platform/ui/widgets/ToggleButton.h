#pragma once
// A two-state switch: its last two children are the off and on faces; each click flips it.
#include "platform/ui/widgets/Button.h"

class CToggleButton : public CButton {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::ToggleButton(); }
    static CToggleButton* Cast(CWidget* widget) { return WidgetCast<CToggleButton>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    int Init(IUIApplication* application, IUIResourceManager* resources,
             const CRect& rect) override;
    CWidget* CreateInstance() const override { return new CToggleButton; }
    void OnChildAdded(CWidget* child) override;
    void OnChildRemoved(CWidget* child) override;
    void FireClick() override;
    // The face it switches to is the feedback. The face it leaves would turn white under
    // its label until the click hides it.
    void Flash() override {}

    int GetState() const { return m_state; }
    void SetState(int state);

private:
    void RefreshFaces();
    void RefreshAllFaces();
};
