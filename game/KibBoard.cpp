#include "game/KibBoard.h"

#include "game/KibCamera.h"
#include "game/KibGameContext.h"
#include "game/KibLane.h"
#include "game/KibPtrList.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"
#include "game/KibVec.h"

namespace {
struct UnitStats {
    int health;
    float speed;
    int attack;
    float radius;
    int value;
    int spriteRow;
};
const UnitStats kStats[3] = {
    {100, 0.007f, 10, 0.05f, 100, 2},
    {200, 0.005f, 10, 0.075f, 200, 1},
    {300, 0.003f, 10, 0.09f, 300, 0},
};
} // namespace

CKibBoard::CKibBoard() = default;

CKibBoard::~CKibBoard()
{
    for (int i = 0; i < KibCount(m_FightPairs); i++) delete KibAt<CKibUnitPair>(m_FightPairs, i);
    m_FightPairs.Clear();
    for (int i = 0; i < KibCount(m_Lanes); i++) delete KibAt<CKibLane>(m_Lanes, i);
    m_Lanes.Clear();
}

void CKibBoard::Init(IKibGameContext* game)
{
    m_Game = game;
    m_Camera = game ? game->GetCamera() : nullptr;
    if (m_Camera)
        m_Camera->SetScreenSize(float(game->GetScreenWidth()), float(game->GetScreenHeight()));
    float x = -0.44f;
    for (int i = 0; i < KIB_LANES; i++) {
        CKibLane* lane = new CKibLane();
        lane->SetBoard(this);
        for (int side = 0; side < 2; side++) {
            CTorvelVector2 end;
            end.Set(x, side == 0 ? -0.89f : 0.89f);
            lane->SetTowerPosition(side, end);
            CKibTower* tower = lane->GetTower(side);
            tower->m_Position = end;
            tower->m_Radius = 0.11f;
            tower->m_Lane = i;
        }
        lane->GetTower(0)->m_Frame = (2 * i) % 9;
        lane->GetTower(1)->m_Frame = (4 + 2 * i) % 9;
        lane->GetTower(1)->m_FrameTimer = 0.005f;
        m_Lanes.Add(lane);
        x += 0.22f;
    }
    m_HudColour[0] = 0xFFFFFFFFu;
    m_HudColour[1] = 0xFFFFFFFFu;
    Reset();
}

void CKibBoard::Reset()
{
    for (int i = 0; i < KibCount(m_Lanes); i++) KibAt<CKibLane>(m_Lanes, i)->ResetUnits();
    for (int i = 0; i < KibCount(m_FightPairs); i++) delete KibAt<CKibUnitPair>(m_FightPairs, i);
    m_FightPairs.Clear();
    for (int side = 0; side < 2; side++) {
        m_MaxPlasma[side] = 900;
        m_Plasma[side] = 0;
        m_MaxEnergy[side] = 900;
        m_Energy[side] = 900;
        m_BaseHealth[side] = 1000;
        m_BaseMaximum[side] = 1000;
        m_BaseDownTime[side] = 0;
    }
}

void CKibBoard::MirrorForSecondSide()
{
    for (int i = 0; i < KibCount(m_Lanes); i++) {
        CKibLane* lane = KibAt<CKibLane>(m_Lanes, i);
        for (int side = 0; side < 2; side++) {
            lane->SetTowerPosition(side, KibNeg(lane->GetTowerPosition(side)));
            CKibTower* tower = lane->GetTower(side);
            tower->m_Position = KibNeg(tower->m_Position);
        }
    }
}

CKibLane* CKibBoard::GetLane(int index) const
{
    return index >= 0 && index < KibCount(m_Lanes) ? KibAt<CKibLane>(m_Lanes, index) : nullptr;
}

CKibUnit* CKibBoard::FindUnitById(int id) const
{
    // Id 0 is the "no contact" mark of a unit, never the id of one.
    if (id == 0) return nullptr;
    for (int i = 0; i < KibCount(m_Lanes); i++) {
        const CKibLane* lane = KibAt<CKibLane>(m_Lanes, i);
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            if (lane->GetUnit(k)->m_ObjectId == id) return lane->GetUnit(k);
        }
    }
    return nullptr;
}

CKibUnit* CKibBoard::FindUnit(int side, int type, int laneIndex) const
{
    for (int i = 0; i < KibCount(m_Lanes); i++) {
        if (laneIndex >= 0 && i != laneIndex) continue;
        const CKibLane* lane = KibAt<CKibLane>(m_Lanes, i);
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            CKibUnit* u = lane->GetUnit(k);
            if (u->m_Side == side && u->m_Type == type) return u;
        }
    }
    return nullptr;
}

CKibUnit* CKibBoard::CreateUnit(int type, int side, int laneIndex, uint32_t birthTime) const
{
    if (unsigned(side) > 1 || unsigned(laneIndex) > 4) return nullptr;
    const CKibLane* lane = GetLane(laneIndex);
    if (!lane) return nullptr;
    CKibUnit* u = new CKibUnit();
    if (type >= KIB_UNIT_SMALL && type <= KIB_UNIT_LARGE) {
        const UnitStats& s = kStats[type - 1];
        u->m_Health = u->m_MaxHealth = u->m_Charge = s.health;
        u->m_Speed = s.speed;
        u->m_Attack = s.attack;
        u->m_Radius = s.radius;
        u->m_Value = s.value;
        u->m_SpriteBaseRow = s.spriteRow;
        u->m_AttackInterval = 100;
    }
    u->m_Type = type;
    u->m_BirthTime = birthTime;
    u->m_Side = side;
    u->m_Lane = laneIndex;
    u->m_Position = lane->GetTowerPosition(side);
    u->m_Progress = 0.0f;
    u->m_InField = 1;
    u->m_State = KIB_STATE_WALKING;
    u->m_Booster = 0;
    u->m_ObjectId = 0;
    u->m_Frame = 0;
    return u;
}

int CKibBoard::OrderCost(int kind)
{
    switch (kind) {
    case 1: return 100;
    case 2: return 200;
    case 3: return 300;
    case 4: return 300;
    case 5: return 600;
    case 6: return 900;
    default: return 0;
    }
}

int CKibBoard::UnitValue(int type)
{
    return type >= KIB_UNIT_SMALL && type <= KIB_UNIT_LARGE ? kStats[type - 1].value : 0;
}

CKibUnitPair* CKibBoard::AddFightPair(CKibUnit* a, CKibUnit* b)
{
    for (int i = 0; i < KibCount(m_FightPairs); i++) {
        const CKibUnitPair* p = KibAt<CKibUnitPair>(m_FightPairs, i);
        if (p->Holds(a) || p->Holds(b)) return nullptr;
    }
    CKibUnitPair* pair = new CKibUnitPair(a, b);
    m_FightPairs.Add(pair);
    return pair;
}

CKibUnitPair* CKibBoard::AddFightPairByIds(int idA, int idB)
{
    CKibUnit* a = FindUnitById(idA);
    CKibUnit* b = FindUnitById(idB);
    if (!a || !b || a == b) return nullptr;
    const CKibUnitPair wanted(a, b);
    for (int i = 0; i < KibCount(m_FightPairs); i++) {
        if (KibAt<CKibUnitPair>(m_FightPairs, i)->Equals(wanted)) return nullptr;
    }
    CKibUnitPair* pair = new CKibUnitPair(a, b);
    m_FightPairs.Add(pair);
    return pair;
}

CKibUnitPair* CKibBoard::FindFight(const CKibUnit* unit) const
{
    for (int i = 0; i < KibCount(m_FightPairs); i++) {
        CKibUnitPair* p = KibAt<CKibUnitPair>(m_FightPairs, i);
        if (p->m_A->m_ObjectId == unit->m_ObjectId || p->m_B->m_ObjectId == unit->m_ObjectId)
            return p;
    }
    return nullptr;
}

int CKibBoard::GetFightCount() const { return KibCount(m_FightPairs); }

CKibUnitPair* CKibBoard::GetFight(int index) const
{
    return KibAt<CKibUnitPair>(m_FightPairs, index);
}

void CKibBoard::RemoveFightsOf(const CKibUnit* unit)
{
    // Matched by pointer, so no pair can outlive a unit it points to.
    int removals = 0;
    for (int i = KibCount(m_FightPairs) - 1; i >= 0 && removals < 10000; i--) {
        CKibUnitPair* p = KibAt<CKibUnitPair>(m_FightPairs, i);
        if (p->Holds(unit)) {
            delete p;
            m_FightPairs.RemoveAt(i);
            removals++;
        }
    }
}

void CKibBoard::RemoveDeadUnits()
{
    for (int i = 0; i < KibCount(m_Lanes); i++) {
        CKibLane* lane = KibAt<CKibLane>(m_Lanes, i);
        for (int k = lane->GetUnitCount() - 1; k >= 0; k--) {
            if (lane->GetUnit(k)->m_Removed) {
                RemoveFightsOf(lane->GetUnit(k));
                lane->DeleteUnitAt(k);
            }
        }
    }
}

void CKibBoard::RemoveUnitsById(int id)
{
    for (int i = 0; i < KibCount(m_Lanes); i++) {
        CKibLane* lane = KibAt<CKibLane>(m_Lanes, i);
        for (int k = lane->GetUnitCount() - 1; k >= 0; k--) {
            if (lane->GetUnit(k)->m_ObjectId == id) {
                RemoveFightsOf(lane->GetUnit(k));
                lane->DeleteUnitAt(k);
            }
        }
    }
}

void CKibBoard::MarkAllUnits()
{
    for (int i = 0; i < KibCount(m_Lanes); i++) {
        const CKibLane* lane = KibAt<CKibLane>(m_Lanes, i);
        for (int k = 0; k < lane->GetUnitCount(); k++) lane->GetUnit(k)->m_Removed = 1;
    }
}
