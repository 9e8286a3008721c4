/*
 * Owns a screen's buttons and pages, changes between pages and passes the first touch point to the
 * buttons of the current page. Pages only refer to buttons, which are deleted through m_buttons.
 * Each Update first advances a pending page change, then handles touch if none is pending, and
 * lastly animates the buttons. Render draws the rectangles that Update left behind, so Update has
 * to run first.
 */
#include "game/KibButtonManager.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"
#include "game/GameTables.h"
#include "game/KibButton.h"
#include "game/KibButtonListener.h"
#include "game/KibButtonPage.h"
#include "game/KibGameContext.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "game/KibTouchTable.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFF;

// The buttons of a page that take touches, in its touch order.
bool Touchable(const CKibButton* b) { return b->m_enabled && !b->m_locked; }
} // namespace

CKibButtonManager::~CKibButtonManager() { Clear(); }

void CKibButtonManager::Attach(IKibGameContext* game)
{
    m_game = game;
    // Clearing also forgets the current page, so the SwitchPage below takes effect at once instead
    // of waiting for an old page to hide.
    Clear();
    GetOrCreatePage(KIB_PAGE_LEAVE);
    SwitchPage(KIB_PAGE_LEAVE);
}

CKibButtonPage* CKibButtonManager::FindPage(int id) const
{
    for (int i = 0; i < m_pages.Count(); ++i)
        if (m_pages.At(i)->m_id == id) return m_pages.At(i);
    return nullptr;
}

CKibButtonPage* CKibButtonManager::GetOrCreatePage(int id)
{
    CKibButtonPage* page = FindPage(id);
    if (page) return page;
    page = new CKibButtonPage;
    page->m_id = id;
    m_pages.Add(page);
    return page;
}

CKibButton* CKibButtonManager::FindButton(int id) const
{
    for (int i = 0; i < m_buttons.Count(); ++i)
        if (m_buttons.At(i)->m_id == id) return m_buttons.At(i);
    return nullptr;
}

CKibButton* CKibButtonManager::AddButton(const CTorvelVector2& centre,
                                         const CTorvelVector2& halfSize, int image, int id,
                                         int page)
{
    // Keeps ids unique. Any pointer to an earlier button with this id is invalid afterwards.
    RemoveButton(id);
    CKibButton* b = new CKibButton;
    b->m_game = m_game;
    b->m_centre = centre;
    b->m_baseHalfSize = halfSize;
    b->m_image = image;
    b->m_id = id;
    // While this flag is set Visibility returns 0, so a new button has no size until it is shown.
    b->m_hidden = 1;
    m_buttons.Add(b);
    GetOrCreatePage(page)->Append(b);
    return b;
}

void CKibButtonManager::AddToPage(CKibButton* button, int page)
{
    if (button) GetOrCreatePage(page)->Append(button);
}

void CKibButtonManager::RemoveButton(int id)
{
    // Pages must let go of the button before it is deleted, or their lists would keep a dangling
    // pointer.
    for (int i = 0; i < m_pages.Count(); ++i) m_pages.At(i)->RemoveId(id);
    // Walking backwards lets entries be removed without skipping any.
    for (int i = m_buttons.Count() - 1; i >= 0; --i) {
        CKibButton* b = m_buttons.At(i);
        if (b->m_id != id) continue;
        m_buttons.RemoveAt(i);
        delete b;
    }
}

void CKibButtonManager::SetPageOrders(int page, const int* touchIds, int touchCount,
                                      const int* drawIds, int drawCount)
{
    CKibButtonPage* p = FindPage(page);
    if (!p) return;
    CKibButtonPage::Order(p->m_touchOrder, p->m_members, touchIds, touchCount);
    CKibButtonPage::Order(p->m_drawOrder, p->m_members, drawIds, drawCount);
}

void CKibButtonManager::SwitchPage(int id)
{
    CKibButtonPage* current = FindPage(m_currentPage);
    CKibButtonPage* page = FindPage(id);
    if (current) {
        if (current == page) return;
        // With a page on screen the change is only requested: its buttons start shrinking, and
        // StepPageChange brings in the new page once they are gone.
        current->HideAll();
        m_requestedPage = id;
        return;
    }
    if (page) {
        page->m_allHidden = 0;
        page->ShowAll();
    }
    m_currentPage = m_requestedPage = id;
}

void CKibButtonManager::StepPageChange()
{
    if (m_currentPage == m_requestedPage) return;
    CKibButtonPage* current = FindPage(m_currentPage);
    if (current) {
        // Asked again on each update, so the old page stays current until its last button is
        // hidden.
        current->m_allHidden = current->AreAllHidden();
        if (!current->m_allHidden) return;
    }
    CKibButtonPage* requested = FindPage(m_requestedPage);
    if (requested) {
        requested->m_allHidden = 0;
        requested->ShowAll();
    }
    // The id is taken over even if no such page exists; touch and drawing then do nothing.
    m_currentPage = m_requestedPage;
}

// Covers the buttons of all pages. One already at full scale goes back to idle in its next update,
// and a disabled or locked one goes idle at once.
void CKibButtonManager::ReleaseAll()
{
    for (int i = 0; i < m_buttons.Count(); ++i) {
        CKibButton* b = m_buttons.At(i);
        b->m_pressedInside = 0;
        b->SetPressState(KIB_PRESS_RELEASING);
    }
}

void CKibButtonManager::HandleTouch()
{
    CKibButtonPage* page = FindPage(m_currentPage);
    // A pinch suspends button handling altogether, leaving press states as they are.
    if (!page || g_TouchPoints.m_pinch) return;
    const CKibTouchPoint& point = g_TouchPoints.m_points[0];
    const CTorvelPtrArrayOf<CKibButton>& order = page->m_touchOrder;
    if (point.down && point.pressed) {
        // The first button hit takes the touch, so the touch order decides between overlapping
        // buttons. A press that hits none falls through to ReleaseAll.
        for (int i = 0; i < order.Count(); ++i) {
            CKibButton* b = order.At(i);
            if (!Touchable(b)) continue;
            if (!b->HitTest(point.position)) {
                b->m_pressedInside = 0;
                continue;
            }
            b->m_pressedInside = 1;
            b->SetPressState(KIB_PRESS_PRESSING);
            if (m_listener) m_listener->OnButtonPressed(b);
            if (m_game) m_game->PlaySound(KIB_SOUND_UI_BUTTON_DOWN, 1);
            return;
        }
    }
    if (point.down) {
        for (int i = 0; i < order.Count(); ++i) {
            CKibButton* b = order.At(i);
            if (!Touchable(b)) continue;
            // Holding needs a press that began on this button. Sliding off clears m_pressedInside,
            // so sliding back does not arm it again.
            if (b->HitTest(point.position) && b->m_pressedInside) {
                if (m_listener) m_listener->OnButtonHeld(b);
                return;
            }
            b->m_pressedInside = 0;
            b->SetPressState(KIB_PRESS_RELEASING);
        }
    } else if (point.released) {
        for (int i = 0; i < order.Count(); ++i) {
            CKibButton* b = order.At(i);
            if (!Touchable(b)) continue;
            const int armed =
                b->m_pressState == KIB_PRESS_PRESSING || b->m_pressState == KIB_PRESS_HELD;
            if (b->HitTest(point.position) && b->m_pressedInside && armed) {
                // Set before the callback, because the listener may remove buttons or switch
                // pages; neither b nor the order is read after it.
                b->SetPressState(KIB_PRESS_RELEASING);
                if (m_listener) m_listener->OnButtonClicked(b);
                if (m_game) m_game->PlaySound(KIB_SOUND_UI_BUTTON_UP, 1);
                return;
            }
        }
    }
    ReleaseAll();
}

void CKibButtonManager::Update(float seconds)
{
    StepPageChange();
    // Touch is ignored during a page change, so a shrinking button cannot be clicked.
    if (m_currentPage == m_requestedPage) HandleTouch();
    for (int i = 0; i < m_buttons.Count(); ++i) m_buttons.At(i)->Update(seconds);
}

void CKibButtonManager::Render()
{
    CKibButtonPage* page = FindPage(m_currentPage);
    ITorvelGraphicsContext* gc = m_game ? m_game->GetGraphicsContext() : nullptr;
    if (!page || !gc) return;
    const float w = static_cast<float>(gc->GetWidth());
    const float h = static_cast<float>(gc->GetHeight());
    if (w <= 0.0f || h <= 0.0f) return;
    for (int i = 0; i < page->m_drawOrder.Count(); ++i) {
        const CKibButton* b = page->m_drawOrder.At(i);
        // Disabled buttons are not drawn at all, while locked ones still are.
        if (!b->m_enabled) continue;
        CTorvelSurface* image = m_game->GetImage(b->m_image);
        if (!image) continue;
        const CRectF& r = b->m_drawRect;
        // The blit takes fractions of the target: a left edge of 240 on a width of 480 becomes
        // 0.5.
        const CRectF dest{r.left / w, r.top / h, r.right / w, r.bottom / h};
        // A draw that fails leaves this frame without it; the next frame draws again.
        (void)gc->StretchBlitTintedNormalized(&dest, image, nullptr, kWhite, TE_BLT_ALPHA);
    }
}

void CKibButtonManager::Clear()
{
    // A button may be listed on several pages, so deleting through m_buttons frees each one once.
    for (int i = 0; i < m_buttons.Count(); ++i) delete m_buttons.At(i);
    m_buttons.Clear();
    for (int i = 0; i < m_pages.Count(); ++i) delete m_pages.At(i);
    m_pages.Clear();
    m_currentPage = KIB_PAGE_NO_CURRENT;
    m_requestedPage = KIB_PAGE_NO_REQUEST;
}

namespace {
// The callback must not add or remove buttons, since the list is walked live.
template <class F>
void ForEach(const CTorvelPtrArrayOf<CKibButton>& buttons, F f)
{
    for (int i = 0; i < buttons.Count(); ++i) f(buttons.At(i));
}
} // namespace

// Makes each button enabled and unlocked again but leaves its show or hide progress alone.
void CKibButtonManager::ResetAll()
{
    ForEach(m_buttons, [](CKibButton* b) { b->Reset(); });
}
// Unlike DisableAll, this keeps the buttons visible, and a pressed one eases back to full scale
// instead of snapping.
void CKibButtonManager::LockAll()
{
    ForEach(m_buttons, [](CKibButton* b) { b->m_locked = 1; });
}
void CKibButtonManager::UnlockAll()
{
    ForEach(m_buttons, [](CKibButton* b) { b->m_locked = 0; });
}
void CKibButtonManager::EnableAll()
{
    ForEach(m_buttons, [](CKibButton* b) { b->SetEnabled(1); });
}
void CKibButtonManager::DisableAll()
{
    ForEach(m_buttons, [](CKibButton* b) { b->SetEnabled(0); });
}
void CKibButtonManager::ShowAll()
{
    ForEach(m_buttons, [](CKibButton* b) { b->Show(); });
}
// Acts on the buttons of all pages and leaves the current page id as it is, so it is no substitute
// for SwitchPage.
void CKibButtonManager::HideAll()
{
    ForEach(m_buttons, [](CKibButton* b) { b->Hide(); });
}
