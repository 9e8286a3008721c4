#pragma once
// Holds the session while one of its operations or deliveries runs; the last one to
// return frees a released session, or finishes a shutdown asked for meanwhile.
#include "platform/network/QuorNetworkSession.h"

class CQuorSessionGuard {
public:
    explicit CQuorSessionGuard(CQuorNetworkSession* session) : m_session(session)
    {
        ++m_session->m_depth;
    }
    ~CQuorSessionGuard()
    {
        CQuorNetworkSession* s = m_session;
        if (--s->m_depth != 0 || s->m_destroying) return;
        if (s->m_released) {
            delete s;
            return;
        }
        if (s->m_shutdownPending) {
            s->m_shutdownPending = false;
            s->FinishShutdown();
        }
    }
    CQuorSessionGuard(const CQuorSessionGuard&) = delete;
    CQuorSessionGuard& operator=(const CQuorSessionGuard&) = delete;

private:
    CQuorNetworkSession* m_session;
};
