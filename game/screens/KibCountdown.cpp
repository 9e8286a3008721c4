/*
 * Steps a counter through its numbers, with a sound for each and a picture that swells and fades.
 * Update moves the time and the count, and Render derives cell, size and opacity from those two,
 * so it keeps no animation state of its own.
 */
#include "game/screens/KibCountdown.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "game/GameTables.h"
#include "game/KibCamera.h"
#include "game/KibVec.h"
#include "game/screens/GameState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr int kCells = 4;
constexpr float kHalf = 0.05f;
constexpr float kZoomRate = 12.0f;
} // namespace

void CKibCountdown::Update(float dt)
{
    m_elapsed += dt;
    if (!m_done && !m_soundPlayed && m_elapsed > kSoundAfter) {
        if (m_game)
            m_game->PlaySound(m_count < kLastCount ? KIB_SOUND_TIMER_ALERT : KIB_SOUND_TIMER_GO, 1);
        m_soundPlayed = 1;
    }
    if (m_elapsed > kCountSeconds) {
        m_elapsed = 0.0f;
        m_count += 1;
        m_soundPlayed = 0;
        if (m_count > kLastCount) m_done = 1;
    }
}

void CKibCountdown::Render()
{
    if (!m_game) return;
    ITorvelGraphicsContext* gc = m_game->GetGraphicsContext();
    CKibCamera* camera = m_game->GetCamera();
    CTorvelSurface* image = m_game->GetImage(KIB_IMAGE_COUNTER);
    if (!gc || !camera || !image) return;
    // The count keeps rising after m_done is set, so the clamp holds the last cell.
    const int cell = std::clamp(m_count, 0, kCells - 1);
    const float cw = float(image->GetWidth()) / float(kCells);
    const CRect source{int(cw * float(cell)), 0, int(cw * float(cell + 1)), image->GetHeight()};
    const float grow = 1.0f + kZoomRate * m_elapsed;
    const CRect dest = camera->ProjectToRect(KibVec(0, 0), KibVec(kHalf * grow, kHalf * grow));
    // At 0.5 seconds the picture is 7 times its base size and fully opaque. The sine is 0 at 0 and
    // at 1 second; past that the clamp stops a negative value from reaching the unsigned cast.
    const float alpha =
        std::clamp(255.0f * std::sin(std::numbers::pi_v<float> * m_elapsed), 0.0f, 255.0f);
    const uint32_t tint = (uint32_t(alpha) << 24) | 0x00FFFFFFu;
    // A draw that fails leaves this frame without it; the next frame draws again.
    (void)gc->StretchBlitTinted(&dest, image, &source, tint, TE_BLT_ALPHA);
}
