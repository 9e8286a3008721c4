#include "engine/runtime/shell/TorvelStopSignals.h"

#include <atomic>
#include <csignal>

namespace {
// The handler may run on any thread of the process; a lock-free atomic is safe to set there.
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) { g_stopSignal = signal; }

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
} // namespace

void TorvelCatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Calls under way go on; the loop sees the flag at its next pass.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int signal : kStopSignals) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

int TorvelTakeStopSignal() { return g_stopSignal.exchange(0); }
