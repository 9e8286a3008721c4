#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/runtime/TorvelCriticalSection.h"
#include "engine/runtime/TorvelMutex.h"
#include "engine/runtime/TorvelTypes.h"
#include "tests/support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;

TEST(TorvelMutex, SerialisesThreads)
{
    CTorvelMutex mutex;
    long counter = 0; // plain on purpose: ThreadSanitizer reports it if the lock fails
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                EXPECT_EQ(mutex.Lock(), TE_OK);
                ++counter;
                mutex.Unlock();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 8000);
}

TEST(TorvelMutex, LockingTwiceOnOneThreadAnswersAtOnce)
{
    CTorvelMutex mutex;
    ASSERT_EQ(mutex.Lock(), TE_OK);
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(mutex.Lock(), TE_ERR_LOCKED);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 50ms);
    // Still held once: another thread cannot take it until the one Unlock.
    std::atomic<bool> taken{false};
    std::thread other([&] {
        mutex.Lock();
        taken.store(true);
        mutex.Unlock();
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(taken.load());
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(taken.load());
}

TEST(TorvelCriticalSection, SeparateObjectsExcludeEachOther)
{
    long counter = 0;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    auto work = [&] {
        CTorvelCriticalSection section; // each thread its own object
        for (int i = 0; i < 2000; ++i) {
            section.Enter();
            if (inside.fetch_add(1) != 0) overlapped.store(true);
            ++counter;
            inside.fetch_sub(1);
            section.Leave();
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 4000);
    EXPECT_FALSE(overlapped.load());
}

// True when another thread takes the mutex within the wait: a long one where it should (a
// busy machine may start the thread late), a short one where it should not.
bool OtherThreadTakes(CTorvelMutex& mutex, std::chrono::milliseconds wait)
{
    std::atomic<bool> taken{false};
    std::thread other([&] {
        mutex.Lock();
        taken.store(true);
        mutex.Unlock();
    });
    const bool result = WaitFor(
        wait, [&] { return taken.load(); }, 2ms);
    if (!result) mutex.Unlock(); // the caller's hold; the other thread then finishes
    other.join();
    return result;
}

TEST(TorvelMutexLock, HoldsForTheScopeAndLeavesAnOuterHoldAlone)
{
    CTorvelMutex mutex;
    {
        CTorvelMutexLock lock(mutex);
        EXPECT_EQ(mutex.Lock(), TE_ERR_LOCKED); // held by this thread
    }
    EXPECT_TRUE(OtherThreadTakes(mutex, 10s));

    // A guard on a mutex this thread holds already must not release the outer hold.
    ASSERT_EQ(mutex.Lock(), TE_OK);
    {
        CTorvelMutexLock inner(mutex);
    }
    EXPECT_FALSE(OtherThreadTakes(mutex, 100ms)); // releases the outer hold itself
}

TEST(TorvelMutexLock, SerialisesThreadsThroughEarlyReturns)
{
    CTorvelMutex mutex;
    long counter = 0;
    auto step = [&](int i) {
        CTorvelMutexLock lock(mutex);
        if (i % 2) return; // leaves through the guard
        ++counter;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) step(i);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 4000);
}

TEST(TorvelCriticalSectionLock, GuardsOfSeparateObjectsExcludeEachOther)
{
    long counter = 0;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    CTorvelCriticalSection shared;
    auto work = [&](bool own) {
        for (int i = 0; i < 2000; ++i) {
            auto body = [&] {
                if (inside.fetch_add(1) != 0) overlapped.store(true);
                ++counter;
                inside.fetch_sub(1);
            };
            if (own) {
                CTorvelCriticalSectionLock lock;
                body();
            } else {
                CTorvelCriticalSectionLock lock(shared);
                body();
            }
        }
    };
    std::thread a(work, true), b(work, false);
    a.join();
    b.join();
    EXPECT_EQ(counter, 4000);
    EXPECT_FALSE(overlapped.load());
}

} // namespace
