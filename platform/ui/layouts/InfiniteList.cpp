/*
 * Holds a moving window of entry widgets over a longer virtual sequence. Each update first takes
 * the templates and then does at most one of a reload, an initial fill, a step forward or a step
 * back, before the grid's update runs. Virtual indices number headers and items together:
 * m_groupStarts lists the header positions, and m_firstLoaded is the virtual index of the window's
 * first entry. Separators are children too but not entries, so m_separatorCount has to follow each
 * one that enters or leaves the window.
 */
#include "platform/ui/layouts/InfiniteList.h"

#include "platform/ui/widgets/Expandable.h"

#include <algorithm>

namespace {
void Destroy(CWidget*& widget)
{
    if (!widget) return;
    widget->Shutdown();
    delete widget;
    widget = nullptr;
}

// Headers are told from items by the name MakeEntry gives them, so a load callback that renames a
// header would have it treated as an item.
bool NamedGroup(const CWidget* widget)
{
    return widget && widget->GetName().CompareNoCase(CTorvelString(L"group")) == 0;
}

bool NamedSeparator(const CWidget* widget)
{
    return widget && widget->GetName().CompareNoCase(CTorvelString(L"separator")) == 0;
}
} // namespace

// Shutdown sets both pointers to null, so a destructor that follows it deletes nothing twice. The
// templates are released in Shutdown, because they need their own Shutdown call first.
CInfiniteList::~CInfiniteList()
{
    delete m_loading;
    delete m_batch;
}

int CInfiniteList::Init(IUIApplication* application, IUIResourceManager* resources,
                        const CRect& rect)
{
    const int status = CGridLayout::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    // Has to come after the grid's Init, which sets grid mode and zeroes the counts.
    SetLayoutMode(UI_GRID_MODE_LIST);
    m_pageSize = 10;
    DestroyTemplates();
    m_templatesPending = 1;
    m_firstLoaded = 0;
    m_entryCount = 0;
    // One column with derived rows makes a vertical list with a row for every visible child.
    SetColumns(1);
    SetRows(0);
    m_separatorCount = 0;
    delete m_loading;
    delete m_batch;
    m_loading = new LoadingRecord;
    m_batch = new BatchRecord;
    m_initialised = 1;
    m_drawEnabled = 1;
    return TE_OK;
}

// m_itemTemplate is this class's own member, separate from the private one of the same name in
// CGridLayout.
void CInfiniteList::DestroyTemplates()
{
    Destroy(m_itemTemplate);
    Destroy(m_groupTemplate);
    Destroy(m_separatorTemplate);
}

void CInfiniteList::Shutdown()
{
    // The owner is called before anything is released, while the widgets and records still exist.
    if (m_onForgetItem.IsSet()) {
        CTorvelArray<CWidget*>& children = GetChildren();
        for (int i = 0; i < children.Count(); ++i)
            if (children.At(i) && !NamedGroup(children.At(i))) m_onForgetItem.Call(children.At(i));
    }
    DestroyTemplates();
    delete m_loading;
    delete m_batch;
    m_loading = nullptr;
    m_batch = nullptr;
    m_groupStarts.Free();
    m_initialised = 0;
    CGridLayout::Shutdown();
}

void CInfiniteList::ReloadLocalizedTexts()
{
    // Detached templates are outside the tree, so they are refreshed here; otherwise entries made
    // later would bring back the old texts.
    if (m_groupTemplate) m_groupTemplate->ReloadLocalizedTexts();
    if (m_itemTemplate) m_itemTemplate->ReloadLocalizedTexts();
    CWidget::ReloadLocalizedTexts();
}

int CInfiniteList::Draw(ITorvelGraphicsContext* context, const CRect& rect)
{
    // Switching drawing off does not stop UpdateSelf from loading and recycling entries.
    if (!IsVisible() || !m_initialised || !m_drawEnabled) return TE_OK;
    return CSlideArea::Draw(context, rect);
}

// --- templates and counts -----------------------------------------------------------------

void CInfiniteList::TakeTemplates()
{
    // The first update and SetGroups both call this, and whichever comes first does the work. It
    // runs ahead of the grid's update, which would otherwise detach item_template for itself.
    if (!m_templatesPending) return;
    int h = GetHeight();
    m_groupTemplate = DetachByName(CTorvelString(L"group_template"));
    if (m_groupTemplate && m_groupTemplate->GetHeight() <= h) h = m_groupTemplate->GetHeight();
    m_itemTemplate = DetachByName(CTorvelString(L"item_template"));
    if (m_itemTemplate) {
        CExpandable* expandable = CExpandable::Cast(m_itemTemplate);
        // The item's height replaces the group's. An expandable item counts with the height of its
        // state 0, whatever state the template is in.
        h = expandable ? expandable->GetStateHeight(0) : m_itemTemplate->GetHeight();
    }
    // A page size of -1 asks for one derived from the view: height 600 with entries of 50 gives 12
    // + 1 = 13. Results of 1 or 2 are raised to 3.
    if (m_pageSize == -1 && h > 0) {
        const int k = GetHeight() / h + 1;
        m_pageSize = k <= 2 ? 3 : (k < kMaxPageSize ? k : kMaxPageSize);
    }
    // Entries of no height give no page size of their own: the list keeps its default, so
    // that the window is never computed from a negative page.
    if (m_pageSize < 1) m_pageSize = 10;
    m_separatorTemplate = DetachByName(CTorvelString(L"item_separator_template"));
    m_templatesPending = 0;
}

int CInfiniteList::WindowPage() const
{
    // A step moves the view back by one page. When the view is taller than two pages the
    // step brings the other end into view and the window swings back and forth every
    // frame; so a page is always longer than half the view, counted in the shortest entry.
    int h = 0;
    if (CExpandable* expandable = CExpandable::Cast(m_itemTemplate))
        h = expandable->GetStateHeight(0);
    else if (m_itemTemplate)
        h = m_itemTemplate->GetHeight();
    if (m_groupTemplate && m_groupTemplate->GetHeight() > 0 &&
        (h <= 0 || m_groupTemplate->GetHeight() < h))
        h = m_groupTemplate->GetHeight();
    if (h <= 0 || GetHeight() <= 0) return m_pageSize;
    // With a view of 600 and entries of 20 this is 30 / 2 + 1 = 16, so a page size of 10 grows to
    // 16 entries, or 320 pixels, just over half the view.
    const int least = std::min(GetHeight() / h / 2 + 1, kMaxPageSize);
    return std::max(m_pageSize, least);
}

// Sizes 1 and 2 become 3. Anything below 1 asks for a derived size, which works only until the
// templates are taken and is ignored afterwards.
void CInfiniteList::SetPageSize(int count)
{
    if (count >= 1)
        m_pageSize = count > 3 ? (count < kMaxPageSize ? count : kMaxPageSize) : 3;
    else if (m_templatesPending)
        m_pageSize = -1;
}

void CInfiniteList::SetItemCount(int count)
{
    // Reload zeroes m_entryCount and drops the groups, so the new count is stored after it. The
    // same count without a requested reload leaves the loaded entries alone.
    if (count != m_entryCount || m_reloadRequested) Reload();
    m_entryCount = count;
}

void CInfiniteList::SetGroups(const CTorvelIntArray& sizes)
{
    Reload();
    // The header template must be known before the loop, since it decides the numbering. Sizes 3
    // and 2 give starts 0 and 4 and 7 entries with headers, but 5 entries and no starts without
    // them.
    TakeTemplates();
    m_entryCount = 0;
    for (int i = 0; i < sizes.Count(); ++i) {
        if (m_groupTemplate) {
            m_groupStarts.SetAt(m_groupStarts.Count(), m_entryCount);
            ++m_entryCount;
        }
        m_entryCount += sizes.At(i);
    }
}

void CInfiniteList::RequestReload()
{
    // Before the templates are taken there are no entries to reload, so the request is dropped.
    if (!m_templatesPending) m_reloadRequested = 1;
}

// Throws away the whole window together with the entry count and the groups, so the list stays
// empty until SetItemCount or SetGroups is called again.
void CInfiniteList::Reload(bool request)
{
    if (request) {
        m_reloadRequested = 1;
        return;
    }
    if (m_templatesPending) return;
    CTorvelArray<CWidget*>& children = GetChildren();
    while (children.Count() > 0) {
        CWidget* w = children.At(children.Count() - 1);
        if (!w) {
            children.RemoveAt(children.Count() - 1);
            continue;
        }
        // Also removes w from the children, which is what moves this loop towards its end.
        ForgetItem(w);
        w->Shutdown();
        delete w;
    }
    m_firstLoaded = 0;
    m_entryCount = 0;
    m_separatorCount = 0;
    m_groupStarts.Free();
    ScrollTo(0, 0, 0.0f);
    m_reloadRequested = 0;
}

int CInfiniteList::GetLoadingIndex(const CWidget* widget) const
{
    return m_loading && m_loading->widget == widget ? m_loading->index : -1;
}

void CInfiniteList::GetLoadedBatch(int* count, int* first) const
{
    if (count) *count = m_batch ? m_batch->count : 0;
    if (first) *first = m_batch ? m_batch->first : -1;
}

// --- entries ------------------------------------------------------------------------------

bool CInfiniteList::FindGroup(int v, int* group, int* headersBefore) const
{
    const int32_t* starts = m_groupStarts.Data();
    const int n = m_groupStarts.Count();
    // Finds the first header at or after v; its index is also the number of headers before v. With
    // starts 0 and 4, v = 2 gives 1 and is no header, while v = 4 gives 1 and is header 1. The
    // starts must be ascending for this search.
    const int32_t* below = starts ? std::lower_bound(starts, starts + n, v) : nullptr;
    const int index = below ? static_cast<int>(below - starts) : 0;
    *headersBefore = index;
    if (index < n && starts[index] == v) {
        *group = index;
        return true;
    }
    *group = -1;
    return false;
}

// The source template is never null here: UpdateSelf stops without an item template, and header
// positions exist only if there was a group template.
CWidget* CInfiniteList::MakeEntry(int v, CWidget* reuse, bool backwards)
{
    int group, before;
    const bool header = FindGroup(v, &group, &before);
    CWidget* source = header ? m_groupTemplate : m_itemTemplate;
    CWidget* w = reuse;
    // If the copy is refused, Destroy also clears w, and the next line clones the template
    // instead.
    if (w && !w->CopyTreeFrom(source)) Destroy(w);
    if (!w) w = source->Clone();
    const UICallback& callback = header ? m_onLoadGroup : m_onLoadItem;
    // The owner's item numbers leave out the headers: with starts 0 and 4, v = 5 has two headers
    // before it and is item 3.
    const int index = header ? group : v - before;
    if (header) {
        w->SetName(CTorvelString(L"group"));
    } else {
        CTorvelString name;
        name.SetInt(index, 10);
        // ForgetItem reads the index back from this name, so the name has to stay a plain number.
        w->SetName(name);
    }
    if (callback.IsSet()) {
        m_loading->index = index;
        m_loading->widget = w;
        // The parent is set only for the call, so that the callback can reach the list from the
        // entry. It is cleared again because the caller adds the widget to the children itself.
        w->SetParent(this);
        callback.Call(w);
        w->SetParent(nullptr);
        m_loading->index = -1;
        m_loading->widget = nullptr;
    }
    if (!header) {
        ++m_batch->count;
        // Going forwards the first item made has the lowest index; going backwards the indices
        // fall, so the lowest is tracked. Headers do not count in the batch.
        if (m_batch->first < 0 || (backwards && index < m_batch->first)) m_batch->first = index;
    }
    // A child that fails its step keeps its last state.
    (void)w->Update(0.0f);
    return w;
}

// Tells the owner that an item is leaving and takes the widget out of the tree without deleting
// it. The caller then owns it: Reload deletes it, and the window steps hand it to MakeEntry.
void CInfiniteList::ForgetItem(CWidget* widget)
{
    if (m_onForgetItem.IsSet() && !NamedGroup(widget) && m_loading) {
        int index = -1;
        // A separator's name does not scan as a number, so no callback is made for it.
        if (widget->GetName().Scan(L"%d", &index) == 1) {
            m_loading->index = index;
            m_loading->widget = widget;
            m_onForgetItem.Call(widget);
            m_loading->index = -1;
            m_loading->widget = nullptr;
        }
    }
    // Gone from the tree either way.
    (void)RemoveChild(widget);
}

// The counts stay readable through GetLoadedBatch until the next fill or step starts.
void CInfiniteList::StartBatch()
{
    m_batch->count = 0;
    m_batch->first = -1;
}

void CInfiniteList::ReportBatch()
{
    if (m_onLoadItemBatch.IsSet()) m_onLoadItemBatch.Call(this);
}

CWidget* CInfiniteList::MakeSeparator(CTorvelArray<CWidget*>& spares)
{
    CWidget* separator = nullptr;
    if (spares.Count() > 0) {
        separator = spares.At(spares.Count() - 1);
        spares.RemoveAt(spares.Count() - 1);
    } else {
        separator = m_separatorTemplate->Clone();
        separator->SetName(CTorvelString(L"separator"));
    }
    // A child that fails its step keeps its last state.
    (void)separator->Update(0.0f);
    // Counted before it is a child, so the caller must add every separator it gets from here.
    ++m_separatorCount;
    return separator;
}

void CInfiniteList::TakeSeparator(CWidget* separator, CTorvelArray<CWidget*>& spares)
{
    // Gone from the tree either way.
    (void)RemoveChild(separator);
    --m_separatorCount;
    spares.SetAt(spares.Count(), separator);
}

// Spares live for one window step only; those left over at its end belong to nobody else and are
// destroyed.
void CInfiniteList::DropSpares(CTorvelArray<CWidget*>& spares)
{
    for (int i = 0; i < spares.Count(); ++i) {
        CWidget* w = spares.At(i);
        Destroy(w);
    }
    spares.Free();
}

void CInfiniteList::FillInitial(int count)
{
    if (count <= 0 || GetChildren().Count() == m_entryCount) return;
    StartBatch();
    CTorvelArray<CWidget*> spares;
    CTorvelArray<CWidget*>& children = GetChildren();
    const int present = children.Count() - m_separatorCount;
    for (int k = present; k < count; ++k) {
        // A separator goes between two entries, never right after a group header.
        const CWidget* previous =
            children.Count() > 0 ? children.At(children.Count() - 1) : nullptr;
        // A separator does go before a header: a group of two items followed by another group
        // gives header, item, separator, item, separator, header.
        if (k >= 1 && m_separatorTemplate && !NamedGroup(previous)) AddChild(MakeSeparator(spares));
        AddChild(MakeEntry(m_firstLoaded + k, nullptr, false));
    }
    m_firstLoaded = 0;
    ReportBatch();
}

// The window counts entries only: separators between them come and go with the entries, so
// that recycling never skips an entry.
void CInfiniteList::LoadNext(int page)
{
    CTorvelArray<CWidget*>& children = GetChildren();
    const int start = children.Count() - m_separatorCount;
    // Limits the step to the entries left after the window: with 100 entries, 50 loaded from index
    // 45 and a page of 10, only 5 remain.
    const int n = std::min(page, m_entryCount - m_firstLoaded - start);
    if (n <= 0) return;
    StartBatch();
    CTorvelArray<CWidget*> spares;
    for (int step = 0; step < n; ++step) {
        // The first child is an entry, because a separator left at the front is taken away
        // together with the entry before it.
        CWidget* w = children.At(0);
        // The entries below move up by the taken entry and the gap after it.
        SetScrollY(GetScrollY() - (w->GetHeight() + GetVerticalSpacing()));
        ForgetItem(w);
        if (children.Count() > 0 && NamedSeparator(children.At(0))) {
            SetScrollY(GetScrollY() - (children.At(0)->GetHeight() + GetVerticalSpacing()));
            TakeSeparator(children.At(0), spares);
        }
        const CWidget* last = children.Count() > 0 ? children.At(children.Count() - 1) : nullptr;
        if (m_separatorTemplate && last && !NamedGroup(last)) AddChild(MakeSeparator(spares));
        // m_firstLoaded keeps its old value until the loop ends, so start + step runs on from the
        // old end of the window.
        AddChild(MakeEntry(m_firstLoaded + start + step, w, false));
    }
    DropSpares(spares);
    m_firstLoaded += n;
    ReportBatch();
}

void CInfiniteList::LoadPrevious(int page)
{
    CTorvelArray<CWidget*>& children = GetChildren();
    const int n = std::min(std::max(m_firstLoaded, 0), page);
    if (n <= 0) return;
    StartBatch();
    CTorvelArray<CWidget*> spares;
    for (int i = 0; i < n; ++i) {
        CWidget* w = children.At(children.Count() - 1);
        ForgetItem(w);
        // With the last entry gone, the separator before it would be left at the end of the
        // window.
        if (children.Count() > 0 && NamedSeparator(children.At(children.Count() - 1)))
            TakeSeparator(children.At(children.Count() - 1), spares);
        // Runs downwards: from m_firstLoaded 45 a page of 10 makes the entries 44 to 35.
        CWidget* entry = MakeEntry(m_firstLoaded - i - 1, w, true);
        // The entries below move down by the new entry, which need not be as tall as the
        // widget it was made from (a header from an item, an opened item reset).
        SetScrollY(GetScrollY() + entry->GetHeight() + GetVerticalSpacing());
        if (m_separatorTemplate && children.Count() > 0 && !NamedGroup(entry)) {
            CWidget* separator = MakeSeparator(spares);
            SetScrollY(GetScrollY() + separator->GetHeight() + GetVerticalSpacing());
            // Goes in before the entry does, so that the final order is entry, separator, old
            // first entry.
            InsertChild(separator, 0);
        }
        InsertChild(entry, 0);
    }
    DropSpares(spares);
    m_firstLoaded -= n;
    ReportBatch();
}

int CInfiniteList::UpdateSelf(float seconds)
{
    TakeTemplates();
    if (!m_itemTemplate) return TE_OK;
    if (m_reloadRequested) {
        m_reloadRequested = 0;
        Reload();
        return TE_OK;
    }
    const CRect visible = GetVisibleRect();
    const int page = WindowPage();
    CTorvelArray<CWidget*>& children = GetChildren();
    const int count = children.Count();
    // The window aims at five pages. Past this test there are at least that many children, so the
    // indices count - page and page - 1 below are in range.
    if (count - m_separatorCount < 5 * page) {
        FillInitial(std::min(5 * page, m_entryCount));
    } else if (children.At(count - page) &&
               children.At(count - page)->GetRect().top < visible.bottom) {
        // Reached when the child one page from the end has come above the lower edge of the view,
        // so that new entries are ready before the view runs out of them.
        LoadNext(page);
    } else if (children.At(page - 1) && children.At(page - 1)->GetRect().bottom > visible.top &&
               m_firstLoaded > 0) {
        LoadPrevious(page);
    }
    // Comes last, so that the grid works on the window as it now stands.
    const int status = CGridLayout::UpdateSelf(seconds);
    if (status != TE_OK) return ReportError(status);
    return TE_OK;
}
