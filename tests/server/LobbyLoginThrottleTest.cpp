// The login brake on a clock of the test's own: misses are free up to a point, then each
// key waits twice as long after each further miss, a try within the wait is refused without
// lengthening it, and a burst is logged once.
#include <gtest/gtest.h>

#include <string>

#include "server/LobbyLoginThrottle.h"

namespace {

using Throttle = CLobbyLoginThrottle;

TEST(LobbyLoginThrottle, AnAccountWaitsLongerAfterEachMissAndARightLoginStartsAfresh)
{
    int64_t now = 0;
    Throttle throttle([&] { return now; });
    for (int i = 0; i < Throttle::kFreeAccountMisses; ++i) {
        ASSERT_TRUE(throttle.Allowed("10.0.0.1", "victim")) << i;
        throttle.Missed("10.0.0.1", "victim");
    }
    EXPECT_EQ(0, throttle.WaitMs("10.0.0.1", "victim")) << "the free misses cost nothing";
    // Each further miss doubles the wait, up to the longest.
    int64_t wait = Throttle::kFirstWaitMs;
    for (int miss = 0; miss < 10; ++miss, wait = std::min(wait * 2, Throttle::kLongestWaitMs)) {
        ASSERT_TRUE(throttle.Allowed("10.0.0.1", "victim")) << miss;
        throttle.Missed("10.0.0.1", "victim");
        EXPECT_EQ(wait, throttle.WaitMs("10.0.0.1", "victim")) << miss;
        // Tries within the wait are refused and do not lengthen it.
        for (int i = 0; i < 100; ++i) EXPECT_FALSE(throttle.Allowed("10.0.0.1", "victim"));
        EXPECT_EQ(wait, throttle.WaitMs("10.0.0.1", "victim")) << miss;
        // Another address guessing the same account waits as well.
        EXPECT_FALSE(throttle.Allowed("10.0.0.2", "victim"));
        EXPECT_TRUE(throttle.Allowed("10.0.0.2", "someone")) << "other accounts are not held up";
        now += wait;
    }
    EXPECT_TRUE(throttle.Allowed("10.0.0.1", "victim"));
    throttle.Succeeded("victim");
    EXPECT_EQ(0, throttle.WaitMs("10.0.0.9", "victim"));
}

TEST(LobbyLoginThrottle, AnAddressGuessingManyAccountsWaitsAndIsLoggedOncePerBurst)
{
    int64_t now = 0;
    Throttle throttle([&] { return now; });
    int lines = 0;
    for (int i = 0; i < Throttle::kFreeAddressMisses; ++i) {
        ASSERT_TRUE(throttle.Allowed("10.0.0.1", "name" + std::to_string(i)));
        lines += !throttle.Missed("10.0.0.1", "name" + std::to_string(i)).empty();
    }
    EXPECT_EQ(1, lines);
    ASSERT_TRUE(throttle.Allowed("10.0.0.1", "another"));
    lines += !throttle.Missed("10.0.0.1", "another").empty();
    EXPECT_FALSE(throttle.Allowed("10.0.0.1", "yet-another")) << "the address waits";
    EXPECT_TRUE(throttle.Allowed("10.0.0.2", "yet-another")) << "other addresses do not";
    // Hours of guessing, each try as soon as its wait is over: still one line.
    for (int i = 0; i < 500; ++i) {
        now += throttle.WaitMs("10.0.0.1", "x" + std::to_string(i));
        ASSERT_TRUE(throttle.Allowed("10.0.0.1", "x" + std::to_string(i)));
        lines += !throttle.Missed("10.0.0.1", "x" + std::to_string(i)).empty();
    }
    EXPECT_EQ(1, lines);
    EXPECT_EQ(Throttle::kLongestWaitMs, throttle.WaitMs("10.0.0.1", "x"));
    // Quiet long enough, the address starts afresh, and its next burst has a line again.
    now += Throttle::kForgetMs + Throttle::kLongestWaitMs + 1;
    EXPECT_TRUE(throttle.Allowed("10.0.0.1", "fresh"));
    EXPECT_FALSE(throttle.Missed("10.0.0.1", "fresh").empty());
}

TEST(LobbyLoginThrottle, MadeUpNamesWithoutEndKeepTheMemoryBounded)
{
    int64_t now = 0;
    Throttle throttle([&] { return now; });
    for (int i = 0; i < 3 * static_cast<int>(Throttle::kMaxKeys); ++i) {
        now += 1;
        throttle.Missed("10.0.0." + std::to_string(i % 250), "made-up-" + std::to_string(i));
        ASSERT_LE(throttle.Keys(), Throttle::kMaxKeys);
    }
    // The latest keys are still counted.
    for (int i = 0; i < Throttle::kFreeAccountMisses; ++i) throttle.Missed("10.1.1.1", "latest");
    throttle.Missed("10.1.1.1", "latest");
    EXPECT_GT(throttle.WaitMs("10.2.2.2", "latest"), 0);
}

} // namespace
