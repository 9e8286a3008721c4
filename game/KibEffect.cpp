/*
 * Runs one of two animations, chosen by the type given to Init. Update adds up time, turns it into
 * a sheet cell and, for a flight, a position, and raises m_finished at the end; Render draws that
 * cell through the game's camera. The effect never deletes itself: its holder watches m_finished.
 */
#include "game/KibEffect.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"
#include "game/GameTables.h"
#include "game/KibBoard.h"
#include "game/KibCamera.h"
#include "game/KibGameContext.h"
#include "game/KibSheetCell.h"

#include <algorithm>

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFF;
}

void CKibEffect::Init(IKibGameContext* game, CKibBoard* board, int type,
                      const CTorvelVector2& position, const CTorvelVector2& halfSize, int side)
{
    m_type = type;
    m_board = board;
    m_game = game;
    // Start and end begin equal, so a flight moves only if m_end is changed after this call.
    m_position = m_start = m_end = position;
    m_halfSize = halfSize;
    m_side = side;
}

int CKibEffect::Update(float seconds)
{
    m_elapsed += seconds;
    if (m_type == KIB_EFFECT_DEATH) return UpdateDeath(seconds);
    if (m_type == KIB_EFFECT_PLASMA_FLIGHT) return UpdateFlight();
    return 0;
}

int CKibEffect::UpdateDeath(float seconds)
{
    m_frameTime += kDeathCellsPerSecond * seconds;
    m_frame = static_cast<int>(m_frameTime);
    // The last cell stays up for its full share: after 0.32 s the frame is 4, and only at 9 cells'
    // worth of time does the burst finish.
    if (m_frame > kLastCell) {
        m_frame = kLastCell;
        m_finished = 1;
    }
    return 1;
}

int CKibEffect::UpdateFlight()
{
    // Keeps the landing's flash and sound from repeating on later updates.
    if (m_finished) return 1;
    const float t = std::max(kFlightRate * m_elapsed, 0.0f);
    // After 0.25 s t is 0.5: cell 4, halfway along the path.
    if (t <= 1.0f) {
        // At t of exactly 1 the cell would be one past the sheet's last.
        m_frame = std::min(static_cast<int>(static_cast<float>(kCells) * t), kLastCell);
        m_position.Set(m_start.x + (m_end.x - m_start.x) * t,
                       m_start.y + (m_end.y - m_start.y) * t);
        return 1;
    }
    m_finished = 1;
    if (m_board) {
        m_board->FlashSide(m_side, kFlashColour);
        // Either side's landing flashes its bar, but only the local player's is heard.
        if (m_game && m_side == m_game->GetLocalSide()) m_game->PlaySound(KIB_SOUND_PLASMA_BASE, 0);
    }
    m_frame = kLastCell;
    m_position = m_end;
    return 1;
}

void CKibEffect::Draw(int image, const CTorvelVector2& halfSize)
{
    if (!m_game) return;
    ITorvelGraphicsContext* gc = m_game->GetGraphicsContext();
    CKibCamera* camera = m_game->GetCamera();
    CTorvelSurface* surface = m_game->GetImage(image);
    if (!gc || !camera || !surface) return;
    CRect source{0, 0, 0, 0};
    GetSheetCellRect(kCells, 1, m_frame, 0, surface, &source);
    const CRect dest = camera->ProjectToRect(m_position, halfSize);
    // A draw that fails leaves this frame without it; the next frame draws again.
    (void)gc->StretchBlitTinted(&dest, surface, &source, kWhite, TE_BLT_ALPHA);
}

void CKibEffect::Render()
{
    if (m_type == KIB_EFFECT_DEATH) {
        Draw(KIB_IMAGE_DEATH,
             CTorvelVector2{m_halfSize.x * kDeathScale, m_halfSize.y * kDeathScale});
    } else if (m_type == KIB_EFFECT_PLASMA_FLIGHT) {
        Draw(KIB_IMAGE_PLASMA_COLLECT, m_halfSize);
    }
}
