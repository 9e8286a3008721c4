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

// The machine's load for each core this process may use, read from /proc/loadavg's text: a
// busy machine's where a probe of the test's own would find it free.
TEST(WaitUntilMeasured, TheLoadOfEachCoreIsReadFromTheLoadAverage)
{
    const struct {
        const char* text;
        int cores;
        double perCore;
    } cases[] = {
        {"30.00 14.50 6.22 31/900 12345\n", 15, 2.0},
        {"0.60 0.40 0.30 1/200 99\n", 8, 0.075},
        {"64.77 35.81 15.75 70/1200 4321", 16, 64.77 / 16},
        {"", 4, 0},
        {"load", 4, 0},
        {nullptr, 4, 0},
        {"-1.0 0 0 1/1 1", 4, 0},
        {"3.00 1 1 1/1 1", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LoadPerCore(c.text, c.cores), c.perCore)
            << (c.text ? c.text : "(none)") << " on " << c.cores;
    EXPECT_GE(MeasureLoadPerCore(), 0.0);
}

// Frames that follow one another at a display's 60 Hz are a free machine's; at half that
// pace the machine runs twice as slow for the program.
TEST(WaitUntilMeasured, AProgramsFramePaceTellsItsSlowness)
{
    using std::chrono::nanoseconds;
    const nanoseconds frame(16'666'667);
    const struct {
        nanoseconds span;
        int frames;
        double slowness;
    } cases[] = {
        {frame * 5, 6, 1.0},  {frame * 10, 6, 2.0}, {frame * 2, 3, 1.0},
        {frame * 12, 4, 4.0}, {frame, 1, 0.0},      {nanoseconds(0), 6, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(FramePaceSlowness(c.span, c.frames), c.slowness, 0.01)
            << c.frames << " frames over " << c.span.count() << " ns";
}

// What a program was seen to do stretches the deadlines at once, whatever the probe finds,
// and no more than the bound.
TEST(WaitUntilNoted, AProgramSeenSlowStretchesTheWaitsAtOnce)
{
    NoteSlowness(3.0);
    EXPECT_GE(TestSlowness(), 3.0);
    const auto start = Clock::now();
    EXPECT_FALSE(WaitFor(100ms, [] { return false; }));
    EXPECT_GE(Clock::now() - start, 300ms);
    EXPECT_GE(HighestTestSlowness(), 3.0);
    NoteSlowness(50.0);
    EXPECT_EQ(TestSlowness(), kMostSlowness);
}

// Run with THORNET_TEST_SLOWNESS=3: what a program is seen to do does not move a figure set.
TEST(WaitUntilStretched, ASetSlownessStaysWhatAProgramIsSeenToDo)
{
    NoteSlowness(3.5);
    EXPECT_EQ(TestSlowness(), 3.0);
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
