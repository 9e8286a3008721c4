// The server's event loop against clients that would stall it or fill its memory: ones
// that never read or read slowly, half a message, a connection idle before login, many
// connections from one address, and a request whose answers would not fit the queue. The
// limits are shortened so the tests see them in a fraction of a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/server/RawLobbyClient.h"

namespace {

using namespace lobbytest;

const std::string kGuestLogin =
    Msg().Str(0, "guest").Str(1, "1").Int(2, 1).Str(3, "").Message(kLogin);
const std::string kThemeRequest = Msg().Str(0, "").Message(32);

// A connection from the given loopback address that never reads unless told, with a small
// receive buffer so what it leaves unread piles up at the server, not in the kernel.
int ConnectFrom(int port, const char* from, int receiveBuffer = 4096)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

// Whether the server closed the connection (after what it had sent).
bool Closed(int fd)
{
    char buffer[65536];
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

bool Put(int fd, const std::string& bytes)
{
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

int Lines(const std::vector<std::string>& lines, const std::string& words)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(words) != std::string::npos;
    }));
}

// The server keeps polling (each wait of the good client's pumps it) until done or the
// deadline; false after the deadline.
template <typename Done>
bool PollUntil(CLobbyServer& server, int ms, Done done)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > end) return false;
        server.Poll(5);
    }
    return true;
}

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// One client that never reads and one that reads a little now and then, both asking for
// far more than they take, beside a good one: the good one's every request is answered
// promptly all along, and each bad one is cut off once, when it has taken nothing for the
// limit.
TEST(LobbyConnections, NeverReadingAndSlowReadersDoNotStallAGoodClient)
{
    CLobbyServer server;
    std::vector<std::string> lines;
    server.log = [&](const std::string& line) { lines.push_back(line); };
    CLobbyServer::Limits limits;
    limits.stallMs = 1500;
    server.SetLimits(limits);
    server.SetTheme("big", std::string(256 * 1024, 't'));
    ASSERT_TRUE(server.Start(0, 0));
    Raw good(server.LobbyPort(), &server);
    ASSERT_GT(Guest(good), 0);
    const int never = ConnectFrom(server.LobbyPort(), "127.0.0.2");
    const int slow = ConnectFrom(server.LobbyPort(), "127.0.0.3");
    ASSERT_GE(never, 0);
    ASSERT_GE(slow, 0);
    std::string asks;
    for (int i = 0; i < 200; ++i) asks += kThemeRequest; // 50 MB of answers
    ASSERT_TRUE(Put(never, asks));
    ASSERT_TRUE(Put(slow, asks));

    double longest = 0;
    int answered = 0;
    size_t slowTook = 0;
    auto slowReadAt = Clock::now() - std::chrono::seconds(1);
    const auto end = Clock::now() + std::chrono::seconds(8);
    while (Clock::now() < end && Lines(lines, "cut off") < 2) {
        const auto asked = Clock::now();
        const auto coins = good.Ask(Msg().Message(kGetCoins), kCoins);
        ASSERT_FALSE(coins.empty()) << "the good client was not answered after " << answered;
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
        ++answered;
        good.Pump(10); // a player's pace, not a flood
        // A little every 2 s: it takes some, but less often than the limit allows.
        if (Clock::now() - slowReadAt >= std::chrono::seconds(2)) {
            char buffer[16384];
            const ssize_t got = recv(slow, buffer, sizeof buffer, 0);
            if (got > 0) slowTook += static_cast<size_t>(got);
            slowReadAt = Clock::now();
        }
    }
    EXPECT_GT(answered, 20);
    EXPECT_LT(longest, 250.0) << "a good request waited behind the bad clients";
    EXPECT_GT(slowTook, 0u);
    EXPECT_EQ(2, Lines(lines, "reads nothing: cut off"));
    EXPECT_EQ(2, Lines(lines, "cut off"));
    EXPECT_EQ(1, server.LobbyClients());
    close(never);
    close(slow);
}

// Requests that ask for far more than the queue holds, sent at once by a client that
// reads everything: all are answered, one after another as the answers drain.
TEST(LobbyConnections, PipelinedRequestsAreAnsweredAsTheQueueDrains)
{
    CLobbyServer server;
    std::vector<std::string> lines;
    server.log = [&](const std::string& line) { lines.push_back(line); };
    CLobbyServer::Limits limits;
    limits.maxQueue = 1024 * 1024;
    limits.queueRoom = 64 * 1024;
    server.SetLimits(limits);
    server.SetTheme("big", std::string(300 * 1024, 't'));
    ASSERT_TRUE(server.Start(0, 0));
    Raw client(server.LobbyPort(), &server);
    ASSERT_GT(Guest(client), 0);
    std::string asks;
    for (int i = 0; i < 60; ++i) asks += kThemeRequest; // 18 MB of answers, 18 queues' worth
    ASSERT_TRUE(client.Put(asks));
    int themes = 0;
    for (int i = 0; i < 60; ++i) themes += !client.Next(33, 10000).empty();
    EXPECT_EQ(60, themes);
    EXPECT_EQ(0, Lines(lines, "cut off"));
}

// One request whose answers would take 300 MB: the client is cut off once its queue
// passes the cap, the memory stays near the cap, and a good client is answered.
TEST(LobbyConnections, AHugeRequestCannotGrowTheQueuePastItsCap)
{
    CLobbyServer server;
    server.SetRecording(false);
    std::vector<std::string> lines;
    server.log = [&](const std::string& line) { lines.push_back(line); };
    CLobbyServer::Limits limits;
    limits.maxQueue = 2 * 1024 * 1024;
    server.SetLimits(limits);
    for (int id = 1; id <= 10; ++id) server.shop.icons[0][id] = std::string(64 * 1024, 'i');
    ASSERT_TRUE(server.Start(0, 0));
    Raw good(server.LobbyPort(), &server);
    ASSERT_GT(Guest(good), 0);
    Raw greedy(server.LobbyPort(), &server);
    ASSERT_GT(Guest(greedy), 0);
    std::vector<int> ids;
    for (int i = 0; i < 5000; ++i) ids.push_back(1 + i % 10);
    const std::string content = IdList(0, ids) + Msg().Int(1, 0).Content();
    const long before = ResidentKiB();
    // Sent whole, not read until the server has given up on it.
    ASSERT_TRUE(
        greedy.Put(std::string("\xBF") + char(kGetIcons) + Msg::Length(content.size()) + content));
    ASSERT_TRUE(PollUntil(server, 3000, [&] { return Lines(lines, "cut off") > 0; }));
    EXPECT_EQ(1, Lines(lines, "asked for more than it takes"));
#if !defined(__SANITIZE_ADDRESS__)
    // (The sanitizer keeps freed memory a while, so only the plain build can tell.)
    EXPECT_LT(ResidentKiB() - before, 64 * 1024) << "the answers were kept past the cap";
#else
    (void)before;
#endif
    // What reaches it is the cap and what the kernel held, not the 300 MB asked for.
    size_t took = 0;
    ASSERT_TRUE(PollUntil(server, 5000, [&] {
        char buffer[65536];
        const ssize_t got = recv(greedy.fd, buffer, sizeof buffer, 0);
        if (got > 0) took += static_cast<size_t>(got);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }));
    EXPECT_LT(took, 32u * 1024 * 1024);
    EXPECT_GE(IntOf(good.Ask(Msg().Message(kGetCoins), kCoins), 0, -1), 0);
    EXPECT_EQ(1, Lines(lines, "cut off"));
}

// Half a message kept alive by a byte now and then, and a connection that says nothing
// before login, are cut off once their limits pass, not before; a logged-in client that
// is quiet as long stays.
TEST(LobbyConnections, HalfAMessageAndAnIdleConnectionBeforeLoginAreCutOffAfterTheirLimits)
{
    CLobbyServer server;
    std::vector<std::string> lines;
    server.log = [&](const std::string& line) { lines.push_back(line); };
    CLobbyServer::Limits limits;
    limits.messageMs = 400;
    limits.idleBeforeLoginMs = 600;
    server.SetLimits(limits);
    ASSERT_TRUE(server.Start(0, 0));
    Raw quiet(server.LobbyPort(), &server);
    ASSERT_GT(Guest(quiet), 0);
    struct Case {
        const char* what;
        bool login;   // logs in first
        bool trickle; // then sends a message a byte every 100 ms
        int limitMs;
        const char* cut; // the words of its line
    };
    const Case cases[] = {
        {"half a message, a byte every 100 ms", true, true, 400, "left a message unfinished"},
        {"half a message before login", false, true, 400, "left a message unfinished"},
        {"idle before login", false, false, 600, "idle before login"},
    };
    const std::string message = Msg().Str(0, std::string(200, 'x')).Message(64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        Raw bad(server.LobbyPort(), &server);
        if (c.login) {
            ASSERT_GT(Guest(bad), 0);
        }
        const auto start = Clock::now();
        size_t sent = 0;
        auto sentAt = Clock::now() - std::chrono::seconds(1);
        ASSERT_TRUE(PollUntil(server, 3000, [&] {
            if (c.trickle && Clock::now() - sentAt >= std::chrono::milliseconds(100) &&
                sent < message.size()) {
                bad.Put(message.substr(sent++, 1));
                sentAt = Clock::now();
            }
            return Lines(lines, "cut off") > 0;
        }));
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        EXPECT_GE(took, c.limitMs - 50);
        EXPECT_EQ(1, Lines(lines, c.cut));
        EXPECT_EQ(1, Lines(lines, "cut off"));
        // The server closed it.
        EXPECT_TRUE(PollUntil(server, 1000, [&] { return Closed(bad.fd); }));
    }
    EXPECT_GE(IntOf(quiet.Ask(Msg().Message(kGetCoins), kCoins), 0, -1), 0);
}

// Connections from one address up to its cap; past it each is closed at once, said in one
// line for the burst; another address is still taken, and one leaving makes room again.
TEST(LobbyConnections, ConnectionsFromOneAddressAreCapped)
{
    CLobbyServer server;
    std::vector<std::string> lines;
    server.log = [&](const std::string& line) { lines.push_back(line); };
    CLobbyServer::Limits limits;
    limits.perAddress = 3;
    server.SetLimits(limits);
    ASSERT_TRUE(server.Start(0, 0));
    std::vector<int> held;
    for (int i = 0; i < 3; ++i) held.push_back(ConnectFrom(server.LobbyPort(), "127.0.0.5"));
    ASSERT_TRUE(PollUntil(server, 2000, [&] { return server.LobbyClients() == 3; }));
    std::vector<int> refused;
    for (int i = 0; i < 4; ++i) refused.push_back(ConnectFrom(server.LobbyPort(), "127.0.0.5"));
    for (int fd : refused) EXPECT_TRUE(PollUntil(server, 2000, [&] { return Closed(fd); }));
    EXPECT_EQ(3, server.LobbyClients());
    EXPECT_EQ(1, Lines(lines, "connections from 127.0.0.5 refused"));
    Raw other(server.LobbyPort(), &server);
    EXPECT_GT(Guest(other), 0);
    close(held[0]);
    ASSERT_TRUE(PollUntil(server, 2000, [&] { return server.LobbyClients() == 3; }));
    const int again = ConnectFrom(server.LobbyPort(), "127.0.0.5");
    ASSERT_TRUE(Put(again, kGuestLogin));
    std::string in;
    EXPECT_TRUE(PollUntil(server, 2000, [&] {
        char buffer[256];
        const ssize_t got = recv(again, buffer, sizeof buffer, 0);
        if (got > 0) in.append(buffer, got);
        return Whole(in) > 0;
    }));
    for (int fd : held) close(fd);
    for (int fd : refused) close(fd);
    close(again);
}

} // namespace
