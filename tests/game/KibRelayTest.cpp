// Two devices, one for each side, playing whole seeded matches through an in-process relay
// with random delays and clock offsets, must agree on every board both have confirmed.
#include "tests/game/KibInvariantObserver.h"
#include "tests/game/KibMatchDriver.h"

#include <gtest/gtest.h>

namespace {
constexpr int kSeeds = 12;
} // namespace

TEST(KibRelay, TwoDevicesThroughARelayEndAlike)
{
    CKibTestRandom random(77);
    int decided = 0;
    for (int seed = 0; seed < kSeeds; seed++) {
        KibInvariantObserver watch;
        KibRelayOptions o;
        o.clockOffset = uint32_t(random.Range(0, 1500));
        o.minDelayAB = random.Range(0, 300);
        o.maxDelayAB = o.minDelayAB + random.Range(0, 3000);
        o.minDelayBA = random.Range(0, 300);
        o.maxDelayBA = o.minDelayBA + random.Range(0, 3000);
        // Whole 100 ms frames and offsets make orders of both sides meet in one millisecond;
        // 17 ms frames put orders and confirmed times anywhere within a step.
        o.frameMs = seed % 2 ? 100 : (seed % 4 ? 17 : 50);
        if (seed % 2) o.clockOffset -= o.clockOffset % 100;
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
