// The Internet connection request: answers of the device, and a wait that always ends.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/network/QuorNetConnection.h"

namespace {

// The device's answer is set through a static call, so it outlives any one connection. Putting it
// back after each test keeps a failing answer from reaching the next one.
class NetConnection : public testing::Test {
protected:
    void TearDown() override { CQuorConnectivity::SetAnswer(CQuorConnectivity::ANSWER_CONNECTED); }
};

TEST_F(NetConnection, ConnectedDeviceAnswersAtOnce)
{
    CQuorNetConnection connection;
    EXPECT_EQ(connection.Connect(), 1);
    EXPECT_EQ(connection.IsConnected(), 1);
    CQuorConnectivity* held = connection.GetConnectivity();
    // The count comes from a static call and may include earlier requests, so it is compared with
    // a value taken just before. Connect and Reconnect on a live connection must leave it
    // unchanged and keep the same connectivity object.
    int requests = CQuorConnectivity::RequestCount();
    EXPECT_EQ(connection.Connect(), 1);
    EXPECT_EQ(connection.Reconnect(), 1);
    EXPECT_EQ(CQuorConnectivity::RequestCount(), requests);
    EXPECT_EQ(connection.GetConnectivity(), held);
    connection.Disconnect();
    EXPECT_EQ(connection.IsConnected(), 0);
    EXPECT_EQ(connection.GetConnectivity(), nullptr);
}

TEST_F(NetConnection, LostConnectionMakesReconnectAskAgain)
{
    CQuorNetConnection connection;
    ASSERT_EQ(connection.Connect(), 1);
    connection.GetConnectivity()->Report(CQuorConnectivity::STATUS_DISCONNECTED);
    connection.GetConnectivity()->Iterate();
    EXPECT_EQ(connection.IsConnected(), 0);
    int requests = CQuorConnectivity::RequestCount();
    EXPECT_EQ(connection.Reconnect(), 1);
    // Exactly one more request: Reconnect asks again only because the loss was noticed.
    EXPECT_EQ(CQuorConnectivity::RequestCount(), requests + 1);
}

TEST_F(NetConnection, FailuresEndTheWaitAndHoldNothing)
{
    struct Case {
        CQuorConnectivity::Answer answer;
        int passes;
    };
    const Case cases[] = {
        {CQuorConnectivity::ANSWER_DISCONNECTED, CQuorNetConnection::kWaitPasses},
        {CQuorConnectivity::ANSWER_REFUSED, 200},
        {CQuorConnectivity::ANSWER_SILENT, 200},
    };
    // Each answer gets a new connection, so no case inherits what the one before held. The number
    // of wait passes bounds the silent case, and the five seconds catch a wait that does not end.
    for (const Case& c : cases) {
        CQuorConnectivity::SetAnswer(c.answer);
        CQuorNetConnection connection;
        connection.SetWaitPasses(c.passes);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(connection.Connect(), 0) << c.answer;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(connection.GetConnectivity(), nullptr);
        EXPECT_EQ(connection.IsConnected(), 0);
    }
}

TEST_F(NetConnection, DisconnectOnANeverConnectedObject)
{
    CQuorNetConnection connection;
    // Disconnect needs no earlier Connect and leaves the same empty state as a failed one.
    connection.Disconnect();
    EXPECT_EQ(connection.IsConnected(), 0);
    EXPECT_EQ(connection.GetConnectivity(), nullptr);
}

} // namespace
