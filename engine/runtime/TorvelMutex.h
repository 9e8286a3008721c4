#pragma once
// An error-checking mutex owned by one object. Not re-entrant: a thread never locks a
// mutex it already holds.
#include <pthread.h>

class CTorvelMutex {
public:
    CTorvelMutex();
    virtual ~CTorvelMutex();
    CTorvelMutex(const CTorvelMutex&) = delete;
    CTorvelMutex& operator=(const CTorvelMutex&) = delete;

    // TE_OK once locked; TE_ERR_LOCKED, at once and without locking again, when the calling
    // thread already holds it (waiting could never end, as only that thread can unlock).
    int Lock();
    void Unlock();

private:
    pthread_mutex_t m_mutex;
};

// Holds a CTorvelMutex for the length of a scope. A mutex the calling thread held already
// (Lock answered TE_ERR_LOCKED) is left held at the end, as it was found. Also a lockable
// that a std::condition_variable_any waits with.
class CTorvelMutexLock {
public:
    explicit CTorvelMutexLock(CTorvelMutex& mutex) : m_mutex(mutex) { lock(); }
    ~CTorvelMutexLock() { unlock(); }
    CTorvelMutexLock(const CTorvelMutexLock&) = delete;
    CTorvelMutexLock& operator=(const CTorvelMutexLock&) = delete;

    void lock();
    void unlock();

private:
    CTorvelMutex& m_mutex;
    bool m_held = false;
};
