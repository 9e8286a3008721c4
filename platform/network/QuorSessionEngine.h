#pragma once
// A socket engine whose per-frame delivery holds its session, so a session released by an
// observer during the delivery is freed, with this engine, only after it.
#include "platform/network/QuorSessionGuard.h"
#include "platform/network/SocketEngine.h"

class CQuorSessionEngine : public CSocketEngine {
public:
    explicit CQuorSessionEngine(CQuorNetworkSession* session) : m_session(session) {}
    void Run(float seconds) override
    {
        CQuorSessionGuard guard(m_session);
        CSocketEngine::Run(seconds);
    }

private:
    CQuorNetworkSession* m_session;
};
