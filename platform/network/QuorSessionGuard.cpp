/*
 * Settles deferred work once the session's depth is back at zero; a release goes before a
 * shutdown.
 */
#include "platform/network/QuorSessionGuard.h"

CQuorSessionGuard::~CQuorSessionGuard()
{
    CQuorNetworkSession* s = m_session;
    if (--s->m_depth != 0 || s->m_destroying) return;
    if (s->m_released) {
        delete s;
        return;
    }
    if (s->m_shutdownPending) {
        // Cleared first, so a guard nested in FinishShutdown does not start it again.
        s->m_shutdownPending = false;
        s->FinishShutdown();
    }
}
