/*
 * Shows a surface, or one frame of it, with optional stretching, tinting, frame animation and a
 * timed fade-in. UpdateSelf advances the animation and fade clocks; DrawSelf then derives the
 * source rectangle from the animation clock and picks one blit according to the image flags.
 * Starting or cancelling a fade spreads to the image widgets below this one. The widget owns its
 * fade curve and gives back its image in both Init and Shutdown, so it can be initialised again.
 */
#include "platform/ui/widgets/ImageWidget.h"

#include "engine/graphics/TorvelSurface.h"
#include "platform/ui/widgets/EasingCurve.h"
#include "platform/ui/UIResourceManager.h"

#include <cmath>

namespace {
// The cell size and grid of a surface's frames; the whole image is one frame until a frame
// size is set.
void FrameGrid(CTorvelSurface* surface, int* columns, int* rows, int* cellWidth, int* cellHeight)
{
    // The division drops a partial cell: a 100-pixel width with 30-pixel cells gives 3 columns.
    CRect cell;
    surface->GetFrameRect(0, &cell);
    *cellWidth = cell.right - cell.left;
    *cellHeight = cell.bottom - cell.top;
    *columns = *cellWidth > 0 ? surface->GetWidth() / *cellWidth : 1;
    *rows = *cellHeight > 0 ? surface->GetHeight() / *cellHeight : 1;
    // At least one column and one row, because the frame count is used as a divisor in
    // GetCurrentFrame and SetFrame.
    if (*columns < 1) *columns = 1;
    if (*rows < 1) *rows = 1;
}
} // namespace

int CImageWidget::Init(IUIApplication* application, IUIResourceManager* resources,
                       const CRect& rect)
{
    const int status = CWidget::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    m_hasSourceRect = 0;
    SetTransparent(1);
    // Whatever an earlier life held is given back before the pointers are cleared.
    ReleaseImage();
    delete m_fadeCurve;
    m_fadeCurve = nullptr;
    m_fadeTime = 0.0f;
    m_frameDuration = 0.0f;
    m_animationTime = 0.0f;
    return TE_OK;
}

void CImageWidget::ReleaseImage() { DropSurface(m_image); }

void CImageWidget::SetImage(CTorvelSurface* surface) { HoldSurface(m_image, surface); }

void CImageWidget::Shutdown()
{
    ReleaseImage();
    delete m_fadeCurve;
    // Cleared so that a later Init or Shutdown does not delete the curve twice.
    m_fadeCurve = nullptr;
    CWidget::Shutdown();
}

void CImageWidget::SetSourceRect(const CRect* rect)
{
    m_hasSourceRect = rect ? 1 : 0;
    if (rect) m_sourceRect = *rect;
}

int CImageWidget::GetSourceRect(CRect* out) const
{
    // A rectangle set by the caller wins over the animation frame. With neither rectangle nor
    // image the result is 0 and out is left untouched.
    if (m_hasSourceRect) {
        *out = m_sourceRect;
        return TE_OK;
    }
    if (!m_image) return 0;
    m_image->GetFrameRect(GetCurrentFrame(), out);
    return TE_OK;
}

int CImageWidget::GetFrameCount() const
{
    if (!m_image) return 1;
    int columns, rows, w, h;
    FrameGrid(m_image, &columns, &rows, &w, &h);
    return columns * rows;
}

int CImageWidget::GetCurrentFrame() const
{
    if (!(m_frameDuration > 0.0f)) return 0;
    // At 0.1 seconds a frame, a time of 0.35 gives frame 3. The remainder below is needed because
    // UpdateSelf lets the time equal a full cycle, which would otherwise name a frame past the
    // last.
    const unsigned whole = static_cast<unsigned>(m_animationTime / m_frameDuration);
    return static_cast<int>(whole % static_cast<unsigned>(GetFrameCount()));
}

unsigned CImageWidget::SetFrame(unsigned index)
{
    const unsigned count = static_cast<unsigned>(GetFrameCount());
    // With 8 frames, index 10 selects frame 2 and returns 1, the number of whole cycles passed.
    // The frame duration must be set first, since a duration of zero always gives time 0.
    m_animationTime = m_frameDuration * static_cast<float>(index % count);
    return index / count;
}

int CImageWidget::DrawSelf(ITorvelGraphicsContext* context, const CRect& r)
{
    if (!m_image || m_image->GetWidth() <= 0 || m_image->GetHeight() <= 0) return TE_OK;
    CRect source;
    const CRect* sourcePtr = GetSourceRect(&source) ? &source : nullptr;
    CRect saved;
    context->GetClipRect(&saved);
    // Even a partly outside rectangle is skipped whole. This return comes before the clip is
    // changed, so there is nothing to restore.
    if ((m_imageFlags & UI_IMAGE_SKIP_CLIPPED_DRAW) &&
        (r.left < 0 || r.top < 0 || r.right > context->GetWidth() ||
         r.bottom > context->GetHeight()))
        return TE_OK;
    if (m_imageFlags & UI_IMAGE_SKIP_CLIPPING) {
        context->SetClipRect(nullptr);
    } else {
        const CRect clip = ClipWithin(saved, r);
        context->SetClipRect(&clip);
    }
    // Returned as it stands when no branch draws, for instance when the blend colour has zero
    // alpha.
    int status = 1;
    const uint32_t blend = GetBlendColour();
    // Without flags the image is drawn unscaled at the top left corner, and the blend colour is
    // not applied.
    if (m_imageFlags == 0) {
        status = context->Blit(r.left, r.top, m_image, sourcePtr, TE_BLT_ALPHA);
    } else if (!(m_imageFlags & UI_IMAGE_STRETCH)) {
        // Other flags without stretching draw nothing.
    } else if (m_imageFlags & UI_IMAGE_KEEP_ASPECT) {
        CRect frame;
        // The shape comes from the current frame, even when a source rectangle was set.
        m_image->GetFrameRect(GetCurrentFrame(), &frame);
        const float fw = static_cast<float>(frame.right - frame.left);
        const float fh = static_cast<float>(frame.bottom - frame.top);
        CRect fitted = r;
        // The height test comes first to keep the division from dividing by zero.
        if (!(fh > 0.0f && fitted.FitAspect(fw / fh, 0.5f))) {
            // Nothing fits.
        } else if (m_imageFlags & UI_IMAGE_FADING) {
            // A fade-in keeps the image's shape as well.
            status = context->StretchBlitTinted(&fitted, m_image, sourcePtr, GetFadeColour(),
                                                TE_BLT_ALPHA | TE_BLT_ALPHA_ONLY);
        } else {
            status = context->StretchBlit(&fitted, m_image, sourcePtr, TE_BLT_ALPHA);
        }
    } else if (m_imageFlags & UI_IMAGE_FADING) {
        // During a fade the fade colour takes the place of the blend colour.
        status = context->StretchBlitTinted(&r, m_image, sourcePtr, GetFadeColour(),
                                            TE_BLT_ALPHA | TE_BLT_ALPHA_ONLY);
    } else if (blend == 0xffffffffu) {
        // Opaque white would tint nothing, so the plain blit is enough.
        status = context->StretchBlit(&r, m_image, sourcePtr, TE_BLT_ALPHA);
    } else if (blend >> 24) {
        status = context->StretchBlitTinted(&r, m_image, sourcePtr, blend, TE_BLT_ALPHA);
    }
    context->SetClipRect(&saved);
    return status;
}

int CImageWidget::UpdateSelf(float dt)
{
    if (m_frameDuration > 0.0f && !(m_imageFlags & UI_IMAGE_SKIP_ANIMATION) && m_image) {
        m_animationTime += dt;
        const float cycle = static_cast<float>(GetFrameCount()) * m_frameDuration;
        if (m_animationTime > cycle) {
            // One cycle is taken off to keep the remainder: with a cycle of 0.4, a time of 0.45
            // becomes 0.05. After a step so long that more than a cycle is still left, the
            // animation restarts at 0.
            m_animationTime -= cycle;
            if (m_animationTime > cycle) m_animationTime = 0.0f;
        }
    }
    if (m_fadeTime > 0.0f && (m_imageFlags & UI_IMAGE_FADING)) {
        if (!m_fadeCurve) m_fadeCurve = new CEasingCurveLinear;
        m_fadeTime -= dt;
        if (m_fadeTime > 0.0f) {
            // The time left runs down, so alpha rises as the curve's value falls: a value of 0.75
            // gives alpha 64. The clamps keep a curve that goes outside 0 to 1 from spoiling the
            // conversion to unsigned and the shift.
            float a = std::floor((1.0f - m_fadeCurve->Value(m_fadeTime)) * 255.0f + 0.5f);
            if (a < 0.0f) a = 0.0f;
            if (a > 255.0f) a = 255.0f;
            SetFadeColour((GetFadeColour() & 0x00ffffffu) | (static_cast<uint32_t>(a) << 24));
        } else {
            m_imageFlags &= ~UI_IMAGE_FADING;
            SetFadeColour(0xffffffffu);
        }
    }
    return TE_OK;
}

void CImageWidget::StartFadeInBelow(CWidget* widget)
{
    CTorvelArray<CWidget*>& children = widget->GetChildren();
    for (int i = 0; i < children.Count(); ++i) {
        CWidget* child = children.At(i);
        if (!child || !child->IsVisible()) continue;
        // The search stops at an image widget, because its own StartFadeIn carries on below it.
        // Hidden children are passed over with everything under them.
        if (CImageWidget* image = CImageWidget::Cast(child))
            image->StartFadeIn();
        else
            StartFadeInBelow(child);
    }
}

namespace {
void CancelFadeBelow(CWidget* widget)
{
    CTorvelArray<CWidget*>& children = widget->GetChildren();
    for (int i = 0; i < children.Count(); ++i) {
        CWidget* child = children.At(i);
        // Unlike the start, cancelling also visits hidden children, as they may have been hidden
        // after their fade began.
        if (!child) continue;
        if (CImageWidget* image = CImageWidget::Cast(child))
            image->CancelFadeIn();
        else
            CancelFadeBelow(child);
    }
}
} // namespace

void CImageWidget::StartFadeIn()
{
    if (!IsVisible()) return;
    m_fadeTime = 1.0f;
    m_imageFlags |= UI_IMAGE_FADING;
    StartFadeInBelow(this);
}

void CImageWidget::CancelFadeIn()
{
    m_fadeTime = 0.0f;
    m_imageFlags &= ~UI_IMAGE_FADING;
    SetFadeColour(0xffffffffu);
    CancelFadeBelow(this);
}

void CImageWidget::OnVisibilityChanged(int visible)
{
    // A widget hidden in mid-fade is reset, so it appears at full strength when shown again.
    if (!visible) CancelFadeIn();
    CWidget::OnVisibilityChanged(visible);
}

void CImageWidget::CopyFrom(CWidget* other)
{
    CWidget::CopyFrom(other);
    CImageWidget* o = Cast(other);
    if (!o || o == this) return;
    m_hasSourceRect = o->m_hasSourceRect;
    m_sourceRect = o->m_sourceRect;
    SetImage(o->m_image);
    m_frameDuration = o->m_frameDuration;
    // Has to follow the image and the frame duration, since SetFrame reads both. Only the frame
    // number carries over, so the copy begins at the start of that frame.
    SetFrame(static_cast<unsigned>(o->GetCurrentFrame()));
    m_imageFlags = o->m_imageFlags;
}
