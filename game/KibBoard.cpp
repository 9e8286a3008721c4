/*
 * Builds the match board, hands out lookups over it and manages the lifetime of fight pairs and
 * units. Init makes the lanes once and ends in Reset, which restores the starting amounts and can
 * be run again for another match. Units live in the lanes, while fight pairs hold plain pointers
 * to them, so RemoveDeadUnits and RemoveUnitsById drop a unit's pairs before the unit itself.
 * Object ids, not pointers, link a unit to its counterpart on another board.
 */
#include "game/KibBoard.h"

#include "game/KibCamera.h"
#include "game/KibCommand.h"
#include "game/KibGameContext.h"
#include "game/KibLane.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"
#include "game/KibVec.h"

namespace {
// Rows are read as kStats[type - 1], so the unit types from small to large have to stay 1 to 3 and
// in this order.
struct UnitStats {
    int health;
    float speed;
    int attack;
    float radius;
    int value;
    // Picks a pair of sheet rows, not a single one: CKibUnit::SpriteRect doubles it and adds one
    // for a fighting unit, so 2 means rows 4 and 5.
    int spriteRow;
};
const UnitStats kStats[3] = {
    {100, 0.007f, 10, 0.05f, 100, 2},
    {200, 0.005f, 10, 0.075f, 200, 1},
    {300, 0.003f, 10, 0.09f, 300, 0},
};

// What each order costs: units in energy, boosters in plasma. A plasma fill and any other
// kind cost nothing.
const struct {
    int kind;
    int cost;
} kOrderCosts[] = {
    {KIB_ORDER_SMALL_UNIT, 100},     {KIB_ORDER_MEDIUM_UNIT, 200},
    {KIB_ORDER_LARGE_UNIT, 300},     {KIB_ORDER_SPEED_BOOSTER, 300},
    {KIB_ORDER_HEALTH_BOOSTER, 600}, {KIB_ORDER_ATTACK_BOOSTER, 900},
};
} // namespace

CKibBoard::CKibBoard() = default;

CKibBoard::~CKibBoard()
{
    // Pairs go before the lanes because they point at units that the lanes hold.
    for (int i = 0; i < m_fightPairs.Count(); i++) delete m_fightPairs.At(i);
    m_fightPairs.Clear();
    for (int i = 0; i < m_lanes.Count(); i++) delete m_lanes.At(i);
    m_lanes.Clear();
}

// Call once per board: lanes are appended to m_lanes, so a second call would leave ten. A null
// game is accepted and leaves the board without a camera, in which case FindTowerAt finds nothing.
void CKibBoard::Init(IKibGameContext* game)
{
    m_game = game;
    m_camera = game ? game->GetCamera() : nullptr;
    if (m_camera)
        m_camera->SetScreenSize(float(game->GetScreenWidth()), float(game->GetScreenHeight()));
    // Lanes stand at x = -0.44, -0.22, 0, 0.22 and 0.44, with the side 0 end at y = -0.89 and the
    // side 1 end at y = 0.89.
    float x = -0.44f;
    for (int i = 0; i < KIB_LANES; i++) {
        CKibLane* lane = new CKibLane();
        lane->SetBoard(this);
        for (int side = 0; side < 2; side++) {
            CTorvelVector2 end;
            end.Set(x, side == 0 ? -0.89f : 0.89f);
            lane->SetTowerPosition(side, end);
            CKibTower* tower = lane->GetTower(side);
            tower->m_position = end;
            tower->m_radius = 0.11f;
            tower->m_lane = i;
        }
        // Staggered starting cells keep the lane ends from animating in step: side 0 starts at 0,
        // 2, 4, 6, 8 across the lanes and side 1 at 4, 6, 8, 1, 3.
        lane->GetTower(0)->m_frame = (2 * i) % 9;
        lane->GetTower(1)->m_frame = (4 + 2 * i) % 9;
        lane->GetTower(1)->m_frameTimer = 0.005f;
        m_lanes.Add(lane);
        x += 0.22f;
    }
    m_hudColour[0] = 0xFFFFFFFFu;
    m_hudColour[1] = 0xFFFFFFFFu;
    Reset();
}

void CKibBoard::FlashSide(int side, uint32_t colour)
{
    if (side == 0 || side == 1) m_hudColour[side] = colour;
}

void CKibBoard::Reset()
{
    // The lane objects are kept and just emptied, so pointers to lanes stay valid across a reset
    // while pointers to units and pairs do not.
    for (int i = 0; i < m_lanes.Count(); i++) m_lanes.At(i)->ResetUnits();
    for (int i = 0; i < m_fightPairs.Count(); i++) delete m_fightPairs.At(i);
    m_fightPairs.Clear();
    for (int side = 0; side < 2; side++) {
        m_maxPlasma[side] = KIB_MAX_PLASMA;
        m_plasma[side] = 0;
        m_maxEnergy[side] = KIB_MAX_ENERGY;
        m_energy[side] = KIB_START_ENERGY;
        m_baseHealth[side] = KIB_BASE_HEALTH;
        m_baseMaximum[side] = KIB_BASE_HEALTH;
        m_baseDownTime[side] = 0;
    }
}

// Turns the board by half a turn, so that an end at (-0.44, -0.89) moves to (0.44, 0.89). A second
// call turns it back. Units already in the lanes are not moved, so mirror before any are added.
void CKibBoard::MirrorForSecondSide()
{
    for (int i = 0; i < m_lanes.Count(); i++) {
        CKibLane* lane = m_lanes.At(i);
        for (int side = 0; side < 2; side++) {
            // The position is stored twice and both copies must agree: new units start from the
            // lane's copy, and FindTowerAt tests the tower's.
            lane->SetTowerPosition(side, KibNeg(lane->GetTowerPosition(side)));
            CKibTower* tower = lane->GetTower(side);
            tower->m_position = KibNeg(tower->m_position);
        }
    }
}

CKibLane* CKibBoard::GetLane(int index) const
{
    return index >= 0 && index < m_lanes.Count() ? m_lanes.At(index) : nullptr;
}

CKibUnit* CKibBoard::FindUnitById(int id) const
{
    // Id 0 is the "no contact" mark of a unit, never the id of one.
    if (id == 0) return nullptr;
    for (int i = 0; i < m_lanes.Count(); i++) {
        const CKibLane* lane = m_lanes.At(i);
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            if (lane->GetUnit(k)->m_objectId == id) return lane->GetUnit(k);
        }
    }
    return nullptr;
}

// A negative laneIndex searches all lanes. With several matches the first in lane order, then in
// the lane's own order, is returned.
CKibUnit* CKibBoard::FindUnit(int side, int type, int laneIndex) const
{
    for (int i = 0; i < m_lanes.Count(); i++) {
        if (laneIndex >= 0 && i != laneIndex) continue;
        const CKibLane* lane = m_lanes.At(i);
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            CKibUnit* u = lane->GetUnit(k);
            if (u->m_side == side && u->m_type == type) return u;
        }
    }
    return nullptr;
}

// The new unit is not added to a lane, so the caller has to place or delete it. Its id is still 0,
// which FindUnitById refuses, so it also needs an id before it can be looked up.
CKibUnit* CKibBoard::CreateUnit(int type, int side, int laneIndex, uint32_t birthTime) const
{
    // The casts turn negative values into huge ones, so one comparison rejects both ends of the
    // range.
    if (unsigned(side) > 1 || unsigned(laneIndex) > 4) return nullptr;
    const CKibLane* lane = GetLane(laneIndex);
    if (!lane) return nullptr;
    CKibUnit* u = new CKibUnit();
    // Any other type still yields a unit, but with the statistics its constructor gave it.
    if (type >= KIB_UNIT_SMALL && type <= KIB_UNIT_LARGE) {
        const UnitStats& s = kStats[type - 1];
        u->m_health = u->m_maxHealth = u->m_charge = s.health;
        u->m_speed = s.speed;
        u->m_attack = s.attack;
        u->m_radius = s.radius;
        u->m_value = s.value;
        u->m_spriteBaseRow = s.spriteRow;
        u->m_attackInterval = 100;
    }
    u->m_type = type;
    u->m_birthTime = birthTime;
    u->m_side = side;
    u->m_lane = laneIndex;
    u->m_position = lane->GetTowerPosition(side);
    u->m_progress = 0.0f;
    u->m_inField = 1;
    u->m_state = KIB_STATE_WALKING;
    u->m_booster = 0;
    u->m_objectId = 0;
    u->m_frame = 0;
    return u;
}

int CKibBoard::OrderCost(int kind)
{
    for (const auto& order : kOrderCosts)
        if (order.kind == kind) return order.cost;
    return 0;
}

int CKibBoard::UnitValue(int type)
{
    return type >= KIB_UNIT_SMALL && type <= KIB_UNIT_LARGE ? kStats[type - 1].value : 0;
}

// Refuses when either unit is already in a pair, so pairs added here never share a unit. Null
// means nothing was added.
CKibUnitPair* CKibBoard::AddFightPair(CKibUnit* a, CKibUnit* b)
{
    for (int i = 0; i < m_fightPairs.Count(); i++) {
        const CKibUnitPair* p = m_fightPairs.At(i);
        if (p->Holds(a) || p->Holds(b)) return nullptr;
    }
    CKibUnitPair* pair = new CKibUnitPair(a, b);
    m_fightPairs.Add(pair);
    return pair;
}

// Looser than AddFightPair: just an equal pair is refused. With units 5 and 6 already paired, 5
// and 7 are still accepted here. Null also comes back when an id is unknown or both name the same
// unit.
CKibUnitPair* CKibBoard::AddFightPairByIds(int idA, int idB)
{
    CKibUnit* a = FindUnitById(idA);
    CKibUnit* b = FindUnitById(idB);
    if (!a || !b || a == b) return nullptr;
    const CKibUnitPair wanted(a, b);
    for (int i = 0; i < m_fightPairs.Count(); i++) {
        if (m_fightPairs.At(i)->Equals(wanted)) return nullptr;
    }
    CKibUnitPair* pair = new CKibUnitPair(a, b);
    m_fightPairs.Add(pair);
    return pair;
}

// Compares ids, so a unit from another board finds the fight of its counterpart here. The unit
// must have been given its id first.
CKibUnitPair* CKibBoard::FindFight(const CKibUnit* unit) const
{
    for (int i = 0; i < m_fightPairs.Count(); i++) {
        CKibUnitPair* p = m_fightPairs.At(i);
        if (p->m_a->m_objectId == unit->m_objectId || p->m_b->m_objectId == unit->m_objectId)
            return p;
    }
    return nullptr;
}

int CKibBoard::GetFightCount() const { return m_fightPairs.Count(); }

CKibUnitPair* CKibBoard::GetFight(int index) const { return m_fightPairs.At(index); }

void CKibBoard::RemoveFightsOf(const CKibUnit* unit)
{
    // Matched by pointer, so no pair can outlive a unit it points to.
    int removals = 0;
    // Runs backwards, so RemoveAt shifts just those pairs that were already checked.
    for (int i = m_fightPairs.Count() - 1; i >= 0 && removals < 10000; i--) {
        CKibUnitPair* p = m_fightPairs.At(i);
        if (p->Holds(unit)) {
            delete p;
            m_fightPairs.RemoveAt(i);
            removals++;
        }
    }
}

void CKibBoard::RemoveDeadUnits()
{
    for (int i = 0; i < m_lanes.Count(); i++) {
        CKibLane* lane = m_lanes.At(i);
        for (int k = lane->GetUnitCount() - 1; k >= 0; k--) {
            if (lane->GetUnit(k)->m_removed) {
                RemoveFightsOf(lane->GetUnit(k));
                lane->DeleteUnitAt(k);
            }
        }
    }
}

// Deletes each unit carrying the id, in any lane. Unlike in FindUnitById, 0 is not special here
// and matches units that have no id yet.
void CKibBoard::RemoveUnitsById(int id)
{
    for (int i = 0; i < m_lanes.Count(); i++) {
        CKibLane* lane = m_lanes.At(i);
        for (int k = lane->GetUnitCount() - 1; k >= 0; k--) {
            if (lane->GetUnit(k)->m_objectId == id) {
                RemoveFightsOf(lane->GetUnit(k));
                lane->DeleteUnitAt(k);
            }
        }
    }
}

// Deletes nothing: units and their pairs stay valid until RemoveDeadUnits sweeps the marked ones.
void CKibBoard::MarkAllUnits()
{
    for (int i = 0; i < m_lanes.Count(); i++) {
        const CKibLane* lane = m_lanes.At(i);
        for (int k = 0; k < lane->GetUnitCount(); k++) lane->GetUnit(k)->m_removed = 1;
    }
}
