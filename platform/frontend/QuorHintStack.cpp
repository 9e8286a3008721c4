/*
 * Decides whether a dialog covers the menu and passes that answer to the hint bubbles as their
 * held state. The caller repeats it each frame.
 */
#include "platform/frontend/QuorHintStack.h"

#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/Bubble.h"

bool CQuorHintStack::IsDialogPage(const CTorvelString& name)
{
    for (const char* page : kDialogPages)
        if (name.Compare(CTorvelString(page)) == 0) return true;
    return false;
}

bool CQuorHintStack::IsDialogUp(CPageView* pages, CWidget* const* boxes, int boxCount)
{
    for (int i = 0; i < boxCount; ++i)
        if (boxes[i] && boxes[i]->IsVisible()) return true;
    // A hidden page view can still have a dialog as its current page, so visibility counts first.
    CWidget* page = pages && pages->IsVisible() ? pages->GetCurrentPage() : nullptr;
    return page && IsDialogPage(page->GetName());
}

void CQuorHintStack::Stack(bool dialogUp, CBubble* const* hints, int hintCount)
{
    for (int i = 0; i < hintCount; ++i)
        if (hints[i]) hints[i]->SetHeld(dialogUp ? 1 : 0);
}
