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
    // Out of line: the last guard may free the session.
    ~CQuorSessionGuard();
    CQuorSessionGuard(const CQuorSessionGuard&) = delete;
    CQuorSessionGuard& operator=(const CQuorSessionGuard&) = delete;

private:
    CQuorNetworkSession* m_session;
};
