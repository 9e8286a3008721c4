// The rules of one match step. They read no clock and no random source, and walk lanes 0..4
// and each lane's units in list order, so both devices compute the same board.
#include "game/KibBoard.h"
#include "game/KibLane.h"
#include "game/KibPtrList.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"

void CKibBoard::Step(int dt)
{
    for (int i = 0; i < KibCount(m_Lanes); i++) KibAt<CKibLane>(m_Lanes, i)->Update(dt);
    for (int side = 0; side < 2; side++) {
        m_Energy[side] += 5;
        if (m_Energy[side] >= m_MaxEnergy[side]) m_Energy[side] = m_MaxEnergy[side];
        if (m_BaseHealth[side] <= 0) m_BaseDownTime[side] += dt;
    }
    if (m_NoResult) return;
    if (!m_GameOver && m_ConfirmedStep) CheckResult();
    if (m_GameOver) MarkAllUnits();
}

void CKibBoard::StepRules(int dt)
{
    for (int i = 0; i < KibCount(m_Lanes); i++) {
        CKibLane* lane = KibAt<CKibLane>(m_Lanes, i);
        lane->GetTower(0)->m_State &= ~uint32_t(KIB_TOWER_BASE_ATTACKED);
        lane->GetTower(1)->m_State &= ~uint32_t(KIB_TOWER_BASE_ATTACKED);
    }
    ApplyFights(dt);
    ApplyHealing(dt);
    ApplyTowerAttacks(dt);
    ApplyBaseAttacks();
}

void CKibBoard::ApplyFights(int dt)
{
    for (int i = 0; i < KibCount(m_FightPairs); i++) {
        CKibUnitPair* pair = KibAt<CKibUnitPair>(m_FightPairs, i);
        CKibUnit* a = pair->m_A;
        CKibUnit* b = pair->m_B;
        a->m_ActionTimer += dt;
        b->m_ActionTimer += dt;
        const int p = pair->m_Phase;
        // Even phases let a unit hit only where its birth time has bit p set, so two units
        // born at different times fall out of step instead of trading every blow.
        const bool mayA = (p & 1) || ((a->m_BirthTime >> p) & 1u);
        const bool mayB = (p & 1) || ((b->m_BirthTime >> p) & 1u);
        const bool dueA = a->m_ActionTimer >= a->m_AttackInterval;
        const bool dueB = b->m_ActionTimer >= b->m_AttackInterval;
        const int healthA = a->m_Health;
        const int healthB = b->m_Health;
        if (dueA && mayA) {
            b->SetLastHit(a->m_Attack);
            a->m_ActionTimer = 0;
            b->m_Health = healthB - a->m_Attack;
        }
        if (dueB && mayB) {
            a->SetLastHit(b->m_Attack);
            a->m_Health = healthA - b->m_Attack;
            b->m_ActionTimer = 0;
        }
        if (dueA || dueB) pair->m_Phase = (p + 1) % 8;
    }
}

void CKibBoard::ApplyHealing(int dt)
{
    for (int i = 0; i < KibCount(m_Lanes); i++) {
        const CKibLane* lane = KibAt<CKibLane>(m_Lanes, i);
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            CKibUnit* u = lane->GetUnit(k);
            if (u->m_State != KIB_STATE_QUEUED || u->m_Type != KIB_UNIT_SMALL) continue;
            CKibUnit* a = FindUnitById(u->m_ContactId);
            if (!a || !a->m_InField) continue;
            u->m_ActionTimer += dt;
            if (u->m_ActionTimer < 2 * u->m_AttackInterval) continue;
            u->m_ActionTimer = 0;
            if (a->m_Health >= a->m_MaxHealth) continue;
            int amount = u->m_Health;
            if (u->m_Attack < amount) amount = u->m_Attack;
            if (a->m_MaxHealth - a->m_Health < amount) amount = a->m_MaxHealth - a->m_Health;
            u->m_Health = u->m_Health - amount > 0 ? u->m_Health - amount : 0;
            a->m_Health =
                a->m_Health + amount < a->m_MaxHealth ? a->m_Health + amount : a->m_MaxHealth;
        }
    }
}

void CKibBoard::ApplyTowerAttacks(int dt)
{
    for (int i = 0; i < KibCount(m_Lanes); i++) {
        const CKibLane* lane = KibAt<CKibLane>(m_Lanes, i);
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            CKibUnit* u = lane->GetUnit(k);
            if (u->m_State != KIB_STATE_AT_SHIELD) continue;
            u->m_ActionTimer += dt;
            if (u->m_ActionTimer < u->m_AttackInterval) continue;
            u->m_ActionTimer = 0;
            CKibTower* e = lane->GetTower(u->m_Side == 0 ? 1 : 0);
            if (e->m_Shield <= 0) {
                u->m_InField = 0;
                u->m_State = KIB_STATE_WALKING;
                continue;
            }
            const int s = e->m_Shield - u->m_Attack;
            if (s >= 0) {
                e->m_Shield = s;
            } else {
                e->m_Shield = 0;
                u->m_InField = 0;
                u->m_State = KIB_STATE_WALKING;
            }
        }
    }
}

void CKibBoard::ApplyBaseAttacks()
{
    for (int i = 0; i < KibCount(m_Lanes); i++) {
        const CKibLane* lane = KibAt<CKibLane>(m_Lanes, i);
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            CKibUnit* u = lane->GetUnit(k);
            if (u->m_State != KIB_STATE_AT_BASE) continue;
            const int enemy = u->m_Side == 0 ? 1 : 0;
            lane->GetTower(enemy)->m_State |= KIB_TOWER_BASE_ATTACKED;
            if (u->m_Charge <= 0) {
                u->m_Health = 0;
                continue;
            }
            const int hit = u->m_Charge < u->m_Attack ? u->m_Charge : u->m_Attack;
            m_BaseHealth[enemy] = m_BaseHealth[enemy] - hit > 0 ? m_BaseHealth[enemy] - hit : 0;
            u->m_Charge -= hit;
            const int h = u->m_Charge < u->m_Health ? u->m_Charge : u->m_Health;
            if (h > 0) u->m_Health = h;
        }
    }
}

void CKibBoard::CheckResult()
{
    const int t0 = m_BaseDownTime[0];
    const int t1 = m_BaseDownTime[1];
    if (m_GameOver || (t0 <= 0 && t1 <= 0)) return;
    if (t0 >= 3000 && t1 <= 0) {
        m_GameOver = 1;
        m_Result = KIB_RESULT_SIDE1;
    } else if (t1 >= 3000 && t0 <= 0) {
        m_GameOver = 1;
        m_Result = KIB_RESULT_SIDE0;
    } else if (t0 >= 3000 && t1 >= 3000) {
        m_GameOver = 1;
        m_Result = KIB_RESULT_TIE;
    }
}
