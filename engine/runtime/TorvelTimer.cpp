#include "engine/runtime/TorvelTimer.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace {
// Whole seconds of the first reading of each kind; 0 until then. Worker threads read the
// clock too, so the base is set once with a compare-and-swap instead of a plain store.
std::atomic<int64_t> g_baseSeconds[2];

int64_t ReadClock(int kind)
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::atomic<int64_t>& base = g_baseSeconds[kind == 1 ? 1 : 0];
    int64_t b = base.load(std::memory_order_relaxed);
    if (b == 0) {
        // The monotonic clock may start near 0 after boot; store seconds + 1 so that 0
        // keeps meaning "not set".
        int64_t want = (int64_t)ts.tv_sec + 1;
        if (base.compare_exchange_strong(b, want, std::memory_order_relaxed)) {
            b = want;
        }
    }
    return ((int64_t)ts.tv_sec - (b - 1)) * 1000000000LL + ts.tv_nsec;
}
} // namespace

void TorvelSleep(int ms)
{
    if (ms <= 0) {
        return;
    }
    timespec req{ms / 1000, (long)(ms % 1000) * 1000000L};
    while (nanosleep(&req, &req) != 0 && errno == EINTR) {}
}

CTorvelTimer::CTorvelTimer() = default;
CTorvelTimer::~CTorvelTimer() = default;

void CTorvelTimer::Init(int)
{
    secondsPerNs = 1e-9;
    msPerNs = 1e-6;
    usPerNs = 1e-3;
}

int64_t CTorvelTimer::NowNs() const { return ReadClock(clockKind); }

uint32_t CTorvelTimer::GetTimeMs() const { return (uint32_t)(uint64_t)((double)NowNs() * msPerNs); }

uint32_t CTorvelTimer::NowUs() const { return (uint32_t)(uint64_t)((double)NowNs() * usPerNs); }

void CTorvelTimer::Start() { start = NowNs(); }

void CTorvelTimer::Update()
{
    int64_t elapsed = NowNs() - start;
    if (elapsed == 0) {
        elapsedSeconds = 0.000001f;
        elapsedMs = 0;
        elapsedUs = 1;
        return;
    }
    elapsedSeconds = (float)((double)elapsed * secondsPerNs);
    elapsedMs = (float)((double)elapsed * msPerNs);
    elapsedUs = (float)((double)elapsed * usPerNs);
}
