#include "game/KibLane.h"

#include "game/KibBoard.h"
#include "game/KibPtrList.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"
#include "game/KibVec.h"

CKibLane::CKibLane()
{
    m_EndPosition[0].Set(0.0f, 0.0f);
    m_EndPosition[1].Set(0.0f, 0.0f);
    m_Towers[0] = new CKibTower();
    m_Towers[0]->m_Side = 0;
    m_Towers[1] = new CKibTower();
    m_Towers[1]->m_Side = 1;
}

CKibLane::~CKibLane()
{
    for (int i = 0; i < KibCount(m_Units); i++) delete KibAt<CKibUnit>(m_Units, i);
    m_Units.Clear();
    delete m_Towers[0];
    delete m_Towers[1];
}

void CKibLane::SetBoard(CKibBoard* board)
{
    m_Board = board;
    m_Towers[0]->m_Board = board;
    m_Towers[1]->m_Board = board;
    ResetTowers();
}

void CKibLane::ResetTowers()
{
    for (CKibTower* tower : m_Towers) {
        tower->Reset();
        tower->m_State = KIB_TOWER_FREE;
    }
}

void CKibLane::ResetUnits()
{
    for (int i = 0; i < KibCount(m_Units); i++) delete KibAt<CKibUnit>(m_Units, i);
    m_Units.Clear();
    ResetTowers();
    m_Front[0] = 0.0f;
    m_Front[1] = 0.0f;
}

CKibTower* CKibLane::GetTower(int side) const
{
    return side == 0 || side == 1 ? m_Towers[side] : nullptr;
}

CTorvelVector2 CKibLane::GetTowerPosition(int side) const
{
    return m_EndPosition[side == 1 ? 1 : 0];
}

void CKibLane::SetTowerPosition(int side, const CTorvelVector2& position)
{
    if (side == 0 || side == 1) m_EndPosition[side] = position;
}

float CKibLane::GetFront(int side) const { return m_Front[side == 1 ? 1 : 0]; }

void CKibLane::SetFront(int side, float value)
{
    if (side == 0 || side == 1) m_Front[side] = value;
}

void CKibLane::AddUnit(CKibUnit* unit) { m_Units.Add(unit); }

int CKibLane::GetUnitCount() const { return KibCount(m_Units); }

CKibUnit* CKibLane::GetUnit(int index) const { return KibAt<CKibUnit>(m_Units, index); }

void CKibLane::DeleteUnitAt(int index)
{
    delete KibAt<CKibUnit>(m_Units, index);
    m_Units.RemoveAt(index);
}

float CKibLane::ProgressOf(int side, const CTorvelVector2& point) const
{
    const CTorvelVector2 own = m_Towers[side == 1 ? 1 : 0]->m_Position;
    const CTorvelVector2 span = KibSub(m_Towers[1]->m_Position, m_Towers[0]->m_Position);
    return KibSub(point, own).Length() / span.Length();
}

CKibUnit* CKibLane::TestPoint(const CTorvelVector2& point, float radius) const
{
    for (int i = 0; i < KibCount(m_Units); i++) {
        CKibUnit* u = KibAt<CKibUnit>(m_Units, i);
        if (!u->m_InField || u->m_Type == KIB_UNIT_DROP) continue;
        if (KibSub(u->m_Position, point).Length() <= radius + u->m_Radius) return u;
    }
    return nullptr;
}

void CKibLane::Collect(CKibUnit* collector, CKibUnit* drop)
{
    const int side = collector->m_Side == 1 ? 1 : 0;
    m_Board->m_Plasma[side] += 50;
    if (m_Board->m_Plasma[side] > m_Board->m_MaxPlasma[side])
        m_Board->m_Plasma[side] = m_Board->m_MaxPlasma[side];
    drop->m_Removed = 1;
    if (m_Board->m_PeerBoard) {
        if (CKibUnit* shown = m_Board->m_PeerBoard->FindUnitById(drop->m_ObjectId))
            shown->m_CollectorId = collector->m_ObjectId;
    }
}

CKibUnit* CKibLane::FindContact(CKibUnit* unit, int* kind)
{
    unit->m_ContactId = 0;
    *kind = 0;
    const int count = KibCount(m_Units);
    if (count == 0 || unit->m_Type == KIB_UNIT_DROP) return nullptr;
    auto touches = [unit](const CKibUnit* o) {
        const float reach = unit->m_ContactRadius + o->m_Radius;
        return KibSub(o->m_Position, unit->m_LookAhead).LengthSquared() <= reach * reach;
    };
    // Enemies first: a fight, or enemy drops picked up on the way.
    for (int i = 0; i < count; i++) {
        CKibUnit* o = KibAt<CKibUnit>(m_Units, i);
        if (o == unit || o->m_Side == unit->m_Side || !unit->m_InField || !o->m_InField) continue;
        if (!touches(o)) continue;
        if (o->m_Type != KIB_UNIT_DROP) {
            *kind = KIB_STATE_FIGHTING;
            if (CKibUnitPair* pair = m_Board->AddFightPair(unit, o)) {
                unit->m_ActionTimer = 0;
                o->m_ActionTimer = 0;
                pair->m_Phase = 0;
            }
            unit->m_ContactId = o->m_ObjectId;
            return o;
        }
        if (!o->m_Removed) Collect(unit, o);
    }
    // Then own units: queue behind an older one, collect own drops.
    for (int i = 0; i < count; i++) {
        CKibUnit* o = KibAt<CKibUnit>(m_Units, i);
        if (o == unit || o->m_Side != unit->m_Side || (!unit->m_InField && !o->m_InField)) continue;
        if (!touches(o)) continue;
        if (o->m_Type == KIB_UNIT_DROP) {
            if (!o->m_Removed) Collect(unit, o);
        } else if (unit->m_BirthTime > o->m_BirthTime) {
            *kind = KIB_STATE_QUEUED;
            unit->m_ContactId = o->m_ObjectId;
            return o;
        }
    }
    return nullptr;
}

void CKibLane::Update(int dt)
{
    CTorvelVector2 span[2];
    span[0] = KibSub(m_EndPosition[1], m_EndPosition[0]);
    span[1] = KibNeg(span[0]);
    CTorvelVector2 dir[2] = {span[0], span[1]};
    dir[0].Normalise();
    dir[1].Normalise();

    m_Towers[0]->CountDown(dt);
    m_Towers[1]->CountDown(dt);
    m_Front[0] = 0.0f;
    m_Front[1] = 0.0f;

    const int count = KibCount(m_Units);
    for (int i = 0; i < count; i++) {
        CKibUnit* u = KibAt<CKibUnit>(m_Units, i);
        u->m_Direction = dir[u->m_Side == 1 ? 1 : 0];
        u->m_LookAhead = KibAdd(u->m_Position, KibScaled(u->m_Direction, 0.005f));
        u->m_ContactRadius = u->m_Radius + 0.005f;
        int kind = 0;
        CKibUnit* contact = FindContact(u, &kind);
        if (!contact && (u->m_State == KIB_STATE_AT_SHIELD || u->m_State == KIB_STATE_AT_BASE))
            kind = u->m_State;
        u->m_State = u->m_Type == KIB_UNIT_DROP ? KIB_STATE_WALKING : kind;
        u->Update(dt);
    }

    for (int i = 0; i < count; i++) {
        CKibUnit* u = KibAt<CKibUnit>(m_Units, i);
        const int side = u->m_Side == 1 ? 1 : 0;
        if (u->m_State == KIB_STATE_WALKING) {
            const int arrived = u->Advance();
            const CTorvelVector2 candidate =
                KibAdd(m_EndPosition[side], KibScaled(span[side], u->m_Progress));
            const CKibTower* target = m_Towers[1 - side];
            const bool reached =
                KibSub(candidate, target->m_Position).Length() < u->m_Radius + target->m_Radius;
            if (reached && u->m_InField && u->m_Type != KIB_UNIT_DROP) {
                u->m_ActionTimer = 0;
                u->m_State = KIB_STATE_AT_SHIELD;
                if (target->m_Shield <= 0) {
                    u->m_InField = 0;
                    u->m_State = KIB_STATE_WALKING;
                }
            } else {
                u->m_Position = candidate;
            }
            u->m_LookAhead = KibAdd(u->m_Position, KibScaled(u->m_Direction, 0.005f));
            if (arrived) u->m_State = KIB_STATE_AT_BASE;
            if (u->m_Type == KIB_UNIT_DROP) u->m_State = KIB_STATE_WALKING;
        } else if (u->m_State == KIB_STATE_QUEUED) {
            CKibUnit* ahead = m_Board->FindUnitById(u->m_ContactId);
            if (ahead && ahead != u && ahead->m_InField) {
                u->m_Position =
                    KibSub(ahead->m_Position,
                           KibScaled(u->m_Direction, ahead->m_Radius + u->m_Radius + 0.005f));
                u->m_Progress = ProgressOf(side, u->m_Position);
            }
        }
        if (u->m_Type != KIB_UNIT_DROP && u->m_Progress >= m_Front[side])
            m_Front[side] = u->m_Progress;
    }
}
