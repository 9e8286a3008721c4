#pragma once
// The session tests' fixture: clients (a session with its fake host and recorder) against
// the test server on 127.0.0.1, and bounded passes of the server's poll and the engines'
// frame to wait with.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/network/QuorNetworkSession.h"
#include "server/LobbyMessage.h"
#include "server/LobbyServer.h"
#include "tests/support/session/FakeSessionHost.h"
#include "tests/support/session/RecordingSessionObserver.h"

namespace {

using Msg = CLobbyMessage;
using S = CQuorNetworkSession;

inline CTorvelString T(const std::string& s) { return CFakeSessionHost::Text(s); }
inline std::string U(const CTorvelString& s) { return CFakeSessionHost::Utf8(s); }

const int kPumpRounds = 3000;

// One client: its application stand-in, its observers and its session.
struct Client {
    Client() { Open(); }
    ~Client() { CQuorNetworkSession::Release(session); }
    void Open()
    {
        session = new CQuorNetworkSession;
        EXPECT_EQ(session->Init(&host, &rec), 1);
        rec.Attach(session);
    }
    // What the application does before each new connection attempt.
    void Replace()
    {
        CQuorNetworkSession::Release(session);
        Open();
    }
    CFakeSessionHost host;
    CRecordingSessionObserver rec;
    CQuorNetworkSession* session = nullptr;
};

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()) << server.LastError(); }

    bool Pump(const std::function<bool()>& done, CLobbyServer* other = nullptr)
    {
        for (int i = 0; i < kPumpRounds; ++i) {
            server.Poll(2);
            if (other) other->Poll(0);
            for (Client* c : clients)
                if (c->session) c->host.RunEngines(0);
            if (done()) return true;
        }
        return false;
    }
    void Connect(Client& c, int port = 0)
    {
        ASSERT_EQ(c.session->Connect(T("127.0.0.1"), port ? port : server.LobbyPort(), &c.rec), 1);
        ASSERT_TRUE(Pump([&] { return (c.session->GetStatusWord() & 0xFF) == S::LOBBY_ACCEPTED; }))
            << c.rec.All();
    }
    void LoginGuest(Client& c)
    {
        ASSERT_NO_FATAL_FAILURE(Connect(c));
        ASSERT_EQ(c.session->Login(T("guest"), T("0"), &c.rec), 1);
        ASSERT_TRUE(Pump([&] { return c.rec.Count("loggedIn") == 1; })) << c.rec.All();
    }

    CLobbyServer server;
    Client a, b;
    std::vector<Client*> clients = {&a, &b};
};

} // namespace
