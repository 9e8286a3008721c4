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
