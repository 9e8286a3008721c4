/*
 * Resizes a button in place through a list of width and height states and keeps its children
 * filling it. SetState and SetStateImmediate both go through SelectState, which settles the index
 * and records the starting size; after that UpdateSelf moves the rectangle step by step, or
 * ApplyStateSize sets it at once, between the begin and end callbacks. Init empties the lists, so
 * SetSizes has to come after it and before the first update, which is when state 0 is chosen.
 */
#include "platform/ui/widgets/Expandable.h"

#include "platform/ui/widgets/UIClipScope.h"

#include <cmath>

namespace {
void CopySizes(CTorvelIntArray& to, const CTorvelIntArray& from)
{
    // The target is emptied before the source is read, so the two must be different lists.
    to.Free();
    for (int i = 0; i < from.Count(); ++i) to.SetAt(to.Count(), from.At(i));
}

// The list's entry for a state, repeating the list when it is shorter than the states.
int SizeOf(const CTorvelIntArray& sizes, int index, int current)
{
    if (sizes.Count() == 0) return current;
    // Widths {100} with heights {20, 60} make two states, 100x20 and 100x60: for state 1 the width
    // index is 1 % 1 = 0.
    return sizes.At(index % sizes.Count());
}
} // namespace

int CExpandable::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect)
{
    const int status = CButton::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    m_widths.Free();
    m_heights.Free();
    m_state = -1;
    m_initialPending = 1;
    m_transitionTime = 0.25f;
    m_timeLeft = 0.0f;
    return TE_OK;
}

void CExpandable::Shutdown()
{
    m_widths.Free();
    m_heights.Free();
    CButton::Shutdown();
}

int CExpandable::GetStateCount() const
{
    return m_widths.Count() > m_heights.Count() ? m_widths.Count() : m_heights.Count();
}

int CExpandable::GetStateHeight(int index) const
{
    if (index < 0 || index >= GetStateCount()) return GetHeight();
    return SizeOf(m_heights, index, GetHeight());
}

int CExpandable::GetStateWidth(int index) const
{
    if (index < 0 || index >= GetStateCount()) return GetWidth();
    return SizeOf(m_widths, index, GetWidth());
}

void CExpandable::SetSizes(const CTorvelIntArray& widths, const CTorvelIntArray& heights)
{
    CopySizes(m_widths, widths);
    CopySizes(m_heights, heights);
}

bool CExpandable::SelectState(int index)
{
    const int count = GetStateCount();
    if (count == 0) return false;
    // With three states, 4 becomes 1, while -4 becomes -1, as the remainder keeps its sign, and
    // then 0.
    index %= count;
    if (index < 0) index = 0;
    // Choosing the current state again fires no callbacks and leaves an animation towards it
    // running.
    if (index == m_state) return false;
    m_state = index;
    // Taken from the present size, so a change made halfway through an animation goes on from
    // there without a jump.
    m_startWidth = GetWidth();
    m_startHeight = GetHeight();
    return true;
}

void CExpandable::ApplyStateSize()
{
    const CRect& r = GetRect();
    CRect next;
    next.Set(r.left, r.top, r.left + GetStateWidth(m_state), r.top + GetStateHeight(m_state));
    SetRect(next);
}

void CExpandable::SetStateImmediate(int index)
{
    if (!SelectState(index)) return;
    m_timeLeft = 0.0f;
    m_onBeginExpand.Call(this);
    ApplyStateSize();
    m_onEndExpand.Call(this);
}

void CExpandable::SetState(int index)
{
    // Without a transition time the animation would never run: the change is immediate.
    if (!(m_transitionTime > 0.0f) || !std::isfinite(m_transitionTime)) {
        SetStateImmediate(index);
        return;
    }
    if (!SelectState(index)) return;
    m_timeLeft = m_transitionTime;
    m_widthChange =
        m_widths.Count() ? static_cast<float>(GetStateWidth(m_state) - m_startWidth) : 0.0f;
    m_heightChange =
        m_heights.Count() ? static_cast<float>(GetStateHeight(m_state) - m_startHeight) : 0.0f;
    m_onBeginExpand.Call(this);
}

int CExpandable::UpdateSelf(float seconds)
{
    if (m_initialPending) {
        m_initialPending = 0;
        SetStateImmediate(0);
        // A SetState(0) made before the first update leaves the full time here, as the immediate
        // call above then changes nothing. Half a step is less than the step subtracted below, so
        // the opening change ends within this update.
        if (m_transitionTime > 0.0f && m_timeLeft >= m_transitionTime) m_timeLeft = seconds * 0.5f;
    }
    const int status = CButton::UpdateSelf(seconds);
    if (status != TE_OK) return ReportError(status);
    if (m_timeLeft > 0.0f) {
        m_timeLeft -= seconds;
        if (m_timeLeft > 0.0f && m_transitionTime > 0.0f && std::isfinite(m_timeLeft)) {
            // c runs from 0 to 1 and is squared for the slow start. With 0.125 of 0.25 seconds
            // left, c is 0.5 and c * c is 0.25, so a width going from 100 to 200 stands at 125.
            const float c = 1.0f - m_timeLeft / m_transitionTime;
            const int w =
                static_cast<int>(static_cast<float>(m_startWidth) + c * c * m_widthChange);
            const int h =
                static_cast<int>(static_cast<float>(m_startHeight) + c * c * m_heightChange);
            const CRect& r = GetRect();
            CRect next;
            next.Set(r.left, r.top, r.left + w, r.top + h);
            SetRect(next);
        } else {
            // The last step reads the size from the lists, so the truncation to int above leaves
            // no error behind. A transition time set to zero during the run also ends here.
            m_timeLeft = 0.0f;
            ApplyStateSize();
            m_onEndExpand.Call(this);
        }
    }
    return TE_OK;
}

void CExpandable::FitChildren()
{
    const CRect client = GetClientRect();
    CTorvelArray<CWidget*>& children = GetChildren();
    for (int i = 0; i < children.Count(); ++i)
        if (children.At(i)) children.At(i)->SetRect(client);
}

void CExpandable::OnRectChanged(const CRect& oldRect, const CRect& newRect)
{
    CButton::OnRectChanged(oldRect, newRect);
    FitChildren();
}

void CExpandable::OnChildAdded(CWidget* child)
{
    CButton::OnChildAdded(child);
    FitChildren();
}

void CExpandable::OnChildRemoved(CWidget* child)
{
    CButton::OnChildRemoved(child);
    FitChildren();
}

int CExpandable::Draw(ITorvelGraphicsContext* context, const CRect& rect)
{
    UIClipScope clip(context, &rect);
    (void)CWidget::Draw(context, rect); // a part that does not draw leaves the rest
    return TE_OK;
}

void CExpandable::CopyFrom(CWidget* other)
{
    CButton::CopyFrom(other);
    CExpandable* o = Cast(other);
    // Copying a widget onto itself has to stop here, since CopySizes would empty its own lists.
    if (!o || o == this) return;
    // A recycled copy takes the other's lists in place of its own, never beside them.
    CopySizes(m_widths, o->m_widths);
    CopySizes(m_heights, o->m_heights);
    m_transitionTime = o->m_transitionTime;
    m_onBeginExpand = o->m_onBeginExpand;
    m_onEndExpand = o->m_onEndExpand;
    m_state = -1;
    m_timeLeft = 0.0f;
    // A widget reset in place chooses its first state again, as a fresh copy does.
    m_initialPending = 1;
}
