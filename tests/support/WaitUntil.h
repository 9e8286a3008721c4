#pragma once
// The one way the tests wait for something another thread, process or timer brings: ask until it
// holds or the deadline passes, then ask once more, so that a condition met at the deadline counts.
// A deadline is what the wait takes on a machine whose cores are free; on a loaded one it
// stretches by the slowness this process measures, so that a busy machine makes a run slower,
// not red. A wait that never holds still ends: the stretch has a bound.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

// The most a deadline stretches, however loaded the machine.
inline constexpr double kMostSlowness = 4.0;

// How much longer a short busy loop takes on the wall clock than on this thread's CPU clock:
// about 1 where the process has a core whenever it asks, about n where n runnable threads
// share each core (the game and the X server beside the test share them too). Independent of
// how fast the build runs: a sanitizer slows both clocks alike.
inline double MeasureSlowness()
{
    using namespace std::chrono;
    constexpr nanoseconds kProbe = 20ms;
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return seconds(t.tv_sec) + nanoseconds(t.tv_nsec);
    };
    const auto wallStart = steady_clock::now();
    const nanoseconds cpuStart = cpu();
    nanoseconds used{};
    volatile unsigned sink = 0;
    while ((used = cpu() - cpuStart) < kProbe)
        for (unsigned i = 0; i < 1000; ++i) sink = sink + i;
    const nanoseconds wall = steady_clock::now() - wallStart;
    return double(wall.count()) / double(std::max<long long>(used.count(), 1));
}

// The slowness deadlines stretch by, between 1 and kMostSlowness: measured again every few
// seconds while the tests wait, a high figure fading over several of them, so that a load that
// comes and goes is still allowed for. THORNET_TEST_SLOWNESS sets it instead.
inline double TestSlowness()
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kRemeasure = std::chrono::seconds(5);
    constexpr double kFade = 0.7;
    static std::mutex mutex;
    static double slowness = 0;
    static Clock::time_point measured;
    const std::lock_guard<std::mutex> hold(mutex);
    if (slowness == 0) {
        const char* fixed = std::getenv("THORNET_TEST_SLOWNESS");
        if (fixed && std::atof(fixed) > 0) {
            slowness = std::clamp(std::atof(fixed), 1.0, kMostSlowness);
            measured = Clock::time_point::max();
        }
    }
    if (measured != Clock::time_point::max() &&
        (slowness == 0 || Clock::now() - measured >= kRemeasure)) {
        slowness = std::clamp(std::max(MeasureSlowness(), slowness * kFade), 1.0, kMostSlowness);
        measured = Clock::now();
    }
    return slowness;
}

// A limit for this machine: stretched by its slowness.
template <class Rep, class Period>
std::chrono::steady_clock::duration Stretched(std::chrono::duration<Rep, Period> limit)
{
    const auto plain = std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
    if (plain.count() <= 0) return plain;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(plain * TestSlowness());
}

// The deadline is that of a free machine, from now: a loaded one waits longer.
template <class Predicate>
bool WaitUntil(std::chrono::steady_clock::time_point deadline, Predicate&& holds,
               std::chrono::milliseconds poll = std::chrono::milliseconds(5))
{
    const auto start = std::chrono::steady_clock::now();
    const auto limit = deadline - start;
    while (std::chrono::steady_clock::now() - start < Stretched(limit)) {
        if (holds()) return true;
        std::this_thread::sleep_for(poll);
    }
    return holds();
}

template <class Predicate>
bool WaitFor(std::chrono::milliseconds limit, Predicate&& holds,
             std::chrono::milliseconds poll = std::chrono::milliseconds(5))
{
    return WaitUntil(std::chrono::steady_clock::now() + limit, static_cast<Predicate&&>(holds),
                     poll);
}
