/*
 * Splits its area in two and deals the parts out alternately: children at even indexes get the
 * first part, those at odd indexes the second. Modes 0 and 2 split the width, modes 1 and 3 the
 * height.
 */
#include "platform/ui/layouts/Divider.h"
#include "platform/ui/UIPixels.h"

#include <cmath>

int CDivider::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect)
{
    const int status = CLayout::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    return TE_OK;
}

void CDivider::SetAspect(float aspect)
{
    m_aspect = aspect;
    SetNeedsLayout(1);
}
void CDivider::SetMaxItemWidth(int pixels)
{
    m_maxItemWidth = pixels;
    SetNeedsLayout(1);
}
void CDivider::SetMaxItemHeight(int pixels)
{
    m_maxItemHeight = pixels;
    SetNeedsLayout(1);
}
void CDivider::SetMode(int mode)
{
    m_mode = mode;
    SetNeedsLayout(1);
}

void CDivider::CopyFrom(CWidget* other)
{
    CLayout::CopyFrom(other);
    CDivider* o = dynamic_cast<CDivider*>(other);
    if (!o || o == this) return;
    SetAspect(o->m_aspect);
    SetMaxItemWidth(o->m_maxItemWidth);
    SetMaxItemHeight(o->m_maxItemHeight);
    SetMode(o->m_mode);
}

void CDivider::DoLayout()
{
    CTorvelArray<CWidget*>& children = GetChildren();
    // Written as a negated comparison so that a NaN aspect is refused along with zero and negative
    // ones.
    if (children.Count() == 0 || !(m_aspect > 0.0f) || m_mode < 0 || m_mode > 3) return;
    const int w = GetWidth();
    const int h = GetHeight();
    CRect first, second;
    if (m_mode == 0 || m_mode == 2) {
        int f = UIPixels(std::floor(m_aspect * static_cast<float>(h) + 0.5f));
        if (f > m_maxItemWidth) f = m_maxItemWidth;
        const int c = h < m_maxItemHeight ? h : m_maxItemHeight;
        // Mode 2 measures the aspect-sized part from the far edge. At 300 by 200 with aspect 0.5
        // and no cap reached, f is 100: mode 0 splits at 100, mode 2 at 200.
        if (m_mode == 2) f = w - f;
        first.Set(0, 0, f, c);
        second.Set(f, 0, w, c);
    } else {
        int f = static_cast<int>(std::floor(static_cast<float>(w) / m_aspect + 0.5f));
        if (f > m_maxItemHeight) f = m_maxItemHeight;
        // The cap on this axis applies to both parts, whereas the cap on f limits only the
        // aspect-sized part and the other takes the rest.
        const int c = w < m_maxItemWidth ? w : m_maxItemWidth;
        if (m_mode == 3) f = h - f;
        first.Set(0, 0, c, f);
        second.Set(0, f, c, h);
    }
    for (int i = 0; i < children.Count(); ++i)
        if (children.At(i)) children.At(i)->SetRect(i % 2 == 0 ? first : second);
}
