// The server against raw clients on loopback: accounts, a match with its results and a
// rematch, a restart that keeps what was stored, kills at any moment, and clients that
// misbehave without stopping it serving the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/runtime/TorvelTypes.h"
#include "tests/server/RawLobbyClient.h"

namespace {

using namespace lobbytest;

TEST(LobbyServer, AMatchIsKeptForBothARematchStartsAgainAndARestartKeepsIt)
{
    const std::string dir = Scratch("server-match");
    int annId = 0, boId = 0;
    {
        CLobbyServer server;
        server.shop.coins = 250;
        ASSERT_EQ(TE_OK, server.OpenStore(dir + "/lobby.db"));
        ASSERT_TRUE(server.Start(0, 0));
        Raw ann(server.LobbyPort(), &server), bo(server.LobbyPort(), &server);
        ASSERT_EQ(0, Register(ann, "Anna", "pw-a"));
        ASSERT_EQ(0, Register(bo, "Bobo", "pw-b"));
        annId = Login(ann, "Anna", "pw-a");
        boId = Login(bo, "Bobo", "pw-b");
        ASSERT_GT(annId, 0);
        ASSERT_GT(boId, 0);
        auto follow = ann.Ask(
            Msg().Int(0, boId).Int(1, annId).Int(2, 1).Int(3, 0).Str(4, "").Message(kFollow),
            kFollowNotice);
        EXPECT_EQ(boId, IntOf(follow, 0));

        ann.Put(Msg().Int(0, 4545).Int(1, 1).Int(2, 2).Message(kMatchRequest));
        bo.Put(Msg().Int(0, 4545).Int(1, 1).Int(2, 2).Message(kMatchRequest));
        const int64_t room = IntOf(CLobbyServer::FieldsOf(ann.Next(kRoom)), 0, -1);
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
    CLobbyServer again;
    ASSERT_EQ(TE_OK, again.OpenStore(dir + "/lobby.db"));
    ASSERT_TRUE(again.Start(0, 0));
    Raw ann(again.LobbyPort(), &again);
    ASSERT_EQ(annId, Login(ann, "Anna", "pw-a"));
    EXPECT_NE(annId, Login(ann, "Anna", "wrong"));
    auto coins = ann.Ask(Msg().Message(kGetCoins), kCoins);
    EXPECT_EQ(250, IntOf(coins, 0));
    ann.Put(Msg().Int(0, 4545).Int(1, 6).Message(kPlayerQuery));
    const std::string results = ann.Next(kResults);
    ASSERT_FALSE(results.empty());
    EXPECT_NE(std::string::npos, results.find("Bobo"));
    EXPECT_TRUE(again.Follows(annId, boId));
    const CLobbyStore::Record record = again.Store().RecordOf(boId);
    EXPECT_EQ(1, record.wins);
    EXPECT_EQ(1, record.losses);
    EXPECT_FALSE(again.Store().Achievements(boId).empty());
    // The players page shows Bo, online again, with the figures the store kept.
    Raw bo(again.LobbyPort(), &again);
    ASSERT_EQ(boId, Login(bo, "Bobo", "pw-b"));
    const std::string records = StrOf(
        ann.Ask(Msg().Int(0, 0).Int(1, 0).Int(2, 20).Message(kPlayerListRequest), kPlayerList), 3);
    ASSERT_GT(records.size(), 2u);
    ASSERT_EQ('\x30', records[0]);
    const std::string first = records.substr(2, static_cast<unsigned char>(records[1]));
    auto bos = CLobbyServer::FieldsOf(std::string(1, '\xA0') + Msg::Length(first.size()) + first);
    EXPECT_EQ(boId, IntOf(bos, 0));
    EXPECT_EQ(1, IntOf(bos, 8)) << "wins";
    EXPECT_EQ(1, IntOf(bos, 9)) << "losses";
    EXPECT_EQ(1, IntOf(bos, 11)) << "followers";
}

// The records of a player list's list element, each as the fields of one record.
std::vector<std::map<int, std::string>> Records(const std::string& list)
{
    std::vector<std::map<int, std::string>> out;
    size_t at = 0;
    while (at + 2 <= list.size() && list[at] == '\x30') {
        size_t length = static_cast<unsigned char>(list[at + 1]);
        size_t head = 2;
        if (length & 0x80) {
            const size_t octets = length & 0x7F;
            length = 0;
            for (size_t i = 0; i < octets && at + 2 + i < list.size(); ++i)
                length = length << 8 | static_cast<unsigned char>(list[at + 2 + i]);
            head += octets;
        }
        if (at + head + length > list.size()) break;
        const std::string body = list.substr(at + head, length);
        out.push_back(
            CLobbyServer::FieldsOf(std::string(1, '\xA0') + Msg::Length(body.size()) + body));
        at += head + length;
    }
    return out;
}

// The room's player card is filled from the asker's own relation to each player and the
// store's figures, as the players page is: a followed player is not offered Follow again.
TEST(LobbyServer, TheRoomsPlayerRecordsCarryTheFollowAndTheFigures)
{
    const std::string dir = Scratch("server-room-card");
    CLobbyServer server;
    ASSERT_EQ(TE_OK, server.OpenStore(dir + "/lobby.db"));
    ASSERT_TRUE(server.Start(0, 0));
    Raw ann(server.LobbyPort(), &server), bo(server.LobbyPort(), &server);
    ASSERT_EQ(0, Register(ann, "Anna", "pw-a"));
    ASSERT_EQ(0, Register(bo, "Bobo", "pw-b"));
    const int annId = Login(ann, "Anna", "pw-a");
    const int boId = Login(bo, "Bobo", "pw-b");
    ASSERT_GT(annId, 0);
    ASSERT_GT(boId, 0);
    ann.Ask(Msg().Int(0, boId).Int(1, annId).Int(2, 1).Int(3, 0).Str(4, "").Message(kFollow),
            kFollowNotice);
    // A match between them, so that the store holds a result for each.
    auto meet = [&] {
        ann.Put(Msg().Int(0, 4545).Int(1, 1).Int(2, 2).Message(kMatchRequest));
        bo.Put(Msg().Int(0, 4545).Int(1, 1).Int(2, 2).Message(kMatchRequest));
        return IntOf(CLobbyServer::FieldsOf(ann.Next(kRoom)), 0, -1);
    };
    const int64_t room = meet();
    ASSERT_GT(room, 0);
    Raw annGame(server.GamePort(), &server), boGame(server.GamePort(), &server);
    annGame.Put(Ready(room, annId));
    boGame.Put(Ready(room, boId));
    ASSERT_FALSE(annGame.Next(kRoom).empty());
    ASSERT_FALSE(boGame.Next(kRoom).empty());
    annGame.Put(Result(room, annId, boId));
    boGame.Put(Result(room, annId, boId));
    // The results come in on the game connections; the store has them within moments.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.Store().RecordOf(boId).losses < 1 && std::chrono::steady_clock::now() < deadline)
        ann.Ask(Msg().Message(kGetCoins), kCoins);
    ASSERT_EQ(1, server.Store().RecordOf(boId).losses);

    const auto records = [&](Raw& asker) {
        constexpr int kChatAvatarsRequest = 18;
        asker.Put(Msg().Int(0, 256).Message(kChatAvatarsRequest));
        return Records(StrOf(CLobbyServer::FieldsOf(asker.Next(kPlayerList)), 3));
    };
    std::map<int, std::map<int, std::string>> seenByAnn;
    for (const auto& r : records(ann)) seenByAnn[static_cast<int>(IntOf(r, 0))] = r;
    ASSERT_EQ(1u, seenByAnn.count(boId));
    const auto& boCard = seenByAnn[boId];
    EXPECT_EQ(0x10, IntOf(boCard, 5) & 0x10) << "Bo, whom Ann follows, is offered Follow";
    EXPECT_EQ(0, IntOf(boCard, 8)) << "wins";
    EXPECT_EQ(1, IntOf(boCard, 9)) << "losses";
    EXPECT_EQ(1, IntOf(boCard, 11)) << "followers";
    EXPECT_EQ(0, IntOf(boCard, 12)) << "followed";
    EXPECT_EQ(1, IntOf(seenByAnn[annId], 8)) << "Ann's own wins";
    EXPECT_EQ(1, IntOf(seenByAnn[annId], 12)) << "the one player Ann follows";
    // Bo follows nobody: Ann's card offers Bo the Follow.
    for (const auto& r : records(bo)) {
        if (IntOf(r, 0) != annId) continue;
        EXPECT_EQ(0, IntOf(r, 5) & 0x10);
    }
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
            CLobbyServer server;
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
            auto reply =
                client.Ask(Msg().Str(0, "guest").Str(1, "1").Int(2, 1).Str(3, "").Message(kLogin),
                           kLoginReply);
            const int id = static_cast<int>(IntOf(reply, 0, -1));
            if (id > 0) {
                EXPECT_GT(id, lastGuest) << "a guest number was given twice";
                seen = id;
            }
            client.Put(Msg()
                           .Int(0, 1001)
                           .Int(1, id)
                           .Int(2, 1)
                           .Int(3, round % 2)
                           .Str(4, "")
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

// Each kind of bad client in turn beside a good one, who is answered all along; the bad
// ones that cannot be served are cut off with a line of their own.
TEST(LobbyServer, MisbehavingClientsNeverStopItServingTheOthers)
{
    CLobbyServer server;
    std::vector<std::string> lines;
    server.log = [&](const std::string& line) { lines.push_back(line); };
    server.SetTheme("big", std::string(1024 * 1024, 'x'));
    // A client that reads nothing is given up on in a fraction of a second here.
    CLobbyServer::Limits limits;
    limits.stallMs = 300;
    server.SetLimits(limits);
    ASSERT_TRUE(server.Start(0, 0));
    Raw good(server.LobbyPort(), &server);
    ASSERT_GT(Guest(good), 0);
    const std::string login =
        Msg().Str(0, "guest").Str(1, "1").Int(2, 1).Str(3, "").Message(kLogin);
    struct Case {
        const char* what;
        std::string bytes;
        const char* cut; // the log line's words, or null when it stays connected
    };
    std::string flood;
    for (int i = 0; i < 20000; ++i) flood += Msg().Int(0, -1).Message(44);
    std::string hoard;
    for (int i = 0; i < 40; ++i) hoard += Msg().Str(0, "").Message(32);
    const Case cases[] = {
        {"malformed length", "\xA5\x85\x01\x02\x03\x04\x05", "cannot be a message"},
        {"oversized", std::string("\xBF\x13\x83\x10\x00\x00") + std::string(1000, 'a'),
         "cannot be a message"},
        {"silent", "", nullptr},
        {"half a message, then silence", login.substr(0, login.size() / 2), nullptr},
        {"one byte at a time", login, nullptr},
        {"flood", flood, "floods"},
        {"reads nothing", hoard, "reads nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        Raw bad(server.LobbyPort(), &server);
        if (std::string(c.what) == "one byte at a time") {
            for (char b : c.bytes) {
                bad.Put(std::string(1, b));
                bad.Pump(1);
            }
            EXPECT_GT(IntOf(CLobbyServer::FieldsOf(bad.Next(kLoginReply)), 0, -1), 0);
        } else if (std::string(c.what) == "reads nothing") {
            // Never reads: the answers pile up until the server gives up on it.
            bad.Put(c.bytes);
        } else {
            bad.Put(c.bytes);
        }
        for (int i = 0; i < 20; ++i) server.Poll(5);
        // A cut comes within its limit.
        const auto cutBy = Clock::now() + std::chrono::seconds(3);
        auto cut = [&] {
            return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("cut off") != std::string::npos;
            });
        };
        while (c.cut && !cut() && Clock::now() < cutBy) server.Poll(5);
        EXPECT_EQ(Guest(good) > 0, true);
        EXPECT_GE(IntOf(good.Ask(Msg().Message(kGetCoins), kCoins), 0, -1), 0);
        // A cut is said in exactly one line.
        int cuts = 0;
        for (const std::string& line : lines) cuts += line.find("cut off") != std::string::npos;
        EXPECT_EQ(c.cut != nullptr ? 1 : 0, cuts);
        if (c.cut) {
            bool named = false;
            for (const std::string& line : lines) named |= line.find(c.cut) != std::string::npos;
            EXPECT_TRUE(named) << c.cut;
        }
    }
}

// A burst of connects, as when many clients come back at once: the kernel holds them all
// for the server (no connect waits for a retry, which comes after a second), and one pass
// takes every one of them; each is then answered.
TEST(LobbyServer, ABurstOfConnectsIsTakenInOnePassAndAnswered)
{
    CLobbyServer server;
    server.SetRecording(false);
    const int kClients = 300;
    // All from one address here, as many clients behind one router.
    CLobbyServer::Limits limits;
    limits.perAddress = kClients;
    server.SetLimits(limits);
    ASSERT_TRUE(server.Start(0, 0));
    std::vector<int> fds;
    for (int i = 0; i < kClients; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(server.LobbyPort()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int done = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ASSERT_TRUE(done == 0 || errno == EINPROGRESS) << std::strerror(errno);
    }
    // Every connect completes well before the first retry would.
    const auto deadline = Clock::now() + std::chrono::milliseconds(800);
    int connected = 0;
    while (connected < kClients && Clock::now() < deadline) {
        std::vector<pollfd> waiting;
        for (int fd : fds) waiting.push_back({fd, POLLOUT, 0});
        poll(waiting.data(), waiting.size(), 10);
        connected = 0;
        for (const pollfd& p : waiting) connected += (p.revents & POLLOUT) != 0;
    }
    ASSERT_EQ(kClients, connected);
    server.Poll(0);
    EXPECT_EQ(kClients, server.LobbyClients());
    const std::string connect = Msg().Str(0, "burst").Message(0);
    for (int fd : fds)
        ASSERT_EQ(ssize_t(connect.size()), send(fd, connect.data(), connect.size(), MSG_NOSIGNAL));
    int answered = 0;
    std::vector<bool> heard(fds.size(), false);
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (answered < kClients && Clock::now() < end) {
        server.Poll(5);
        for (size_t i = 0; i < fds.size(); ++i) {
            char b[256];
            if (!heard[i] && recv(fds[i], b, sizeof b, 0) > 0) heard[i] = true, ++answered;
        }
    }
    EXPECT_EQ(kClients, answered);
    for (int fd : fds) close(fd);
}

} // namespace
