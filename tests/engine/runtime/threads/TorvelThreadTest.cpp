/*
 * Checks how ITorvelThread starts, stops, suspends and resumes, using small subclasses whose Run
 * reports through atomics that the test polls with WaitFor. The tests keep two things apart:
 * whether Run is still going, seen through IsAlive, and whether a thread is left to join, seen
 * through HasThread. The second outlasts the first until a Stop from another thread joins it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "engine/runtime/TorvelThread.h"
#include "tests/support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;

// Loops until stopped, counting its runs and passes; optionally suspends itself once.
class LoopThread : public ITorvelThread {
public:
    std::atomic<int> runs{0};
    std::atomic<int> passes{0};
    std::atomic<bool> suspendOnce{false};
    std::atomic<bool> resumedAfterSuspend{false};
    // Stop belongs in the subclass's destructor: once the base destructor runs, the atomics that
    // Run uses are gone.
    ~LoopThread() override { Stop(); }

    void Run() override
    {
        runs.fetch_add(1);
        while (KeepRunning()) {
            passes.fetch_add(1);
            // The exchange clears the request as it reads it, so the passes after the resume do
            // not suspend again.
            if (suspendOnce.exchange(false)) {
                Suspend();
                resumedAfterSuspend.store(true);
            }
            std::this_thread::sleep_for(1ms);
        }
    }
};

class OneShotThread : public ITorvelThread {
public:
    std::atomic<bool> done{false};
    ~OneShotThread() override { Stop(); }
    void Run() override { done.store(true); }
};

// Stops itself from inside Run and records what Stop answered there.
class SelfStoppingThread : public ITorvelThread {
public:
    // Starts at -1, which is neither the 0 of a successful Stop nor an error number.
    std::atomic<int> innerResult{-1};
    std::atomic<bool> innerReturned{false};
    ~SelfStoppingThread() override { Stop(); }
    void Run() override
    {
        // This Stop cannot join, but it does clear what KeepRunning reads: the loop below ends
        // without any further Stop.
        innerResult.store(Stop());
        innerReturned.store(true);
        while (KeepRunning()) std::this_thread::sleep_for(1ms);
    }
};

TEST(TorvelThread, StartRunsOnAnotherThreadAndStopJoins)
{
    LoopThread t;
    ASSERT_EQ(t.Start(TE_THREAD_PRIORITY_DEFAULT), 1);
    EXPECT_TRUE(t.HasThread());
    // A running thread answers -1, not 1, so callers should compare with 0.
    EXPECT_EQ(t.IsAlive(), -1);
    EXPECT_EQ(t.KeepRunning(), 1);
    ASSERT_TRUE(WaitFor(2s, [&] { return t.passes.load() > 0; }));
    EXPECT_EQ(t.Stop(), 0);
    EXPECT_FALSE(t.HasThread());
    EXPECT_EQ(t.IsAlive(), 0);
    EXPECT_EQ(t.KeepRunning(), 0);
    // Stop has joined, so the count must stand still; a loop still alive would add several passes
    // in the 10 ms.
    int passes = t.passes.load();
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(t.passes.load(), passes);
}

TEST(TorvelThread, RunReturningClearsFlagsAndLeavesTheThreadToJoin)
{
    OneShotThread t;
    ASSERT_EQ(t.Start(TE_THREAD_PRIORITY_DEFAULT), 1);
    ASSERT_TRUE(WaitFor(2s, [&] { return t.IsAlive() == 0; }));
    // Needs no wait of its own, since Run stores done before it returns and IsAlive drops to 0
    // only after that.
    EXPECT_TRUE(t.done.load());
    EXPECT_EQ(t.KeepRunning(), 0);
    EXPECT_TRUE(t.HasThread());
    EXPECT_EQ(t.Stop(), 0);
    EXPECT_FALSE(t.HasThread());
}

TEST(TorvelThread, StartOnARunningThreadStopsItFirst)
{
    LoopThread t;
    ASSERT_EQ(t.Start(TE_THREAD_PRIORITY_DEFAULT), 1);
    ASSERT_TRUE(WaitFor(2s, [&] { return t.passes.load() > 0; }));
    ASSERT_EQ(t.Start(TE_THREAD_PRIORITY_DEFAULT), 1);
    // The first Run counted 1 and the restart counts 2. The count is still 2 after Stop, so
    // nothing started a third.
    ASSERT_TRUE(WaitFor(2s, [&] { return t.runs.load() == 2; }));
    EXPECT_EQ(t.KeepRunning(), 1);
    EXPECT_EQ(t.Stop(), 0);
    EXPECT_EQ(t.runs.load(), 2);
}

TEST(TorvelThread, StopWakesASuspendedThread)
{
    LoopThread t;
    t.suspendOnce.store(true);
    ASSERT_EQ(t.Start(TE_THREAD_PRIORITY_DEFAULT), 1);
    // Without this wait Stop could arrive before the thread suspends, and the wake-up would go
    // untested.
    ASSERT_TRUE(WaitFor(2s, [&] { return t.IsSuspended() == 1; }));
    EXPECT_EQ(t.Stop(), 0);
    // The flag is set after Suspend returns, so the thread was woken and ran on to its end rather
    // than being cut off.
    EXPECT_TRUE(t.resumedAfterSuspend.load());
    EXPECT_EQ(t.IsSuspended(), 0);
}

TEST(TorvelThread, ResumeLetsASuspendedThreadGoOn)
{
    LoopThread t;
    t.suspendOnce.store(true);
    ASSERT_EQ(t.Start(TE_THREAD_PRIORITY_DEFAULT), 1);
    ASSERT_TRUE(WaitFor(2s, [&] { return t.IsSuspended() == 1; }));
    // The thread counts a pass before it suspends, so the number is settled here: suspended in its
    // first pass it reads 1, and 2 proves that the loop went round again.
    int passes = t.passes.load();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(t.passes.load(), passes) << "a suspended thread must not run";
    t.Resume();
    ASSERT_TRUE(WaitFor(2s, [&] { return t.passes.load() > passes; }));
    EXPECT_TRUE(t.resumedAfterSuspend.load());
    EXPECT_EQ(t.KeepRunning(), 1);
}

// Suspends only after it has been asked to stop, as a worker may between two checks.
class LateSuspendThread : public ITorvelThread {
public:
    std::atomic<bool> returned{false};
    ~LateSuspendThread() override { Stop(); }
    void Run() override
    {
        while (KeepRunning()) std::this_thread::sleep_for(1ms);
        // Nobody resumes this thread, so Suspend must return by itself once a stop has been
        // requested, or the join in Stop would wait forever.
        Suspend();
        returned.store(true);
    }
};

TEST(TorvelThread, SuspendAfterStopDoesNotHangTheJoin)
{
    LateSuspendThread t;
    ASSERT_EQ(t.Start(TE_THREAD_PRIORITY_DEFAULT), 1);
    EXPECT_EQ(t.Stop(), 0);
    EXPECT_TRUE(t.returned.load());
}

TEST(TorvelThread, StopWithoutThreadOnlyResetsFlags)
{
    LoopThread t;
    EXPECT_EQ(t.Stop(), 0);
    EXPECT_EQ(t.IsAlive(), 0);
    EXPECT_EQ(t.KeepRunning(), 0);
    EXPECT_EQ(t.runs.load(), 0);
    t.Resume();  // nothing to wake, nothing to fail
    t.Suspend(); // without a thread it must not wait
}

TEST(TorvelThread, PriorityCodeIsKeptUnlessDefault)
{
    LoopThread t;
    EXPECT_EQ(t.GetPriority(), TE_THREAD_PRIORITY_DEFAULT);
    // The system may refuse the priority; the thread must run anyway.
    ASSERT_EQ(t.Start(252), 1);
    EXPECT_EQ(t.GetPriority(), 252);
    ASSERT_TRUE(WaitFor(2s, [&] { return t.passes.load() > 0; }));
    // The default code means no change here: 252 survives the restart, and only SetPriority
    // replaces it.
    ASSERT_EQ(t.Start(TE_THREAD_PRIORITY_DEFAULT), 1);
    EXPECT_EQ(t.GetPriority(), 252);
    t.SetPriority(0);
    EXPECT_EQ(t.GetPriority(), 0);
    EXPECT_EQ(t.Stop(), 0);
}

TEST(TorvelThread, StopFromInsideRunReturnsAtOnceAndTheOwnerStillJoins)
{
    SelfStoppingThread t;
    auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(t.Start(TE_THREAD_PRIORITY_DEFAULT), 1);
    ASSERT_TRUE(WaitFor(2s, [&] { return t.innerReturned.load(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 1s) << "a self-join must not be waited out";
    // EDEADLK is the error pthreads gives a thread that tries to join itself.
    EXPECT_EQ(t.innerResult.load(), EDEADLK);
    ASSERT_TRUE(WaitFor(2s, [&] { return t.IsAlive() == 0; }));
    EXPECT_TRUE(t.HasThread()) << "the thread must stay joinable";
    EXPECT_EQ(t.Stop(), 0);
    EXPECT_FALSE(t.HasThread());
}

TEST(TorvelThread, DeletingARunningThreadStopsIt)
{
    auto* t = new LoopThread;
    ASSERT_EQ(t->Start(TE_THREAD_PRIORITY_DEFAULT), 1);
    ASSERT_TRUE(WaitFor(2s, [&] { return t->passes.load() > 0; }));
    // There is nothing to expect afterwards; a thread that outlived the object would touch freed
    // memory.
    delete t; // must join before the object goes
}

TEST(TorvelThread, CurrentThreadIsTheCaller)
{
    // pthread_t is an opaque type, so it is compared with pthread_equal and not with ==.
    EXPECT_TRUE(pthread_equal(TorvelCurrentThread(), pthread_self()));
}

} // namespace
