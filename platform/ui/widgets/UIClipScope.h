#pragma once
// Narrows a drawing target's clip to a rectangle (or lifts it) for the length of a scope and
// puts the saved clip back at its end.
// Private to the folder.
#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/runtime/Rect.h"

class UIClipScope {
public:
    // The saved clip intersected with `rect`; a null rect lifts the clip.
    UIClipScope(ITorvelGraphicsContext* context, const CRect* rect) : m_context(context)
    {
        context->GetClipRect(&m_saved);
        if (!rect) {
            context->SetClipRect(nullptr);
            return;
        }
        CRect clip;
        clip.Set(m_saved.left > rect->left ? m_saved.left : rect->left,
                 m_saved.top > rect->top ? m_saved.top : rect->top,
                 m_saved.right < rect->right ? m_saved.right : rect->right,
                 m_saved.bottom < rect->bottom ? m_saved.bottom : rect->bottom);
        if (clip.right < clip.left) clip.right = clip.left;
        if (clip.bottom < clip.top) clip.bottom = clip.top;
        context->SetClipRect(&clip);
    }
    ~UIClipScope() { m_context->SetClipRect(&m_saved); }
    UIClipScope(const UIClipScope&) = delete;
    UIClipScope& operator=(const UIClipScope&) = delete;

private:
    ITorvelGraphicsContext* m_context;
    CRect m_saved{};
};
