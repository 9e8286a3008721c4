#pragma once
// The application's per-frame list of runnables, as the libraries below the shell see it:
// the music player and the socket engines register here without knowing the shell.
#include "engine/runtime/TorvelRunnable.h"

class ITorvelRunnableHost {
public:
    // Sets the runnable's active flag and appends it; returns the new count.
    virtual int AddRunnable(ITorvelRunnable* runnable) = 0;
    // Removes the first occurrence and clears its active flag; nothing when absent.
    virtual void RemoveRunnable(ITorvelRunnable* runnable) = 0;

protected:
    virtual ~ITorvelRunnableHost() = default;
};
