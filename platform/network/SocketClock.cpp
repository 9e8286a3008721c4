/*
 * Reads the steady clock in whole milliseconds, so a change of the system's date does not move it.
 */
#include "platform/network/SocketClock.h"

#include <chrono>

int64_t CSocketMonotonicClock::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CSocketMonotonicClock& CSocketMonotonicClock::Instance()
{
    static CSocketMonotonicClock clock;
    return clock;
}
