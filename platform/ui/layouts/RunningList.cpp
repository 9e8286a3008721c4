/*
 * Feeds widgets into a single-column grid from one end and drops them from the other. AddItem
 * names the widget, inserts it, trims the list through RemoveOldest and then scrolls; which end is
 * new depends on the newest-at-bottom flag, and RemoveOldest reads the same flag to find the
 * opposite end. UpdateSelf waits for the layout's template child, takes it out of the list and
 * keeps it as an owned widget until Shutdown.
 */
#include "platform/ui/layouts/RunningList.h"

#include "engine/runtime/TorvelOwned.h"

void CRunningList::AddItem(CWidget* widget)
{
    if (!widget) return;
    // The counter is not reset by Clear, so names go on rising: after items 1 to 5 and a Clear,
    // the next is 6.
    ++m_counter;
    CTorvelString name;
    name.SetInt(m_counter);
    widget->SetName(name);
    if (m_newestAtBottom) {
        AddChild(widget);
        CWidget* parent = GetParent();
        if (parent && GetHeight() < parent->GetHeight()) {
            CRect r = GetRect();
            // While shorter than its parent, the list grows upwards with its bottom edge fixed. An
            // item 20 high with a spacing of 4 moves the top up by 24.
            r.top -= widget->GetHeight() + GetVerticalSpacing();
            SetRect(r);
        }
    } else {
        InsertChild(widget, 0);
    }
    // The newest item counts: the list never holds more than the maximum.
    while (m_maximum > 0 && GetChildren().Count() > m_maximum) RemoveOldest();
    if (m_autoscroll) {
        if (m_newestAtBottom)
            ScrollTo(0, GetRect().bottom, 0.0f);
        else
            ScrollTo(0, 0, m_autoscrollTime);
    }
}

void CRunningList::RemoveOldest()
{
    CTorvelArray<CWidget*>& children = GetChildren();
    if (children.Count() == 0) return;
    CWidget* oldest;
    if (m_newestAtBottom) {
        oldest = children.At(0);
        // Everything below moves up by the item and the gap after it.
        if (oldest) SetScrollY(GetScrollY() - (oldest->GetHeight() + GetVerticalSpacing()));
    } else {
        oldest = children.At(children.Count() - 1);
    }
    // Gone from the tree either way.
    if (oldest) (void)DeleteChild(oldest);
}

void CRunningList::Clear()
{
    CTorvelArray<CWidget*>& children = GetChildren();
    while (children.Count() > 0) {
        CWidget* last = children.At(children.Count() - 1);
        // An entry that is null or cannot be deleted is taken out of the array directly, otherwise
        // this loop would never end.
        if (!last || !DeleteChild(last)) children.RemoveAt(children.Count() - 1);
    }
    if (m_newestAtBottom) {
        CRect r = GetRect();
        // Shrinks the list back to two spacings in height with the bottom edge kept, so AddItem
        // can grow it upwards again.
        r.top = r.bottom - 2 * GetVerticalSpacing();
        SetRect(r);
    }
    ScrollTo(0, 0, 0.0f);
}

int CRunningList::UpdateSelf(float seconds)
{
    if (m_templatePending) {
        // The search is repeated on each update until the template turns up. Detaching it keeps it
        // from being shown or counted as an item.
        CWidget* found = DetachByName(CTorvelString(L"item_template"));
        if (found) {
            if (m_template) {
                m_template->Shutdown();
                delete m_template;
            }
            m_template = found;
            m_templatePending = 0;
            // Items present before the template was found are discarded here.
            Clear();
        }
    }
    const int status = CGridLayout::UpdateSelf(seconds);
    if (status != TE_OK) return ReportError(status);
    return TE_OK;
}

int CRunningList::Init(IUIApplication* application, IUIResourceManager* resources,
                       const CRect& rect)
{
    const int status = CGridLayout::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    SetLayoutMode(UI_GRID_MODE_LIST);
    SetColumns(1);
    SetRows(0);
    return TE_OK;
}

void CRunningList::Shutdown()
{
    // The items go first, while the grid is still alive; the detached template is no longer a
    // child and needs its own release.
    Clear();
    DestroyOwned(m_template, &CWidget::Shutdown);
    CGridLayout::Shutdown();
}
