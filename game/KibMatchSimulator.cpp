#include "game/KibMatchSimulator.h"

#include "engine/runtime/TorvelTimer.h"

#include "game/KibBoard.h"
#include "game/KibCommand.h"
#include "game/KibGameContext.h"
#include "game/KibLane.h"
#include "game/KibNamedEntry.h"
#include "game/KibPtrList.h"
#include "game/KibStepObserver.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"

CKibMatchSimulator::CKibMatchSimulator() = default;

CKibMatchSimulator::~CKibMatchSimulator()
{
    DeleteCommands(m_Commands);
    DeleteCommands(m_Incoming);
    for (int i = 0; i < KibCount(m_PlayerNames); i++)
        delete KibAt<CKibNamedEntry>(m_PlayerNames, i);
    m_PlayerNames.Clear();
    delete m_Board;
    delete m_Snapshot;
    if (m_Timer) m_Timer->Stop();
    delete m_Timer;
}

void CKibMatchSimulator::DeleteCommands(CTorvelPtrArray& list)
{
    for (int i = 0; i < KibCount(list); i++) delete KibAt<CKibCommand>(list, i);
    list.Clear();
}

uint32_t CKibMatchSimulator::ReadTimer() { return m_Timer ? m_Timer->GetTimeMs() : 0; }

void CKibMatchSimulator::Init(IKibGameContext* game)
{
    m_Game = game;
    if (!m_Timer) {
        m_Timer = new CTorvelTimer();
        m_Timer->Init();
    }
    delete m_Board;
    delete m_Snapshot;
    m_Board = new CKibBoard();
    m_Board->Init(game);
    m_Snapshot = new CKibBoard();
    m_Snapshot->Init(game);
    ResetClock();
}

void CKibMatchSimulator::ResetClock()
{
    m_ClockOrigin = m_RequestedTime = ReadTimer();
    m_MatchTime = 0;
}

void CKibMatchSimulator::SetClock(uint32_t t)
{
    m_ClockOrigin = m_RequestedTime = t;
    m_MatchTime = 0;
}

void CKibMatchSimulator::Reset()
{
    DeleteCommands(m_Commands);
    DeleteCommands(m_Incoming);
    ResetClock();
    m_LastAdvanceTime = 0;
    m_SnapshotValid = 0;
    m_SnapshotPending = 0;
    m_SnapshotTime = 0;
    m_SavedIndex = 0;
    m_PeerConfirmedTime = 0;
    m_LocalConfirmedTime = 0;
    m_TargetTime = 0;
    if (m_Snapshot) m_Snapshot->Reset();
}

namespace {
// Lane and side are kept in bytes; a value that does not fit names no lane end.
CKibCommand* NewCommand(int type, int side, int lane, uint32_t time, int argument)
{
    if (unsigned(side) > 1 || unsigned(lane) > 4) return nullptr;
    CKibCommand* c = new CKibCommand();
    c->m_Type = type;
    c->m_Side = uint8_t(side);
    c->m_Lane = uint8_t(lane);
    c->m_Time = time;
    c->m_Argument = argument;
    return c;
}
} // namespace

CKibCommand* CKibMatchSimulator::QueueCommand(int type, int side, int lane, uint32_t time,
                                              int argument)
{
    if (!m_Board || m_Board->m_GameOver) return nullptr;
    CKibCommand* c = NewCommand(type, side, lane, time, argument);
    if (c) m_Incoming.Add(c);
    return c;
}

CKibCommand* CKibMatchSimulator::AddCommand(int type, int side, int lane, uint32_t time)
{
    CKibCommand* c = NewCommand(type, side, lane, time, 0);
    if (c) InsertSorted(c);
    return c;
}

void CKibMatchSimulator::InsertSorted(CKibCommand* command)
{
    // Before the first command that does not precede it.
    int lo = 0, hi = KibCount(m_Commands);
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (KibAt<CKibCommand>(m_Commands, mid)->Precedes(*command))
            lo = mid + 1;
        else
            hi = mid;
    }
    m_Commands.InsertAt(lo, command);
    // A command the snapshot has already passed lands before the saved index; keep that index
    // on the first command not yet applied, so no applied command runs twice.
    if (m_SnapshotValid && m_SnapshotTime >= 100u && command->m_Time <= m_SnapshotTime - 100u &&
        lo <= m_SavedIndex)
        m_SavedIndex++;
}

void CKibMatchSimulator::MergeIncoming()
{
    for (int i = 0; i < KibCount(m_Incoming); i++) InsertSorted(KibAt<CKibCommand>(m_Incoming, i));
    m_Incoming.Clear();
}

void CKibMatchSimulator::SetLocalConfirmedTime(uint32_t t)
{
    if (t > m_LocalConfirmedTime) {
        m_LocalConfirmedTime = t;
        if (m_Game && m_Game->HasPlayScreen() && m_Game->IsSinglePlayer()) SetPeerConfirmedTime(t);
    }
}

void CKibMatchSimulator::SetPeerConfirmedTime(uint32_t t)
{
    if (t > m_PeerConfirmedTime) m_PeerConfirmedTime = t;
}

int CKibMatchSimulator::AddPlayerName(int id, const CTorvelString& name)
{
    if (!FindPlayerById(id) && !FindPlayerByName(name)) {
        CKibNamedEntry* e = new CKibNamedEntry();
        e->m_Name = name;
        e->m_Flags = id;
        m_PlayerNames.Add(e);
    }
    return KibCount(m_PlayerNames);
}

CKibNamedEntry* CKibMatchSimulator::FindPlayerById(int id) const
{
    for (int i = 0; i < KibCount(m_PlayerNames); i++) {
        if (KibAt<CKibNamedEntry>(m_PlayerNames, i)->m_Flags == id)
            return KibAt<CKibNamedEntry>(m_PlayerNames, i);
    }
    return nullptr;
}

CKibNamedEntry* CKibMatchSimulator::FindPlayerByName(const CTorvelString& name) const
{
    for (int i = 0; i < KibCount(m_PlayerNames); i++) {
        if (KibAt<CKibNamedEntry>(m_PlayerNames, i)->m_Name.CompareNoCase(name) == 0)
            return KibAt<CKibNamedEntry>(m_PlayerNames, i);
    }
    return nullptr;
}

int CKibMatchSimulator::GetCommandCount() const { return KibCount(m_Commands); }

const CKibCommand* CKibMatchSimulator::GetCommand(int index) const
{
    return KibAt<CKibCommand>(m_Commands, index);
}

void CKibMatchSimulator::RunStep(uint32_t begin, int length, int confirmed, int first)
{
    m_Board->m_ConfirmedStep = confirmed;
    m_Board->Step(length);
    m_Board->StepRules(length);
    ResolveDeaths();
    m_Board->RemoveDeadUnits();
    m_Board->m_ConfirmedStep = 1;
    if (m_StepObserver) m_StepObserver->OnStep(*m_Board, begin, length, first);
}

int CKibMatchSimulator::Advance(uint32_t t)
{
    if (!m_Board) return 0;
    MergeIncoming();
    const uint32_t m =
        m_LocalConfirmedTime < m_PeerConfirmedTime ? m_LocalConfirmedTime : m_PeerConfirmedTime;
    if (m_TargetTime < m) {
        m_TargetTime = m;
        m_SnapshotPending = 1;
    }
    m_RequestedTime = t;
    const bool play = m_Game && m_Game->HasPlayScreen();
    if (play && uint32_t(t - m_LastAdvanceTime) <= 99u) return 0;
    m_LastAdvanceTime = t;
    m_MatchTime = t - m_ClockOrigin;
    if (play) m_MatchTime = m_Game->UpdatePlayClock();

    int64_t h;
    if (m_SnapshotValid) {
        h = RestoreSnapshot();
    } else {
        m_Board->Reset();
        h = 0;
    }
    int i = m_SnapshotValid ? m_SavedIndex : 0;
    const int64_t end = m_MatchTime;
    // Begin of the last full step behind the board; a snapshot ends one.
    int64_t last = m_SnapshotValid && h >= 100 ? h - 100 : -1;
    int first = 1;
    while (h < end) {
        i = ApplyDue(i, uint32_t(h));
        // Steps up to the new snapshot depend only on commands both sides have confirmed.
        RunStep(uint32_t(h), 100, m_SnapshotPending, first);
        first = 0;
        last = h;
        const int64_t e = h + 100;
        if (m_SnapshotPending && e >= m_TargetTime) {
            TakeSnapshot(uint32_t(e));
            m_SavedIndex = i;
            m_SnapshotPending = 0;
        }
        if (e >= end) break;
        h = e;
    }
    // The short step runs whether the last full step was simulated now or lies inside a
    // snapshot that reaches the match time, so the board depends on the match time alone.
    const int64_t r = last >= 0 ? end - last - 1 : 0;
    if (r > 0) {
        h = end - 1;
        i = ApplyDue(i, uint32_t(h));
        // Only the shown board: the next advance computes it again from the snapshot.
        RunStep(uint32_t(h), int(r), 0, first);
    }
    UpdateTowerStates();
    return 1;
}

int CKibMatchSimulator::ApplyDue(int index, uint32_t h)
{
    while (index < KibCount(m_Commands) && KibAt<CKibCommand>(m_Commands, index)->m_Time <= h)
        ApplyCommand(*KibAt<CKibCommand>(m_Commands, index++));
    return index;
}

void CKibMatchSimulator::CopyState(const CKibBoard& from, CKibBoard& to)
{
    to.Reset();
    for (int side = 0; side < 2; side++) {
        to.m_MaxEnergy[side] = from.m_MaxEnergy[side];
        to.m_Energy[side] = from.m_Energy[side];
        to.m_MaxPlasma[side] = from.m_MaxPlasma[side];
        to.m_Plasma[side] = from.m_Plasma[side];
        to.m_BaseHealth[side] = from.m_BaseHealth[side];
        to.m_BaseMaximum[side] = from.m_BaseMaximum[side];
        to.m_BaseDownTime[side] = from.m_BaseDownTime[side];
    }
    for (int l = 0; l < KIB_LANES; l++) {
        const CKibLane* src = from.GetLane(l);
        CKibLane* dst = to.GetLane(l);
        if (!src || !dst) continue;
        for (int side = 0; side < 2; side++) {
            const CKibTower* a = src->GetTower(side);
            CKibTower* b = dst->GetTower(side);
            b->m_Shield = a->m_Shield;
            b->m_BuildTimer = a->m_BuildTimer;
            b->m_State = a->m_State;
            b->m_BuildingType = a->m_BuildingType;
            b->m_PendingBooster = a->m_PendingBooster;
            dst->SetFront(side, src->GetFront(side));
        }
        for (int k = 0; k < src->GetUnitCount(); k++) {
            CKibUnit* u = new CKibUnit();
            src->GetUnit(k)->CopyTo(*u);
            dst->AddUnit(u);
        }
    }
    for (int p = 0; p < from.GetFightCount(); p++) {
        const CKibUnitPair* pair = from.GetFight(p);
        if (CKibUnitPair* copy = to.AddFightPairByIds(pair->m_A->m_ObjectId, pair->m_B->m_ObjectId))
            copy->m_Phase = pair->m_Phase;
    }
}

void CKibMatchSimulator::TakeSnapshot(uint32_t e)
{
    m_TargetTime = e;
    m_SnapshotTime = e;
    CopyState(*m_Board, *m_Snapshot);
    m_SnapshotValid = 1;
}

uint32_t CKibMatchSimulator::RestoreSnapshot()
{
    CopyState(*m_Snapshot, *m_Board);
    ResolveDeaths();
    return m_SnapshotTime;
}

void CKibMatchSimulator::ApplyCommand(const CKibCommand& c)
{
    // A match decided in a confirmed step takes no further orders on either device, whatever
    // order the two learnt of them. Such a command may be in one device's list only, so it
    // must not even refresh the lane ends' bits.
    if (m_Board->m_GameOver) return;
    UpdateTowerStates();
    CKibLane* lane = m_Board->GetLane(c.m_Lane);
    CKibTower* tower = lane ? lane->GetTower(c.m_Side) : nullptr;
    if (!tower) return;
    const int side = c.m_Side;
    CKibUnit* unit = nullptr;
    if (c.m_Type >= KIB_UNIT_SMALL && c.m_Type <= KIB_UNIT_LARGE) {
        // Ids stay unique on the board, and 0 stays the "no contact" mark.
        if (c.m_Argument != 0 && !m_Board->FindUnitById(c.m_Argument))
            unit = m_Board->CreateUnit(c.m_Type, side, c.m_Lane, c.m_Time);
    }
    if (unit && tower->m_PendingBooster) {
        switch (tower->m_PendingBooster) {
        case 4:
            unit->m_Booster = 1;
            unit->m_Speed *= 2.0f;
            break;
        case 5:
            unit->m_Booster = 2;
            unit->m_Health *= 2;
            unit->m_MaxHealth *= 2;
            break;
        case 6:
            unit->m_Booster = 3;
            unit->m_Attack *= 2;
            break;
        default: break;
        }
        tower->m_PendingBooster = 0;
    }
    const int k =
        (c.m_Argument >= 1 && c.m_Argument <= 6) || (c.m_Argument >= 9 && c.m_Argument <= 12)
            ? c.m_Argument
            : 0;
    switch (c.m_Type) {
    case 4:
    case 5:
    case 6: tower->m_PendingBooster = c.m_Type; break;
    case KIB_CMD_PAY_UNIT:
        SpendEnergy(side, CKibBoard::OrderCost(k));
        tower->m_BuildTimer = 5100;
        tower->m_BuildingType = k;
        break;
    case KIB_CMD_PAY_BOOSTER: SpendPlasma(side, CKibBoard::OrderCost(k)); break;
    case KIB_CMD_PLASMA_FILL: m_Board->m_Plasma[side] = m_Board->m_MaxPlasma[side]; break;
    default: break;
    }
    if (unit) {
        unit->m_ObjectId = c.m_Argument;
        lane->AddUnit(unit);
    }
}

void CKibMatchSimulator::SpendEnergy(int side, int amount)
{
    if (!m_Board || unsigned(side) > 1) return;
    m_Board->m_Energy[side] -= amount;
    if (m_Board->m_Energy[side] < 0) m_Board->m_Energy[side] = 0;
}

void CKibMatchSimulator::SpendPlasma(int side, int amount)
{
    if (!m_Board || unsigned(side) > 1) return;
    m_Board->m_Plasma[side] -= amount;
    if (m_Board->m_Plasma[side] < 0) m_Board->m_Plasma[side] = 0;
}

void CKibMatchSimulator::UpdateTowerStates()
{
    if (!m_Board) return;
    for (int l = 0; l < KIB_LANES; l++) {
        CKibLane* lane = m_Board->GetLane(l);
        if (!lane) continue;
        for (int side = 0; side < 2; side++) {
            CKibTower* e = lane->GetTower(side);
            if (lane->TestPoint(e->m_Position, e->m_Radius)) {
                e->m_State = (e->m_State | KIB_TOWER_OCCUPIED) & ~uint32_t(KIB_TOWER_FREE);
            } else {
                e->m_State = (e->m_State | KIB_TOWER_FREE) & ~uint32_t(KIB_TOWER_OCCUPIED);
                if (e->m_BuildTimer <= 0) {
                    e->m_State &= ~uint32_t(KIB_TOWER_BUILDING);
                    e->m_BuildingType = 0;
                } else {
                    e->m_State |= KIB_TOWER_BUILDING;
                }
            }
            if (e->m_Shield <= 0)
                e->m_State |= KIB_TOWER_SHIELD_DOWN;
            else
                e->m_State &= ~uint32_t(KIB_TOWER_SHIELD_DOWN);
        }
    }
}

void CKibMatchSimulator::ResolveDeaths()
{
    for (int l = 0; l < KIB_LANES; l++) {
        CKibLane* lane = m_Board->GetLane(l);
        if (!lane) continue;
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            CKibUnit* u = lane->GetUnit(k);
            if (u->m_Health > 0) continue;
            if (u->m_InField) {
                u->m_Speed = 0.0f;
                u->m_Type = KIB_UNIT_DROP;
                u->m_Radius = 0.035f;
                u->m_State = KIB_STATE_WALKING;
            } else {
                u->m_Removed = 1;
            }
            m_Board->RemoveFightsOf(u);
        }
    }
}
