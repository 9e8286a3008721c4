/*
 * Turns elapsed time into unit orders: Update counts up to a drawn delay, then Act tries the
 * computer's end of the lanes and hands a ready-made selection to the play screen. Act does
 * nothing until Init has supplied the game and the simulator. An attempt redraws the delay, but
 * the kind changes only after an order goes out.
 */
#include "game/screens/KibComputerPlayer.h"

#include "game/KibBoard.h"
#include "game/KibLane.h"
#include "game/KibMatchSimulator.h"
#include "game/KibTower.h"
#include "game/KibUnitSelector.h"
#include "game/KibVec.h"
#include "game/screens/GameState.h"
#include "game/screens/KibPlayState.h"

namespace {
// Seconds between decisions by difficulty: easy, medium, hard; then before it is set.
const struct {
    float lower, upper;
} kDelays[] = {{2.0f, 5.0f}, {0.5f, 2.5f}, {0.0f, 0.0f}};
constexpr float kUnsetLower = 0.5f, kUnsetUpper = 1.0f;
// Without a free, affordable lane end it looks again this much later.
constexpr float kRetry = 0.1f;
constexpr int kLastKind = 2;
} // namespace

void CKibComputerPlayer::DelayBounds(int difficulty, float* lower, float* upper)
{
    // Difficulty 1 gives 0.5 to 2.5 seconds; the default of -1 fails this range test and gives 0.5
    // to 1.
    if (difficulty >= 0 && difficulty < int(sizeof kDelays / sizeof kDelays[0])) {
        *lower = kDelays[difficulty].lower;
        *upper = kDelays[difficulty].upper;
    } else {
        *lower = kUnsetLower;
        *upper = kUnsetUpper;
    }
}

void CKibComputerPlayer::Init(CGameState* game, CKibMatchSimulator* simulator)
{
    m_game = game;
    m_simulator = simulator;
    m_elapsed = m_delay = 0.0f;
    DrawDelay();
}

void CKibComputerPlayer::DrawDelay()
{
    m_elapsed = 0.0f;
    float lower = 0, upper = 0;
    DelayBounds(m_difficulty, &lower, &upper);
    m_delay = m_game ? m_game->Platform().RandomFloat(lower, upper) : lower;
}

void CKibComputerPlayer::DrawKind()
{
    m_nextKind = m_game ? m_game->Platform().RandomInt(0, kLastKind) : 0;
}

void CKibComputerPlayer::Update(float dt)
{
    m_elapsed += dt;
    if (m_elapsed >= m_delay) Act();
}

void CKibComputerPlayer::Act()
{
    // A frame that did not simulate keeps the decision due for the next one that does, so
    // the delays stay those of the table.
    CKibPlayState* play = m_game ? m_game->GetPlayScreen() : nullptr;
    if (!play || !play->m_simulatedThisFrame || !m_simulator) return;
    // Zeroes the elapsed time before the search, so a search that finds nothing waits the full
    // kRetry from here.
    DrawDelay();
    CKibBoard* board = m_simulator->GetBoard();
    if (!board) return;
    int lane = m_game->Platform().RandomInt(0, KIB_LANES - 1);
    const int side = m_side == 1 ? 1 : 0;
    for (int tries = 0; tries < KIB_LANES; tries++, lane = (lane + 1) % KIB_LANES) {
        CKibLane* l = board->GetLane(lane);
        if (!l) continue;
        const CKibTower* end = l->GetTower(side);
        m_simulator->UpdateTowerStates();
        if (l->TestPoint(end->m_position, end->m_radius) || end->m_buildTimer > 0) continue;
        CKibUnitSelector selector;
        selector.m_readsTouches = 0;
        selector.Build(board, KibVec(0, 0), lane, side, 0);
        selector.Refresh();
        // The kind counts from 0 and the entry looked up from 1: kind 2 asks for entry 3.
        const CKibSelectorEntry* entry = selector.FindEntry(m_nextKind + 1);
        if (!entry || !entry->m_enabled) continue;
        // The choice is set by hand in place of a touch. The selector lives only for this pass of
        // the loop, so PerformSelection must not keep its address.
        selector.SetChosen(1);
        selector.m_chosen = entry->m_id;
        play->PerformSelection(&selector);
        ++m_orders;
        DrawKind();
        return;
    }
    m_delay = kRetry;
}
