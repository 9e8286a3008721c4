#pragma once
// What the socket engine needs of the application that runs it every frame: the
// application's per-frame list of runnables. The platform application implements it.
#include "engine/runtime/TorvelRunnable.h"

class IQuorRunnableHost {
public:
    // Sets the runnable's active flag and appends it; returns the new count.
    virtual int AddRunnable(ITorvelRunnable* runnable) = 0;
    // Removes the first occurrence and clears its active flag; nothing when absent.
    virtual void RemoveRunnable(ITorvelRunnable* runnable) = 0;

protected:
    ~IQuorRunnableHost() = default;
};
