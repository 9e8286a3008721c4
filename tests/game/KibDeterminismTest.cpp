// Two devices must end with the same board: these tests run many seeded whole matches and
// compare boards reached in different ways.
#include "game/KibBoard.h"
#include "game/KibLane.h"
#include "game/KibMatchSimulator.h"
#include "game/KibUnit.h"
#include "tests/game/KibBoardDump.h"
#include "tests/game/KibInvariantObserver.h"
#include "tests/game/KibMatchDriver.h"
#include "tests/game/KibTestContext.h"

#include <gtest/gtest.h>

#include <map>

namespace {
constexpr int kSeeds = 12;

// The seeded local matches, played once for all the tests that only read them.
const KibLocalMatch& LocalMatch(int seed)
{
    // References into a map stay valid when other seeds are inserted, so a test may hold one match
    // while further ones are played.
    static std::map<int, KibLocalMatch> played;
    auto it = played.find(seed);
    if (it == played.end()) it = played.emplace(seed, KibRunLocalMatch(uint64_t(seed))).first;
    return it->second;
}
} // namespace

TEST(KibDeterminism, SnapshotsGiveTheBoardOfOneStraightSimulation)
{
    int decided = 0;
    for (int seed = 0; seed < kSeeds; seed++) {
        KibInvariantObserver watch;
        KibDriverOptions options;
        options.observer = &watch;
        // Played anew and not taken from LocalMatch, because the observer has to watch the steps
        // while the match runs.
        const KibLocalMatch m = KibRunLocalMatch(uint64_t(seed), options);
        // A match with hardly any orders would make the comparison below pass without testing
        // much.
        ASSERT_GT(m.script.orders.size(), 20u) << seed;
        EXPECT_EQ(watch.failures, 0) << seed;
        // The live match learnt its orders frame by frame as they were given; the replay knows the
        // whole script before its single advance.
        EXPECT_EQ(m.board, KibReplayAllAtOnce(m.script, m.endTime)) << seed;
        decided += m.result != 0;
    }
    // At least one seed must reach a result, so that the end of a match is compared as well.
    EXPECT_GT(decided, 0);
}

TEST(KibDeterminism, LateDeliveryInBatchesGivesTheBoardOfDeliveryAllAtOnce)
{
    for (int seed = 0; seed < kSeeds; seed++) {
        const KibLocalMatch& m = LocalMatch(seed);
        const std::string once = KibReplayAllAtOnce(m.script, m.endTime);
        for (uint64_t delivery = 1; delivery <= 3; delivery++) {
            KibInvariantObserver watch;
            // Seed and delivery give a separate random stream for each pair: seed 3 with delivery
            // 2 uses 32, and no other pair in these loops gives 32.
            EXPECT_EQ(KibReplayBatched(m.script, m.endTime, uint64_t(seed) * 10 + delivery, &watch),
                      once)
                << seed << "/" << delivery;
            EXPECT_EQ(watch.failures, 0);
        }
    }
}

TEST(KibDeterminism, MirroredBoardIsTheReflectedUnmirroredBoard)
{
    for (int seed = 0; seed < kSeeds; seed++) {
        const KibLocalMatch& m = LocalMatch(seed);
        // Part way and at the end, so units are on the board in one of them.
        for (uint32_t end : {m.endTime / 2, m.endTime}) {
            const std::string plain = KibReplayAllAtOnce(m.script, end);
            // The 0 asks for one single advance. The mirrored board is reflected back when it is
            // dumped, so both texts can be compared as they are.
            EXPECT_EQ(KibReplayAllAtOnce(m.script, end, 0, true), plain) << seed << " at " << end;
            if (end < m.endTime) {
                // Without a unit at half time the reflection would be checked only on boards that
                // have little to reflect.
                EXPECT_NE(plain.find("unit"), std::string::npos);
            }
        }
    }
}

TEST(KibDeterminism, OneAdvanceEqualsManyAdvances)
{
    for (int seed = 0; seed < kSeeds; seed++) {
        const KibLocalMatch& m = LocalMatch(seed);
        const std::string once = KibReplayAllAtOnce(m.script, m.endTime);
        // 370 ms ends most advances inside a 100 ms step, while 100 and 2000 end them on step
        // boundaries.
        for (uint32_t step : {100u, 370u, 2000u})
            EXPECT_EQ(KibReplayAllAtOnce(m.script, m.endTime, step), once)
                << seed << " in steps of " << step;
    }
}

TEST(KibDeterminism, SnapshotTakenAndRestoredIsTheIdentity)
{
    int withPairs = 0;
    for (int seed = 0; seed < kSeeds; seed++) {
        const KibLocalMatch& m = LocalMatch(seed);
        CKibTestContext ctx;
        CKibMatchSimulator sim;
        sim.Init(&ctx);
        sim.SetClock(0);
        for (const KibScriptOrder& o : m.script.orders) KibQueueOrder(sim, o);
        for (uint32_t t = 1000; t < m.endTime; t += 3900) {
            sim.Advance(t);
            const std::string before = KibDumpBoard(*sim.GetBoard());
            // Taking the snapshot must copy the board at t exactly; restoring it is checked
            // separately below, so a failure tells which direction lost something.
            sim.TakeSnapshot(t);
            EXPECT_EQ(KibDumpBoard(*sim.GetSnapshotBoard()), before) << seed << " at " << t;
            // The live board is emptied first. Otherwise a restore that copied nothing would still
            // find the old board and pass.
            sim.GetBoard()->Reset();
            sim.RestoreSnapshot();
            EXPECT_EQ(KibDumpBoard(*sim.GetBoard()), before) << seed << " at " << t;
            // Counts boards with at least two fights, since the order of pairs shows only when
            // there is more than one.
            withPairs += sim.GetBoard()->GetFightCount() > 1;
            sim.m_snapshotValid = 0; // the next advance simulates from the start again
        }
    }
    EXPECT_GT(withPairs, 10); // pair order and phases were part of what was compared
}
