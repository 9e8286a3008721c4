/*
 * Computes child rectangles for four kinds of layout on top of one shared base. The base keeps a
 * single flag that says the children need placing; setters and geometry callbacks raise it, and
 * UpdateSelf calls the virtual DoLayout and clears it. So several changes between two updates cost
 * one pass, and a new setting shows on the children only after that pass, or at once when a child
 * is added. Each DoLayout reads the current size and settings and hands the results to the
 * children through SetRect.
 */
#include "platform/ui/Layout.h"

#include <cmath>

// --- CLayout ------------------------------------------------------------------------------

int CLayout::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect) {
    // The flag is cleared last, so a request raised while the base initializes does not survive;
    // the first pass then comes from a later change or a new child.
    const int status = CWidget::Init(application, resources, rect);
    m_needsLayout = 0;
    return status;
}

void CLayout::OnRectChanged(const CRect& oldRect, const CRect& newRect) {
    // A call with an equal rectangle raises no flag, but the base class is still told.
    if (oldRect.left != newRect.left || oldRect.top != newRect.top ||
        oldRect.right != newRect.right || oldRect.bottom != newRect.bottom)
        m_needsLayout = 1;
    CWidget::OnRectChanged(oldRect, newRect);
}

void CLayout::OnChildGeometryChanged(CWidget* child, const CRect& rect) {
    m_needsLayout = 1;
    CWidget::OnChildGeometryChanged(child, rect);
}

void CLayout::OnChildAdded(CWidget* child) {
    CWidget::OnChildAdded(child);
    // Runs whatever the size is, unlike the pass in UpdateSelf. Clearing the flag afterwards also
    // drops a request raised while the children are being placed.
    DoLayout();
    m_needsLayout = 0;
}

void CLayout::OnChildRemoved(CWidget* child) {
    CWidget::OnChildRemoved(child);
    m_needsLayout = 1;
}

int CLayout::UpdateSelf(float seconds) {
    const int status = CWidget::UpdateSelf(seconds);
    // A base status other than 1 leaves the flag as it is, so the pass waits for a later update.
    if (status != 1) return ReportError(status);
    if (m_needsLayout) {
        // With an empty area the request is dropped, not kept; growing to a real size changes the
        // rectangle and raises the flag again.
        if (GetWidth() > 0 && GetHeight() > 0) DoLayout();
        m_needsLayout = 0;
    }
    return status;
}

// --- CAlignment ---------------------------------------------------------------------------

int CAlignment::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect) {
    const int status = CLayout::Init(application, resources, rect);
    if (status != 1) return ReportError(status);
    m_flags = 0;
    for (int& m : m_margins) m = 0;
    SetTransparent(1);
    return 1;
}

void CAlignment::SetFlags(int flags) {
    m_flags = flags;
    SetNeedsLayout(1);
}

void CAlignment::SetMargin(int index, int value) {
    // The indices are 0 left, 1 top, 2 right and 3 bottom, as DoLayout uses them; another index
    // changes nothing and asks for no pass.
    if (index < 0 || index >= 4) return;
    m_margins[index] = value;
    SetNeedsLayout(1);
}

void CAlignment::CopyFrom(CWidget* other) {
    CLayout::CopyFrom(other);
    CAlignment* o = dynamic_cast<CAlignment*>(other);
    // A source of another type gives only what the base class copies. The setters below also
    // request the pass that applies the copied values.
    if (!o || o == this) return;
    SetFlags(o->m_flags);
    for (int i = 0; i < 4; ++i) SetMargin(i, o->m_margins[i]);
}

namespace {
// One axis of an alignment: the new [low, high) for a child of `size` in [from, to).
void AlignAxis(int placement, int from, int to, int marginLow, int marginHigh, int size, int* low,
               int* high) {
    // For [0, 100), margins 10 and 20 and size 30: 0 gives [10, 40), 1 gives [35, 65) with the
    // margins ignored, 2 gives [10, 80) with the size ignored, and 3 gives [50, 80).
    switch (placement) {
    case 0:
        *low = from + marginLow;
        *high = *low + size;
        break;
    case 1:
        *low = from + (to - from - size) / 2;
        *high = *low + size;
        break;
    case 2:
        *low = from + marginLow;
        *high = to - marginHigh;
        break;
    default:
        *high = to - marginHigh;
        *low = *high - size;
        break;
    }
}
} // namespace

void CAlignment::DoLayout() {
    const CRect r = GetClientRect();
    CTorvelArray<CWidget*>& children = GetChildren();
    for (int i = 0; i < children.Count(); ++i) {
        CWidget* child = children.At(i);
        if (!child) continue;
        // The size comes from the child's present rectangle, so a child once stretched keeps that
        // size when the flags later change to an edge or the centre.
        CRect c = child->GetRect();
        const int w = c.right - c.left;
        const int h = c.bottom - c.top;
        // The horizontal choice sits in bits 2 and 3, so H_RIGHT, 12, shifts down to placement 3;
        // the vertical bits need no shift.
        AlignAxis((m_flags & H_MASK) >> 2, r.left, r.right, m_margins[0], m_margins[2], w, &c.left,
                  &c.right);
        AlignAxis(m_flags & V_MASK, r.top, r.bottom, m_margins[1], m_margins[3], h, &c.top, &c.bottom);
        child->SetRect(c);
    }
}

// --- CAspectLayout ------------------------------------------------------------------------

int CAspectLayout::Init(IUIApplication* application, IUIResourceManager* resources,
                        const CRect& rect) {
    m_aspect = 1.0f;
    m_align = 0.5f;
    const int status = CLayout::Init(application, resources, rect);
    if (status != 1) return ReportError(status);
    // Until the first pass, GetFittedRect returns the rectangle given here.
    m_fitted = rect;
    return 1;
}

void CAspectLayout::SetAspect(float aspect) {
    m_aspect = aspect;
    SetNeedsLayout(1);
}

void CAspectLayout::SetAlign(float align) {
    m_align = align;
    SetNeedsLayout(1);
}

void CAspectLayout::CopyFrom(CWidget* other) {
    CLayout::CopyFrom(other);
    CAspectLayout* o = dynamic_cast<CAspectLayout*>(other);
    if (!o || o == this) return;
    SetAspect(o->m_aspect);
    SetAlign(o->m_align);
}

void CAspectLayout::DoLayout() {
    m_fitted = GetClientRect();
    // When no fit is made the children keep their rectangles, though m_fitted has already been
    // overwritten.
    if (!m_fitted.FitAspect(m_aspect, m_align)) return;
    CTorvelArray<CWidget*>& children = GetChildren();
    for (int i = 0; i < children.Count(); ++i)
        if (children.At(i)) children.At(i)->SetRect(m_fitted);
}

// --- CDivider -----------------------------------------------------------------------------

int CDivider::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect) {
    // Aspect, limits and mode are not reset here, so values set before Init stay.
    const int status = CLayout::Init(application, resources, rect);
    if (status != 1) return ReportError(status);
    return 1;
}

void CDivider::SetAspect(float aspect) {
    m_aspect = aspect;
    SetNeedsLayout(1);
}
void CDivider::SetMaxItemWidth(int pixels) {
    m_maxItemWidth = pixels;
    SetNeedsLayout(1);
}
void CDivider::SetMaxItemHeight(int pixels) {
    m_maxItemHeight = pixels;
    SetNeedsLayout(1);
}
void CDivider::SetMode(int mode) {
    m_mode = mode;
    SetNeedsLayout(1);
}

void CDivider::CopyFrom(CWidget* other) {
    CLayout::CopyFrom(other);
    CDivider* o = dynamic_cast<CDivider*>(other);
    if (!o || o == this) return;
    SetAspect(o->m_aspect);
    SetMaxItemWidth(o->m_maxItemWidth);
    SetMaxItemHeight(o->m_maxItemHeight);
    SetMode(o->m_mode);
}

void CDivider::DoLayout() {
    CTorvelArray<CWidget*>& children = GetChildren();
    // Written as a negated comparison so that a NaN aspect is refused too. In these cases the
    // children stay where they are.
    if (children.Count() == 0 || !(m_aspect > 0.0f) || m_mode < 0 || m_mode > 3) return;
    const int w = GetWidth();
    const int h = GetHeight();
    CRect first, second;
    if (m_mode == 0 || m_mode == 2) {
        // Modes 0 and 2 split the width, with the sized part as wide as the aspect times the
        // height, rounded to nearest: 1.5 * 100 gives 150.
        int f = static_cast<int>(std::floor(m_aspect * static_cast<float>(h) + 0.5f));
        if (f > m_maxItemWidth) f = m_maxItemWidth;
        const int c = h < m_maxItemHeight ? h : m_maxItemHeight;
        // Mode 2 moves the sized part to the far side: with width 400 and f 150 the split falls at
        // 250, so the odd children get the 150 pixels.
        if (m_mode == 2) f = w - f;
        first.Set(0, 0, f, c);
        second.Set(f, 0, w, c);
    } else {
        // Modes 1 and 3 split the height instead: width 300 at aspect 1.5 gives 200. The two
        // limits swap roles, the height limit now capping the sized part and the width limit both
        // parts across.
        int f = static_cast<int>(std::floor(static_cast<float>(w) / m_aspect + 0.5f));
        if (f > m_maxItemHeight) f = m_maxItemHeight;
        const int c = w < m_maxItemWidth ? w : m_maxItemWidth;
        if (m_mode == 3) f = h - f;
        first.Set(0, 0, c, f);
        second.Set(0, f, c, h);
    }
    for (int i = 0; i < children.Count(); ++i)
        if (children.At(i)) children.At(i)->SetRect(i % 2 == 0 ? first : second);
}

// --- CRatioDivider ------------------------------------------------------------------------

int CRatioDivider::Init(IUIApplication* application, IUIResourceManager* resources,
                        const CRect& rect) {
    const int status = CLayout::Init(application, resources, rect);
    if (status != 1) return ReportError(status);
    return 1;
}

void CRatioDivider::SetRatio(float ratio) {
    m_ratio = ratio;
    SetNeedsLayout(1);
}
void CRatioDivider::SetMinimum(int pixels) {
    m_minimum = pixels < 0 ? 0 : pixels;
    SetNeedsLayout(1);
}
void CRatioDivider::SetMaximum(int pixels) {
    // A negative value restores the default limit of the field.
    m_maximum = pixels < 0 ? 1073741824 : pixels;
    SetNeedsLayout(1);
}
void CRatioDivider::SetOrientation(int orientation) {
    m_orientation = orientation;
    SetNeedsLayout(1);
}

void CRatioDivider::CopyFrom(CWidget* other) {
    CLayout::CopyFrom(other);
    CRatioDivider* o = dynamic_cast<CRatioDivider*>(other);
    if (!o || o == this) return;
    SetRatio(o->m_ratio);
    SetMinimum(o->m_minimum);
    SetMaximum(o->m_maximum);
    SetOrientation(o->m_orientation);
}

void CRatioDivider::DoLayout() {
    CTorvelArray<CWidget*>& children = GetChildren();
    // An orientation other than 0 or 1 is stored by its setter but stops the pass here.
    if (children.Count() == 0 || !(m_ratio > 0.0f) || (m_orientation != 0 && m_orientation != 1))
        return;
    const int w = GetWidth();
    const int h = GetHeight();
    const int extent = m_orientation == 0 ? w : h;
    int s = static_cast<int>(std::floor(m_ratio * static_cast<float>(extent) + 0.5f));
    // The maximum is applied last and wins over a larger minimum: ratio 0.25 of 400 gives 100, a
    // minimum of 120 raises it to 120, and a maximum of 80 brings it to 80.
    if (s < m_minimum) s = m_minimum;
    if (s >= m_maximum) s = m_maximum;
    CRect first, second;
    if (m_orientation == 0) {
        first.Set(0, 0, s, h);
        second.Set(s, 0, w, h);
    } else {
        first.Set(0, 0, w, s);
        second.Set(0, s, w, h);
    }
    // Only the first two children are placed, and further ones keep their rectangles. A single
    // child still gets just the first part.
    if (children.At(0)) children.At(0)->SetRect(first);
    if (children.Count() > 1 && children.At(1)) children.At(1)->SetRect(second);
}
