/*
 * Ties a toggle to a page view found by path. Updates look the view up until it resolves, the
 * button then registers with it, and a click runs the toggle's own handling before the view is
 * asked to navigate.
 */
#include "platform/ui/widgets/PageButton.h"

#include "platform/ui/layouts/PageView.h"

int CPageButton::Init(IUIApplication* application, IUIResourceManager* resources, const CRect& rect)
{
    const int status = CToggleButton::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    m_view = nullptr;
    return TE_OK;
}

void CPageButton::Shutdown()
{
    if (m_view) m_view->UnregisterPageButton(this);
    m_view = nullptr;
    CToggleButton::Shutdown();
}

void CPageButton::SetPageView(CPageView* view)
{
    if (view == m_view) return;
    // The old view lets go of the button before the new one takes it, so a switch never leaves it
    // registered with both.
    if (m_view) m_view->UnregisterPageButton(this);
    m_view = view;
    if (view) view->RegisterPageButton(this);
}

int CPageButton::UpdateSelf(float seconds)
{
    const int status = CToggleButton::UpdateSelf(seconds);
    if (status != TE_OK) return ReportError(status);
    if (!m_view) {
        CPageView* view = CPageView::Cast(FindByPath(m_viewPath));
        if (view) SetPageView(view);
    }
    return TE_OK;
}

void CPageButton::FireClick()
{
    CToggleButton::FireClick();
    if (m_view) m_view->Navigate(m_pagePath);
}
