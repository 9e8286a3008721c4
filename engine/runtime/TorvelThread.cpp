#include "engine/runtime/TorvelThread.h"

#include <cerrno>
#include <chrono>
#include <thread>

namespace {
// The thread object whose Run executes on this thread, so Stop knows when it is called
// from inside.
thread_local const ITorvelThread* t_runningThread = nullptr;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
} // namespace

ITorvelThread::ITorvelThread()
{
    pthread_mutex_init(&m_mutex, nullptr);
    pthread_cond_init(&m_cond, nullptr);
}

ITorvelThread::~ITorvelThread()
{
    Stop();
    // Only a thread deleting its own object gets here with a thread left; it can no longer
    // be joined by anyone, so let the system reclaim it.
    if (m_hasThread.load()) {
        pthread_detach(m_handle);
        m_hasThread.store(false);
    }
    pthread_cond_destroy(&m_cond);
    pthread_mutex_destroy(&m_mutex);
}

void* ITorvelThread::ThreadBody(void* self)
{
    auto* thread = static_cast<ITorvelThread*>(self);
    t_runningThread = thread;
    thread->Run();
    thread->m_keepRunning.store(0);
    thread->m_alive.store(0);
    return nullptr;
}

int ITorvelThread::Start(int priority)
{
    if (m_hasThread.load() && Stop() != 0 && m_hasThread.load()) return TE_FAILED;
    m_alive.store(-1);
    m_keepRunning.store(1);
    m_hasThread.store(true);
    if (pthread_create(&m_handle, nullptr, &ThreadBody, this) != 0) {
        m_hasThread.store(false);
        m_alive.store(0);
        m_keepRunning.store(0);
        return TE_FAILED;
    }
    if (priority != TE_THREAD_PRIORITY_DEFAULT) {
        m_priority = priority;
        ApplyPriority();
    }
    return TE_OK;
}

void ITorvelThread::ApplyPriority()
{
    // The system may refuse a priority under SCHED_OTHER; the thread then simply keeps the
    // default, so the answer is not looked at.
    sched_param param{};
    param.sched_priority = m_priority;
    (void)pthread_setschedparam(m_handle, SCHED_OTHER, &param);
}

int ITorvelThread::Stop()
{
    int result = 0;
    if (m_hasThread.load()) {
        m_keepRunning.store(0);
        pthread_mutex_lock(&m_mutex);
        m_suspended = 0;
        pthread_cond_signal(&m_cond);
        pthread_mutex_unlock(&m_mutex);

        // A thread cannot join itself; it ends when its Run returns, and whoever stops it
        // from outside joins it then.
        if (t_runningThread == this) return EDEADLK;

        result = pthread_join(m_handle, nullptr);
        if (result != 0) {
            for (int i = 0; i < 200 && m_alive.load() != 0; ++i) {
                m_keepRunning.store(0);
                SleepMs(10);
            }
            // Forgetting a thread that still runs would let the object be started twice or
            // deleted under it: keep it until a later Stop.
            if (m_alive.load() != 0) return result;
        }
        m_hasThread.store(false);
    }
    m_alive.store(0);
    m_keepRunning.store(0);
    pthread_mutex_lock(&m_mutex);
    m_suspended = 0;
    pthread_mutex_unlock(&m_mutex);
    return result;
}

void ITorvelThread::Suspend()
{
    if (!m_hasThread.load()) return;
    pthread_mutex_lock(&m_mutex);
    // Stop clears keepRunning before it takes the mutex: a thread asked to end before it
    // got here must not wait for a wake-up that has already passed, or the join would hang.
    if (m_keepRunning.load() != 0) {
        m_suspended = 1;
        while (m_suspended && m_keepRunning.load() != 0) pthread_cond_wait(&m_cond, &m_mutex);
    }
    pthread_mutex_unlock(&m_mutex);
}

void ITorvelThread::Resume()
{
    if (!m_hasThread.load()) return;
    pthread_mutex_lock(&m_mutex);
    m_suspended = 0;
    pthread_cond_signal(&m_cond);
    pthread_mutex_unlock(&m_mutex);
}

int ITorvelThread::IsSuspended()
{
    pthread_mutex_lock(&m_mutex);
    int suspended = m_suspended;
    pthread_mutex_unlock(&m_mutex);
    return suspended;
}

void ITorvelThread::SetPriority(int priority)
{
    m_priority = priority;
    if (m_hasThread.load() && m_alive.load() != 0) ApplyPriority();
}

int ITorvelThread::WaitUntilStopped()
{
    while (m_keepRunning.load() != 0) SleepMs(1000);
    return 0;
}

pthread_t TorvelCurrentThread() { return pthread_self(); }
