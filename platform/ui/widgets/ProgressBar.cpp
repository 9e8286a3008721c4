/*
 * Draws the inherited image first and then a fill, cutting destination and source by the same
 * fraction so that the fill is uncovered rather than squeezed. The bar holds its fill surfaces
 * besides the base class's image, so copying takes hold of them and shutdown drops them.
 */
#include "platform/ui/widgets/ProgressBar.h"

#include "engine/graphics/TorvelSurface.h"
#include "platform/ui/UIResourceManager.h"

#include <cmath>

namespace {
int Nearest(float x) { return static_cast<int>(std::floor(x + 0.5f)); }
} // namespace

void CProgressBar::Shutdown()
{
    CImageWidget::Shutdown();
    DropSurface(m_fill);
    DropSurface(m_lowFill);
}

void CProgressBar::CopyFrom(CWidget* other)
{
    // A copy shows what the original shows: its image, both fill images, value, limit and
    // side (list items made from a template keep their bars).
    CImageWidget::CopyFrom(other);
    CProgressBar* o = Cast(other);
    if (!o || o == this) return;
    // The setters are used instead of plain pointer copies because this bar's Shutdown drops its
    // own hold on both surfaces.
    SetFillSurface(o->m_fill);
    SetLowFillSurface(o->m_lowFill);
    m_value = o->m_value;
    m_lowLimit = o->m_lowLimit;
    m_side = o->m_side;
}

int CProgressBar::DrawSelf(ITorvelGraphicsContext* context, const CRect& rect)
{
    const int status = CImageWidget::DrawSelf(context, rect);
    if (status != TE_OK) return status;
    if (!(m_value > 0.0f)) return TE_OK;
    // The low fill needs a surface and a value strictly below the limit; at the limit, and with
    // the default limit of 0, the normal fill is drawn.
    CTorvelSurface* image = (m_lowFill && m_value < m_lowLimit) ? m_lowFill : m_fill;
    if (!image) return TE_OK;
    const int W = rect.right - rect.left, H = rect.bottom - rect.top;
    const int w = image->GetWidth(), h = image->GetHeight();
    CRect dest = rect;
    CRect source;
    source.Set(0, 0, w, h);
    switch (m_side) {
    case UI_PROGRESS_LEFT:
        dest.right = rect.left + Nearest(static_cast<float>(W) * m_value);
        source.right = Nearest(static_cast<float>(w) * m_value);
        break;
    case UI_PROGRESS_TOP:
        dest.bottom = rect.top + Nearest(static_cast<float>(H) * m_value);
        source.bottom = Nearest(static_cast<float>(h) * m_value);
        break;
    case UI_PROGRESS_RIGHT:
        // Here the far edge stays put and the near one moves: with W = 200, w = 100 and a value of
        // 0.25, dest.left is rect.right - 50 and source.left is 75.
        dest.left = rect.right - Nearest(static_cast<float>(W) * m_value);
        source.left = w - Nearest(static_cast<float>(w) * m_value);
        break;
    default:
        dest.top = rect.bottom - Nearest(static_cast<float>(H) * m_value);
        source.top = h - Nearest(static_cast<float>(h) * m_value);
        break;
    }
    const uint32_t blend = GetBlendColour();
    if (blend == 0xFFFFFFFFu) return context->StretchBlit(&dest, image, &source, TE_BLT_ALPHA);
    // A tint with zero alpha would leave nothing to see, so the blit is skipped.
    if ((blend >> 24) == 0) return TE_OK;
    return context->StretchBlitTinted(&dest, image, &source, blend, TE_BLT_ALPHA);
}
