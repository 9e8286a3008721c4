/*
 * Fits one rectangle of the set aspect into the client area and gives that same rectangle to every
 * child, so children lie on top of each other. Changing the aspect or alignment only requests a
 * layout; the fitted rectangle follows when DoLayout runs.
 */
#include "platform/ui/layouts/AspectLayout.h"

int CAspectLayout::Init(IUIApplication* application, IUIResourceManager* resources,
                        const CRect& rect)
{
    m_aspect = 1.0f;
    m_align = 0.5f;
    const int status = CLayout::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    m_fitted = rect;
    return TE_OK;
}

void CAspectLayout::SetAspect(float aspect)
{
    m_aspect = aspect;
    SetNeedsLayout(1);
}

void CAspectLayout::SetAlign(float align)
{
    m_align = align;
    SetNeedsLayout(1);
}

void CAspectLayout::CopyFrom(CWidget* other)
{
    CLayout::CopyFrom(other);
    CAspectLayout* o = dynamic_cast<CAspectLayout*>(other);
    if (!o || o == this) return;
    SetAspect(o->m_aspect);
    SetAlign(o->m_align);
}

void CAspectLayout::DoLayout()
{
    m_fitted = GetClientRect();
    // When no fit is possible, the children keep their previous rectangles.
    if (!m_fitted.FitAspect(m_aspect, m_align)) return;
    CTorvelArray<CWidget*>& children = GetChildren();
    for (int i = 0; i < children.Count(); ++i)
        if (children.At(i)) children.At(i)->SetRect(m_fitted);
}
