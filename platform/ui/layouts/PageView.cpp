/*
 * Shows one child at a time as a page, chosen by index, path or history. Switching only changes
 * m_current and may start a transition; once no transition runs, UpdateSelf makes the current page
 * the visible one and refreshes the page buttons. The history holds child indices with the newest
 * last and is bounded by m_historySize. A size of zero or less turns off the history, the back
 * commands and the transitions.
 */
#include "platform/ui/layouts/PageView.h"

#include "platform/ui/widgets/PageButton.h"
#include "platform/ui/layouts/Transition.h"

#include <cmath>

namespace {
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
} // namespace

CPageView::~CPageView() { delete m_pending; }

CWidget* CPageView::PageAt(int index)
{
    CTorvelArray<CWidget*>& children = GetChildren();
    return index >= 0 && index < children.Count() ? children.At(index) : nullptr;
}

CWidget* CPageView::GetCurrentPage() { return PageAt(m_current); }
CWidget* CPageView::GetPreviousPage() { return PageAt(m_previous); }

int CPageView::IndexOfPage(CWidget* widget)
{
    CTorvelArray<CWidget*>& children = GetChildren();
    for (int i = 0; i < children.Count(); ++i)
        if (children.At(i) == widget) return i;
    return -1;
}

// ShowPage and GoBack start a transition only while this widget is found and visible; otherwise
// the page changes without one.
bool CPageView::MenuRootVisible()
{
    CWidget* root = FindByPath(CTorvelString(L"<menu_root"));
    return root && root->IsVisible();
}

// --- coordinates --------------------------------------------------------------------------

void CPageView::LocalToParent(int& x, int& y) const
{
    CLayout::LocalToParent(x, y);
    // Rounds to the nearest pixel with halves going up: 2.5 becomes 3 and -2.5 becomes -2.
    // ParentToLocal must round the same way, or the two would not undo each other.
    const int shift = static_cast<int>(std::floor(GetOffset() + 0.5f));
    x += shift;
    y += shift;
}

void CPageView::ParentToLocal(int& x, int& y) const
{
    CLayout::ParentToLocal(x, y);
    const int shift = static_cast<int>(std::floor(GetOffset() + 0.5f));
    x -= shift;
    y -= shift;
}

// --- switching ----------------------------------------------------------------------------

void CPageView::ShowPage(int index, int animate)
{
    if (index == m_current) return;
    m_previous = m_current;
    m_current = index;
    if (m_historySize <= 0) return;
    PushHistory(index);
    // Page 0 is never animated in from here, but its place in the history is already recorded.
    if (!animate || index < 1 || !MenuRootVisible()) return;
    CWidget* from = PageAt(m_previous);
    CWidget* to = PageAt(m_current);
    if (!from || !to) return;
    // A transition still running is finished before the next one takes over the pages.
    if (IsRunning()) FinishAll();
    Start(UI_TRANSITION_IN, from, to);
}

void CPageView::PushHistory(int index)
{
    // When full, the oldest entry makes room: with size 3, pushing 4 onto 0, 1, 2 leaves 1, 2, 4.
    if (m_history.Count() >= m_historySize && m_history.Count() > 0) m_history.RemoveAt(0);
    m_history.SetAt(m_history.Count(), index);
}

// Takes either a page path or a back command. With the keyword :back, the bare word goes back one
// page, ":back:#2" goes back two and ":back:name" returns to the page of that name. A path that
// leads to no direct child returns null and leaves the page as it is.
CWidget* CPageView::Navigate(const CTorvelString& path)
{
    if (m_historySize > 0 && !m_backKeyword.IsEmpty() && path.StartsWith(m_backKeyword)) {
        if (path.Compare(m_backKeyword) == 0) {
            GoBack(1);
            return GetCurrentPage();
        }
        CTorvelString rest(path, m_backKeyword.Length(), path.Length() - m_backKeyword.Length());
        if (rest.Length() > 0 && rest.Data()[0] == u':') {
            int end = 1;
            while (end < rest.Length() && !IsSpace(rest.Data()[end])) ++end;
            rest = CTorvelString(rest, 1, end - 1);
        }
        const int hash = rest.FindChar(u'#');
        if (hash >= 0) {
            // Only '#' and a decimal number counts.
            const char16_t* s = rest.Data();
            int n = 0;
            bool digits = hash == 0 && rest.Length() > 1;
            for (int i = 1; digits && i < rest.Length(); ++i) {
                if (s[i] < u'0' || s[i] > u'9')
                    digits = false;
                else if (n < 100000)
                    n = n * 10 + (s[i] - u'0');
            }
            if (digits && n >= 1) GoBack(n);
        } else if (!rest.IsEmpty()) {
            GoBackTo(rest);
        }
        return GetCurrentPage();
    }
    CWidget* target = FindByPath(path);
    const int index = target ? IndexOfPage(target) : -1;
    if (index < 0) return nullptr;
    ShowPage(index, 1);
    return GetCurrentPage();
}

void CPageView::GoBack(int count)
{
    if (m_historySize <= 0) return;
    if (count < 0) count = 0;
    for (int i = 0; i < count; ++i) {
        // The newest entry is the current page, so removing it uncovers the target: 0, 3, 5 with a
        // count of 1 becomes 0, 3 and leads to page 3.
        if (m_history.Count() >= 2) {
            m_history.RemoveAt(m_history.Count() - 1);
            continue;
        }
        // Past the start of the history page 0 is the only entry left, so a later back
        // neither repeats it nor returns to a page the history had dropped.
        ClearHistory();
        // ShowPage does nothing for the page already current, so the history entry is added
        // directly.
        if (m_current == 0)
            PushHistory(0);
        else
            ShowPage(0, 1);
        return;
    }
    if (m_history.Count() == 0) return;
    const int target = m_history.At(m_history.Count() - 1);
    CWidget* from = GetCurrentPage();
    CWidget* to = PageAt(target);
    if (from && to && from != to && IsVisible() && MenuRootVisible()) {
        if (IsRunning()) FinishAll();
        Start(UI_TRANSITION_OUT, from, to);
    }
    m_current = target;
}

void CPageView::GoBackTo(const CTorvelString& name)
{
    if (m_historySize <= 0) return;
    if (m_history.Count() == 0) {
        GoBack(1);
        Navigate(name);
        return;
    }
    for (int i = 0; i < m_history.Count(); ++i) {
        CWidget* page = PageAt(m_history.At(i));
        if (!page || page->GetName().Compare(name) != 0) continue;
        // Leaves one entry above the match for GoBack to remove. With history 0, 3, 5, 7 and a
        // return to page 3, entry 7 is dropped here, then GoBack removes 5 and shows 3.
        while (m_history.Count() > i + 2) {
            CWidget* gone = PageAt(m_history.At(m_history.Count() - 1));
            m_history.RemoveAt(m_history.Count() - 1);
            if (gone) gone->SetVisible(0);
        }
        // Going back to the page already shown leaves it where it is.
        if (m_history.Count() == i + 1) return;
        GoBack(1);
        return;
    }
    // A name not in the history takes the place of the current page: from 0, 3, 5 a move to page 6
    // gives 0, 3, 6.
    GoBack(1);
    Navigate(name);
}

// --- layout and buttons -------------------------------------------------------------------

void CPageView::LayoutPages()
{
    const CRect client = GetClientRect();
    // Hidden pages are sized as well, so they fit when they are shown. The buttons come last
    // because their state is read from the pages' visibility.
    CTorvelArray<CWidget*>& children = GetChildren();
    for (int i = 0; i < children.Count(); ++i)
        if (CWidget* c = children.At(i)) c->SetRect(client);
    for (int i = 0; i < children.Count(); ++i)
        if (CWidget* c = children.At(i)) c->SetVisible(i == m_current);
    RefreshButtons();
}

void CPageView::RefreshButtons()
{
    for (int i = 0; i < m_buttons.Count(); ++i) {
        CPageButton* button = m_buttons.At(i);
        if (!button) continue;
        CWidget* page = FindByPath(button->GetPage());
        button->SetState(page && page->IsVisible() ? 1 : 0);
    }
}

void CPageView::RegisterPageButton(CPageButton* button)
{
    // The buttons are kept sorted by address, since UnregisterPageButton finds them by binary
    // search and would miss one out of order.
    int at = 0;
    while (at < m_buttons.Count() && m_buttons.At(at) < button) ++at;
    m_buttons.InsertAt(at, button);
    RefreshButtons();
}

void CPageView::UnregisterPageButton(CPageButton* button)
{
    int lo = 0, hi = m_buttons.Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (m_buttons.At(mid) == button) {
            m_buttons.RemoveAt(mid);
            return;
        }
        if (m_buttons.At(mid) < button)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
}

// --- saved state --------------------------------------------------------------------------

void CPageView::SavePages(CTorvelArray<CTorvelString>* list)
{
    // Without a list from the caller, the names are kept in m_pending for a later RestorePages.
    if (!list) {
        delete m_pending;
        m_pending = new CTorvelArray<CTorvelString>;
        list = m_pending;
    }
    list->Free();
    if (m_historySize <= 0) {
        if (CWidget* page = GetCurrentPage()) list->SetAt(list->Count(), page->GetName());
        return;
    }
    for (int i = 0; i < m_history.Count(); ++i)
        if (CWidget* page = PageAt(m_history.At(i))) list->SetAt(list->Count(), page->GetName());
}

void CPageView::RestorePages(CTorvelArray<CTorvelString>* list)
{
    if (!list) list = m_pending;
    if (!list) return;
    // The names are replayed oldest first, so the last one found becomes the current page. Names
    // that no longer lead to a page are skipped.
    ClearHistory();
    for (int i = 0; i < list->Count(); ++i) {
        CWidget* page = FindByPath(list->At(i));
        const int index = page ? IndexOfPage(page) : -1;
        if (index < 0) continue;
        // The page already shown in the new view keeps its place in the history too.
        if (index == m_current && m_historySize > 0)
            PushHistory(index);
        else
            ShowPage(index, 0);
    }
    // Deleted only after the loop, because list may be this same array.
    delete m_pending;
    m_pending = nullptr;
}

void CPageView::SaveState() { SavePages(nullptr); }

void CPageView::RestoreState()
{
    CLayout::RestoreState();
    RestorePages(nullptr);
}

// --- tree and frame -----------------------------------------------------------------------

void CPageView::OnChildAdded(CWidget* child)
{
    // The child is already counted here, so a count of 1 means the first page, which is shown at
    // once; later ones start hidden.
    if (GetChildren().Count() == 1)
        ShowPage(0, 1);
    else if (child)
        child->SetVisible(0);
    CLayout::OnChildAdded(child);
}

void CPageView::OnChildRemoved(CWidget* child) { CLayout::OnChildRemoved(child); }

int CPageView::UpdateSelf(float seconds)
{
    const bool wasRunning = IsRunning();
    CTransitionable::Update(seconds);
    // Tested with the state from before the step, so the frame that ends a transition skips the
    // layout too. Running LayoutPages during a transition would hide the outgoing page and reset
    // the rectangles.
    if (wasRunning) {
        RefreshButtons();
        return TE_OK;
    }
    const int status = CLayout::UpdateSelf(seconds);
    if (status != TE_OK) return ReportError(status);
    LayoutPages();
    return TE_OK;
}

int CPageView::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect)
{
    int status = CLayout::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    status = CTransitionable::Init();
    if (status != TE_OK) return ReportError(status);
    // With -1 the first ShowPage(0) counts as a change and is not ignored.
    m_current = -1;
    m_buttons.Free();
    m_backKeyword = CTorvelString(L":back");
    return TE_OK;
}

void CPageView::Shutdown()
{
    while (m_buttons.Count() > 0) {
        CPageButton* button = m_buttons.At(m_buttons.Count() - 1);
        const int before = m_buttons.Count();
        if (button) button->SetPageView(nullptr);
        // SetPageView may unregister the button and so shorten the array; if it did not, the entry
        // is removed here, so the loop always ends.
        if (m_buttons.Count() == before) m_buttons.RemoveAt(m_buttons.Count() - 1);
    }
    CLayout::Shutdown();
    CTransitionable::Shutdown();
    delete m_pending;
    m_pending = nullptr;
}
