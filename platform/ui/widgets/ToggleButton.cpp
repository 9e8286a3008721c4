/*
 * Shows one of the last two children and hides the other. A state change touches just that pair;
 * adding or removing a child first shows everything again, because a hidden face may have moved
 * out of the pair.
 */
#include "platform/ui/widgets/ToggleButton.h"

int CToggleButton::Init(IUIApplication* application, IUIResourceManager* resources,
                        const CRect& rect)
{
    return CButton::Init(application, resources, rect);
}

void CToggleButton::RefreshFaces()
{
    CTorvelArray<CWidget*>& children = GetChildren();
    const int n = children.Count();
    if (n < 2) return;
    // Of three children, child 0 is left alone, child 1 shows at state 0 and child 2 at state 1.
    if (children.At(n - 2)) children.At(n - 2)->SetVisible(m_state == 0);
    if (children.At(n - 1)) children.At(n - 1)->SetVisible(m_state == 1);
}

void CToggleButton::RefreshAllFaces()
{
    CTorvelArray<CWidget*>& children = GetChildren();
    for (int i = 0; i < children.Count(); ++i)
        if (children.At(i)) children.At(i)->SetVisible(1);
    RefreshFaces();
}

void CToggleButton::SetState(int state)
{
    if (state == m_state) return;
    m_state = state;
    RefreshFaces();
}

void CToggleButton::OnChildAdded(CWidget* child)
{
    RefreshAllFaces();
    CButton::OnChildAdded(child);
}

void CToggleButton::OnChildRemoved(CWidget* child)
{
    CButton::OnChildRemoved(child);
    RefreshAllFaces();
}

void CToggleButton::FireClick()
{
    // Flipped before the base click, so whatever that runs reads the new state.
    SetState(m_state ? 0 : 1);
    RefreshFaces();
    CButton::FireClick();
}
