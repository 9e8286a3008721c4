/*
 * Aligns children on two independent axes inside the client rectangle. Every change of flags or
 * margins requests a new layout, and DoLayout then passes each child through AlignAxis once per
 * axis. Children do not affect one another and may overlap.
 */
#include "platform/ui/layouts/Alignment.h"

int CAlignment::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect)
{
    const int status = CLayout::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    m_flags = 0;
    for (int& m : m_margins) m = 0;
    SetTransparent(1);
    return TE_OK;
}

void CAlignment::SetFlags(int flags)
{
    m_flags = flags;
    SetNeedsLayout(1);
}

void CAlignment::SetMargin(int index, int value)
{
    if (index < 0 || index >= 4) return;
    m_margins[index] = value;
    SetNeedsLayout(1);
}

void CAlignment::CopyFrom(CWidget* other)
{
    CLayout::CopyFrom(other);
    CAlignment* o = dynamic_cast<CAlignment*>(other);
    if (!o || o == this) return;
    SetFlags(o->m_flags);
    for (int i = 0; i < 4; ++i) SetMargin(i, o->m_margins[i]);
}

namespace {
// One axis of an alignment: the new [low, high) for a child of `size` in [from, to).
void AlignAxis(int placement, int from, int to, int marginLow, int marginHigh, int size, int* low,
               int* high)
{
    switch (placement) {
    case 0:
        *low = from + marginLow;
        *high = *low + size;
        break;
    // Centring ignores both margins: a size of 30 in [0, 100) gives [35, 65).
    case 1:
        *low = from + (to - from - size) / 2;
        *high = *low + size;
        break;
    // Stretches between the margins and ignores the child's size: margins 10 and 20 in [0, 100)
    // give [10, 80).
    case 2:
        *low = from + marginLow;
        *high = to - marginHigh;
        break;
    // Fixes the high edge and works back: size 30 with a high margin of 20 in [0, 100) gives [50,
    // 80).
    default:
        *high = to - marginHigh;
        *low = *high - size;
        break;
    }
}
} // namespace

void CAlignment::DoLayout()
{
    const CRect r = GetClientRect();
    CTorvelArray<CWidget*>& children = GetChildren();
    for (int i = 0; i < children.Count(); ++i) {
        CWidget* child = children.At(i);
        if (!child) continue;
        CRect c = child->GetRect();
        const int w = c.right - c.left;
        const int h = c.bottom - c.top;
        // The shift brings the horizontal bits down to the 0 to 3 codes the vertical bits already
        // use, so one function serves both axes.
        AlignAxis((m_flags & H_MASK) >> 2, r.left, r.right, m_margins[0], m_margins[2], w, &c.left,
                  &c.right);
        AlignAxis(m_flags & V_MASK, r.top, r.bottom, m_margins[1], m_margins[3], h, &c.top,
                  &c.bottom);
        child->SetRect(c);
    }
}
