// Drawing the display board through the camera, layer by layer.
#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "game/GameTables.h"
#include "game/KibBoard.h"
#include "game/KibCamera.h"
#include "game/KibGameContext.h"
#include "game/KibLane.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "game/KibSheetCell.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibVec.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kPi = std::numbers::pi_v<float>;
// The Half constants are board half-extents used as they stand, while the Scale ones are
// multiplied by the m_radius of the unit or tower being drawn.
constexpr float kMarkerHalf = 0.08f;
constexpr float kHaloScale = 2.3f;
constexpr float kActionScale = 1.15f;
constexpr float kBaseActionHalf = 0.17f;
constexpr float kBaseActionBack = 0.05f;
constexpr float kTowerScale = 1.2f;
constexpr float kUnitBoosterHalf = 0.03f;
constexpr float kTowerBoosterScale = 0.4f;
constexpr float kBarY = 0.9f;
constexpr float kBarHalfX = 0.6f;
constexpr float kBarHalfY = 0.1f;
constexpr float kBarInset = 0.02f;
constexpr float kShieldDrop = 0.88f;
// Marker cells of "laneindicators.png": the local side's front and end, the other side's.
enum : int { kMarkLocalFront = 0, kMarkOtherEnd = 1, kMarkLocalEnd = 2, kMarkOtherFront = 3 };

// Builds an opaque tint with the same value in red, green and blue. The clamp comes before the
// cast, so health above its maximum or below zero cannot spill into a neighbouring channel. A
// level of 0.5 gives 127.5, which truncates to 127, so the tint is 0xFF7F7F7F.
uint32_t Grey(float level)
{
    const uint32_t v = uint32_t(std::clamp(level * 255.0f, 0.0f, 255.0f));
    return 0xFF000000u | (v << 16) | (v << 8) | v;
}

// Booster row of "boosters.png" for a unit's booster (1 speed, 2 health, 3 attack) or a lane
// end's pending order (4 speed, 5 health, 6 attack).
int BoosterRow(int booster)
{
    // Attack (3 and 6) reaches row 0 through the default, and so would 0, which is why callers
    // skip units and towers without a booster before asking.
    switch (booster) {
    case 1:
    case 4: return 2;
    case 2:
    case 5: return 1;
    default: return 0;
    }
}

// Bundles the pointers that one Render call draws with. Draw uses them unchecked, so Ready must
// have returned true first; a null game leaves the context and camera null and fails that test.
class CPainter {
public:
    explicit CPainter(IKibGameContext* game)
        : m_game(game), m_gc(game ? game->GetGraphicsContext() : nullptr),
          m_camera(game ? game->GetCamera() : nullptr)
    {}
    bool Ready() const { return m_gc && m_camera; }

    // Draws a source rectangle in texture units centred at a board point.
    void Draw(int image, const CRectF& cell, const CTorvelVector2& centre,
              const CTorvelVector2& half, uint32_t tint, bool flip) const
    {
        CTorvelSurface* surface = m_game->GetImage(image);
        if (!surface) return;
        const float w = float(surface->GetWidth());
        const float h = float(surface->GetHeight());
        // Cells are fractions of the texture, scaled here by the surface's real size, so a sheet
        // can change resolution without new cell numbers. On a 256-pixel-wide sheet, 0.5 to 1.0
        // becomes 128 to 256.
        CRect source{int(cell.left * w), int(cell.top * h), int(cell.right * w),
                     int(cell.bottom * h)};
        const CRect dest = m_camera->ProjectToRect(centre, half);
        // A draw that fails leaves this frame without it; the next frame draws again.
        (void)m_gc->StretchBlitTinted(&dest, surface, &source, tint,
                                      TE_BLT_ALPHA | (flip ? TE_BLT_MIRROR_Y : 0));
    }
    void DrawCell(int image, int columns, int rows, int column, int row,
                  const CTorvelVector2& centre, const CTorvelVector2& half, uint32_t tint,
                  bool flip) const
    {
        // The counts become floats first because integer division would cut the fractions down to
        // whole numbers. Column 4 of 9 spans 4/9 to 5/9, and column 5 starts at the same 5/9.
        const float cs = float(columns), rs = float(rows);
        Draw(image, CRectF{column / cs, row / rs, (column + 1) / cs, (row + 1) / rs}, centre, half,
             tint, flip);
    }

private:
    IKibGameContext* m_game;
    ITorvelGraphicsContext* m_gc;
    CKibCamera* m_camera;
};

CTorvelVector2 Square(float half) { return KibVec(half, half); }
} // namespace

// Later draws cover earlier ones, so the order of the blocks below is the stacking order of the
// picture. Moving a block changes what hides what.
void CKibBoard::Render()
{
    const CPainter paint(m_game);
    if (!paint.Ready()) return;
    const int local = m_game->GetLocalSide();
    const int lanes = m_lanes.Count();
    m_game->DrawBackgroundLayer(KIB_LAYER_BACK_SLIME);
    m_game->DrawBackgroundLayer(KIB_LAYER_EMPTY);

    // Visits units lane by lane over the live lists, so a callback must not add or remove units.
    auto eachUnit = [&](auto&& f) {
        for (int l = 0; l < lanes; l++) {
            CKibLane* lane = m_lanes.At(l);
            for (int k = 0; k < lane->GetUnitCount(); k++) f(lane->GetUnit(k));
        }
    };

    // Lane markers at each side's end and front.
    for (int l = 0; l < lanes; l++) {
        CKibLane* lane = m_lanes.At(l);
        for (int j = 0; j < 2; j++) {
            const CTorvelVector2 own = lane->GetTowerPosition(j);
            const CTorvelVector2 other = lane->GetTowerPosition(1 - j);
            // The front lies on the straight line between the two towers: GetFront 0 puts it on
            // this side's own end, 1 on the opposite end, and 0.25 a quarter of the way across.
            const CTorvelVector2 front =
                KibAdd(own, KibScaled(KibSub(other, own), lane->GetFront(j)));
            const bool mine = j == local;
            const int endCell = mine ? kMarkLocalEnd : kMarkOtherEnd;
            const int frontCell = mine ? kMarkLocalFront : kMarkOtherFront;
            // The marker number is split into a column and a row of the 2 by 2 sheet: 3 becomes
            // column 1, row 1.
            paint.DrawCell(KIB_IMAGE_LANE_INDICATORS, 2, 2, endCell % 2, endCell / 2, own,
                           Square(kMarkerHalf), kWhite, false);
            paint.DrawCell(KIB_IMAGE_LANE_INDICATORS, 2, 2, frontCell % 2, frontCell / 2, front,
                           Square(kMarkerHalf), kWhite, false);
        }
    }
    // Halos.
    eachUnit([&](CKibUnit* u) {
        const bool battle = u->m_state == KIB_STATE_FIGHTING || u->m_state == KIB_STATE_AT_SHIELD;
        // The halo darkens as health falls: 30 of 120 is 0.25, a grey of 63. A maximum of zero
        // gives black instead of a division by zero, and drops stay white whatever their health.
        const uint32_t tint =
            u->m_type == KIB_UNIT_DROP
                ? kWhite
                : Grey(u->m_maxHealth > 0 ? float(u->m_health) / float(u->m_maxHealth) : 0.0f);
        paint.DrawCell(battle ? KIB_IMAGE_UNIT_HEALTH_BATTLE : KIB_IMAGE_UNIT_HEALTH, 1, 1, 0, 0,
                       u->m_position, Square(kHaloScale * u->m_radius), tint, false);
    });
    // Plasma drops.
    eachUnit([&](CKibUnit* u) {
        if (u->m_type != KIB_UNIT_DROP) return;
        // The clamp keeps a frame number outside 0 to 8 from reading beyond the nine-cell strip.
        paint.DrawCell(KIB_IMAGE_PLASMA, 9, 1, std::clamp(u->m_frame, 0, 8), 0, u->m_position,
                       Square(u->m_radius), kWhite, false);
    });
    // Shields.
    for (int l = 0; l < lanes; l++) {
        CKibLane* lane = m_lanes.At(l);
        for (int side = 0; side < 2; side++) {
            const CKibTower* t = lane->GetTower(side);
            if (t->m_state & KIB_TOWER_SHIELD_DOWN) continue;
            // The width swings between 1.22 and 1.28 radii, one full swing for each 1.0 of
            // m_pulsePhase. The offset from lane and side keeps neighbouring shields from swelling
            // together.
            const float wobble =
                1.25f + 0.03f * std::cos(2.0f * kPi * m_pulsePhase + float(l + side) * 0.3f);
            // The height follows the tower's frame along half a sine: 0.625 radii at frame 0,
            // about 0.54 at frame 3, and back to 0.625 at frame 9.
            const float squash = (1.25f - 0.2f * std::sin(kPi * float(t->m_frame) / 9.0f)) * 0.5f;
            const float level =
                t->m_maxShield > 0 ? float(t->m_shield) / float(t->m_maxShield) : 0.0f;
            // Scaling y by kShieldDrop draws the shield 12% nearer to y = 0 than its tower, for
            // either sign of y.
            paint.DrawCell(KIB_IMAGE_TOWER_SHIELD, 1, 1, 0, 0,
                           KibVec(t->m_position.x, t->m_position.y * kShieldDrop),
                           KibVec(t->m_radius * wobble, t->m_radius * squash), Grey(level),
                           side != local);
        }
    }
    // Units: the other side's first, so the local side's stand over them.
    for (int pass = 0; pass < 2; pass++) {
        const bool mine = pass == 1;
        eachUnit([&](CKibUnit* u) {
            if (u->m_type < KIB_UNIT_SMALL || u->m_type > KIB_UNIT_LARGE) return;
            if ((u->m_side == local) != mine) return;
            // Fast units are drawn longer in y only. A display step of 0.01 gives 1.5, 0.02 or
            // more stops at 2, and a negative step stays at 1.
            const float stretch = std::clamp(1.0f + 50.0f * u->m_displayStep, 1.0f, 2.0f);
            paint.Draw(mine ? KIB_IMAGE_UNITS_LOCAL : KIB_IMAGE_UNITS_OTHER, u->SpriteRect(),
                       u->m_position, KibVec(u->m_radius, u->m_radius * stretch), kWhite, !mine);
        });
    }
    // Action markers.
    eachUnit([&](CKibUnit* u) {
        if (u->m_type == KIB_UNIT_DROP) return;
        const bool flip = u->m_side != local;
        const int cell = std::clamp(u->m_frame, 0, 8);
        const CTorvelVector2 ahead = KibAdd(u->m_position, KibScaled(u->m_direction, u->m_radius));
        const CTorvelVector2 half = Square(kActionScale * u->m_radius);
        switch (u->m_state) {
        case KIB_STATE_AT_BASE:
            // At a base the marker has a fixed size and sits slightly behind the unit's position,
            // unlike the fight and heal markers, which scale with the radius and sit ahead of it.
            paint.DrawCell(KIB_IMAGE_FIGHT_BASE, 9, 1, cell, 0,
                           KibSub(u->m_position, KibScaled(u->m_direction, kBaseActionBack)),
                           Square(kBaseActionHalf), kWhite, flip);
            break;
        case KIB_STATE_FIGHTING:
        case KIB_STATE_AT_SHIELD:
            paint.DrawCell(KIB_IMAGE_FIGHT, 9, 1, cell, 0, ahead, half, kWhite, flip);
            break;
        case KIB_STATE_QUEUED: {
            if (u->m_type != KIB_UNIT_SMALL) break;
            const CKibUnit* front = FindUnitById(u->m_contactId);
            // The null test must come first because the contact may no longer be found; the marker
            // is drawn in that case too. It is left out only when the contact has full health.
            if (!front || front->m_health < front->m_maxHealth)
                paint.DrawCell(KIB_IMAGE_HEAL, 9, 1, cell, 0, ahead, half, kWhite, flip);
            break;
        }
        default: break;
        }
    });
    // Lane ends.
    for (int l = 0; l < lanes; l++) {
        CKibLane* lane = m_lanes.At(l);
        for (int side = 0; side < 2; side++) {
            CKibTower* t = lane->GetTower(side);
            // Drawing writes to the board here: after the match each tower is put back to its free
            // state, first row and first frame. This has to happen before SpriteRect is called, or
            // the frame would still show the old cell.
            if (m_gameOver) {
                t->m_state = KIB_TOWER_FREE;
                t->m_spriteRow = 0;
                t->m_frame = 0;
            }
            const CRectF cell = t->SpriteRect();
            const float health = m_baseMaximum[side] > 0
                                     ? float(m_baseHealth[side]) / float(m_baseMaximum[side])
                                     : 0.0f;
            // Only sprite row 0 is shaded by base health; the other rows keep their own colours.
            paint.Draw(KIB_IMAGE_BASE, cell, t->m_position, Square(kTowerScale * t->m_radius),
                       t->m_spriteRow == 0 ? Grey(health) : kWhite, side != local);
        }
    }
    // Base bars, side 0 then side 1.
    for (int side = 0; side < 2; side++) {
        const bool mine = side == local;
        const CTorvelVector2 centre = KibVec(0.0f, mine ? -kBarY : kBarY);
        const uint32_t hud = m_hudColour[side];
        const uint32_t alpha = hud >> 24;
        // The first row's alpha is the complement of the second's, so one fades in as the other
        // fades out, and the third is fully opaque. A colour of 0x40FF0000 gives 0xBFFF0000,
        // 0x40FF0000 and 0xFFFF0000.
        const uint32_t tints[3] = {(hud & 0x00FFFFFFu) | ((255u - alpha) << 24), hud,
                                   hud | 0xFF000000u};
        for (int row = 0; row < 3; row++) {
            const float top = float(row) / 3.0f, h = 1.0f / 3.0f;
            // Trimming 2% of a row's height from its top and bottom keeps the source clear of the
            // neighbouring rows: row 1 runs from 0.34 to 0.66 instead of 0.333 to 0.667.
            const CRectF cell{0.0f, top + h * kBarInset, 1.0f, top + h - h * kBarInset};
            paint.Draw(KIB_IMAGE_UIBAR, cell, centre, KibVec(kBarHalfX, kBarHalfY), tints[row],
                       !mine);
        }
    }
    // Drawn after units, bases and bars so that it lies over them; the booster icons follow it and
    // stay uncovered.
    m_game->DrawBackgroundLayer(KIB_LAYER_FRONT_SLIME);
    // Booster icons on units and on lane ends.
    eachUnit([&](CKibUnit* u) {
        if (u->m_type == KIB_UNIT_DROP || u->m_booster == 0) return;
        paint.DrawCell(KIB_IMAGE_BOOSTERS, 1, 3, 0, BoosterRow(u->m_booster), u->m_position,
                       Square(kUnitBoosterHalf), kWhite, u->m_side != local);
    });
    for (int l = 0; l < lanes; l++) {
        CKibLane* lane = m_lanes.At(l);
        for (int side = 0; side < 2; side++) {
            const CKibTower* t = lane->GetTower(side);
            if (t->m_pendingBooster == 0) continue;
            paint.DrawCell(KIB_IMAGE_BOOSTERS, 1, 3, 0, BoosterRow(t->m_pendingBooster),
                           t->m_position, Square(kTowerBoosterScale * t->m_radius), kWhite,
                           side != local);
        }
    }
}
