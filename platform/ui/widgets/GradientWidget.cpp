#include "platform/ui/widgets/GradientWidget.h"

#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/shell/TorvelApplication.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/widgets/UIClipScope.h"
#include "platform/ui/UIResourceManager.h"

#include <cstring>

namespace {
// Each channel moves towards the fade colour by the fade's alpha; the alpha stays.
uint32_t Faded(uint32_t own, uint32_t fade)
{
    const float a = static_cast<float>(fade >> 24) / 255.0f;
    uint32_t out = own & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float f = static_cast<float>((fade >> shift) & 0xff);
        const float c = static_cast<float>((own >> shift) & 0xff);
        const uint32_t v = static_cast<uint32_t>(f * (1.0f - a) + c * a + 0.5f);
        out |= (v > 255u ? 255u : v) << shift;
    }
    return out;
}

constexpr int kRadialSize = 64;
} // namespace

int CGradientWidget::Init(IUIApplication* application, IUIResourceManager* resources,
                          const CRect& rect)
{
    const int status = CImageWidget::Init(application, resources, rect);
    if (status != TE_OK) return ReportError(status);
    SetTransparent(1);
    return TE_OK;
}

CTorvelString CGradientWidget::RadialCacheName(uint32_t outer, uint32_t inner, float radius)
{
    // The radius shapes the picture as much as the colours do, so it is part of the name.
    uint32_t bits;
    std::memcpy(&bits, &radius, sizeof bits);
    CTorvelString name;
    if (radius == 1.0f)
        name.Format(L"radial_gradient_%08x_%08x", outer, inner);
    else
        name.Format(L"radial_gradient_%08x_%08x_%08x", outer, inner, bits);
    return name;
}

int CGradientWidget::DrawRadial(ITorvelGraphicsContext* context)
{
    if (CTorvelSurface* image = GetImage()) return context->StretchBlit(nullptr, image, nullptr, 0);
    IUIResourceManager* resources = GetResourceManager();
    const CTorvelString name = RadialCacheName(m_colour2, m_colour1, m_radius);
    CTorvelSurface* surface = resources ? resources->GetSurfaceByName(name) : nullptr;
    if (!surface) {
        ITorvelGraphicsHost* host = nullptr;
        if (GetApplication() && GetApplication()->GetShell()) host = GetApplication()->GetShell();
        if (!host && context->GetRenderer() == TE_RENDERER_SOFTWARE)
            host = static_cast<CTorvelSurface*>(context)->GetApplication();
        if (!host) return TE_OK;
        surface = new CTorvelSurface;
        TorvelSurfaceDesc desc = {kRadialSize, kRadialSize, 0, 0, 0, 0};
        if (surface->Create(host, &desc) != TE_OK) {
            surface->Destroy();
            delete surface;
            return TE_OK;
        }
        // A fresh surface of the widget's own size takes the gradient whole.
        (void)surface->FillRadialGradient(m_colour2, m_colour1, m_radius, nullptr);
        // The manager holds one reference for this widget's lookup; without it the widget
        // hands its own to the image below.
        const int shared = resources ? resources->AddNamedSurface(name, surface) : 0;
        if (context->GetRenderer() == TE_RENDERER_GLES2)
            // A failed upload leaves the surface without a texture; the blit below reports it.
            (void)surface->CreateTexture(TE_GL_RGB, TE_GL_UNSIGNED_BYTE, 0);
        const int status = context->StretchBlit(nullptr, surface, nullptr, 0);
        SetImage(surface);
        // One the manager does not hold stays with the image.
        if (shared) (void)resources->ReleaseSurface(&surface);
        return status;
    }
    const int status = context->StretchBlit(nullptr, surface, nullptr, 0);
    SetImage(surface);
    // One the manager does not hold stays with the image.
    (void)resources->ReleaseSurface(&surface);
    return status;
}

int CGradientWidget::DrawSelf(ITorvelGraphicsContext* context, const CRect& rect)
{
    UIClipScope clip(context, &rect);
    uint32_t c1 = m_colour1, c2 = m_colour2;
    if (GetFlags() & UI_IMAGE_FADING) {
        c1 = Faded(c1, GetFadeColour());
        c2 = Faded(c2, GetFadeColour());
    }
    switch (GetMode()) {
    // A draw that fails leaves this frame without it; the next frame draws again.
    case UI_GRADIENT_VERTICAL: (void)context->FillGradient(c1, c1, c2, c2, &rect); break;
    case UI_GRADIENT_HORIZONTAL: (void)context->FillGradient(c1, c2, c2, c1, &rect); break;
    case UI_GRADIENT_RADIAL: (void)DrawRadial(context); break; // nothing to fall back on
    default: break;
    }
    return TE_OK;
}

void CGradientWidget::CopyFrom(CWidget* other)
{
    CWidget::CopyFrom(other);
    CGradientWidget* o = Cast(other);
    if (!o || o == this) return;
    SetFlags(o->GetFlags());
    SetImage(o->GetImage());
    m_colour1 = o->m_colour1;
    m_colour2 = o->m_colour2;
}
