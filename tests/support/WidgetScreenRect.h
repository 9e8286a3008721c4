// Where a widget stands on the screen: the toolkit keeps each rectangle relative to its
// parent, so a test that touches or looks at a widget adds up the chain.
#pragma once

#include "platform/ui/widgets/Widget.h"

inline CRect ScreenRectOf(const CWidget* widget)
{
    int x = 0, y = 0;
    for (const CWidget* w = widget; w; w = w->GetParent()) {
        x += w->GetRect().left;
        y += w->GetRect().top;
    }
    return CRect{x, y, x + widget->GetWidth(), y + widget->GetHeight()};
}
