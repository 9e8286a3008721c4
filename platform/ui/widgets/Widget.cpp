/*
 * Implements the widget tree: links between parents and children, geometry, drawing, updating,
 * copying and teardown. Rectangles are relative to the parent, and Draw adds up the offsets on its
 * way down. Update and Draw handle the widget itself first, then its children in list order, and
 * stop at the first failure. A parent owns its children: Shutdown frees them, the destructor does
 * not, so Shutdown has to come before delete. The capture is one static pointer shared by all
 * widgets and is cleared when its holder is moved, shut down or destroyed.
 */
#include "platform/ui/widgets/Widget.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "platform/ui/actions/UIActionSequence.h"
#include "platform/ui/widgets/UIOwnedObjects.h"
#include "platform/ui/UIResourceManager.h"

#include <cstdio>

CWidget* CWidget::s_capture = nullptr;
CWidget* CWidget::s_secondary = nullptr;

CWidget::CWidget() = default;

CWidget::~CWidget()
{
    // A widget deleted without leaving its parent's list must not stay named anywhere.
    ForgetActive(this);
    if (s_capture == this) s_capture = nullptr;
    UIActionSequence::ForgetWidget(this);
    // Shutdown sets this to null after its own delete, so the name is freed once whether or not
    // Shutdown ran.
    delete m_uniqueName;
}

// Rectangles that do not meet give an empty one, not a reversed one: for 0 to 10 against 20 to 30,
// left becomes 20 and right 10, and right is then raised to 20.
CRect CWidget::ClipWithin(const CRect& clip, const CRect& r)
{
    CRect within;
    within.Set(clip.left > r.left ? clip.left : r.left, clip.top > r.top ? clip.top : r.top,
               clip.right < r.right ? clip.right : r.right,
               clip.bottom < r.bottom ? clip.bottom : r.bottom);
    if (within.right < within.left) within.right = within.left;
    if (within.bottom < within.top) within.bottom = within.top;
    return within;
}

// Hands the code back so that a caller can report and return in one step. Each level of the tree
// reports again, so a failure two levels below the root prints three times.
int CWidget::ReportError(int code)
{
    std::fprintf(stderr, "ERROR: %u\n", static_cast<unsigned>(code));
    return code;
}

bool CWidget::IsKindOf(const CWidgetType* type) const
{
    return CWidgetType::IsSameOrDerived(GetType(), type) != 0;
}

void CWidget::SetVisible(int visible)
{
    // Only the lowest bit counts, so 2 hides the widget. The comparison below relies on
    // UI_WIDGET_VISIBLE being that same bit. An unchanged value returns early, which keeps the
    // show and hide callbacks to real changes.
    const int v = visible & 1;
    if (v == (m_flags & UI_WIDGET_VISIBLE)) return;
    SetFlag(UI_WIDGET_VISIBLE, v);
    // A gesture held below a widget that is hidden would keep the capture for good.
    if (!v) CancelCaptureBelow();
    OnVisibilityChanged(v);
}

CRect CWidget::GetClientRect() const
{
    CRect r;
    r.Set(0, 0, GetWidth(), GetHeight());
    return r;
}

void CWidget::ParentToLocal(int& x, int& y) const
{
    x -= m_rect.left;
    y -= m_rect.top;
}

void CWidget::LocalToParent(int& x, int& y) const
{
    x += m_rect.left;
    y += m_rect.top;
}

void CWidget::NotifyGeometryChanged(CWidget* child, const CRect& rect)
{
    // Each ancestor in turn gets the widget that changed, not its own direct child, and the
    // rectangle stays relative to that widget's parent.
    OnChildGeometryChanged(child, rect);
    if (m_parent) m_parent->NotifyGeometryChanged(child, rect);
}

// --- traversals ---------------------------------------------------------------------------

int CWidget::Update(float seconds)
{
    // A hidden widget holds up its whole subtree, whatever the flags of the children say.
    if (!(m_flags & UI_WIDGET_VISIBLE)) return TE_OK;
    int status = UpdateSelf(seconds);
    // Callbacks may change the tree: the count is read again after every child.
    for (int i = 0; status == TE_OK && i < m_children.Count(); ++i) {
        CWidget* child = m_children.At(i);
        if (child) status = child->Update(seconds);
    }
    if (status != TE_OK) ReportError(status);
    return status;
}

// The rectangle is this widget's place in the target's coordinates, already offset by all its
// ancestors.
int CWidget::Draw(ITorvelGraphicsContext* context, const CRect& r)
{
    if (!(m_flags & UI_WIDGET_VISIBLE)) return TE_OK;
    int status = DrawSelf(context, r);
    if (status != TE_OK) return ReportError(status);
    for (int i = 0; i < m_children.Count(); ++i) {
        CWidget* child = m_children.At(i);
        if (!child || !child->IsVisible()) continue;
        const CRect& cr = child->m_rect;
        CRect c;
        // With this widget at 100,50, a child at 10,5 to 30,25 lands at 110,55 to 130,75.
        c.Set(r.left + cr.left, r.top + cr.top, r.left + cr.right, r.top + cr.bottom);
        if (c.right < r.left || c.left > r.right || c.bottom < r.top || c.top > r.bottom) continue;
        CRect saved;
        context->GetClipRect(&saved);
        // Children are cut to this widget's rectangle. Its own DrawSelf ran before this and is
        // bound only by the clip the caller had set.
        const CRect clip = ClipWithin(saved, r);
        context->SetClipRect(&clip);
        status = child->Draw(context, c);
        // Put back before the status is looked at, so a child that fails does not leave its
        // narrowed clip behind.
        context->SetClipRect(&saved);
        if (status != TE_OK) return ReportError(status);
    }
    return TE_OK;
}

// Adds no ancestor offsets, so the position is right for a widget whose rectangle is already in
// the target's coordinates, such as a root.
int CWidget::Render(ITorvelGraphicsContext* context) { return Draw(context, m_rect); }

int CWidget::DrawSelf(ITorvelGraphicsContext*, const CRect&) { return TE_OK; }
int CWidget::UpdateSelf(float) { return TE_OK; }

// --- geometry -----------------------------------------------------------------------------

void CWidget::SetRect(const CRect& rect)
{
    if (rect.left == m_rect.left && rect.top == m_rect.top && rect.right == m_rect.right &&
        rect.bottom == m_rect.bottom)
        return;
    const CRect old = m_rect;
    m_rect = rect;
    OnRectChanged(old, m_rect);
    if (m_parent) m_parent->NotifyGeometryChanged(this, m_rect);
}

void CWidget::SetPosition(int x, int y)
{
    const CRect old = m_rect;
    // Keeps the size: moving a widget that spans 10 to 40 to x 100 makes it span 100 to 130.
    m_rect.Set(x, y, x + old.right - old.left, y + old.bottom - old.top);
    OnRectChanged(old, m_rect);
}

void CWidget::OnRectChanged(const CRect&, const CRect&) {}
void CWidget::OnChildGeometryChanged(CWidget*, const CRect&) {}
void CWidget::OnChildAdded(CWidget*) {}
void CWidget::OnChildRemoved(CWidget*) {}

// --- tree links ---------------------------------------------------------------------------

void CWidget::SetParent(CWidget* parent)
{
    // RemoveChild and InsertChild both come through here, so a widget loses its capture whenever
    // it changes place in the tree.
    if (s_capture == this) s_capture = nullptr;
    m_parent = parent;
}

CWidget* CWidget::GetRoot()
{
    CWidget* w = this;
    while (w->m_parent) w = w->m_parent;
    return w;
}

bool CWidget::IsSelfOrAncestor(const CWidget* widget) const
{
    for (const CWidget* w = this; w; w = w->m_parent)
        if (w == widget) return true;
    return false;
}

CWidget* CWidget::FindAncestorOfType(const CWidgetType* type) const
{
    for (CWidget* w = m_parent; w; w = w->m_parent)
        if (w->IsKindOf(type)) return w;
    return nullptr;
}

CExpandable* CWidget::FindAncestorExpandable() const
{
    // The expandable class is built on the button elsewhere; its descriptor is known here.
    return reinterpret_cast<CExpandable*>(FindAncestorOfType(UIWidgetTypes::Expandable()));
}

CInfiniteList* CWidget::FindAncestorInfiniteList() const
{
    // The cast leaves the address unchanged, so it relies on the CWidget part lying at the very
    // start of the list object.
    return reinterpret_cast<CInfiniteList*>(FindAncestorOfType(UIWidgetTypes::InfiniteList()));
}

void CWidget::ForgetActive(const CWidget* gone)
{
    // An active child may sit several levels down, so each ancestor checks whether its own lies at
    // or below the widget that goes. The climb needs the parent links and must run before they are
    // cut.
    for (CWidget* a = m_parent; a; a = a->m_parent)
        if (a->m_activeChild && a->m_activeChild->IsSelfOrAncestor(gone))
            a->m_activeChild = nullptr;
    // A widget that leaves keeps its own active child, since that one goes along with it.
    if (gone == this) return;
    if (m_activeChild && m_activeChild->IsSelfOrAncestor(gone)) m_activeChild = nullptr;
}

void CWidget::SetUniqueName(const CTorvelString& name)
{
    // The first name stays; later calls and empty names change nothing.
    if (m_uniqueName || name.IsEmpty()) return;
    m_uniqueName = new CTorvelHashedString(name);
}

// --- children -----------------------------------------------------------------------------

void CWidget::AddChild(CWidget* widget) { InsertChild(widget, m_children.Count()); }

void CWidget::InsertChild(CWidget* widget, int index)
{
    if (!widget || widget == this) return;
    // A widget never becomes a child of its own descendant: that would make a cycle.
    if (IsSelfOrAncestor(widget)) return;
    // Gone from the tree either way.
    if (widget->m_parent) (void)widget->m_parent->RemoveChild(widget);
    if (index < 0) index = 0;
    // Checked after the removal above, which may have shortened this same list. Re-adding one of
    // three children asks for index 3, finds two left and ends up at 2, the end.
    if (index > m_children.Count()) index = m_children.Count();
    m_children.InsertAt(index, widget);
    widget->SetParent(this);
    // Comes last, so an override finds the child in the list with its parent set.
    OnChildAdded(widget);
}

int CWidget::RemoveChild(CWidget* widget)
{
    for (int i = 0; i < m_children.Count(); ++i) {
        if (m_children.At(i) != widget) continue;
        // Has to come before SetParent clears the link that ForgetActive climbs.
        widget->ForgetActive(widget);
        m_children.RemoveAt(i);
        widget->SetParent(nullptr);
        OnChildRemoved(widget);
        return TE_OK;
    }
    // Callers test the result as true or false, so TE_OK must not be zero. After a success the
    // caller holds the widget and has to free it or place it elsewhere.
    return 0;
}

int CWidget::DeleteChild(CWidget* widget)
{
    if (!RemoveChild(widget)) return 0;
    widget->Shutdown();
    delete widget;
    return TE_OK;
}

int CWidget::RemoveChildByName(const CTorvelString& name)
{
    // All direct children are compared before any subtree is searched, so a direct child wins over
    // a deeper widget of the same name. Among subtrees the earlier one wins.
    for (int i = 0; i < m_children.Count(); ++i) {
        CWidget* child = m_children.At(i);
        if (child && child->m_name.Compare(name) == 0) return RemoveChild(child);
    }
    for (int i = 0; i < m_children.Count(); ++i) {
        CWidget* child = m_children.At(i);
        if (child && child->RemoveChildByName(name)) return TE_OK;
    }
    return 0;
}

CWidget* CWidget::DetachByName(const CTorvelString& name)
{
    CWidget* found = FindChild(name, -1);
    if (!found) return nullptr;
    // Gone from the tree either way.
    if (found->m_parent) (void)found->m_parent->RemoveChild(found);
    // A widget without children is returned itself. Otherwise it serves as a wrapper: of its
    // children A and B, A is returned and B is freed with the wrapper. The caller owns what it
    // gets.
    if (found->m_children.Count() == 0) return found;
    CWidget* first = found->m_children.At(0);
    // Gone from the tree either way.
    (void)found->RemoveChild(first);
    found->Shutdown();
    delete found;
    return first;
}

void CWidget::ReloadLocalizedTexts()
{
    for (int i = 0; i < m_children.Count(); ++i)
        if (m_children.At(i)) m_children.At(i)->ReloadLocalizedTexts();
}

void CWidget::RestoreState()
{
    for (int i = 0; i < m_children.Count(); ++i)
        if (m_children.At(i)) m_children.At(i)->RestoreState();
}

void CWidget::OnVisibilityChanged(int visible)
{
    // The widget's own callback runs before those of its children. Children hidden by their own
    // flag are passed over, since nothing changes for them, and no child's flag is altered.
    if (visible) {
        if (m_onShow.function) m_onShow.function(this, m_onShow.context);
    } else if (m_onHide.function) {
        m_onHide.function(this, m_onHide.context);
    }
    for (int i = 0; i < m_children.Count(); ++i) {
        CWidget* child = m_children.At(i);
        if (child && child->IsVisible()) child->OnVisibilityChanged(visible);
    }
}

// --- life cycle ---------------------------------------------------------------------------

int CWidget::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect)
{
    m_application = application;
    m_resources = resources;
    m_activeChild = nullptr;
    // SetRect may call an OnRectChanged override, which already finds the application and
    // resources set but the flags, name and user data not yet reset.
    SetRect(rect);
    m_flags = UI_WIDGET_VISIBLE | UI_WIDGET_ENABLED;
    // A name given before Init is lost, so it has to be set afterwards.
    m_name.Clear();
    m_userData = 0;
    if (m_onStartup.function) m_onStartup.function(this, m_onStartup.context);
    return TE_OK;
}

void CWidget::Shutdown()
{
    // Runs first, while the children and the application can still be reached.
    if (m_onShutdown.function) m_onShutdown.function(this, m_onShutdown.context);
    if (s_capture == this) s_capture = nullptr;
    UIActionSequence::ForgetWidget(this);
    for (int i = 0; i < m_children.Count(); ++i) {
        CWidget* child = m_children.At(i);
        if (!child) continue;
        ForgetActive(child);
        child->Shutdown();
        delete child;
        // The child's callbacks may have changed the list; its slot is cleared either way.
        for (int j = 0; j < m_children.Count(); ++j)
            if (m_children.At(j) == child) m_children.At(j) = nullptr;
    }
    m_children.Free();
    m_activeChild = nullptr;
    // The resource manager stays set, so DropSurface can still give surfaces back through it after
    // this point.
    m_application = nullptr;
    delete m_uniqueName;
    m_uniqueName = nullptr;
}

// --- copying ------------------------------------------------------------------------------

void CWidget::CopyFrom(CWidget* other)
{
    if (!other || other == this) return;
    // Rectangle and flags go through their setters so that the hooks of derived classes run.
    // Parent, children and unique name are not copied.
    SetRect(other->m_rect);
    SetVisible(other->m_flags & UI_WIDGET_VISIBLE);
    SetEnabled(other->IsEnabled());
    SetTransparent(other->IsTransparent());
    SetInputStop(other->IsInputStop());
    m_name = other->m_name;
    m_userData = other->m_userData;
    // Assigned after SetVisible, so a visibility change made by the copying itself does not run
    // the other widget's callbacks.
    m_onShow = other->m_onShow;
    m_onHide = other->m_onHide;
    m_onClone = other->m_onClone;
    m_onCloned = other->m_onCloned;
    m_onStartup = other->m_onStartup;
    m_onShutdown = other->m_onShutdown;
    m_blendColour = other->m_blendColour;
    m_fadeColour = other->m_fadeColour;
}

CWidget* CWidget::Clone()
{
    if (m_onClone.function) m_onClone.function(this, m_onClone.context);
    CWidget* copy = CreateInstance();
    // A widget starts whatever it is given.
    (void)copy->Init(m_application, m_resources, m_rect);
    // Follows Init, which would otherwise reset the name and flags just copied. It also means that
    // the original's startup callback is not yet in place when the copy starts.
    copy->CopyFrom(this);
    for (int i = 0; i < m_children.Count(); ++i)
        if (m_children.At(i)) copy->AddChild(m_children.At(i)->Clone());
    // Runs on the copy once its whole subtree is attached, whereas the clone callback above ran on
    // the original before anything was made.
    if (copy->m_onCloned.function) copy->m_onCloned.function(copy, copy->m_onCloned.context);
    return copy;
}

int CWidget::CopyTreeFrom(CWidget* templateWidget)
{
    // Needs the same type here and the same number of children at each level. A mismatch returns
    // 0, but whatever was copied before it stays copied.
    if (!templateWidget || !CWidgetType::AreEqual(GetType(), templateWidget->GetType())) return 0;
    CopyFrom(templateWidget);
    if (m_children.Count() != templateWidget->m_children.Count()) return 0;
    for (int i = 0; i < m_children.Count(); ++i) {
        CWidget* mine = m_children.At(i);
        CWidget* theirs = templateWidget->m_children.At(i);
        if (!mine || !theirs || !mine->CopyTreeFrom(theirs)) return 0;
    }
    return TE_OK;
}

void CWidget::DropSurface(CTorvelSurface*& slot)
{
    if (!slot) return;
    // The manager is asked first. If it does not take the surface back, the shared count decides:
    // with two holders the first drop leaves one and frees nothing, the second frees the surface.
    if (!(m_resources && m_resources->ReleaseSurface(&slot)) && UIOwnedObjects::Drop(slot)) {
        slot->Destroy();
        delete slot;
    }
    slot = nullptr;
}

void CWidget::HoldSurface(CTorvelSurface*& slot, CTorvelSurface* surface)
{
    // Without this test, setting the same surface again could drop its last reference and free it
    // before it is held anew.
    if (surface == slot) return;
    DropSurface(slot);
    if (!surface) return;
    // A surface the manager does not accept is counted in UIOwnedObjects, the same place
    // DropSurface turns to when the manager does not release it.
    if (!m_resources || !m_resources->AddRefSurface(surface)) UIOwnedObjects::Hold(surface);
    slot = surface;
}
