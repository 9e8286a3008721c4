/*
 * Gives the first child a share of the width or height and the second child the rest. Each setter
 * stores its value and asks for a new layout, and DoLayout later turns the ratio into a pixel
 * position held between the minimum and the maximum.
 */
#include "platform/ui/layouts/RatioDivider.h"
#include "platform/ui/UIPixels.h"

#include <cmath>

int CRatioDivider::Init(IUIApplication* application, IUIResourceManager* resources,
                        const CRect& rect)
{
    const int status = CLayout::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    return TE_OK;
}

void CRatioDivider::SetRatio(float ratio)
{
    m_ratio = ratio;
    SetNeedsLayout(1);
}
void CRatioDivider::SetMinimum(int pixels)
{
    m_minimum = pixels < 0 ? 0 : pixels;
    SetNeedsLayout(1);
}
void CRatioDivider::SetMaximum(int pixels)
{
    // A negative maximum means no practical limit and is stored as 2 to the power of 30.
    m_maximum = pixels < 0 ? 1073741824 : pixels;
    SetNeedsLayout(1);
}
void CRatioDivider::SetOrientation(int orientation)
{
    m_orientation = orientation;
    SetNeedsLayout(1);
}

void CRatioDivider::CopyFrom(CWidget* other)
{
    CLayout::CopyFrom(other);
    CRatioDivider* o = dynamic_cast<CRatioDivider*>(other);
    if (!o || o == this) return;
    // Going through the setters applies their range checks again and requests a layout of the
    // copy.
    SetRatio(o->m_ratio);
    SetMinimum(o->m_minimum);
    SetMaximum(o->m_maximum);
    SetOrientation(o->m_orientation);
}

void CRatioDivider::DoLayout()
{
    CTorvelArray<CWidget*>& children = GetChildren();
    // Written as a negated comparison so that a NaN ratio is turned away along with zero and
    // negative ones. The children then keep the rectangles they had.
    if (children.Count() == 0 || !(m_ratio > 0.0f) || (m_orientation != 0 && m_orientation != 1))
        return;
    const int w = GetWidth();
    const int h = GetHeight();
    const int extent = m_orientation == 0 ? w : h;
    // Rounds to the nearest pixel: a ratio of 0.25 over 402 pixels gives 100.5, which becomes 101.
    int s = UIPixels(std::floor(m_ratio * static_cast<float>(extent) + 0.5f));
    if (s < m_minimum) s = m_minimum;
    // Applied after the minimum, so the maximum wins when the two conflict.
    if (s >= m_maximum) s = m_maximum;
    CRect first, second;
    if (m_orientation == 0) {
        first.Set(0, 0, s, h);
        second.Set(s, 0, w, h);
    } else {
        first.Set(0, 0, w, s);
        second.Set(0, s, w, h);
    }
    if (children.At(0)) children.At(0)->SetRect(first);
    if (children.Count() > 1 && children.At(1)) children.At(1)->SetRect(second);
}
