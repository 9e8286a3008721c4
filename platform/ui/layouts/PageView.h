/*
 * Keeps track of which child of a layout is the page on show, addressing pages by child index
 * rather than by pointer. The current page, the previous page and the entries of the back history
 * are all plain ints, while widget paths and names come in through Navigate and GoBackTo. Layout
 * requests arrive through DoLayout, which hands them to the virtual LayoutPages. Page buttons
 * register themselves in a separate list, apart from the children.
 */
#pragma once
// A layout whose children are pages: it shows one at a time, switches by widget path,
// keeps a bounded history for going back (":back", ":back#n", ":back:name") and animates
// switches with its "in" and "out" transitions.
#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/TorvelString.h"
#include "platform/ui/layouts/Layout.h"
#include "platform/ui/layouts/Transitionable.h"

class CPageButton;

class CPageView : public CLayout, public CTransitionable {
public:
    CPageView() = default;
    ~CPageView() override;

    static const CWidgetType* StaticType() { return UIWidgetTypes::PageLayout(); }
    static CPageView* Cast(CWidget* widget) { return WidgetCast<CPageView>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    using CLayout::Init;
    using CTransitionable::Init;
    using CLayout::Update;
    void ParentToLocal(int& x, int& y) const override;
    void LocalToParent(int& x, int& y) const override;
    // Declaring one Init here would hide every inherited Init from callers, so the using
    // declarations above bring the overloads of both bases back into scope.
    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    // Shuts down the widget and its transitions, through either base.
    void Shutdown() override;
    CWidget* CreateInstance() const override { return new CPageView; }
    void RestoreState() override;
    void SaveState() override;
    void OnChildAdded(CWidget* child) override;
    void OnChildRemoved(CWidget* child) override;
    [[nodiscard]] int UpdateSelf(float seconds) override;
    // Forwards to a virtual method, so a subclass can change the placing of pages by overriding
    // LayoutPages alone.
    void DoLayout() override { LayoutPages(); }

    virtual int Reserved(int) { return 0; }
    virtual int IndexOfPage(CWidget* widget);
    virtual void RegisterPageButton(CPageButton* button);
    virtual void UnregisterPageButton(CPageButton* button);
    virtual void SavePages(CTorvelArray<CTorvelString>* list);
    virtual void RestorePages(CTorvelArray<CTorvelString>* list);
    virtual void ClearHistory() { m_history.Free(); }
    // Stores the new limit and nothing else: entries already in the history are not dropped by
    // this call.
    virtual void SetHistorySize(int count) { m_historySize = count; }
    virtual void GoBack(int count);
    virtual void GoBackTo(const CTorvelString& name);
    virtual void LayoutPages();
    virtual void RefreshButtons();

    void ShowPage(int index, int animate);
    CWidget* Navigate(const CTorvelString& path);
    CWidget* GetCurrentPage();
    int GetCurrentIndex() const { return m_current; }
    CWidget* GetPreviousPage();
    int GetPreviousIndex() const { return m_previous; }
    int GetHistoryCount() const { return m_history.Count(); }
    // The index goes straight to the array, so callers keep it from 0 to GetHistoryCount() - 1.
    int GetHistoryAt(int index) const { return m_history.At(index); }
    int GetHistorySize() const { return m_historySize; }
    int GetPageButtonCount() const { return m_buttons.Count(); }

private:
    void PushHistory(int index);
    CWidget* PageAt(int index);
    // The nearest ancestor named "menu_root" exists and is shown.
    bool MenuRootVisible();

    CTorvelArray<int> m_history;
    int m_historySize = 0;
    CTorvelString m_backKeyword;
    // Both indices start at -1, which no child can have, so it stands for no page until one has
    // been shown.
    int m_current = -1;
    int m_previous = -1;
    CTorvelArray<CPageButton*> m_buttons;
    CTorvelArray<CTorvelString>* m_pending = nullptr;
};
