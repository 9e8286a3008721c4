// The game object's drawing: the loading spinner, the animated menu background and the
// frame's order.
#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"
#include "game/KibCamera.h"
#include "game/screens/GameState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr float kPi = std::numbers::pi_v<float>;
// The spinner turns against the running angle, ten times as fast, and is a quarter of the
// screen height across.
constexpr float kSpinnerTurn = -10.0f;
constexpr int kSpinnerShare = 4;
} // namespace

void CGameState::Render()
{
    if (!m_platform) return;
    Platform().ResetIdleTimer();
    ITorvelGraphicsContext* gc = GetGraphicsContext();
    if (m_loaded) {
        // A draw that fails leaves this frame without it; the next frame draws again.
        if (!DrawTopState() && gc) (void)gc->Fill(kOpaqueBlack, nullptr);
        return;
    }
    // A draw that fails leaves this frame without it; the next frame draws again.
    if (gc) (void)gc->Fill(kOpaqueBlack, nullptr);
    DrawLoadingScreen();
}

void CGameState::DrawLoadingScreen()
{
    ITorvelGraphicsContext* gc = GetGraphicsContext();
    CTorvelSurface* image = GetImage(KIB_IMAGE_LOADER);
    if (!gc || !image) return;
    // A draw that fails leaves this frame without it; the next frame draws again.
    (void)gc->BlitRotated(gc->GetWidth() / 2, gc->GetHeight() / 2, image,
                          kSpinnerTurn * m_runningAngle, gc->GetHeight() / kSpinnerShare,
                          TE_BLT_ALPHA | TE_BLT_CENTER_X | TE_BLT_CENTER_Y);
}

void CGameState::DrawBackgroundLayer(int layer)
{
    ITorvelGraphicsContext* gc = GetGraphicsContext();
    if (!gc || !m_camera || gc->GetHeight() <= 0) return;
    const float a = m_runningAngle;
    const float w = static_cast<float>(gc->GetWidth());
    const float h = static_cast<float>(gc->GetHeight());
    const float base = std::max(w / h + 0.35f, 1.4f);
    int image = 0;
    CTorvelVector2 centre{0, 0};
    CTorvelVector2 half{0, 0};
    switch (layer) {
    case KIB_LAYER_BACK_SLIME:
        image = KIB_IMAGE_SLIME_BACK;
        half.Set(base + 0.2f * std::cos(kPi + 2.0f * a), 1.1f + 0.1f * std::sin(kPi + 4.0f * a));
        break;
    case KIB_LAYER_FRONT_SLIME:
        image = KIB_IMAGE_SLIME_FRONT;
        centre.Set(0.15f * std::cos(2.0f * a), 0.15f * std::sin(4.0f * a));
        half.Set(base + 0.2f * std::cos(4.0f * a), 1.35f + 0.2f * std::sin(2.0f * a));
        break;
    case KIB_LAYER_UNIT_PICTURE: {
        image = KIB_IMAGE_UNIT_PICTURE;
        centre.Set(-0.1f, 0.4f);
        const float s = 0.5f * (1.0f + 0.05f * std::sin(20.0f * a));
        half.Set(s, s);
        break;
    }
    default: return;
    }
    CTorvelSurface* surface = GetImage(image);
    if (!surface) return;
    const CRectF dest = m_camera->ProjectToRectF(centre, half);
    // The backdrop is opaque and drawn first over the whole screen: blending it would only
    // read back pixels it covers, the dearest part of a frame under a software rasteriser.
    if (layer == KIB_LAYER_BACK_SLIME) {
        // A draw that fails leaves this frame without it; the next frame draws again.
        (void)gc->StretchBlitNormalized(&dest, surface, nullptr, 0);
        return;
    }
    // The front slime is clear in its middle: only the strips around it are blended.
    if (layer == KIB_LAYER_FRONT_SLIME) {
        // A layer that cannot be drawn this frame is simply missing from it.
        (void)FrontSlimeCut(surface).StretchBlitTinted(gc, dest, surface, kWhite, TE_BLT_ALPHA);
        return;
    }
    // A draw that fails leaves this frame without it; the next frame draws again.
    (void)gc->StretchBlitTintedNormalized(&dest, surface, nullptr, kWhite, TE_BLT_ALPHA);
}

void CGameState::DrawMenuBackground()
{
    DrawBackgroundLayer(KIB_LAYER_BACK_SLIME);
    DrawBackgroundLayer(KIB_LAYER_EMPTY);
    DrawBackgroundLayer(KIB_LAYER_FRONT_SLIME);
}
