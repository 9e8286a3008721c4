/*
 * Lets text widgets measure and draw with the wrapped bitmap font.
 */
#include "platform/application/QuorUIFont.h"

#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/runtime/Rect.h"

int CQuorUIFont::MeasureWidth(const CTorvelString& text)
{
    // The cast drops any fraction: 10.7 becomes 10.
    return (int)m_font->MeasureWidth(text, 0);
}

int CQuorUIFont::DrawText(ITorvelGraphicsContext* context, const CTorvelString& text,
                          const CRect& rect, uint32_t argb, int flags)
{
    m_font->DrawText(&rect, context, text, argb, flags, nullptr);
    // The caller gets TE_OK whatever was drawn.
    return TE_OK;
}
