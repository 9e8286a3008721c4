// Two devices, one for each side, playing whole seeded matches through an in-process relay
// with random delays and clock offsets, must agree on every board both have confirmed.
#include "tests/game/KibInvariantObserver.h"
#include "tests/game/KibMatchDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Matches with options drawn over the whole range, beside the cases below.
constexpr int kDrawnSeeds = 16;

struct RelayCase {
    std::string what;
    KibRelayOptions options;
    bool keeps = false; // some packets must reach the late device before its play screen
};

KibRelayOptions Options(uint32_t offset, int lateSide, int minDelay, int maxDelay, int frameMs)
{
    KibRelayOptions o;
    o.clockOffset = offset;
    o.lateSide = lateSide;
    o.minDelayAB = o.minDelayBA = minDelay;
    o.maxDelayAB = o.maxDelayBA = maxDelay;
    o.frameMs = frameMs;
    return o;
}

std::vector<RelayCase> Cases()
{
    std::vector<RelayCase> cases = {
        // The late device gets the early one's first orders and requests before its play
        // screen exists, at once or seconds later.
        {"side 1 late by 15 s, no delay", Options(15000, 1, 0, 0, 17), true},
        {"side 0 late by 15 s, short delays", Options(15000, 0, 0, 200, 50), true},
        {"late by 4.5 s, just after the first orders", Options(4500, 1, 20, 120, 5), true},
        {"late by 14 s with 10 s each way", Options(14000, 0, 10000, 10000, 100), true},
        {"delays of 0 to 10 s each way", Options(7000, 1, 0, 10000, 33), false},
        // Whole 100 ms frames and offsets make orders of both sides meet in one millisecond.
        {"whole steps", Options(3000, 1, 0, 300, 100), false},
        {"no offset, no delay", Options(0, 1, 0, 0, 16), false},
    };
    KibRelayOptions slow = Options(15000, 1, 0, 0, 50);
    slow.minDelayAB = slow.maxDelayAB = 8000; // one direction slow, the other quick
    cases.push_back({"8 s one way, none the other", slow, true});
    for (int seed = 0; seed < kDrawnSeeds; seed++)
        cases.push_back({"drawn " + std::to_string(seed), KibDrawRelayOptions(uint64_t(seed))});
    return cases;
}
} // namespace

TEST(KibRelay, TwoDevicesThroughARelayEndAlike)
{
    const std::vector<RelayCase> cases = Cases();
    int decided = 0, seed = 0;
    for (const RelayCase& c : cases) {
        KibInvariantObserver watch;
        KibRelayOptions o = c.options;
        o.observer = &watch;
        const KibRelayMatch r = KibRunRelayMatch(uint64_t(seed++), o);
        const std::string what = c.what + ": " + KibDescribeRelayOptions(o);
        EXPECT_GT(r.orders, 20) << what;
        EXPECT_EQ(r.dropped, 0) << what;
        EXPECT_EQ(r.broken, 0) << what;
        if (c.keeps) {
            EXPECT_GT(r.kept, 0) << what;
        }
        EXPECT_EQ(r.boardA, r.boardB) << what;
        EXPECT_EQ(r.resultA, r.resultB) << what;
        EXPECT_EQ(r.overA, r.overB) << what;
        // Mid-match too, where the two boards still hold units: every confirmed board alike.
        EXPECT_GT(r.confirmedCompared, 20) << what;
        EXPECT_EQ(r.firstConfirmedMismatch, 0u) << what;
        // The snapshot keeps moving, however late one device started.
        EXPECT_LE(r.maxLag, KibRelayLagBound(o)) << what;
        EXPECT_EQ(watch.failures, 0) << what;
        decided += r.resultA != 0;
    }
    EXPECT_GT(decided, int(cases.size()) / 2);
}
