#pragma once
// The base of every worker thread (mixer, socket sender and receiver, sound loader) over
// POSIX threads. Run executes on the new thread and loops while KeepRunning() is set.
#include <pthread.h>

#include "engine/runtime/TorvelTypes.h"

#include <atomic>

// A priority code that leaves the thread's scheduling as the system made it.
constexpr int TE_THREAD_PRIORITY_DEFAULT = 251;

class ITorvelThread {
public:
    ITorvelThread();
    // Stops the thread first, so deleting a running thread object waits for its Run. By
    // then a subclass's own members are gone: a subclass whose Run uses them calls Stop in
    // its own destructor.
    virtual ~ITorvelThread();

    virtual void Run() = 0;

    // 1 when the thread runs, 0 when it could not be created (or when an earlier thread of
    // this object could not be ended, so a second one would share the object).
    [[nodiscard]] int Start(int priority);
    // Ends the thread: clears the keep-running flag, wakes a suspended Run and joins it.
    // Returns the join result (0 when joined or when there was no thread). Called from the
    // thread itself it only clears the flag and returns EDEADLK; the thread stays joinable.
    int Stop();
    // Called by the thread itself: waits until Resume or Stop; returns at once once Stop
    // has begun.
    void Suspend();
    void Resume();
    void SetPriority(int priority);
    int WaitUntilStopped();

    int KeepRunning() const { return m_keepRunning.load(); }
    int IsAlive() const { return m_alive.load(); }
    int IsSuspended();
    int GetPriority() const { return m_priority; }
    bool HasThread() const { return m_hasThread.load(); }

protected:
    std::atomic<int> m_keepRunning{0};

private:
    static void* ThreadBody(void* self);
    void ApplyPriority();

    pthread_mutex_t m_mutex;
    pthread_cond_t m_cond;
    pthread_t m_handle{};
    std::atomic<bool> m_hasThread{false};
    int m_suspended = 0;
    std::atomic<int> m_alive{0};
    int m_priority = TE_THREAD_PRIORITY_DEFAULT;
};

pthread_t TorvelCurrentThread();
