// A session against a server that floods it: a burst of keep-alives leaves no backlog of
// echoes ahead of what is sent next, and a lobby flood beyond the engine's bound drops the
// connection promptly instead of growing the client.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <sys/socket.h>
#include <thread>

#include "tests/platform/network/SessionServerFixture.h"
#include "tests/support/WaitUntil.h"

namespace {

const int kKeepAlive = 44;
const int kGetShopGroups = 90;

// A suite of its own: the fixture is this file's copy of the shared one.
class SessionBounds : public ServerFixture {};

TEST_F(SessionBounds, AKeepAliveBurstLeavesNoBacklogOfEchoes)
{
    ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
    const int burst = 5000;
    std::string flood;
    for (int i = 0; i < burst; ++i) flood += Msg().Int(0, i).Message(kKeepAlive);
    server.SendRaw(flood);
    server.SendRaw(Msg().Int(0, 777777).Message(kKeepAlive));
    const std::string probe = Msg().Int(0, 777777).Message(kKeepAlive);
    auto echoed = [&] {
        for (const std::string& m : server.ReceivedOf(kKeepAlive))
            if (m == probe) return true;
        return false;
    };
    ASSERT_TRUE(Pump(echoed)) << server.ReceivedOf(kKeepAlive).size();
    // Only the newest echo waited at any time: far fewer went out than came in.
    EXPECT_LT(server.ReceivedOf(kKeepAlive).size(), static_cast<size_t>(burst / 5));
    // What is sent after the burst goes out at once.
    a.session->RequestShopGroups();
    EXPECT_TRUE(Pump([&] { return server.Received(kGetShopGroups) == 1; }));
    EXPECT_EQ(a.session->GetStatusWord() & 0xFF, S::LOBBY_LOGGED_IN);
}

// The lobby is flooded from a thread while no frame runs; the frames after it report the
// connection broken, drop it, and the session closes within a second or two.
TEST_F(SessionBounds, ALobbyFloodDropsTheConnection)
{
    ASSERT_NO_FATAL_FAILURE(LoginGuest(a));
    ASSERT_TRUE(Pump([&] { return server.LobbyClients() == 1; }));
    CSocketEngine* engine = a.session->GetLobbyEngine();
    testing::internal::CaptureStderr();
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        const std::string chat =
            Msg().Int(0, 1).Str(1, std::string(200, 'c')).Int(2, 7).Message(64);
        std::string block;
        while (block.size() < 65536) block += chat;
        for (int i = 0; !stop.load() && i < 1024; ++i) server.SendRaw(block);
    });
    WaitFor(
        std::chrono::seconds(30), [&] { return engine->ReceiveOverflowed(); },
        std::chrono::milliseconds(2));
    ASSERT_TRUE(engine->ReceiveOverflowed());
    auto start = std::chrono::steady_clock::now();
    a.host.RunEngines(0);
    EXPECT_EQ(a.session->GetStatusWord(), 0) << a.rec.All();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    stop.store(true);
    flood.join();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("connection dropped"), std::string::npos);
}

} // namespace
