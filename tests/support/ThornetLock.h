#pragma once
// The executable's single-instance lock is one per machine: a Thornet started by anyone
// else makes a test's own Thornet end at once. Tests that start the executable wait for it.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/support/WaitUntil.h"

// The process the lock names, live or not, or 0 (no lock, or one being written).
inline pid_t ThornetLockNamed()
{
    FILE* f = std::fopen("/tmp/quor_app.lock", "r");
    if (!f) return 0;
    long pid = 0;
    const int read = std::fscanf(f, "%ld", &pid);
    std::fclose(f);
    return read == 1 && pid > 0 ? pid_t(pid) : 0;
}

// The live process that holds the lock, or 0.
inline pid_t ThornetLockHolder()
{
    const pid_t pid = ThornetLockNamed();
    return pid != 0 && kill(pid, 0) == 0 ? pid : 0;
}

// Waits up to the given time for the lock to be free; true when it is.
inline bool WaitForThornetLock(int seconds)
{
    return WaitFor(
        std::chrono::seconds(seconds), [] { return ThornetLockHolder() == 0; },
        std::chrono::milliseconds(100));
}
