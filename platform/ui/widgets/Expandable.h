#pragma once
// A button whose size steps through a list of size states, at once or with a short
// animation that starts slowly and speeds up; its children always fill it. List items
// open to a larger state that shows more of their content.
#include "engine/runtime/TorvelArrays.h"
#include "platform/ui/widgets/Button.h"

class CExpandable : public CButton {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::Expandable(); }
    static CExpandable* Cast(CWidget* widget) { return WidgetCast<CExpandable>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    [[nodiscard]] int Draw(ITorvelGraphicsContext* context, const CRect& rect) override;
    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    void Shutdown() override;
    CWidget* CreateInstance() const override { return new CExpandable; }
    void OnRectChanged(const CRect& oldRect, const CRect& newRect) override;
    void OnChildAdded(CWidget* child) override;
    void OnChildRemoved(CWidget* child) override;
    [[nodiscard]] int UpdateSelf(float seconds) override;
    void CopyFrom(CWidget* other) override;
    void FireClick() override { CButton::FireClick(); }

    void SetState(int index);
    void SetStateImmediate(int index);
    int GetState() const { return m_state; }
    int GetStateCount() const;
    // The height of the current state; the current height before a state is chosen.
    int GetCurrentHeight() const { return GetStateHeight(m_state); }
    // The height of state i, or the current height when i names no state.
    int GetStateHeight(int index) const;
    int GetStateWidth(int index) const;
    void SetSizes(const CTorvelIntArray& widths, const CTorvelIntArray& heights);
    void SetTransitionTime(float seconds) { m_transitionTime = seconds; }
    float GetTransitionTime() const { return m_transitionTime; }
    float GetTimeLeft() const { return m_timeLeft; }
    void SetOnBeginExpand(const UICallback& callback) { m_onBeginExpand = callback; }
    void SetOnEndExpand(const UICallback& callback) { m_onEndExpand = callback; }
    const UICallback& GetOnBeginExpand() const { return m_onBeginExpand; }
    const UICallback& GetOnEndExpand() const { return m_onEndExpand; }
    void FitChildren();

private:
    // False when nothing changes.
    bool SelectState(int index);
    void ApplyStateSize();

    int m_state = -1;
    int m_startWidth = 0;
    int m_startHeight = 0;
    int m_initialPending = 0;
    float m_timeLeft = 0.0f;
    float m_widthChange = 0.0f;
    float m_heightChange = 0.0f;
    float m_transitionTime = 0.25f;
    CTorvelIntArray m_widths;
    CTorvelIntArray m_heights;
    UICallback m_onBeginExpand;
    UICallback m_onEndExpand;
};
