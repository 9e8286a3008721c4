// Two devices must end with the same board: these tests run many seeded whole matches and
// compare boards reached in different ways.
#include "game/KibBoard.h"
#include "game/KibLane.h"
#include "game/KibMatchSimulator.h"
#include "game/KibStepObserver.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"
#include "tests/game/KibBoardDump.h"
#include "tests/game/KibMatchDriver.h"
#include "tests/game/KibTestContext.h"

#include <gtest/gtest.h>

#include <set>

namespace {
constexpr int kSeeds = 12;

// Checks after every step what no rule may break.
class InvariantObserver : public IKibStepObserver {
public:
    void OnStep(const CKibBoard& b, uint32_t, int, int first) override
    {
        steps++;
        for (int s = 0; s < 2; s++) {
            if (b.m_Energy[s] < 0 || b.m_Energy[s] > b.m_MaxEnergy[s] || b.m_Plasma[s] < 0 ||
                b.m_Plasma[s] > b.m_MaxPlasma[s])
                Fail("currency out of range");
            if (!first && b.m_BaseHealth[s] > lastBase[s])
                Fail("base health rose");
            lastBase[s] = b.m_BaseHealth[s];
        }
        std::set<int> ids;
        std::set<const CKibUnit*> fighting;
        for (int l = 0; l < KIB_LANES; l++) {
            const CKibLane* lane = b.GetLane(l);
            for (int k = 0; k < lane->GetUnitCount(); k++) {
                if (!ids.insert(lane->GetUnit(k)->m_ObjectId).second)
                    Fail("object id twice");
            }
        }
        for (int p = 0; p < b.GetFightCount(); p++) {
            const CKibUnitPair* pair = b.GetFight(p);
            if (!fighting.insert(pair->m_A).second || !fighting.insert(pair->m_B).second)
                Fail("unit in two pairs");
        }
    }
    void Fail(const char* what)
    {
        if (failures++ < 5)
            ADD_FAILURE() << what << " after step " << steps;
    }
    int lastBase[2] = {0, 0};
    long steps = 0;
    int failures = 0;
};
} // namespace

TEST(KibDeterminism, SnapshotsGiveTheBoardOfOneStraightSimulation)
{
    int decided = 0;
    for (int seed = 0; seed < kSeeds; seed++) {
        InvariantObserver watch;
        KibDriverOptions options;
        options.observer = &watch;
        const KibLocalMatch m = KibRunLocalMatch(uint64_t(seed), options);
        ASSERT_GT(m.script.orders.size(), 20u) << seed;
        EXPECT_EQ(watch.failures, 0) << seed;
        EXPECT_EQ(m.board, KibReplayAllAtOnce(m.script, m.endTime)) << seed;
        decided += m.result != 0;
    }
    EXPECT_GT(decided, 0);
}

TEST(KibDeterminism, LateDeliveryInBatchesGivesTheBoardOfDeliveryAllAtOnce)
{
    for (int seed = 0; seed < kSeeds; seed++) {
        const KibLocalMatch m = KibRunLocalMatch(uint64_t(seed));
        const std::string once = KibReplayAllAtOnce(m.script, m.endTime);
        for (uint64_t delivery = 1; delivery <= 3; delivery++) {
            InvariantObserver watch;
            EXPECT_EQ(KibReplayBatched(m.script, m.endTime, uint64_t(seed) * 10 + delivery, &watch), once)
                << seed << "/" << delivery;
            EXPECT_EQ(watch.failures, 0);
        }
    }
}

TEST(KibDeterminism, MirroredBoardIsTheReflectedUnmirroredBoard)
{
    for (int seed = 0; seed < kSeeds; seed++) {
        const KibLocalMatch m = KibRunLocalMatch(uint64_t(seed));
        // Part way and at the end, so units are on the board in one of them.
        for (uint32_t end : {m.endTime / 2, m.endTime}) {
            const std::string plain = KibReplayAllAtOnce(m.script, end);
            EXPECT_EQ(KibReplayAllAtOnce(m.script, end, 0, true), plain) << seed << " at " << end;
            if (end < m.endTime) {
                EXPECT_NE(plain.find("unit"), std::string::npos);
            }
        }
    }
}

TEST(KibDeterminism, OneAdvanceEqualsManyAdvances)
{
    for (int seed = 0; seed < kSeeds; seed++) {
        const KibLocalMatch m = KibRunLocalMatch(uint64_t(seed));
        const std::string once = KibReplayAllAtOnce(m.script, m.endTime);
        for (uint32_t step : {100u, 370u, 2000u})
            EXPECT_EQ(KibReplayAllAtOnce(m.script, m.endTime, step), once) << seed << " in steps of " << step;
    }
}

TEST(KibDeterminism, TwoDevicesThroughARelayEndAlike)
{
    CKibTestRandom random(77);
    int decided = 0;
    for (int seed = 0; seed < kSeeds; seed++) {
        InvariantObserver watch;
        KibRelayOptions o;
        o.clockOffset = uint32_t(random.Range(0, 1500));
        o.minDelayAB = random.Range(0, 300);
        o.maxDelayAB = o.minDelayAB + random.Range(0, 3000);
        o.minDelayBA = random.Range(0, 300);
        o.maxDelayBA = o.minDelayBA + random.Range(0, 3000);
        // Whole 100 ms frames and offsets make orders of both sides meet in one millisecond;
        // 17 ms frames put orders and confirmed times anywhere within a step.
        o.frameMs = seed % 2 ? 100 : (seed % 4 ? 17 : 50);
        if (seed % 2)
            o.clockOffset -= o.clockOffset % 100;
        o.observer = &watch;
        const KibRelayMatch r = KibRunRelayMatch(uint64_t(seed), o);
        EXPECT_GT(r.orders, 20) << seed;
        EXPECT_EQ(r.dropped, 0) << seed;
        EXPECT_EQ(r.boardA, r.boardB) << seed;
        EXPECT_EQ(r.resultA, r.resultB) << seed;
        EXPECT_EQ(r.overA, r.overB) << seed;
        // Mid-match too, where the two boards still hold units: every confirmed board alike.
        EXPECT_GT(r.snapshotsCompared, 20) << seed;
        EXPECT_EQ(r.firstSnapshotMismatch, 0u) << seed;
        EXPECT_EQ(watch.failures, 0) << seed;
        decided += r.resultA != 0;
    }
    EXPECT_GT(decided, kSeeds / 2);
}

TEST(KibDeterminism, SnapshotTakenAndRestoredIsTheIdentity)
{
    int withPairs = 0;
    for (int seed = 0; seed < kSeeds; seed++) {
        const KibLocalMatch m = KibRunLocalMatch(uint64_t(seed));
        CKibTestContext ctx;
        CKibMatchSimulator sim;
        sim.Init(&ctx);
        sim.SetClock(0);
        for (const KibScriptOrder& o : m.script.orders)
            KibQueueOrder(sim, o);
        for (uint32_t t = 1000; t < m.endTime; t += 3900) {
            sim.Advance(t);
            const std::string before = KibDumpBoard(*sim.GetBoard());
            sim.TakeSnapshot(t);
            EXPECT_EQ(KibDumpBoard(*sim.GetSnapshotBoard()), before) << seed << " at " << t;
            sim.GetBoard()->Reset();
            sim.RestoreSnapshot();
            EXPECT_EQ(KibDumpBoard(*sim.GetBoard()), before) << seed << " at " << t;
            withPairs += sim.GetBoard()->GetFightCount() > 1;
            sim.m_SnapshotValid = 0; // the next advance simulates from the start again
        }
    }
    EXPECT_GT(withPairs, 10); // pair order and phases were part of what was compared
}
