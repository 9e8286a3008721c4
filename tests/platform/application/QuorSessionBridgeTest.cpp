// The application with its real network session: StartPlatform makes it over the
// application, game and device, Reconnect replaces it (also from inside one of its own
// callbacks), OnClose releases it; the handshake carries the application's texts and the
// game's events reach the game, against the test server on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "ApplicationFixture.h"
#include "platform/application/QuorSessionBridge.h"
#include "server/LobbyMessage.h"
#include "server/LobbyServer.h"
#include "tests/support/session/RecordingSessionObserver.h"

namespace {

using Msg = CLobbyMessage;
const int kPumpRounds = 3000;

Log Only(const Log& log, const std::string& prefix)
{
    Log out;
    for (const auto& e : log)
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
}

class CEngineApplication : public CTestApplication {
public:
    using CTestApplication::CTestApplication;
    // One frame of the registered runnables, the socket engines among them.
    void RunRunnables(float seconds)
    {
        for (int i = 0; i < m_runnables.Count(); ++i) m_runnables.At(i)->Run(seconds);
    }
};

class SessionBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
        ASSERT_TRUE(server.Start()) << server.LastError();
        MakePlatformPacks("bridge");
        app.SetSessionMaker(&sessions);
        app.SetMenuMaker(&menus);
        app.SetGame(game);
        ASSERT_EQ(TE_OK, app.InitPlatform());
        ASSERT_EQ(TE_OK, app.StartPlatform());
    }
    void TearDown() override
    {
        if (Only(log, "game.deleted").empty()) {
            app.SetGame(nullptr);
            delete game;
        }
    }
    CQuorNetworkSession* Session()
    {
        return app.GetSessionLink() ? sessions.GetSession() : nullptr;
    }
    bool Pump(const std::function<bool()>& done)
    {
        for (int i = 0; i < kPumpRounds; ++i) {
            server.Poll(2);
            app.RunRunnables(0);
            if (done()) return true;
        }
        return false;
    }
    void LoginGuest()
    {
        CQuorNetworkSession* s = Session();
        ASSERT_NE(nullptr, s);
        ASSERT_EQ(1, s->Connect(CTorvelString("127.0.0.1"), server.LobbyPort(), &login));
        ASSERT_TRUE(Pump([&] { return (Session()->GetStatusWord() & 0xFF) == 3; }));
        ASSERT_EQ(1, Session()->Login(CTorvelString("guest"), CTorvelString("0"), &login));
        ASSERT_TRUE(Pump([&] { return login.Count("loggedIn") == 1; })) << login.All();
    }

    CLobbyServer server;
    Log log;
    CQuorSessionBridge sessions;
    CRecordingMenuMaker menus{&log};
    CRecordingGame* game = new CRecordingGame(&log);
    CEngineApplication app{"bridge"};
    CRecordingSessionObserver login;
};

} // namespace

TEST_F(SessionBridgeTest, StartPlatformMakesASessionOverTheApplication)
{
    ASSERT_NE(nullptr, Session());
    EXPECT_EQ(-1, app.GetSessionLink()->GetOwnPlayerId());
    ASSERT_NO_FATAL_FAILURE(LoginGuest());
    const std::string connect = server.ReceivedMessages().at(0);
    // The game's id, the device's model and the store name travel in the handshake.
    EXPECT_NE(std::string::npos, connect.find("standalone-id:72;"));
    EXPECT_NE(std::string::npos, connect.find("N900"));
    EXPECT_NE(std::string::npos, connect.find("Ezu"));
    EXPECT_NE(std::string::npos, connect.find("lang_code:en"));
    EXPECT_EQ(1001, app.GetSessionLink()->GetOwnPlayerId());
    EXPECT_EQ(5, app.GetSessionLink()->GetRelease());
    EXPECT_EQ(5, app.GetSessionLink()->GetStatus() & 0xFF);
}

TEST_F(SessionBridgeTest, ReconnectReplacesTheSessionAndOnCloseReleasesIt)
{
    CQuorNetworkSession* first = Session();
    ASSERT_NO_FATAL_FAILURE(LoginGuest());
    ASSERT_EQ(TE_OK, app.Reconnect());
    ASSERT_NE(nullptr, Session());
    EXPECT_EQ(-1, app.GetSessionLink()->GetOwnPlayerId());
    (void)first;
    // The old connection closed: the server sees it go.
    ASSERT_TRUE(Pump([&] { return server.LobbyClients() == 0; }));
    app.OnClose();
    EXPECT_EQ(nullptr, app.GetSessionLink());
}

TEST_F(SessionBridgeTest, ReconnectInsideALoginCallbackReplacesTheSessionSafely)
{
    server.SetLoginRefusal(-8, "no");
    login.onEvent = [&](const std::string& line, CQuorNetworkSession*) {
        if (line == "loginFailed no") (void)app.Reconnect(); // followed through the server
    };
    CQuorNetworkSession* s = Session();
    ASSERT_EQ(1, s->Connect(CTorvelString("127.0.0.1"), server.LobbyPort(), &login));
    ASSERT_TRUE(Pump([&] { return (Session()->GetStatusWord() & 0xFF) == 3; }));
    ASSERT_EQ(1, Session()->Login(CTorvelString("guest"), CTorvelString("0"), &login));
    ASSERT_TRUE(Pump([&] { return Session() != s; }));
    for (int i = 0; i < 20; ++i) Pump([] { return true; });
    EXPECT_EQ(1, login.Count("loginFailed"));
    // The new session works as the first did.
    login.onEvent = nullptr;
    server.SetLoginRefusal(0, "");
    login.lines.clear();
    ASSERT_NO_FATAL_FAILURE(LoginGuest());
}

TEST_F(SessionBridgeTest, GameEventsReachTheGame)
{
    ASSERT_NO_FATAL_FAILURE(LoginGuest());
    // A relay message on the game connection, fed as the game engine would.
    std::string data = Msg().Str(0, "12345678").Message(13);
    Session()->OnGameSocketData(data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(1u, Only(log, "game.Data").size());
    EXPECT_EQ("game.Data 8", Only(log, "game.Data").at(0));
}
