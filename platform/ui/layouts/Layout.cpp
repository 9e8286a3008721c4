/*
 * Gathers the causes for a new layout in one flag, which the next update answers with a single
 * DoLayout of the derived class. An added child is the exception and is placed at once.
 */
#include "platform/ui/layouts/Layout.h"

// --- CLayout ------------------------------------------------------------------------------

int CLayout::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect)
{
    const int status = CWidget::Init(application, resources, rect);
    m_needsLayout = 0;
    return status;
}

void CLayout::OnRectChanged(const CRect& oldRect, const CRect& newRect)
{
    if (oldRect.left != newRect.left || oldRect.top != newRect.top ||
        oldRect.right != newRect.right || oldRect.bottom != newRect.bottom)
        m_needsLayout = 1;
    CWidget::OnRectChanged(oldRect, newRect);
}

void CLayout::OnChildGeometryChanged(CWidget* child, const CRect& rect)
{
    m_needsLayout = 1;
    CWidget::OnChildGeometryChanged(child, rect);
}

void CLayout::OnChildAdded(CWidget* child)
{
    CWidget::OnChildAdded(child);
    DoLayout();
    m_needsLayout = 0;
}

void CLayout::OnChildRemoved(CWidget* child)
{
    CWidget::OnChildRemoved(child);
    m_needsLayout = 1;
}

int CLayout::UpdateSelf(float seconds)
{
    const int status = CWidget::UpdateSelf(seconds);
    if (status != TE_OK) return ReportError(status);
    if (m_needsLayout) {
        if (GetWidth() > 0 && GetHeight() > 0) DoLayout();
        // Cleared after DoLayout, because moving children can raise the flag again and would cause
        // a layout every frame. An empty area drops the flag too; a later resize raises it again.
        m_needsLayout = 0;
    }
    return status;
}
