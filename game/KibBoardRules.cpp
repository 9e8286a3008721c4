// The rules of one match step. They read no clock and no random source, and walk lanes 0..4
// and each lane's units in list order, so both devices compute the same board.
#include "game/KibBoard.h"
#include "game/KibLane.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"

// Lanes move first, so the energy, down time and result below belong to the board as it stands
// after the move.
void CKibBoard::Step(int dt)
{
    for (int i = 0; i < m_lanes.Count(); i++) m_lanes.At(i)->Update(dt);
    for (int side = 0; side < 2; side++) {
        // The gain is per call and not scaled by dt, so energy depends on the number of steps, up
        // to the side's maximum.
        m_energy[side] += 5;
        if (m_energy[side] >= m_maxEnergy[side]) m_energy[side] = m_maxEnergy[side];
        if (m_baseHealth[side] <= 0) m_baseDownTime[side] += dt;
    }
    if (m_noResult) return;
    // CheckResult may set m_gameOver, and the test after it then marks the units in the same step.
    // A step that is not confirmed cannot end the match.
    if (!m_gameOver && m_confirmedStep) CheckResult();
    if (m_gameOver) MarkAllUnits();
}

// The order matters: the attacked bit is cleared before ApplyBaseAttacks sets it again for this
// step, and healing runs after the fights, so it sees the damage they have just done.
void CKibBoard::StepRules(int dt)
{
    for (int i = 0; i < m_lanes.Count(); i++) {
        CKibLane* lane = m_lanes.At(i);
        lane->GetTower(0)->m_state &= ~uint32_t(KIB_TOWER_BASE_ATTACKED);
        lane->GetTower(1)->m_state &= ~uint32_t(KIB_TOWER_BASE_ATTACKED);
    }
    ApplyFights(dt);
    ApplyHealing(dt);
    ApplyTowerAttacks(dt);
    ApplyBaseAttacks();
}

void CKibBoard::ApplyFights(int dt)
{
    for (int i = 0; i < m_fightPairs.Count(); i++) {
        CKibUnitPair* pair = m_fightPairs.At(i);
        CKibUnit* a = pair->m_a;
        CKibUnit* b = pair->m_b;
        a->m_actionTimer += dt;
        b->m_actionTimer += dt;
        const int p = pair->m_phase;
        // Even phases let a unit hit only where its birth time has bit p set, so two units
        // born at different times fall out of step instead of trading every blow.
        const bool mayA = (p & 1) || ((a->m_birthTime >> p) & 1u);
        const bool mayB = (p & 1) || ((b->m_birthTime >> p) & 1u);
        const bool dueA = a->m_actionTimer >= a->m_attackInterval;
        const bool dueB = b->m_actionTimer >= b->m_attackInterval;
        // Both healths are read before either blow lands, so units due together strike at the same
        // moment: two units with 10 health and 12 attack both end at -2.
        const int healthA = a->m_health;
        const int healthB = b->m_health;
        if (dueA && mayA) {
            b->SetLastHit(a->m_attack);
            a->m_actionTimer = 0;
            b->m_health = healthB - a->m_attack;
        }
        if (dueB && mayB) {
            a->SetLastHit(b->m_attack);
            a->m_health = healthA - b->m_attack;
            b->m_actionTimer = 0;
        }
        // The phase advances even if the due unit was barred. Its timer was not reset, so it is
        // still due in the next, odd phase and can strike then.
        if (dueA || dueB) pair->m_phase = (p + 1) % 8;
    }
}

// Moves health from a queued small unit to the unit it is in contact with; none is created. The
// timer stands still while that contact is missing or not in the field.
void CKibBoard::ApplyHealing(int dt)
{
    for (int i = 0; i < m_lanes.Count(); i++) {
        const CKibLane* lane = m_lanes.At(i);
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            CKibUnit* u = lane->GetUnit(k);
            if (u->m_state != KIB_STATE_QUEUED || u->m_type != KIB_UNIT_SMALL) continue;
            CKibUnit* a = FindUnitById(u->m_contactId);
            if (!a || !a->m_inField) continue;
            u->m_actionTimer += dt;
            if (u->m_actionTimer < 2 * u->m_attackInterval) continue;
            // Reset before the full-health test, so a healer whose contact needs nothing waits two
            // whole intervals again.
            u->m_actionTimer = 0;
            if (a->m_health >= a->m_maxHealth) continue;
            // The amount is the least of the healer's health, its attack and the contact's missing
            // health: 8, 5 and 3 move 3. With 4, 5 and 9 the healer gives 4 and drops to 0.
            int amount = u->m_health;
            if (u->m_attack < amount) amount = u->m_attack;
            if (a->m_maxHealth - a->m_health < amount) amount = a->m_maxHealth - a->m_health;
            u->m_health = u->m_health - amount > 0 ? u->m_health - amount : 0;
            a->m_health =
                a->m_health + amount < a->m_maxHealth ? a->m_health + amount : a->m_maxHealth;
        }
    }
}

void CKibBoard::ApplyTowerAttacks(int dt)
{
    for (int i = 0; i < m_lanes.Count(); i++) {
        const CKibLane* lane = m_lanes.At(i);
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            CKibUnit* u = lane->GetUnit(k);
            if (u->m_state != KIB_STATE_AT_SHIELD) continue;
            u->m_actionTimer += dt;
            if (u->m_actionTimer < u->m_attackInterval) continue;
            u->m_actionTimer = 0;
            CKibTower* e = lane->GetTower(u->m_side == 0 ? 1 : 0);
            if (e->m_shield <= 0) {
                u->m_inField = 0;
                u->m_state = KIB_STATE_WALKING;
                continue;
            }
            // A shield brought to exactly 0 keeps the unit here until its next due attack, which
            // finds no shield and sends it walking. Attack 12 against shield 10 breaks through at
            // once, and the extra 2 is lost.
            const int s = e->m_shield - u->m_attack;
            if (s >= 0) {
                e->m_shield = s;
            } else {
                e->m_shield = 0;
                u->m_inField = 0;
                u->m_state = KIB_STATE_WALKING;
            }
        }
    }
}

void CKibBoard::ApplyBaseAttacks()
{
    for (int i = 0; i < m_lanes.Count(); i++) {
        const CKibLane* lane = m_lanes.At(i);
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            CKibUnit* u = lane->GetUnit(k);
            if (u->m_state != KIB_STATE_AT_BASE) continue;
            const int enemy = u->m_side == 0 ? 1 : 0;
            lane->GetTower(enemy)->m_state |= KIB_TOWER_BASE_ATTACKED;
            if (u->m_charge <= 0) {
                u->m_health = 0;
                continue;
            }
            // There is no timer here, so a unit hits on each call until its charge is spent.
            // Charge 12 with attack 5 deals 5, 5 and 2, and the call after that sets its health to
            // 0.
            const int hit = u->m_charge < u->m_attack ? u->m_charge : u->m_attack;
            m_baseHealth[enemy] = m_baseHealth[enemy] - hit > 0 ? m_baseHealth[enemy] - hit : 0;
            u->m_charge -= hit;
            // Health is held down to the charge left, but a spent charge does not zero it here;
            // that is left to the next call.
            const int h = u->m_charge < u->m_health ? u->m_charge : u->m_health;
            if (h > 0) u->m_health = h;
        }
    }
}

// A side wins only if the other base has been down long enough while its own has no down time at
// all. If both have some, no branch applies until both reach KIB_BASE_DOWN_TIME, and that is a
// tie.
void CKibBoard::CheckResult()
{
    const int t0 = m_baseDownTime[0];
    const int t1 = m_baseDownTime[1];
    if (m_gameOver || (t0 <= 0 && t1 <= 0)) return;
    if (t0 >= KIB_BASE_DOWN_TIME && t1 <= 0) {
        m_gameOver = 1;
        m_result = KIB_RESULT_SIDE1;
    } else if (t1 >= KIB_BASE_DOWN_TIME && t0 <= 0) {
        m_gameOver = 1;
        m_result = KIB_RESULT_SIDE0;
    } else if (t0 >= KIB_BASE_DOWN_TIME && t1 >= KIB_BASE_DOWN_TIME) {
        m_gameOver = 1;
        m_result = KIB_RESULT_TIE;
    }
}
