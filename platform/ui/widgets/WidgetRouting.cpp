// Input routing, hit testing, point conversion and lookup of the widget tree.
#include "platform/ui/widgets/Widget.h"

namespace {
// Applies ParentToLocal from the topmost ancestor down to `widget`, however deep the tree.
void DownToLocal(const CWidget* widget, int& x, int& y)
{
    // The recursion climbs first and converts on the way back, so the root's ParentToLocal runs
    // first and the widget's own last. Each conversion expects the coordinates its parent has just
    // produced. Null ends the climb.
    if (!widget) return;
    DownToLocal(widget->GetParent(), x, y);
    widget->ParentToLocal(x, y);
}

// Flags are not passed down to children, so the whole chain of ancestors is tested: one hidden or
// disabled ancestor is enough to refuse.
bool CanTakeInput(const CWidget* widget)
{
    for (const CWidget* w = widget; w; w = w->GetParent())
        if (!w->IsVisible() || !w->IsEnabled()) return false;
    return true;
}
} // namespace

// Goes up from `from` to the root's outer coordinates, then down to this widget, so the two may
// lie in different branches. A null `from` means that the point is already in those outer
// coordinates.
void CWidget::ConvertPoint(const CWidget* from, int& x, int& y) const
{
    for (const CWidget* w = from; w; w = w->GetParent()) w->LocalToParent(x, y);
    DownToLocal(this, x, y);
}

void CWidget::ConvertWidgetPoint(const CWidget* from, const CWidget* to, int& x, int& y)
{
    if (to) to->ConvertPoint(from, x, y);
}

// All four edges count as inside: a client rectangle from 0 to 10 holds both 0 and 10. Neighbours
// may therefore share an edge, and the order of the hit test decides between them.
bool CWidget::ContainsPoint(int x, int y) const
{
    const CRect r = GetClientRect();
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// The point is in this widget's own coordinates, as the children's rectangles are. The search runs
// from the last child to the first because later children are drawn on top, and it answers the
// deepest match.
CWidget* CWidget::HitTestChild(int x, int y)
{
    if (!(m_flags & UI_WIDGET_VISIBLE) || !(m_flags & UI_WIDGET_ENABLED)) return nullptr;
    for (int i = m_children.Count() - 1; i >= 0; --i) {
        CWidget* child = m_children.At(i);
        // Only visibility is tested here. A disabled child finds nothing below itself but can
        // still be the hit, so it covers its siblings underneath and then answers 0 to the event.
        if (!child || !child->IsVisible()) continue;
        const CRect& r = child->m_rect;
        if (x < r.left || x > r.right || y < r.top || y > r.bottom) continue;
        int lx = x, ly = y;
        child->ParentToLocal(lx, ly);
        if (!child->ContainsPoint(lx, ly)) continue;
        if (!child->IsInputStop()) {
            CWidget* hit = child->HitTestChild(lx, ly);
            if (hit) return hit;
        }
        // A transparent child is no target itself: its descendants have had their chance, and the
        // search goes on with the siblings beneath it.
        if (!child->IsTransparent()) return child;
    }
    return nullptr;
}

void CWidget::DropStaleCapture()
{
    CWidget* c = s_capture;
    if (!c || CanTakeInput(c)) return;
    c->OnCancel();
    // OnCancel is virtual and may have cleared the capture or given it to another widget; the
    // comparison leaves a new capture in place.
    if (s_capture == c) s_capture = nullptr;
}

void CWidget::CancelCaptureBelow()
{
    CWidget* c = s_capture;
    if (!c || !c->IsSelfOrAncestor(this)) return;
    c->OnCancel();
    if (s_capture == c) s_capture = nullptr;
}

// The widget that takes an event routed at `self` instead of the normal routing, or null.
#define THORNET_CAPTURE_TARGET(self)                                                               \
    (DropStaleCapture(), (s_capture && !(self)->IsSelfOrAncestor(s_capture)) ? s_capture : nullptr)

// The capture comes first, then a hit test, then this widget's own handler. The capture is passed
// over when it is this widget or an ancestor of it, which ends the redirection and lets a captured
// widget route to its own children.
int CWidget::DispatchPointerDown(int button, int x, int y)
{
    if (!IsVisible() || !IsEnabled()) return 0;
    if (CWidget* c = THORNET_CAPTURE_TARGET(this)) {
        c->ConvertPoint(this, x, y);
        // The captured widget's answer stands, so that a taken press is not passed on to
        // the next tree as well.
        return c->DispatchPointerDown(button, x, y);
    }
    CWidget* hit = IsInputStop() ? nullptr : HitTestChild(x, y);
    if (hit) {
        // The hit may be a deep descendant, not a direct child. Loss is told before gain, and
        // m_activeChild changes after both, so the two handlers still see the old one. Pressing
        // the active child again repeats both calls.
        CWidget* previous = m_activeChild;
        if (previous) previous->OnFocusLost(hit);
        hit->OnFocusGained(previous);
        m_activeChild = hit;
        hit->ConvertPoint(this, x, y);
        return hit->DispatchPointerDown(button, x, y);
    }
    // A press that meets no child takes the focus from the active one. The reference is cleared
    // first, so OnFocusLost already sees no active child here.
    if (m_activeChild) {
        CWidget* previous = m_activeChild;
        m_activeChild = nullptr;
        previous->OnFocusLost(nullptr);
    }
    return OnPointerDown(button, x, y);
}

// Move, up and wheel: the captured widget's answer, else a fresh hit test picks the target.
#define THORNET_ROUTE_POINTER(Dispatch, Handler)                                                   \
    if (!IsVisible() || !IsEnabled()) return 0;                                                    \
    if (CWidget* c = THORNET_CAPTURE_TARGET(this)) {                                               \
        c->ConvertPoint(this, x, y);                                                               \
        return c->Dispatch(first, x, y);                                                           \
    }                                                                                              \
    CWidget* hit = IsInputStop() ? nullptr : HitTestChild(x, y);                                   \
    if (hit) {                                                                                     \
        hit->ConvertPoint(this, x, y);                                                             \
        return hit->Dispatch(first, x, y);                                                         \
    }                                                                                              \
    return Handler(first, x, y);

int CWidget::DispatchPointerMove(int first, int x, int y)
{
    THORNET_ROUTE_POINTER(DispatchPointerMove, OnPointerMove)
}

int CWidget::DispatchPointerUp(int first, int x, int y)
{
    THORNET_ROUTE_POINTER(DispatchPointerUp, OnPointerUp)
}

int CWidget::DispatchWheel(int first, int x, int y)
{
    THORNET_ROUTE_POINTER(DispatchWheel, OnWheel)
}

#undef THORNET_ROUTE_POINTER

// Keys have no position, so they follow the active children that presses have set, down to a
// widget without one. A hidden or disabled active child answers 0, and the key goes no further.
int CWidget::DispatchKeyDown(int key)
{
    if (!IsVisible() || !IsEnabled()) return 0;
    if (CWidget* c = THORNET_CAPTURE_TARGET(this)) return c->DispatchKeyDown(key);
    if (m_activeChild) return m_activeChild->DispatchKeyDown(key);
    return OnKeyDown(key);
}

int CWidget::DispatchChar(int character)
{
    if (!IsVisible() || !IsEnabled()) return 0;
    if (CWidget* c = THORNET_CAPTURE_TARGET(this)) return c->DispatchChar(character);
    if (m_activeChild) return m_activeChild->DispatchChar(character);
    return OnChar(character);
}

// A capture elsewhere receives the cancel alone; otherwise it reaches this whole subtree, hidden
// and disabled widgets included.
void CWidget::DispatchCancel()
{
    if (s_capture && !IsSelfOrAncestor(s_capture)) {
        s_capture->DispatchCancel();
        return;
    }
    OnCancel();
    for (int i = 0; i < m_children.Count(); ++i)
        if (m_children.At(i)) m_children.At(i)->DispatchCancel();
}

#undef THORNET_CAPTURE_TARGET

int CWidget::OnKeyDown(int) { return 0; }
int CWidget::OnChar(int) { return 0; }
int CWidget::OnPointerDown(int, int, int) { return 0; }
int CWidget::OnPointerMove(int, int, int) { return 0; }
int CWidget::OnPointerUp(int, int, int) { return 0; }
int CWidget::OnWheel(int, int, int) { return 0; }
void CWidget::OnFocusGained(CWidget*) {}
void CWidget::OnFocusLost(CWidget*) {}

void CWidget::OnCancel()
{
    CWidget* c = s_capture;
    if (!c) return;
    // Cleared before the call, so that the handler sees no capture. The capture is shared by all
    // widgets, so later OnCancel calls of the same walk find nothing to do.
    s_capture = nullptr;
    c->OnFocusLost(nullptr);
}

// --- lookup -------------------------------------------------------------------------------

CWidget* CWidget::FindChild(const CTorvelString& name, int depth)
{
    // Direct children are compared before any descent, so a near match wins over a deeper one in
    // an earlier branch.
    for (int i = 0; i < m_children.Count(); ++i) {
        CWidget* child = m_children.At(i);
        if (child && child->m_name.Compare(name) == 0) return child;
    }
    // Depth 0 stops at the children and 1 at the grandchildren; -1 moves away from 0 and so covers
    // the whole subtree.
    if (depth == 0) return nullptr;
    for (int i = 0; i < m_children.Count(); ++i) {
        CWidget* child = m_children.At(i);
        if (!child) continue;
        if (CWidget* found = child->FindChild(name, depth - 1)) return found;
    }
    return nullptr;
}

namespace {
enum PathSeparator { SEP_NONE, SEP_DEEP, SEP_CHILD, SEP_ANCESTOR };

// The separator at position i and its length, or SEP_NONE.
int SeparatorAt(const char16_t* s, int length, int i, int* size)
{
    // A separator counts only with a character after it; a trailing one becomes part of the name.
    if (s[i] == u'/' && i + 2 < length && s[i + 1] == u'/') {
        *size = 2;
        return SEP_DEEP;
    }
    if (i + 1 < length && (s[i] == u'/' || s[i] == u'<')) {
        *size = 1;
        return s[i] == u'/' ? SEP_CHILD : SEP_ANCESTOR;
    }
    return SEP_NONE;
}
} // namespace

// `separator` is the one before the name. A null widget gives null again, so one failed step fails
// the rest of the path.
CWidget* CWidget::ResolvePathPart(CWidget* w, const CTorvelString& name, int separator)
{
    if (!w) return nullptr;
    const bool empty = name.IsEmpty();
    const bool self = name.Compare(CTorvelString(L".")) == 0;
    const bool up = name.Compare(CTorvelString(L"..")) == 0;
    switch (separator) {
    case SEP_DEEP:
        if (empty) return nullptr;
        if (self) return w;
        if (up) return w->m_parent;
        return w->FindChild(name, -1);
    case SEP_CHILD:
    case SEP_NONE:
        if (empty) return separator == SEP_CHILD ? w->GetRoot() : w;
        if (self) return w;
        if (up) return w->m_parent;
        return w->FindChild(name, 1);
    case SEP_ANCESTOR:
        for (CWidget* a = w->m_parent; a; a = a->m_parent)
            if (a->m_name.Compare(name) == 0) return a;
        return nullptr;
    default: return nullptr;
    }
}

// Each name is resolved when the separator after it is met. In "a//b<c", "a" is sought among
// children and grandchildren, "b" anywhere below it, and "c" among the ancestors of "b".
CWidget* CWidget::FindByPath(const CTorvelString& path)
{
    const char16_t* s = path.Data();
    const int length = path.Length();
    CWidget* current = this;
    CTorvelString name;
    int pending = SEP_NONE;
    int i = 0;
    int size = 0;
    if (length > 0) {
        const int sep = SeparatorAt(s, length, 0, &size);
        if (sep != SEP_NONE) {
            pending = sep;
            i = size;
        }
    }
    while (i < length) {
        const int sep = SeparatorAt(s, length, i, &size);
        if (sep == SEP_NONE) {
            name.AppendChar(s[i]);
            ++i;
            continue;
        }
        current = ResolvePathPart(current, name, pending);
        pending = sep;
        name.Clear();
        i += size;
    }
    // The last name has no separator after it. It is empty only for an empty path, which answers
    // this widget.
    if (!name.IsEmpty()) current = ResolvePathPart(current, name, pending);
    return current;
}
