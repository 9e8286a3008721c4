/*
 * Simulates the match from a time-sorted command list. Queued commands gather in m_incoming;
 * Advance merges them, copies the snapshot into m_board, replays full steps from there, applying
 * commands as they fall due, and ends with a short step for display. When the time confirmed by
 * both sides has risen, the replay takes a newer snapshot on reaching it, so that later calls
 * start from there. m_savedIndex belongs to the snapshot and marks the first command it has not
 * applied. Init must come before Advance, which does nothing without a board.
 */
#include "game/KibMatchSimulator.h"

#include "engine/runtime/TorvelTimer.h"
#include "engine/runtime/TorvelTypes.h"

#include "game/KibBoard.h"
#include "game/KibClock.h"
#include "game/KibCommand.h"
#include "game/KibGameContext.h"
#include "game/KibLane.h"
#include "game/KibNamedEntry.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "game/KibStepObserver.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"

CKibMatchSimulator::CKibMatchSimulator() = default;

CKibMatchSimulator::~CKibMatchSimulator()
{
    for (int i = 0; i < m_playerNames.Count(); i++) delete m_playerNames.At(i);
    m_playerNames.Clear();
    delete m_board;
    delete m_snapshot;
    if (m_timer) m_timer->Stop();
    delete m_timer;
}

uint32_t CKibMatchSimulator::ReadTimer() { return KibClockMs(); }

void CKibMatchSimulator::Init(IKibGameContext* game)
{
    m_game = game;
    if (!m_timer) {
        m_timer = new CTorvelTimer();
        m_timer->Init();
    }
    delete m_board;
    delete m_snapshot;
    m_board = new CKibBoard();
    m_board->Init(game);
    m_snapshot = new CKibBoard();
    m_snapshot->Init(game);
    ResetClock();
}

void CKibMatchSimulator::ResetClock()
{
    m_clockOrigin = m_requestedTime = ReadTimer();
    m_matchTime = 0;
}

void CKibMatchSimulator::SetClock(uint32_t t)
{
    m_clockOrigin = m_requestedTime = t;
    m_matchTime = 0;
}

// The live board is not touched here; with no valid snapshot, the next Advance that simulates
// resets it and replays from time 0. Player names survive.
void CKibMatchSimulator::Reset()
{
    m_commands.clear();
    m_incoming.clear();
    ResetClock();
    m_lastAdvanceTime = 0;
    m_snapshotValid = 0;
    m_snapshotPending = 0;
    m_snapshotTime = 0;
    m_savedIndex = 0;
    m_peerConfirmedTime = 0;
    m_localConfirmedTime = 0;
    m_targetTime = 0;
    if (m_snapshot) m_snapshot->Reset();
}

namespace {
// Lane and side are kept in bytes; a value that does not fit names no lane end.
bool MakeCommand(int type, int side, int lane, uint32_t time, int argument, CKibCommand* c)
{
    // The casts turn a negative value into a huge one, so -1 fails the same test as a value that
    // is too large.
    if (unsigned(side) > 1 || unsigned(lane) > 4) return false;
    c->m_type = type;
    c->m_side = uint8_t(side);
    c->m_lane = uint8_t(lane);
    c->m_time = time;
    c->m_argument = argument;
    return true;
}
} // namespace

CKibCommand* CKibMatchSimulator::QueueCommand(int type, int side, int lane, uint32_t time,
                                              int argument)
{
    if (!m_board || m_board->m_gameOver) return nullptr;
    CKibCommand c;
    if (!MakeCommand(type, side, lane, time, argument, &c)) return nullptr;
    m_incoming.push_back(c);
    if (m_stepObserver) m_stepObserver->OnQueued(c);
    return &m_incoming.back();
}

// Goes straight into the sorted list, without the game-over check or the observer call of
// QueueCommand. The argument is 0, so a unit command added here creates no unit in ApplyCommand.
int CKibMatchSimulator::AddCommand(int type, int side, int lane, uint32_t time)
{
    CKibCommand c;
    if (!MakeCommand(type, side, lane, time, 0, &c)) return TE_ERR_ARGUMENT;
    InsertSorted(c);
    return TE_OK;
}

void CKibMatchSimulator::InsertSorted(const CKibCommand& command)
{
    // Before the first command that does not precede it.
    int lo = 0, hi = int(m_commands.size());
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (m_commands[size_t(mid)].Precedes(command))
            lo = mid + 1;
        else
            hi = mid;
    }
    // With a snapshot at 1000, the last step in it began at 900 and applied commands stamped up to
    // 900. One stamped 850 that arrives now only shifts the list, so the saved index moves up by
    // one; one stamped 950 is still applied in the step at 1000. The test against kKibStepMs below
    // keeps the unsigned subtraction from wrapping.
    m_commands.insert(m_commands.begin() + lo, command);
    // A command the snapshot has already passed lands before the saved index; keep that index
    // on the first command not yet applied, so no applied command runs twice.
    if (m_snapshotValid && m_snapshotTime >= kKibStepMs &&
        command.m_time <= m_snapshotTime - kKibStepMs && lo <= m_savedIndex)
        m_savedIndex++;
}

void CKibMatchSimulator::MergeIncoming()
{
    for (const CKibCommand& c : m_incoming) InsertSorted(c);
    m_incoming.clear();
}

void CKibMatchSimulator::SetLocalConfirmedTime(uint32_t t)
{
    if (t > m_localConfirmedTime) {
        m_localConfirmedTime = t;
        // Alone there is no peer to confirm anything, so the local time serves for both; otherwise
        // the smaller of the two times in Advance would stay behind and hold back the snapshot.
        if (m_game && m_game->HasPlayScreen() && m_game->IsSinglePlayer()) SetPeerConfirmedTime(t);
    }
}

void CKibMatchSimulator::SetPeerConfirmedTime(uint32_t t)
{
    if (t > m_peerConfirmedTime) m_peerConfirmedTime = t;
}

int CKibMatchSimulator::AddPlayerName(int id, const CTorvelString& name)
{
    if (!FindPlayerById(id) && !FindPlayerByName(name)) {
        CKibNamedEntry* e = new CKibNamedEntry();
        e->m_name = name;
        e->m_flags = id;
        m_playerNames.Add(e);
    }
    return m_playerNames.Count();
}

CKibNamedEntry* CKibMatchSimulator::FindPlayerById(int id) const
{
    for (int i = 0; i < m_playerNames.Count(); i++) {
        if (m_playerNames.At(i)->m_flags == id) return m_playerNames.At(i);
    }
    return nullptr;
}

CKibNamedEntry* CKibMatchSimulator::FindPlayerByName(const CTorvelString& name) const
{
    for (int i = 0; i < m_playerNames.Count(); i++) {
        if (m_playerNames.At(i)->m_name.CompareNoCase(name) == 0) return m_playerNames.At(i);
    }
    return nullptr;
}

int CKibMatchSimulator::GetCommandCount() const { return int(m_commands.size()); }

const CKibCommand* CKibMatchSimulator::GetCommand(int index) const
{
    return index >= 0 && size_t(index) < m_commands.size() ? &m_commands[size_t(index)] : nullptr;
}

// The board sees the confirmed mark only during the step; afterwards it goes back to 1.
// ResolveDeaths runs before RemoveDeadUnits, so the fights of dead units are dissolved before any
// removal. The observer gets the finished step.
void CKibMatchSimulator::RunStep(uint32_t begin, int length, int confirmed, int first)
{
    m_board->m_confirmedStep = confirmed;
    m_board->Step(length);
    m_board->StepRules(length);
    ResolveDeaths();
    m_board->RemoveDeadUnits();
    m_board->m_confirmedStep = 1;
    if (m_stepObserver) m_stepObserver->OnStep(*m_board, begin, length, first);
}

int CKibMatchSimulator::Advance(uint32_t t)
{
    if (!m_board) return 0;
    MergeIncoming();
    const uint32_t m =
        m_localConfirmedTime < m_peerConfirmedTime ? m_localConfirmedTime : m_peerConfirmedTime;
    if (m_targetTime < m) {
        m_targetTime = m;
        m_snapshotPending = 1;
    }
    m_requestedTime = t;
    const bool play = m_game && m_game->HasPlayScreen();
    // A call that comes too early still merges commands and raises the snapshot target, but leaves
    // the board alone. The unsigned difference stays right when the timer wraps.
    if (play && uint32_t(t - m_lastAdvanceTime) < kKibStepMs) return 0;
    m_lastAdvanceTime = t;
    m_matchTime = t - m_clockOrigin;
    if (play) m_matchTime = m_game->UpdatePlayClock();

    int64_t h;
    if (m_snapshotValid) {
        h = RestoreSnapshot();
    } else {
        m_board->Reset();
        h = 0;
    }
    int i = m_snapshotValid ? m_savedIndex : 0;
    const int64_t end = m_matchTime;
    // Begin of the last full step behind the board; a snapshot ends one.
    const int64_t step = kKibStepMs;
    // The snapshot time is the end of a full step, so that step began kKibStepMs earlier; -1 means
    // that no full step lies behind the board.
    int64_t last = m_snapshotValid && h >= step ? h - step : -1;
    int first = 1;
    while (h < end) {
        i = ApplyDue(i, uint32_t(h));
        // Steps up to the new snapshot depend only on commands both sides have confirmed.
        RunStep(uint32_t(h), int(step), m_snapshotPending, first);
        first = 0;
        last = h;
        const int64_t e = h + step;
        // A target of 1150 gives a snapshot at 1200. Its last step began at 1100 and applied
        // commands stamped up to 1100, a time both sides have confirmed. Steps after it in the
        // same loop run as unconfirmed.
        if (m_snapshotPending && e >= m_targetTime) {
            TakeSnapshot(uint32_t(e));
            m_savedIndex = i;
            m_snapshotPending = 0;
        }
        if (e >= end) break;
        h = e;
    }
    // The short step runs whether the last full step was simulated now or lies inside a
    // snapshot that reaches the match time, so the board depends on the match time alone.
    const int64_t r = last >= 0 ? end - last - 1 : 0;
    // At match time 250 the full steps begin at 0, 100 and 200, and r is 250 - 200 - 1 = 49.
    // Starting from a snapshot at 300, last is also 200 and r the same 49. If last lies past the
    // match time, r is negative and no short step runs.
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
    while (size_t(index) < m_commands.size() && m_commands[size_t(index)].m_time <= h)
        ApplyCommand(m_commands[size_t(index++)]);
    return index;
}

// State that must last from step to step has to be copied here, or a restored board will not carry
// it. The target is reset first because units are appended to its lanes. They go over in list
// order, which decides the contact that FindContact meets first.
void CKibMatchSimulator::CopyState(const CKibBoard& from, CKibBoard& to)
{
    to.Reset();
    for (int side = 0; side < 2; side++) {
        to.m_maxEnergy[side] = from.m_maxEnergy[side];
        to.m_energy[side] = from.m_energy[side];
        to.m_maxPlasma[side] = from.m_maxPlasma[side];
        to.m_plasma[side] = from.m_plasma[side];
        to.m_baseHealth[side] = from.m_baseHealth[side];
        to.m_baseMaximum[side] = from.m_baseMaximum[side];
        to.m_baseDownTime[side] = from.m_baseDownTime[side];
    }
    for (int l = 0; l < KIB_LANES; l++) {
        const CKibLane* src = from.GetLane(l);
        CKibLane* dst = to.GetLane(l);
        if (!src || !dst) continue;
        for (int side = 0; side < 2; side++) {
            const CKibTower* a = src->GetTower(side);
            CKibTower* b = dst->GetTower(side);
            b->m_shield = a->m_shield;
            b->m_buildTimer = a->m_buildTimer;
            b->m_state = a->m_state;
            b->m_buildingType = a->m_buildingType;
            b->m_pendingBooster = a->m_pendingBooster;
            dst->SetFront(side, src->GetFront(side));
        }
        for (int k = 0; k < src->GetUnitCount(); k++) {
            CKibUnit* u = new CKibUnit();
            src->GetUnit(k)->CopyTo(*u);
            dst->AddUnit(u);
        }
    }
    // Pairs point at the units of their own board, so they are carried over by object id, once the
    // units are in place.
    for (int p = 0; p < from.GetFightCount(); p++) {
        const CKibUnitPair* pair = from.GetFight(p);
        if (CKibUnitPair* copy = to.AddFightPairByIds(pair->m_a->m_objectId, pair->m_b->m_objectId))
            copy->m_phase = pair->m_phase;
    }
}

void CKibMatchSimulator::TakeSnapshot(uint32_t e)
{
    // With the target raised to the snapshot's end, confirmed times up to e ask for no further
    // snapshot.
    m_targetTime = e;
    m_snapshotTime = e;
    CopyState(*m_board, *m_snapshot);
    m_snapshotValid = 1;
}

uint32_t CKibMatchSimulator::RestoreSnapshot()
{
    CopyState(*m_snapshot, *m_board);
    ResolveDeaths();
    return m_snapshotTime;
}

// Payments and units are separate commands. A payment carries the order kind in m_argument, while
// a unit command carries the new unit's object id there.
void CKibMatchSimulator::ApplyCommand(const CKibCommand& c)
{
    // A match decided in a confirmed step takes no further orders on either device, whatever
    // order the two learnt of them. Such a command may be in one device's list only, so it
    // must not even refresh the lane ends' bits.
    if (m_board->m_gameOver) return;
    UpdateTowerStates();
    CKibLane* lane = m_board->GetLane(c.m_lane);
    CKibTower* tower = lane ? lane->GetTower(c.m_side) : nullptr;
    if (!tower) return;
    const int side = c.m_side;
    CKibUnit* unit = nullptr;
    if (c.m_type >= KIB_UNIT_SMALL && c.m_type <= KIB_UNIT_LARGE) {
        // Ids stay unique on the board, and 0 stays the "no contact" mark.
        if (c.m_argument != 0 && !m_board->FindUnitById(c.m_argument))
            unit = m_board->CreateUnit(c.m_type, side, c.m_lane, c.m_time);
    }
    // A booster waits at the lane end for the next unit created there, which uses it up: health
    // 100 of 100 becomes 200 of 200. A unit command that creates nothing leaves it waiting, and
    // another booster command replaces it.
    if (unit && tower->m_pendingBooster) {
        switch (tower->m_pendingBooster) {
        case KIB_CMD_SPEED_BOOSTER:
            unit->m_booster = KIB_BOOSTER_SPEED;
            unit->m_speed *= 2.0f;
            break;
        case KIB_CMD_HEALTH_BOOSTER:
            unit->m_booster = KIB_BOOSTER_HEALTH;
            unit->m_health *= 2;
            unit->m_maxHealth *= 2;
            break;
        case KIB_CMD_ATTACK_BOOSTER:
            unit->m_booster = KIB_BOOSTER_ATTACK;
            unit->m_attack *= 2;
            break;
        default: break;
        }
        tower->m_pendingBooster = 0;
    }
    // The order kinds and the three numbers above the plasma fill pass; anything else is
    // ordered as nothing.
    const int k =
        (c.m_argument >= KIB_ORDER_SMALL_UNIT && c.m_argument <= KIB_ORDER_ATTACK_BOOSTER) ||
                (c.m_argument >= KIB_ORDER_PLASMA_FILL && c.m_argument <= 12)
            ? c.m_argument
            : KIB_ORDER_NONE;
    switch (c.m_type) {
    case KIB_CMD_SPEED_BOOSTER:
    case KIB_CMD_HEALTH_BOOSTER:
    case KIB_CMD_ATTACK_BOOSTER: tower->m_pendingBooster = c.m_type; break;
    case KIB_CMD_PAY_UNIT:
        SpendEnergy(side, CKibBoard::OrderCost(k));
        tower->m_buildTimer = KIB_UNIT_BUILD_TIME;
        tower->m_buildingType = k;
        break;
    case KIB_CMD_PAY_BOOSTER: SpendPlasma(side, CKibBoard::OrderCost(k)); break;
    case KIB_CMD_PLASMA_FILL: m_board->m_plasma[side] = m_board->m_maxPlasma[side]; break;
    default: break;
    }
    // The id comes from the command, so each replay gives the unit the same one. From here the
    // lane owns the unit and deletes it.
    if (unit) {
        unit->m_objectId = c.m_argument;
        lane->AddUnit(unit);
    }
}

// Takes what there is and stops at zero: 30 less 50 leaves 0. The caller is not told of a
// shortfall.
void CKibMatchSimulator::SpendEnergy(int side, int amount)
{
    if (!m_board || unsigned(side) > 1) return;
    m_board->m_energy[side] -= amount;
    if (m_board->m_energy[side] < 0) m_board->m_energy[side] = 0;
}

void CKibMatchSimulator::SpendPlasma(int side, int amount)
{
    if (!m_board || unsigned(side) > 1) return;
    m_board->m_plasma[side] -= amount;
    if (m_board->m_plasma[side] < 0) m_board->m_plasma[side] = 0;
}

void CKibMatchSimulator::UpdateTowerStates()
{
    if (!m_board) return;
    for (int l = 0; l < KIB_LANES; l++) {
        CKibLane* lane = m_board->GetLane(l);
        if (!lane) continue;
        for (int side = 0; side < 2; side++) {
            CKibTower* e = lane->GetTower(side);
            // While a unit of either side stands on the tower, the building bit and type stay as
            // they are, even if the build timer has run out.
            if (lane->TestPoint(e->m_position, e->m_radius)) {
                e->m_state = (e->m_state | KIB_TOWER_OCCUPIED) & ~uint32_t(KIB_TOWER_FREE);
            } else {
                e->m_state = (e->m_state | KIB_TOWER_FREE) & ~uint32_t(KIB_TOWER_OCCUPIED);
                if (e->m_buildTimer <= 0) {
                    e->m_state &= ~uint32_t(KIB_TOWER_BUILDING);
                    e->m_buildingType = 0;
                } else {
                    e->m_state |= KIB_TOWER_BUILDING;
                }
            }
            if (e->m_shield <= 0)
                e->m_state |= KIB_TOWER_SHIELD_DOWN;
            else
                e->m_state &= ~uint32_t(KIB_TOWER_SHIELD_DOWN);
        }
    }
}

// A dead unit in the field becomes a drop where it stands; one out of the field is marked as
// removed. While a drop's health stays at or below zero it comes through here again and gets the
// same values. Fights are dissolved in both cases, because pairs point at their units.
void CKibMatchSimulator::ResolveDeaths()
{
    for (int l = 0; l < KIB_LANES; l++) {
        CKibLane* lane = m_board->GetLane(l);
        if (!lane) continue;
        for (int k = 0; k < lane->GetUnitCount(); k++) {
            CKibUnit* u = lane->GetUnit(k);
            if (u->m_health > 0) continue;
            if (u->m_inField) {
                u->m_speed = 0.0f;
                u->m_type = KIB_UNIT_DROP;
                u->m_radius = 0.035f;
                u->m_state = KIB_STATE_WALKING;
            } else {
                u->m_removed = 1;
            }
            m_board->RemoveFightsOf(u);
        }
    }
}
