#pragma once
// The one way the tests wait for something another thread, process or timer brings: ask until it
// holds or the deadline passes, then ask once more, so that a condition met at the deadline counts.
// A deadline is what the wait takes on a machine whose cores are free; on a loaded one it
// stretches by the slowness this process finds, so that a busy machine makes a run slower,
// not red. A wait that never holds still ends: the stretch has a bound.
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// The runnable tasks for each core this process may use, from the text of /proc/loadavg: about
// n where n tasks share each core. A thread that slept is let on a busy core first, so a short
// probe of its own may find the machine free where the load shows it is not; 0 when the text
// cannot be read.
inline double LoadPerCore(const char* loadavg, int cores)
{
    double load = 0;
    if (!loadavg || cores <= 0 || std::sscanf(loadavg, "%lf", &load) != 1 || load < 0) return 0;
    return load / double(cores);
}

inline double MeasureLoadPerCore()
{
    char text[128] = {};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(text, sizeof text, f)) text[0] = 0;
        std::fclose(f);
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return LoadPerCore(text, cores);
}

// How much slower than a display's 60 Hz a program showed its frames: `frames` frames seen
// over `span`, the first at its start and the last at its end. 0 for fewer than two frames.
inline double FramePaceSlowness(std::chrono::nanoseconds span, int frames)
{
    constexpr double kFrameNs = 1e9 / 60.0;
    if (frames < 2 || span.count() <= 0) return 0;
    return double(span.count()) / double(frames - 1) / kFrameNs;
}

namespace wait_until_detail {
struct Slowness {
    std::mutex mutex;
    double figure = 0;
    double most = 0; // the highest figure so far
    bool fixed = false;
    std::chrono::steady_clock::time_point measured;
};
inline Slowness& State()
{
    static Slowness state;
    return state;
}
// A high figure fades over several remeasures, so that a load that comes and goes is still
// allowed for.
constexpr double kFade = 0.7;
// Under the state's lock: a figure seen raises it, within its bounds.
inline void Raise(Slowness& s, double seen)
{
    s.figure = std::clamp(std::max(seen, s.figure), 1.0, kMostSlowness);
    s.most = std::max(s.most, s.figure);
}
} // namespace wait_until_detail

// The slowness deadlines stretch by, between 1 and kMostSlowness: measured again every few
// seconds while the tests wait (a busy loop of this thread's and the machine's load for each
// core), a high figure fading over several of them, and raised at once by what a program the
// test drives is seen to do (NoteSlowness). THORNET_TEST_SLOWNESS sets it instead.
inline double TestSlowness()
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kRemeasure = std::chrono::seconds(5);
    wait_until_detail::Slowness& s = wait_until_detail::State();
    const std::lock_guard<std::mutex> hold(s.mutex);
    if (s.figure == 0) {
        const char* fixed = std::getenv("THORNET_TEST_SLOWNESS");
        if (fixed && std::atof(fixed) > 0) {
            s.figure = s.most = std::clamp(std::atof(fixed), 1.0, kMostSlowness);
            s.fixed = true;
        }
    }
    if (!s.fixed && (s.figure == 0 || Clock::now() - s.measured >= kRemeasure)) {
        const double faded = s.figure * wait_until_detail::kFade;
        s.figure = 0;
        wait_until_detail::Raise(s, std::max({MeasureSlowness(), MeasureLoadPerCore(), faded}));
        s.measured = Clock::now();
    }
    return s.figure;
}

// What a program under test was seen to do tells how slow the machine runs for it (its frames
// coming late): the slowness is at least that from now on, fading as a measured one does.
inline void NoteSlowness(double seen)
{
    (void)TestSlowness();
    wait_until_detail::Slowness& s = wait_until_detail::State();
    const std::lock_guard<std::mutex> hold(s.mutex);
    if (!s.fixed) wait_until_detail::Raise(s, seen);
}

// The highest slowness the deadlines stretched by so far.
inline double HighestTestSlowness()
{
    (void)TestSlowness();
    wait_until_detail::Slowness& s = wait_until_detail::State();
    const std::lock_guard<std::mutex> hold(s.mutex);
    return s.most;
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
