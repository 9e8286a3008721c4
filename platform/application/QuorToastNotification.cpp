/*
 * Shows toasts one at a time in a widget tree loaded from a layout. m_timer holds the state:
 * negative means idle, otherwise it is the age of the shown toast in seconds. Show starts a toast
 * or leaves it waiting; Update ages it, places the bar and fetches the next entry when time is up.
 * Build must have loaded the tree first, because ShowEntry fills widgets found there, and
 * m_hitArea and m_background point into it.
 */
#include "platform/application/QuorToastNotification.h"
#include "platform/ui/UIHandled.h"

#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorApplication.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/Widget.h"

#include <cmath>
#include <iterator>

namespace {
constexpr const char* kLayout = "toast-root.xml";

int OnToastClick(CWidget*, TorvelContext context)
{
    // The layout passes the context back as a plain number, so it must be the address of this
    // notification.
    reinterpret_cast<CQuorToastNotification*>(context)->Dismiss();
    return UI_HANDLED;
}
} // namespace

CQuorToastNotification::~CQuorToastNotification()
{
    DropTree();
    ClearQueue();
}

void CQuorToastNotification::ClearQueue()
{
    for (int i = 0; i < m_queue.Count(); ++i) delete m_queue.At(i);
    m_queue.Clear();
}

void CQuorToastNotification::DropTree()
{
    // The two widget pointers lead into the tree, so they are cleared with it; the null hit area
    // then makes ShowEntry and the pointer methods give up early.
    FreeTree();
    m_hitArea = nullptr;
    m_background = nullptr;
}

int CQuorToastNotification::Build(int width, int height)
{
    DropTree();
    static const Handler handlers[] = {{"toast_click", OnToastClick}};
    const int loaded = LoadTree(kLayout, handlers, int(std::size(handlers)), width, height);
    if (loaded != TE_OK) return loaded;
    m_hitArea = FindInTree("toast_hitarea");
    m_background = FindInTree("toast_bg");
    // A toast on screen carries on over the new tree where it was; one not yet updated
    // (timer 0) is on screen too.
    if (m_timer >= 0.0f && m_timer < m_current.seconds) {
        // ShowEntry sets the timer to 0 and assigns m_current, so both are copied first. A 3
        // second toast rebuilt at 1.2 goes on from 1.2. Dismiss empties m_current, whose 0 seconds
        // fail the test above, so a dismissed toast is not filled in again.
        const float timer = m_timer;
        const Entry current = m_current;
        if (ShowEntry(current)) m_timer = timer;
    }
    return TE_OK;
}

int CQuorToastNotification::OnResize(int width, int height)
{
    // A layout that does not build leaves the toast empty.
    (void)Build(width, height);
    return UI_HANDLED;
}

void CQuorToastNotification::Release()
{
    // The timer and m_current are kept, so a later Build can bring back a toast that still has
    // time left.
    ClearQueue();
    DropTree();
}

int CQuorToastNotification::Show(const CTorvelString& text, int kind, float seconds)
{
    // Exactly 0 asks for the default duration.
    if (seconds == 0.0f) seconds = kDefaultSeconds;
    // Only waiting toasts are compared; the text now on screen may be queued again.
    for (int i = 0; i < m_queue.Count(); ++i)
        if ((m_queue.At(i))->text.Compare(text) == 0) return TE_OK;
    Entry* entry = new Entry;
    if (kind == kAchievement)
        entry->text.Format(L"%s\n\nAchievement unlocked!", text);
    else
        entry->text = text;
    entry->seconds = seconds;
    entry->kind = kind;
    m_queue.Add(entry);
    // When idle, the entry just added is shown at once. It sits last, so Count() - 1 is its index,
    // and it can be deleted because ShowEntry keeps a copy.
    if (m_timer < 0.0f) {
        (void)ShowEntry(*entry); // shown or not, the queue moves on
        m_queue.RemoveAt(m_queue.Count() - 1);
        delete entry;
    }
    return TE_OK;
}

int CQuorToastNotification::ShowEntry(const Entry& entry)
{
    CWidget* icons[3] = {FindInTree("toast_icon_message"), FindInTree("toast_icon_challenge"),
                         FindInTree("toast_icon_achievement")};
    // An incomplete tree is refused before any state changes, so an idle timer stays negative.
    if (!m_hitArea || !icons[0] || !icons[1] || !icons[2]) return 0;
    // All icons are hidden first, since the previous toast may have left another one visible.
    for (CWidget* icon : icons) icon->SetVisible(0);
    if (entry.kind == kMessage)
        icons[0]->SetVisible(1);
    else if (entry.kind == kChallenge || entry.kind == kChallengeReceived)
        icons[1]->SetVisible(1);
    else if (entry.kind == kAchievement)
        icons[2]->SetVisible(1);
    if (CTextWidget* message = CTextWidget::Cast(FindInTree("toast_message")))
        message->SetText(entry.text);
    m_duration = entry.seconds;
    m_shownKind = entry.kind;
    m_showing = 1;
    m_timer = 0.0f;
    m_current = entry;
    return TE_OK;
}

void CQuorToastNotification::Update(float seconds)
{
    if (m_timer < 0.0f) return;
    m_timer += seconds;
    // A child that fails its step keeps its last state.
    if (m_root) (void)m_root->Update(seconds);
    const float t = m_timer, d = m_duration;
    if (t >= d) {
        // The state goes back to idle before the next entry is tried, so an entry that cannot be
        // shown leaves no stale toast behind.
        m_timer = -1.0f;
        m_dismissed = 0;
        m_showing = 0;
        m_current = Entry{};
        if (m_queue.Count() > 0) {
            Entry* next = m_queue.At(0);
            // The entry leaves the queue before it is shown, and ownership passes to this block.
            // Its bar is first placed by the next Update.
            m_queue.RemoveAt(0);
            (void)ShowEntry(*next); // shown or not, the queue moves on
            delete next;
        }
        return;
    }
    if (!m_hitArea || !m_hitArea->GetParent()) return;
    // The bar's top edge moves between the parent's bottom and one bar height above it. With
    // bottom 480, height 80 and duration 3, y is 440 at 0.25 s, 400 from 0.5 to 2.5 s, and 440
    // again at 2.75 s. The factor 2 is 1 / kSlideSeconds, so the two must change together; adding
    // 0.5 before floor rounds to the nearest pixel.
    const float h = (float)m_hitArea->GetHeight();
    const float bottom = (float)m_hitArea->GetParent()->GetClientRect().bottom;
    float y;
    if (t <= kSlideSeconds)
        y = std::floor(bottom - 2.0f * t * h + 0.5f);
    else if (t <= d - kSlideSeconds)
        y = bottom - h;
    else
        y = std::floor(bottom - h * (1.0f - 2.0f * (t - (d - kSlideSeconds))) + 0.5f);
    const int x = m_hitArea->GetRect().left;
    m_hitArea->SetPosition(x, (int)y);
    if (m_background) m_background->SetPosition(x, (int)y);
}

void CQuorToastNotification::Dismiss()
{
    // Jumps to the start of the slide out: a 3 second toast clicked at 1.0 continues from 2.5. One
    // already sliding away is not set back.
    if (!m_dismissed && m_timer < m_duration - kSlideSeconds) {
        m_timer = m_duration - kSlideSeconds;
        m_dismissed = 1;
    }
    m_current = Entry{};
}

void CQuorToastNotification::Drop(int kind)
{
    // Walking backwards keeps the indices still to be visited valid after a removal.
    for (int i = m_queue.Count() - 1; i >= 0; --i) {
        Entry* entry = m_queue.At(i);
        if (entry->kind != kind) continue;
        m_queue.RemoveAt(i);
        delete entry;
    }
    if (m_timer < 0.0f || m_shownKind != kind) return;
    Dismiss();
    m_shownKind = 0;
}

void CQuorToastNotification::Render()
{
    if (m_timer < 0.0f || !m_root || !m_application) return;
    // A visible toast counts as activity on every frame drawn.
    m_application->ResetIdleTimer();
    RenderTree();
}

int CQuorToastNotification::OnPointerDown(int button, int x, int y)
{
    if (m_timer < 0.0f || !m_root || !m_hitArea) return 0;
    m_root->ParentToLocal(x, y);
    return m_root->DispatchPointerDown(button, x, y);
}

int CQuorToastNotification::OnPointerUp(int button, int x, int y)
{
    if (m_timer < 0.0f || !m_root || !m_hitArea) return 0;
    // ParentToLocal changes x and y in place, so the original point is kept for the hit test. The
    // result tells whether the point lies on the bar, whatever the tree answered.
    int lx = x, ly = y;
    m_root->ParentToLocal(x, y);
    m_root->DispatchPointerUp(button, x, y);
    CWidget::ConvertWidgetPoint(nullptr, m_hitArea, lx, ly);
    return m_hitArea->ContainsPoint(lx, ly) ? 1 : 0;
}

int CQuorToastNotification::OnPointerMove(int button, int x, int y)
{
    if (m_timer < 0.0f || !m_root || !m_hitArea) return 0;
    int lx = x, ly = y;
    m_root->ParentToLocal(x, y);
    m_root->DispatchPointerMove(button, x, y);
    CWidget::ConvertWidgetPoint(nullptr, m_hitArea, lx, ly);
    return m_hitArea->ContainsPoint(lx, ly) ? 1 : 0;
}
