// The display board: follows the simulated board, eases positions towards it and turns what
// changed into sound cues and effects.
#include "game/GameTables.h"
#include "game/KibBoard.h"
#include "game/KibCamera.h"
#include "game/KibEffect.h"
#include "game/KibEffectList.h"
#include "game/KibGameContext.h"
#include "game/KibLane.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibVec.h"

#include <algorithm>
#include <cmath>

namespace {
// A copy this long after the previous one puts every unit where it is simulated.
constexpr uint32_t kSnapAfterMs = 2000;
// Each copy moves positions and fronts this share of the way to the simulated values.
constexpr float kEase = 0.25f;
// The HUD colours ease back at twice the frame time.
constexpr float kHudEaseRate = 2.0f;
// Full in the top byte and red in the rest. Interpolate then eases the lower three bytes back to
// white and the top one to the base's health share.
constexpr uint32_t kAttackFlash = 0xFFFF0000u;
constexpr float kPlasmaFlightHalf = 0.04f;
constexpr float kFrameTime = 0.05f;
constexpr int kFrames = 9;

void Play(IKibGameContext* game, int sound)
{
    if (game) game->PlaySound(sound, 0);
}

int LocalSide(IKibGameContext* game) { return game ? game->GetLocalSide() : 0; }

// One channel eased towards its target and kept as a byte. A step smaller than one byte
// still moves one, so that the colour reaches its target at any frame rate.
uint32_t EaseChannel(uint32_t colour, int shift, float target, float k)
{
    const int old = int((colour >> shift) & 0xFFu);
    const float current = float(old) / 255.0f;
    // The clamp keeps the value within a byte even when a long frame makes k larger than 1.
    const float next = std::clamp(current + (target - current) * k, 0.0f, 1.0f);
    int byte = int(std::lround(next * 255.0f));
    const int goal = int(std::lround(std::clamp(target, 0.0f, 1.0f) * 255.0f));
    // With old 250, target 1 and k 0.03 the step gives 250.15, which rounds back to 250. Without
    // this nudge the channel would stay there and never reach 255.
    if (byte == old && old != goal) byte += goal > old ? 1 : -1;
    return (colour & ~(0xFFu << shift)) | (uint32_t(byte) << shift);
}
} // namespace

namespace {
// Units and lane ends animate alike: a new cell every 50 ms, nine cells round.
void NextCell(float dt, float& timer, int& frame)
{
    timer += dt;
    if (timer > kFrameTime) {
        // The remainder is dropped, so one call advances at most one cell however long the frame
        // was. Frames of 20 ms pass the limit on the third, at 60 ms.
        timer = 0.0f;
        frame = (frame + 1) % kFrames;
    }
}
} // namespace

void CKibUnit::NextFrame(float dt) { NextCell(dt, m_frameTimer, m_frame); }

void CKibTower::NextFrame(float dt) { NextCell(dt, m_frameTimer, m_frame); }

// The sheet has nine columns and six rows, two rows for each base row: the even one for ordinary
// states, the odd one for fighting or standing at a shield. Base row 0 at frame 4 while fighting
// gives column 4, row 1, so the rectangle runs from (4/9, 1/6) to (5/9, 2/6).
CRectF CKibUnit::SpriteRect()
{
    const int fighting = m_state == KIB_STATE_FIGHTING || m_state == KIB_STATE_AT_SHIELD;
    const float column = float(m_frame);
    const float row = float(2 * m_spriteBaseRow + (fighting ? 1 : 0));
    m_spriteRect =
        CRectF{column / 9.0f, row / 6.0f, column / 9.0f + 1.0f / 9.0f, row / 6.0f + 1.0f / 6.0f};
    return m_spriteRect;
}

namespace {
// The building type 3, 2, 1 shows rows 1, 2, 3; other types keep the row.
int BuildingRow(int type, int row)
{
    switch (type) {
    case 3: return 1;
    case 2: return 2;
    case 1: return 3;
    default: return row;
    }
}
} // namespace

// The state is a set of flags and later tests override earlier ones, so an attacked base shows row
// 4 whatever else is set. When no flag applies, or the building type is unknown, the row chosen
// earlier is kept. Five rows of 0.2 each make up the sheet.
CRectF CKibTower::SpriteRect()
{
    if (m_state & KIB_TOWER_FREE) m_spriteRow = 0;
    if (m_state & KIB_TOWER_BUILDING) m_spriteRow = BuildingRow(m_buildingType, m_spriteRow);
    if (m_state & KIB_TOWER_OCCUPIED) m_spriteRow = BuildingRow(m_buildingType, m_spriteRow);
    if (m_state & KIB_TOWER_BASE_ATTACKED) m_spriteRow = 4;
    const float column = float(m_frame);
    const float row = float(m_spriteRow);
    m_spriteRect =
        CRectF{column / 9.0f, row * 0.2f, column / 9.0f + 1.0f / 9.0f, row * 0.2f + 0.2f};
    return m_spriteRect;
}

// First half of a mark and sweep: SyncFrom sets the flag again on each unit it meets in the
// simulation, and CreateEffects removes those left at 0.
void CKibBoard::ClearUnitFlags()
{
    for (int i = 0; i < m_lanes.Count(); i++) {
        CKibLane* lane = m_lanes.At(i);
        for (int k = 0; k < lane->GetUnitCount(); k++) lane->GetUnit(k)->m_present = 0;
    }
}

// The display keeps its own unit objects and matches them to simulated ones by id, so simulated
// units need distinct nonzero ids. Figures and states are copied outright, positions and fronts
// are eased, and changes are detected by comparing the old display value with the new one before
// it is overwritten.
void CKibBoard::SyncFrom(const CKibBoard& sim, uint32_t now, int forced)
{
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 100 is 356 ms. A
    // time earlier than the last one wraps to a huge difference and therefore snaps.
    const int snap = uint32_t(now - m_lastSyncTime) > kSnapAfterMs || forced;
    m_lastSyncTime = now;
    ClearUnitFlags();
    for (int s = 0; s < 2; s++) {
        m_baseHealth[s] = sim.m_baseHealth[s];
        m_maxEnergy[s] = sim.m_maxEnergy[s];
        m_energy[s] = sim.m_energy[s];
        m_maxPlasma[s] = sim.m_maxPlasma[s];
        m_plasma[s] = sim.m_plasma[s];
        m_baseMaximum[s] = sim.m_baseMaximum[s];
        m_baseDownTime[s] = sim.m_baseDownTime[s];
    }
    m_gameOver = sim.m_gameOver;
    m_result = sim.m_result;

    const int local = LocalSide(m_game);
    int attacked[2] = {0, 0};
    const int lanes = std::min(m_lanes.Count(), sim.m_lanes.Count());
    for (int l = 0; l < lanes; l++) {
        CKibLane* lane = m_lanes.At(l);
        CKibLane* simLane = sim.m_lanes.At(l);
        for (int side = 0; side < 2; side++) {
            CKibTower* d = lane->GetTower(side);
            const CKibTower* s = simLane->GetTower(side);
            // Kept from before the copy so that the sound marks the moment the shield runs out,
            // and does not repeat on later copies while it stays at 0.
            const int before = d->m_shield;
            d->m_shield = s->m_shield;
            d->m_maxShield = s->m_maxShield;
            if (side == local && before > 0 && d->m_shield <= 0)
                Play(m_game, KIB_SOUND_SHIELD_LOST);
            d->m_buildTimer = s->m_buildTimer;
            d->m_state = s->m_state;
            d->m_buildingType = s->m_buildingType;
            d->m_pendingBooster = s->m_pendingBooster;
            const float front = lane->GetFront(side);
            // Fronts ease even on a snap. A front at 0 with the simulated one at 1 goes to 0.25,
            // then to about 0.44.
            lane->SetFront(side, front + (simLane->GetFront(side) - front) * kEase);
        }
        for (int k = 0; k < simLane->GetUnitCount(); k++) {
            const CKibUnit* s = simLane->GetUnit(k);
            CKibUnit* d = FindUnitById(s->m_objectId);
            if (!d) {
                d = new CKibUnit();
                s->CopyTo(*d);
                // A new unit appears at its own lane end and eases out from there, unless this
                // copy snaps it into place just below.
                d->m_position = lane->GetTowerPosition(s->m_side);
                lane->AddUnit(d);
                if (s->m_side == local) Play(m_game, KIB_SOUND_UNIT_CREATED);
            }
            if (snap)
                d->m_position = s->m_position;
            else
                d->m_position =
                    KibAdd(d->m_position, KibScaled(KibSub(s->m_position, d->m_position), kEase));
            d->m_present = 1;
            d->m_contactId = s->m_contactId;
            d->m_booster = s->m_booster;
            d->m_state = s->m_state;
            d->m_health = s->m_health;
            d->m_maxHealth = s->m_maxHealth;
            d->m_actionTimer = s->m_actionTimer;
            d->m_attackInterval = s->m_attackInterval;
            d->m_inField = s->m_inField;
            d->m_progress = s->m_progress;
            d->m_displayStep = s->m_displayStep;
            // Must run before the type and radius are copied: the difference in type is what
            // reveals the death, and the burst takes the size of the unit, not of the drop.
            if (d->m_type != KIB_UNIT_DROP && s->m_type == KIB_UNIT_DROP) {
                // Died in this re-simulation.
                if (s->m_inField && !d->m_deathShown) {
                    if (m_effectList) {
                        CKibEffect* e = new CKibEffect();
                        e->Init(m_game, this, KIB_EFFECT_DEATH, d->m_position,
                                KibVec(d->m_radius, d->m_radius), d->m_side);
                        m_effectList->Add(e);
                    }
                    Play(m_game, KIB_SOUND_DEATH);
                    // Stops CreateEffects from showing a second burst when the drop itself later
                    // leaves the board.
                    d->m_deathShown = 1;
                }
                d->m_type = s->m_type;
                d->m_radius = s->m_radius;
            }
            // Overrides the easing above, so drops sit exactly where they are simulated.
            if (d->m_type == KIB_UNIT_DROP) d->m_position = s->m_position;
            // A unit at a base attacks the other side's, so a side 1 unit marks side 0.
            if (s->m_state == KIB_STATE_AT_BASE) attacked[s->m_side == 1 ? 0 : 1] = 1;
            d->m_collectorId = s->m_collectorId;
            // These cues follow the current state, not a change of it, so they are requested again
            // on each copy while the state lasts. Fights and healing sound for local units, shield
            // and base attacks for enemy ones.
            if (s->m_side == local) {
                if (s->m_state == KIB_STATE_FIGHTING) {
                    static const int kFightSounds[3] = {
                        KIB_SOUND_FIGHT_SMALL, KIB_SOUND_FIGHT_MEDIUM, KIB_SOUND_FIGHT_LARGE};
                    if (s->m_type >= KIB_UNIT_SMALL && s->m_type <= KIB_UNIT_LARGE)
                        Play(m_game, kFightSounds[s->m_type - 1]);
                } else if (s->m_state == KIB_STATE_QUEUED && s->m_type == KIB_UNIT_SMALL) {
                    // Looked up on this board, so the health may still be from the previous copy
                    // if that unit has not been reached yet.
                    const CKibUnit* ahead = FindUnitById(s->m_contactId);
                    if (ahead && ahead->m_health < ahead->m_maxHealth) Play(m_game, KIB_SOUND_HEAL);
                }
            } else if (s->m_state == KIB_STATE_AT_SHIELD) {
                Play(m_game, KIB_SOUND_SHIELD_FIGHT);
            } else if (s->m_state == KIB_STATE_AT_BASE) {
                Play(m_game, KIB_SOUND_BASE_FIGHT);
            }
        }
    }
    for (int side = 0; side < 2; side++) {
        // Flashes just when an attack begins. Setting the colour on each copy would undo the
        // easing done by Interpolate.
        if (attacked[side] && !m_baseAttacked[side]) FlashSide(side, kAttackFlash);
        m_baseAttacked[side] = attacked[side];
    }
    // Has to come last, once each surviving unit has been marked present.
    CreateEffects(snap);
}

// Handles the units that the latest copy did not mark present. A snap removes them silently.
// Otherwise a unit whose death was not yet shown gets a burst and a sound, and one with a
// collector also sends plasma flying to the collector's side.
void CKibBoard::CreateEffects(int snap)
{
    const int local = LocalSide(m_game);
    CTorvelPtrArrayOf<CKibUnit> gone;
    for (int l = 0; l < m_lanes.Count(); l++) {
        CKibLane* lane = m_lanes.At(l);
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            CKibUnit* d = lane->GetUnit(k);
            if (d->m_present) continue;
            // Recorded before the checks below, so units that skip the effects are still deleted.
            gone.Add(d);
            if (snap) continue;
            if (!d->m_deathShown) {
                // Left the board at the enemy base: no burst, no plasma.
                if (!d->m_inField) continue;
                if (m_effectList) {
                    CKibEffect* e = new CKibEffect();
                    e->Init(m_game, this, KIB_EFFECT_DEATH, d->m_position,
                            KibVec(d->m_radius, d->m_radius), d->m_side);
                    m_effectList->Add(e);
                }
                Play(m_game, KIB_SOUND_DEATH);
                d->m_deathShown = 1;
            }
            // Deletion waits until after these loops, so a collector that vanished in the same
            // copy can still be found here.
            const CKibUnit* collector = d->m_collectorId ? FindUnitById(d->m_collectorId) : nullptr;
            if (d->m_inField && collector) {
                const int mine = collector->m_side == local;
                if (m_effectList) {
                    CKibEffect* e = new CKibEffect();
                    e->Init(m_game, this, KIB_EFFECT_PLASMA_FLIGHT, d->m_position,
                            KibVec(kPlasmaFlightHalf, kPlasmaFlightHalf), collector->m_side);
                    // The local side's plasma flies to the bottom edge and the enemy's to the top,
                    // which fits a board mirrored when the local side is 1.
                    e->m_end = KibVec(0.0f, mine ? -1.0f : 1.0f);
                    m_effectList->Add(e);
                }
                if (mine) Play(m_game, KIB_SOUND_PLASMA_COLLECT);
            }
        }
    }
    // Ids are gathered first: deleting one unit must not skip the next.
    for (int i = 0; i < gone.Count(); i++) {
        // The id is read while the unit still exists. RemoveUnitsById deletes all units with that
        // id, so two entries sharing one would leave the second pointing at freed memory.
        const int id = gone.At(i)->m_objectId;
        gone.SetAt(i, nullptr);
        RemoveUnitsById(id);
    }
}

void CKibBoard::Interpolate(float dt)
{
    // Whole units are taken off and the fraction is kept, so the phase runs on smoothly: 0.9 plus
    // 0.3 becomes 0.2.
    m_pulsePhase += dt;
    while (m_pulsePhase > 1.0f) m_pulsePhase -= 1.0f;
    for (int l = 0; l < m_lanes.Count(); l++) {
        CKibLane* lane = m_lanes.At(l);
        for (int k = 0; k < lane->GetUnitCount(); k++) lane->GetUnit(k)->NextFrame(dt);
        lane->GetTower(0)->NextFrame(dt);
        lane->GetTower(1)->NextFrame(dt);
    }
    const float k = kHudEaseRate * dt;
    for (int side = 0; side < 2; side++) {
        // A base without a maximum counts as empty, which avoids dividing by zero.
        const float health =
            m_baseMaximum[side] > 0 ? float(m_baseHealth[side]) / float(m_baseMaximum[side]) : 0.0f;
        uint32_t c = m_hudColour[side];
        // The top byte shows the health: 500 of 1000 settles at 128.
        c = EaseChannel(c, 24, health, k);
        c = EaseChannel(c, 16, 1.0f, k);
        c = EaseChannel(c, 8, 1.0f, k);
        c = EaseChannel(c, 0, 1.0f, k);
        m_hudColour[side] = c;
    }
}

// Takes screen coordinates and compares in board units. The radius of 0.11 is half the lane
// spacing of 0.22, so neighbouring circles meet without overlapping and the search order does not
// matter.
CKibTower* CKibBoard::FindTowerAt(int x, int y) const
{
    if (!m_camera) return nullptr;
    const CTorvelVector2 p = m_camera->ScreenToBoard(KibVec(float(x), float(y)));
    for (int l = 0; l < m_lanes.Count(); l++) {
        CKibLane* lane = m_lanes.At(l);
        for (int side = 0; side < 2; side++) {
            CKibTower* t = lane->GetTower(side);
            if (KibSub(t->m_position, p).Length() < t->m_radius) return t;
        }
    }
    return nullptr;
}
