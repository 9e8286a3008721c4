/*
 * Runs one lane: it owns the lane's units and both towers, finds which units touch, and moves
 * them. Update makes two passes over the unit list. The first sets headings and states through
 * FindContact, which may start fights or collect drops on the board; the second moves walking and
 * queued units and works out each side's front. SetBoard must come before Update, because contacts
 * and queueing go through m_board.
 */
#include "game/KibLane.h"

#include "game/KibBoard.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"
#include "game/KibVec.h"

CKibLane::CKibLane()
{
    m_endPosition[0].Set(0.0f, 0.0f);
    m_endPosition[1].Set(0.0f, 0.0f);
    m_towers[0] = new CKibTower();
    m_towers[0]->m_side = 0;
    m_towers[1] = new CKibTower();
    m_towers[1]->m_side = 1;
}

CKibLane::~CKibLane()
{
    for (int i = 0; i < m_units.Count(); i++) delete m_units.At(i);
    m_units.Clear();
    delete m_towers[0];
    delete m_towers[1];
}

void CKibLane::SetBoard(CKibBoard* board)
{
    m_board = board;
    m_towers[0]->m_board = board;
    m_towers[1]->m_board = board;
    ResetTowers();
}

void CKibLane::ResetTowers()
{
    for (CKibTower* tower : m_towers) {
        tower->Reset();
        tower->m_state = KIB_TOWER_FREE;
    }
}

void CKibLane::ResetUnits()
{
    for (int i = 0; i < m_units.Count(); i++) delete m_units.At(i);
    m_units.Clear();
    ResetTowers();
    m_front[0] = 0.0f;
    m_front[1] = 0.0f;
}

CKibTower* CKibLane::GetTower(int side) const
{
    return side == 0 || side == 1 ? m_towers[side] : nullptr;
}

CTorvelVector2 CKibLane::GetTowerPosition(int side) const
{
    return m_endPosition[side == 1 ? 1 : 0];
}

void CKibLane::SetTowerPosition(int side, const CTorvelVector2& position)
{
    if (side == 0 || side == 1) m_endPosition[side] = position;
}

float CKibLane::GetFront(int side) const { return m_front[side == 1 ? 1 : 0]; }

void CKibLane::SetFront(int side, float value)
{
    if (side == 0 || side == 1) m_front[side] = value;
}

void CKibLane::AddUnit(CKibUnit* unit) { m_units.Add(unit); }

int CKibLane::GetUnitCount() const { return m_units.Count(); }

CKibUnit* CKibLane::GetUnit(int index) const { return m_units.At(index); }

void CKibLane::DeleteUnitAt(int index)
{
    delete m_units.At(index);
    m_units.RemoveAt(index);
}

// Distance from the side's own tower as a share of the distance between the towers: with towers
// 2.0 apart, a point 0.5 from its own gives 0.25. The result has no sign, so a point behind the
// tower counts as progress too. The towers must not share a position.
float CKibLane::ProgressOf(int side, const CTorvelVector2& point) const
{
    const CTorvelVector2 own = m_towers[side == 1 ? 1 : 0]->m_position;
    const CTorvelVector2 span = KibSub(m_towers[1]->m_position, m_towers[0]->m_position);
    return KibSub(point, own).Length() / span.Length();
}

// The first unit in list order that touches the circle, touching edges included. Drops and units
// out of the field do not count, so neither keeps a tower occupied.
CKibUnit* CKibLane::TestPoint(const CTorvelVector2& point, float radius) const
{
    for (int i = 0; i < m_units.Count(); i++) {
        CKibUnit* u = m_units.At(i);
        if (!u->m_inField || u->m_type == KIB_UNIT_DROP) continue;
        if (KibSub(u->m_position, point).Length() <= radius + u->m_radius) return u;
    }
    return nullptr;
}

void CKibLane::Collect(CKibUnit* collector, CKibUnit* drop)
{
    const int side = collector->m_side == 1 ? 1 : 0;
    m_board->m_plasma[side] += KIB_DROP_PLASMA;
    if (m_board->m_plasma[side] > m_board->m_maxPlasma[side])
        m_board->m_plasma[side] = m_board->m_maxPlasma[side];
    // Only marked here: FindContact is still looping over the list, and deleting would shift its
    // indices. The mark also keeps a second unit from collecting the same drop.
    drop->m_removed = 1;
    // The other board has its own copy of the drop under the same id, and that copy is told who
    // took it.
    if (m_board->m_peerBoard) {
        if (CKibUnit* shown = m_board->m_peerBoard->FindUnitById(drop->m_objectId))
            shown->m_collectorId = collector->m_objectId;
    }
}

CKibUnit* CKibLane::FindContact(CKibUnit* unit, int* kind)
{
    unit->m_contactId = 0;
    *kind = 0;
    const int count = m_units.Count();
    if (count == 0 || unit->m_type == KIB_UNIT_DROP) return nullptr;
    auto touches = [unit](const CKibUnit* o) {
        const float reach = unit->m_contactRadius + o->m_radius;
        return KibSub(o->m_position, unit->m_lookAhead).LengthSquared() <= reach * reach;
    };
    // Enemies first: a fight, or enemy drops picked up on the way.
    for (int i = 0; i < count; i++) {
        CKibUnit* o = m_units.At(i);
        // A fight needs both units in the field, while the own-side loop below skips a pair only
        // when both are out of it.
        if (o == unit || o->m_side == unit->m_side || !unit->m_inField || !o->m_inField) continue;
        if (!touches(o)) continue;
        if (o->m_type != KIB_UNIT_DROP) {
            *kind = KIB_STATE_FIGHTING;
            if (CKibUnitPair* pair = m_board->AddFightPair(unit, o)) {
                unit->m_actionTimer = 0;
                o->m_actionTimer = 0;
                pair->m_phase = 0;
            }
            unit->m_contactId = o->m_objectId;
            return o;
        }
        // A drop does not end the search, so one unit can collect several and still return a
        // fight.
        if (!o->m_removed) Collect(unit, o);
    }
    // Then own units: queue behind an older one, collect own drops.
    for (int i = 0; i < count; i++) {
        CKibUnit* o = m_units.At(i);
        if (o == unit || o->m_side != unit->m_side || (!unit->m_inField && !o->m_inField)) continue;
        if (!touches(o)) continue;
        if (o->m_type == KIB_UNIT_DROP) {
            if (!o->m_removed) Collect(unit, o);
        } else if (unit->m_birthTime > o->m_birthTime) {
            *kind = KIB_STATE_QUEUED;
            // Strictly later birth decides, so two touching units never queue behind each other.
            // Update finds the unit ahead again by this id.
            unit->m_contactId = o->m_objectId;
            return o;
        }
    }
    return nullptr;
}

void CKibLane::Update(int dt)
{
    CTorvelVector2 span[2];
    span[0] = KibSub(m_endPosition[1], m_endPosition[0]);
    span[1] = KibNeg(span[0]);
    CTorvelVector2 dir[2] = {span[0], span[1]};
    dir[0].Normalise();
    dir[1].Normalise();

    m_towers[0]->CountDown(dt);
    m_towers[1]->CountDown(dt);
    m_front[0] = 0.0f;
    m_front[1] = 0.0f;

    const int count = m_units.Count();
    for (int i = 0; i < count; i++) {
        CKibUnit* u = m_units.At(i);
        u->m_direction = dir[u->m_side == 1 ? 1 : 0];
        u->m_lookAhead = KibAdd(u->m_position, KibScaled(u->m_direction, 0.005f));
        u->m_contactRadius = u->m_radius + 0.005f;
        int kind = 0;
        CKibUnit* contact = FindContact(u, &kind);
        // Without a contact the unit stays at the shield or base it had reached instead of falling
        // back to kind 0; a fight or a queue takes precedence.
        if (!contact && (u->m_state == KIB_STATE_AT_SHIELD || u->m_state == KIB_STATE_AT_BASE))
            kind = u->m_state;
        u->m_state = u->m_type == KIB_UNIT_DROP ? KIB_STATE_WALKING : kind;
        u->Update(dt);
    }

    for (int i = 0; i < count; i++) {
        CKibUnit* u = m_units.At(i);
        const int side = u->m_side == 1 ? 1 : 0;
        if (u->m_state == KIB_STATE_WALKING) {
            const int arrived = u->Advance();
            const CTorvelVector2 candidate =
                KibAdd(m_endPosition[side], KibScaled(span[side], u->m_progress));
            const CKibTower* target = m_towers[1 - side];
            const bool reached =
                KibSub(candidate, target->m_position).Length() < u->m_radius + target->m_radius;
            // A unit that meets a standing shield keeps its old position and waits there. If the
            // shield is already down, it leaves the field and stays walking, and its next walking
            // update takes the other branch and moves it on through the tower.
            if (reached && u->m_inField && u->m_type != KIB_UNIT_DROP) {
                u->m_actionTimer = 0;
                u->m_state = KIB_STATE_AT_SHIELD;
                if (target->m_shield <= 0) {
                    u->m_inField = 0;
                    u->m_state = KIB_STATE_WALKING;
                }
            } else {
                u->m_position = candidate;
            }
            u->m_lookAhead = KibAdd(u->m_position, KibScaled(u->m_direction, 0.005f));
            if (arrived) u->m_state = KIB_STATE_AT_BASE;
            if (u->m_type == KIB_UNIT_DROP) u->m_state = KIB_STATE_WALKING;
        } else if (u->m_state == KIB_STATE_QUEUED) {
            CKibUnit* ahead = m_board->FindUnitById(u->m_contactId);
            if (ahead && ahead != u && ahead->m_inField) {
                // Radii of 0.03 and 0.02 put the unit 0.055 behind the one ahead.
                u->m_position =
                    KibSub(ahead->m_position,
                           KibScaled(u->m_direction, ahead->m_radius + u->m_radius + 0.005f));
                // Walking places a unit by its progress, so without this it would jump when the
                // queue clears.
                u->m_progress = ProgressOf(side, u->m_position);
            }
        }
        // The front is the furthest progress among the side's units, built anew from zero each
        // update; drops do not hold it.
        if (u->m_type != KIB_UNIT_DROP && u->m_progress >= m_front[side])
            m_front[side] = u->m_progress;
    }
}
