// The server against raw clients on loopback: accounts, a match with its results and a
// rematch, a restart that keeps what was stored, kills at any moment, and clients that
// misbehave without stopping it serving the others.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/runtime/TorvelTypes.h"
#include "server/QuorTestFields.h"
#include "server/QuorTestMessage.h"
#include "server/QuorTestServer.h"

namespace {

using Msg = CQuorTestMessage;
using Clock = std::chrono::steady_clock;
using QuorTestFields::IntOf;
using QuorTestFields::StrOf;

enum : int {
    kLogin = 5, kLoginReply = 6, kMatchRequest = 7, kRoom = 12, kMatchResult = 15,
    kFollow = 21, kFollowNotice = 22, kGameReady = 46, kNameLogin = 57, kLoginChallenge = 58,
    kMatchEnd = 70, kRoomClosed = 71, kPlayerQuery = 74, kResults = 75, kGetCoins = 90,
    kCoins = 91, kConfirmName = 107, kNameAck = 108, kConfirmEmail = 109, kEmailAck = 110,
};

std::string Scratch(const char* name)
{
    const char* base = std::getenv("THORNET_SCRATCH");
    const std::string dir = std::string(base ? base : "/tmp") + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

int Tag(const std::string& m)
{
    const unsigned char first = static_cast<unsigned char>(m[0]);
    return first == 0xBF ? static_cast<unsigned char>(m[1]) : first & 0x1F;
}

// Size of the whole message at the front, 0 while incomplete.
size_t Whole(const std::string& s)
{
    size_t pos = !s.empty() && static_cast<unsigned char>(s[0]) == 0xBF ? 2 : 1;
    if (s.size() <= pos) return 0;
    size_t length = static_cast<unsigned char>(s[pos++]);
    if (length & 0x80) {
        const size_t count = length & 0x7F;
        if (s.size() < pos + count) return 0;
        length = 0;
        for (size_t i = 0; i < count; ++i) length = (length << 8) | static_cast<unsigned char>(s[pos++]);
    }
    return s.size() >= pos + length ? pos + length : 0;
}

// A raw client; every wait pumps the in-process server (when given) until a deadline.
struct Raw {
    int fd = -1;
    std::string in;
    CQuorTestServer* server = nullptr;

    Raw(int port, CQuorTestServer* s) : server(s)
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            fd = -1;
        }
        if (fd >= 0) fcntl(fd, F_SETFL, O_NONBLOCK);
        Pump(20);
    }
    ~Raw()
    {
        if (fd >= 0) close(fd);
    }
    bool Put(const std::string& bytes)
    {
        return fd >= 0 && send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                              static_cast<ssize_t>(bytes.size());
    }
    void Pump(int ms)
    {
        if (server)
            server->Poll(ms);
        else
            usleep(static_cast<useconds_t>(ms) * 1000);
        char buffer[65536];
        ssize_t got;
        while (fd >= 0 && (got = recv(fd, buffer, sizeof buffer, 0)) > 0) in.append(buffer, got);
    }
    // The next message of this tag (others are passed over), or empty after the deadline.
    std::string Next(int tag, int ms = 3000)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            while (size_t n = Whole(in)) {
                std::string m = in.substr(0, n);
                in.erase(0, n);
                if (Tag(m) == tag) return m;
            }
            if (Clock::now() > end) return "";
            Pump(5);
        }
    }
    std::map<int, std::string> Ask(const std::string& request, int tag)
    {
        Put(request);
        return CQuorTestServer::FieldsOf(Next(tag));
    }
};

// Registers an account through the name check, then logs in with the response.
int Register(Raw& c, const std::string& name, const std::string& password)
{
    auto ack = c.Ask(Msg().Str(0, name).Message(kConfirmName), kNameAck);
    if (IntOf(ack, 0, -9) != 0) return -1;
    const std::string response = CQuorTestServer::Md5Hex(password + StrOf(ack, 1));
    auto done = c.Ask(Msg().Str(0, name).Str(1, name + "@example.org").Str(2, response).Int(3, 0)
                          .Str(4, "").Str(5, "").Message(kConfirmEmail),
                      kEmailAck);
    return static_cast<int>(IntOf(done, 0, -9));
}

int Login(Raw& c, const std::string& name, const std::string& password)
{
    auto challenge = c.Ask(Msg().Str(0, name).Message(kNameLogin), kLoginChallenge);
    const std::string response = CQuorTestServer::Md5Hex(password + StrOf(challenge, 0));
    auto reply = c.Ask(Msg().Str(0, name).Str(1, response).Int(2, 1).Str(3, "").Message(kLogin),
                       kLoginReply);
    return static_cast<int>(IntOf(reply, 0, -99));
}

std::string IdList(int n, const std::vector<int>& ids)
{
    std::string items;
    for (int id : ids) items += std::string(1, '\x02') + Msg::Length(Msg::IntOctets(id).size()) + Msg::IntOctets(id);
    return std::string(1, static_cast<char>(0xA0 | n)) + Msg::Length(items.size()) + items;
}

// The game-ready message of a player for a room.
std::string Ready(int64_t room, int player)
{
    return Msg().Int(0, 1).Int(1, room).Int(2, 2).Int(3, 0).Int(4, player).Int(5, 4545)
        .Str(6, "2.05").Message(kGameReady);
}

// A match result message: the winner first.
std::string Result(int64_t room, int winner, int loser)
{
    Msg m;
    m.Int(0, room).Int(1, 4545).Int(2, 0);
    std::string content = m.Content() + IdList(3, {winner, loser}) + IdList(4, {1, 2});
    content += Msg().Int(5, 0).Content();
    return std::string(1, static_cast<char>(0xA0 | kMatchResult)) + Msg::Length(content.size()) +
           content;
}

TEST(LobbyServer, AMatchIsKeptForBothARematchStartsAgainAndARestartKeepsIt)
{
    const std::string dir = Scratch("server-match");
    int annId = 0, boId = 0;
    {
        CQuorTestServer server;
        server.shop.coins = 250;
        ASSERT_EQ(TE_OK, server.OpenStore(dir + "/lobby.db"));
        ASSERT_TRUE(server.Start(0, 0));
        Raw ann(server.LobbyPort(), &server), bo(server.LobbyPort(), &server);
        ASSERT_EQ(0, Register(ann, "Ann", "pw-a"));
        ASSERT_EQ(0, Register(bo, "Bo", "pw-b"));
        annId = Login(ann, "Ann", "pw-a");
        boId = Login(bo, "Bo", "pw-b");
        ASSERT_GT(annId, 0);
        ASSERT_GT(boId, 0);
        auto follow = ann.Ask(Msg().Int(0, boId).Int(1, annId).Int(2, 1).Int(3, 0).Str(4, "")
                                  .Message(kFollow),
                              kFollowNotice);
        EXPECT_EQ(boId, IntOf(follow, 0));

        ann.Put(Msg().Int(0, 4545).Int(1, 1).Int(2, 2).Message(kMatchRequest));
        bo.Put(Msg().Int(0, 4545).Int(1, 1).Int(2, 2).Message(kMatchRequest));
        const int64_t room = IntOf(CQuorTestServer::FieldsOf(ann.Next(kRoom)), 0, -1);
        ASSERT_GT(room, 0);
        Raw annGame(server.GamePort(), &server), boGame(server.GamePort(), &server);
        // A game connection that names someone else's seat is turned away.
        Raw intruder(server.GamePort(), &server);
        intruder.Put(Ready(room, 4242));
        annGame.Put(Ready(room, annId));
        boGame.Put(Ready(room, boId));
        ASSERT_FALSE(annGame.Next(kRoom).empty());
        ASSERT_FALSE(boGame.Next(kRoom).empty());
        annGame.Put(Result(room, annId, boId));
        boGame.Put(Result(room, annId, boId));
        // Both ask for a rematch: the second match starts on both.
        annGame.Put(Msg().Int(0, room).Int(1, 1).Int(4, 1).Message(kMatchEnd));
        boGame.Put(Msg().Int(0, room).Int(1, 1).Int(4, 1).Message(kMatchEnd));
        ASSERT_FALSE(annGame.Next(kRoom).empty());
        ASSERT_FALSE(boGame.Next(kRoom).empty());
        annGame.Put(Result(room, boId, annId));
        boGame.Put(Result(room, boId, annId));
        boGame.Put(Result(room, boId, annId)); // a second report of one match counts once
        // Bo leaves: Ann hears that the room closed.
        boGame.Put(Msg().Int(0, room).Int(1, 0).Int(4, 1).Message(kMatchEnd));
        EXPECT_FALSE(ann.Next(kRoomClosed).empty());
        EXPECT_EQ(server.Store().Results(annId, 10).size(), 2u);
    }
    CQuorTestServer again;
    ASSERT_EQ(TE_OK, again.OpenStore(dir + "/lobby.db"));
    ASSERT_TRUE(again.Start(0, 0));
    Raw ann(again.LobbyPort(), &again);
    ASSERT_EQ(annId, Login(ann, "Ann", "pw-a"));
    EXPECT_NE(annId, Login(ann, "Ann", "wrong"));
    auto coins = ann.Ask(Msg().Message(kGetCoins), kCoins);
    EXPECT_EQ(250, IntOf(coins, 0));
    ann.Put(Msg().Int(0, 4545).Int(1, 6).Message(kPlayerQuery));
    const std::string results = ann.Next(kResults);
    ASSERT_FALSE(results.empty());
    EXPECT_NE(std::string::npos, results.find("Bo"));
    EXPECT_TRUE(again.Follows(annId, boId));
    const CLobbyStore::Record record = again.Store().RecordOf(boId);
    EXPECT_EQ(1, record.wins);
    EXPECT_EQ(1, record.losses);
    EXPECT_FALSE(again.Store().Achievements(boId).empty());
}

// A server in a child process on a file store, killed with SIGKILL at a random moment
// while a client writes; the parent checks the file after every kill.
TEST(LobbyServer, KillNineAtAnyMomentLeavesASoundStore)
{
    const std::string dir = Scratch("server-kill");
    const std::string file = dir + "/lobby.db";
    std::srand(7);
    int lastGuest = 0;
    for (int round = 0; round < 12; ++round) {
        int pipefd[2];
        ASSERT_EQ(0, pipe(pipefd));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipefd[0]);
            CQuorTestServer server;
            if (server.OpenStore(file) != TE_OK || !server.Start(0, 0)) _exit(3);
            const int port = server.LobbyPort();
            if (write(pipefd[1], &port, sizeof port) != sizeof port) _exit(4);
            for (;;) server.Poll(100);
        }
        close(pipefd[1]);
        int port = 0;
        ASSERT_EQ(static_cast<ssize_t>(sizeof port), read(pipefd[0], &port, sizeof port));
        close(pipefd[0]);
        Raw client(port, nullptr);
        const auto killAt = Clock::now() + std::chrono::milliseconds(20 + std::rand() % 150);
        int seen = 0;
        while (Clock::now() < killAt) {
            auto reply = client.Ask(Msg().Str(0, "guest").Str(1, "1").Int(2, 1).Str(3, "")
                                        .Message(kLogin),
                                    kLoginReply);
            const int id = static_cast<int>(IntOf(reply, 0, -1));
            if (id > 0) {
                EXPECT_GT(id, lastGuest) << "a guest number was given twice";
                seen = id;
            }
            client.Put(Msg().Int(0, 1001).Int(1, id).Int(2, 1).Int(3, round % 2).Str(4, "")
                           .Message(kFollow));
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        CLobbyStore check;
        ASSERT_EQ(TE_OK, check.Open(file)) << "round " << round;
        EXPECT_EQ("ok", check.IntegrityCheck()) << "round " << round;
        CLobbyStore::Player last;
        // Every answered login was kept; at most the one in flight is lost.
        if (seen > 0) {
            EXPECT_EQ(TE_OK, check.FindPlayer(seen, &last)) << "round " << round;
            lastGuest = seen;
        }
    }
    EXPECT_GT(lastGuest, 1001);
}

} // namespace
