/*
 * Eight threads spin until all have started, then take their first reading at nearly the same
 * moment and with both clock kinds. A base set up twice or half-way would show as a reading below
 * zero or above five seconds.
 */
#include "engine/runtime/TorvelTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(ClockThreads, TheFirstReadingsOfManyThreadsShareOneBase)
{
    std::atomic<int> ready{0};
    std::vector<int64_t> first(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < 8) {}
            CTorvelTimer t;
            t.Init();
            t.SetClockKind(i % 2); // both bases at once
            first[(size_t)i] = t.NowNs();
            TorvelSleep(1);
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (int64_t ns : first) {
        EXPECT_GE(ns, 0);
        EXPECT_LT(ns, 5LL * 1000000000LL) << "counted from one base of this process";
    }
}
