// Computer against computer at the level of the play screen, on a stepped clock: the play
// screen's own opponent on side 1, a second one on side 0, every pair of difficulties and
// several seeds.
#include "game/KibBoard.h"
#include "game/KibCommand.h"
#include "game/KibMatchSimulator.h"
#include "game/screens/KibComputerPlayer.h"
#include "game/screens/KibCountdown.h"
#include "tests/game/KibInvariantObserver.h"
#include "tests/game/screens/KibPlayFixture.h"

#include <tuple>
#include <vector>

namespace {
constexpr uint32_t kCapMs = 20u * 60u * 1000u;
// The countdown's four seconds, less one frame: the play clock starts a frame before it.
constexpr uint32_t kFirstOrderMs = 4000 - 2 * PlayFixture::kFrameMs;
// One simulation step: the hard computer decides at most this often.
constexpr uint32_t kStepMs = 100;

struct MatchCase : PlayFixture, ::testing::WithParamInterface<std::tuple<int, int, int>> {};

TEST_P(MatchCase, RunsToItsResultWithDecisionsAtTheTablesIntervals)
{
    const auto [d0, d1, seed] = GetParam();
    CKibPlayState* play = StartSingle(d1, seed);
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(play->IsSinglePlayer(), 1);
    ASSERT_EQ(play->GetComputerPlayer()->m_difficulty, d1);
    KibInvariantObserver invariants;
    play->GetSimulator()->SetStepObserver(&invariants);
    CKibComputerPlayer side0;
    side0.Init(&game, play->GetSimulator());
    side0.m_side = 0;
    side0.m_difficulty = d0;
    side0.DrawDelay();

    CKibBoard* shown = play->GetDisplayBoard();
    uint32_t endTime = 0;
    int frames = 0;
    while (!shown->m_gameOver && play->m_matchTime < kCapMs) {
        StepFrame(++frames % 64 == 0);
        if (play->GetCountdown()->IsDone() && !shown->m_gameOver) side0.Update(kFrameSeconds);
        if (shown->m_gameOver) endTime = play->m_matchTime;
        ASSERT_EQ(invariants.failures, 0);
    }
    // Some frames more: nobody orders once the match is over.
    const int before = play->GetSimulator()->GetCommandCount();
    StepFor(2.0f);
    if (shown->m_gameOver) {
        EXPECT_EQ(play->GetSimulator()->GetCommandCount(), before);
        EXPECT_GE(shown->m_result, KIB_RESULT_SIDE0);
        EXPECT_LE(shown->m_result, KIB_RESULT_TIE);
        EXPECT_EQ(play->m_endSoundPlayed, 1);
        EXPECT_EQ(play->m_resultReported, 1);
    }

    std::vector<uint32_t> orders[2];
    const CKibMatchSimulator* sim = play->GetSimulator();
    for (int i = 0; i < sim->GetCommandCount(); i++) {
        const CKibCommand* c = sim->GetCommand(i);
        if (c->m_type == KIB_CMD_PAY_UNIT) orders[c->m_side].push_back(c->m_time);
        // The computer orders units only.
        EXPECT_NE(c->m_type, KIB_CMD_PAY_BOOSTER);
        EXPECT_NE(c->m_type, KIB_CMD_PLASMA_FILL);
    }
    const int difficulty[2] = {d0, d1};
    for (int s = 0; s < 2; s++) {
        ASSERT_FALSE(orders[s].empty()) << "side " << s;
        float lower = 0, upper = 0;
        CKibComputerPlayer::DelayBounds(difficulty[s], &lower, &upper);
        const uint32_t gap =
            std::max(int64_t(lower * 1000.0f) - int64_t(kFrameMs), int64_t(kStepMs));
        EXPECT_GE(orders[s].front(), kFirstOrderMs) << "side " << s;
        for (size_t k = 1; k < orders[s].size(); k++)
            ASSERT_GE(orders[s][k] - orders[s][k - 1], gap) << "side " << s << " order " << k;
        if (shown->m_gameOver) {
            EXPECT_LE(orders[s].back(), endTime) << "side " << s;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPair, MatchCase,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Values(0, 1, 2),
                                            ::testing::Values(1, 7, 23)));
} // namespace
