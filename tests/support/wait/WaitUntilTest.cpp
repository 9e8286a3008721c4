// The tests' waits follow the machine: a loaded one stretches their deadlines by the slowness
// measured, up to a bound, so that a run slows down instead of failing, and a wait on what
// never comes still ends.
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <thread>

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Pins the calling thread to one core.
bool PinTo(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

TEST(WaitUntilMeasured, ABusyLoopSharingItsCoreMeasuresTheMachineSlower)
{
    // The probe and a thread that never yields on one core: each has about half of it. A
    // probe that read the process's CPU clock instead of its thread's would count the other
    // thread's time as its own and find the machine free.
    const int cpu = sched_getcpu();
    ASSERT_GE(cpu, 0);
    std::atomic<bool> stop{false};
    std::thread rival([&] {
        if (!PinTo(cpu)) return;
        while (!stop.load(std::memory_order_relaxed)) {}
    });
    ASSERT_TRUE(PinTo(cpu));
    std::this_thread::sleep_for(50ms); // the rival running on the core
    double slowest = 0;
    for (int probe = 0; probe < 3; ++probe) slowest = std::max(slowest, MeasureSlowness());
    stop.store(true);
    rival.join();
    EXPECT_GT(slowest, 1.5);
}

// Run with THORNET_TEST_SLOWNESS=3.
TEST(WaitUntilStretched, AWaitOnWhatNeverComesTakesItsLimitTimesTheSlowness)
{
    ASSERT_EQ(TestSlowness(), 3.0);
    const auto start = Clock::now();
    EXPECT_FALSE(WaitFor(100ms, [] { return false; }));
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 2s);
    EXPECT_EQ(Stretched(2s), std::chrono::duration_cast<Clock::duration>(6s));
}

TEST(WaitUntilStretched, WhatComesEndsTheWaitAtOnce)
{
    const auto start = Clock::now();
    int asked = 0;
    EXPECT_TRUE(WaitFor(10s, [&] { return ++asked == 3; }));
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_EQ(asked, 3);
}

// Run with THORNET_TEST_SLOWNESS=50: no machine stretches a deadline without bound.
TEST(WaitUntilBounded, TheStretchStopsAtItsMost)
{
    EXPECT_EQ(TestSlowness(), kMostSlowness);
    const auto start = Clock::now();
    EXPECT_FALSE(WaitFor(100ms, [] { return false; }));
    EXPECT_LT(Clock::now() - start, 100ms * kMostSlowness + 1s);
}
} // namespace
