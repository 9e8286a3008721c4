/*
 * Plays the part of a device connection service with a process-wide answer and a single waiting
 * event per object. RequestConnection stores a status in m_pending, and the handler hears it only
 * when the caller next runs Iterate. A further Report before that replaces the waiting status, so
 * only the latest one is delivered.
 */
#include "platform/network/QuorConnectivity.h"

#include "engine/runtime/TorvelTypes.h"

#include <atomic>

namespace {

std::atomic<int> g_answer{CQuorConnectivity::ANSWER_CONNECTED};
std::atomic<int> g_requests{0};
std::atomic<unsigned long> g_nextHandler{1};

} // namespace

unsigned long CQuorConnectivity::ConnectEvents(EventHandler handler, void* user)
{
    m_handler = handler;
    m_user = user;
    m_handlerId = g_nextHandler.fetch_add(1);
    return m_handlerId;
}

void CQuorConnectivity::DisconnectEvents(unsigned long id)
{
    // An old id cannot remove a handler that was connected after it, and 0 matches nothing.
    if (id != 0 && id == m_handlerId) {
        m_handler = nullptr;
        m_user = nullptr;
        m_handlerId = 0;
    }
}

int CQuorConnectivity::RequestConnection()
{
    g_requests.fetch_add(1);
    switch (GetAnswer()) {
    case ANSWER_CONNECTED: Report(STATUS_CONNECTED); return TE_OK;
    case ANSWER_DISCONNECTED: Report(STATUS_DISCONNECTED); return TE_OK;
    case ANSWER_REFUSED: return 0;
    case ANSWER_SILENT: return TE_OK;
    }
    return 0;
}

void CQuorConnectivity::Report(int status) { m_pending = status; }

void CQuorConnectivity::Iterate()
{
    if (m_pending < 0) return;
    int status = m_pending;
    // Emptied before the handler runs, so a Report made inside the handler waits for the next
    // Iterate instead of being wiped.
    m_pending = -1;
    if (m_handler) m_handler(this, status, m_user);
}

void CQuorConnectivity::SetAnswer(Answer answer) { g_answer.store(answer); }

CQuorConnectivity::Answer CQuorConnectivity::GetAnswer()
{
    return static_cast<Answer>(g_answer.load());
}

int CQuorConnectivity::RequestCount() { return g_requests.load(); }
