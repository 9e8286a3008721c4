#pragma once
// A one-column list that receives finished items one at a time, numbers them, keeps at most
// a maximum number by dropping the oldest, and scrolls so that the newest stays in view.
#include "platform/ui/layouts/GridLayout.h"

class CRunningList : public CGridLayout {
public:
    static const CWidgetType* StaticType() { return UIWidgetTypes::RunningList(); }
    static CRunningList* Cast(CWidget* widget) { return WidgetCast<CRunningList>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    void Shutdown() override;
    [[nodiscard]] int UpdateSelf(float seconds) override;

    virtual void AddItem(CWidget* widget);
    virtual void RemoveOldest();
    virtual void Clear();

    CWidget* GetTemplate() const { return m_template; }
    // The front end's name for the template built from the layout's "item_template".
    CWidget* GetItemTemplate() const { return GetTemplate(); }
    int GetNewestAtBottom() const { return m_newestAtBottom; }
    void SetNewestAtBottom(int on) { m_newestAtBottom = on; }
    int GetAutoscroll() const { return m_autoscroll; }
    void SetAutoscroll(int on) { m_autoscroll = on; }
    float GetAutoscrollTime() const { return m_autoscrollTime; }
    void SetAutoscrollTime(float seconds) { m_autoscrollTime = seconds; }
    int GetMaximum() const { return m_maximum; }
    void SetMaximum(int count) { m_maximum = count; }
    int GetCounter() const { return m_counter; }

private:
    CWidget* m_template = nullptr;
    int m_newestAtBottom = 1;
    int m_templatePending = 1;
    int m_autoscroll = 1;
    int m_maximum = 0;
    int m_counter = 0;
    float m_autoscrollTime = 0.0f;
};
