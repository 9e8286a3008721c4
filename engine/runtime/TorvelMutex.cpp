/*
 * Wraps an error-checking pthread mutex, whose EDEADLK answer tells the scope guard that its
 * thread held the mutex already. The guard records in m_held whether it took the lock, and unlocks
 * only then.
 */
#include "engine/runtime/TorvelMutex.h"

#include <cerrno>

#include "engine/runtime/TorvelTypes.h"

CTorvelMutex::CTorvelMutex()
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
    pthread_mutex_init(&m_mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

CTorvelMutex::~CTorvelMutex() { pthread_mutex_destroy(&m_mutex); }

int CTorvelMutex::Lock() { return pthread_mutex_lock(&m_mutex) == EDEADLK ? TE_ERR_LOCKED : TE_OK; }

void CTorvelMutex::Unlock() { pthread_mutex_unlock(&m_mutex); }

void CTorvelMutexLock::lock()
{
    if (!m_held) m_held = m_mutex.Lock() == TE_OK;
}

void CTorvelMutexLock::unlock()
{
    if (m_held) m_mutex.Unlock();
    m_held = false;
}
