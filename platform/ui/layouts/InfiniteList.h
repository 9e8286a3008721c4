#pragma once
// A long virtual sequence of entries (optionally in groups with a header each) of which only
// a window exists as widgets. Entries are made from templates, named by their index and
// filled by the owner's callbacks; scrolling near either end of the window recycles the
// widgets leaving the far end for the entries coming into view.
#include "engine/runtime/TorvelArrays.h"
#include "platform/ui/layouts/GridLayout.h"

class CInfiniteList : public CGridLayout {
public:
    CInfiniteList() = default;
    ~CInfiniteList() override;

    static const CWidgetType* StaticType() { return UIWidgetTypes::InfiniteList(); }
    static CInfiniteList* Cast(CWidget* widget) { return WidgetCast<CInfiniteList>(widget); }
    const CWidgetType* GetType() const override { return StaticType(); }

    [[nodiscard]] int Draw(ITorvelGraphicsContext* context, const CRect& rect) override;
    [[nodiscard]] int Init(IUIApplication* application, IUIResourceManager* resources,
                           const CRect& rect) override;
    void Shutdown() override;
    void ReloadLocalizedTexts() override;
    [[nodiscard]] int UpdateSelf(float seconds) override;
    virtual void RequestReload();

    void SetItemCount(int count);
    int GetItemCount() const { return m_entryCount; }
    void SetGroups(const CTorvelIntArray& sizes);
    // The index being loaded or forgotten when `widget` is the entry concerned, else -1.
    int GetLoadingIndex(const CWidget* widget) const;
    void GetLoadedBatch(int* count, int* first) const;
    void SetPageSize(int count);
    int GetPageSize() const { return m_pageSize; }
    // Five pages are loaded at once; a page is held to a size whose window fits an int.
    static constexpr int kMaxPageSize = 100000;
    int GetFirstLoaded() const { return m_firstLoaded; }
    int GetSeparatorCount() const { return m_separatorCount; }
    const CTorvelIntArray& GetGroupStarts() const { return m_groupStarts; }

    void SetOnLoadItem(const UICallback& c) { m_onLoadItem = c; }
    void SetOnForgetItem(const UICallback& c) { m_onForgetItem = c; }
    void SetOnLoadItemBatch(const UICallback& c) { m_onLoadItemBatch = c; }
    void SetOnLoadGroup(const UICallback& c) { m_onLoadGroup = c; }
    const UICallback& GetOnLoadItem() const { return m_onLoadItem; }
    const UICallback& GetOnForgetItem() const { return m_onForgetItem; }
    const UICallback& GetOnLoadItemBatch() const { return m_onLoadItemBatch; }
    const UICallback& GetOnLoadGroup() const { return m_onLoadGroup; }
    CWidget* GetItemTemplate() const { return m_itemTemplate; }
    // While 0 the list and its entries draw nothing; Init turns drawing on.
    void SetDrawEnabled(int enabled) { m_drawEnabled = enabled ? 1 : 0; }
    int GetDrawEnabled() const { return m_drawEnabled; }

private:
    struct LoadingRecord {
        int index = -1;
        CWidget* widget = nullptr;
    };
    struct BatchRecord {
        int count = 0;
        int first = -1;
    };

    void TakeTemplates();
    // With `request`, only marks the reload for the next update.
    void Reload(bool request = false);
    // Whether v is a group header (then *group is its number) and how many headers lie
    // before it.
    bool FindGroup(int v, int* group, int* headersBefore) const;
    // The entry widget of virtual index v, made from `reuse` when it matches its template.
    CWidget* MakeEntry(int v, CWidget* reuse, bool backwards);
    void ForgetItem(CWidget* widget);
    void FillInitial(int count);
    // A separator for the window, reused from `spares` when one is left there.
    CWidget* MakeSeparator(CTorvelArray<CWidget*>& spares);
    void TakeSeparator(CWidget* separator, CTorvelArray<CWidget*>& spares);
    void DropSpares(CTorvelArray<CWidget*>& spares);
    void LoadNext(int page);
    void LoadPrevious(int page);
    // The page the window works with: the page size, or more where the view needs it.
    int WindowPage() const;
    void StartBatch();
    void ReportBatch();
    void DestroyTemplates();

    UICallback m_onLoadItem;
    UICallback m_onForgetItem;
    UICallback m_onLoadItemBatch;
    UICallback m_onLoadGroup;
    int m_entryCount = 0;
    int m_firstLoaded = 0;
    int m_pageSize = 10;
    int m_separatorCount = 0;
    CWidget* m_itemTemplate = nullptr;
    CWidget* m_groupTemplate = nullptr;
    CWidget* m_separatorTemplate = nullptr;
    int m_templatesPending = 1;
    int m_reloadRequested = 0;
    CTorvelIntArray m_groupStarts;
    LoadingRecord* m_loading = nullptr;
    BatchRecord* m_batch = nullptr;
    int m_initialised = 0;
    int m_drawEnabled = 1;
};
