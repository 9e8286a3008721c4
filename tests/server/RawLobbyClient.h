/*
 * Speaks the lobby protocol over a loopback TCP socket, so that tests control and see the exact
 * messages. Received octets gather in a buffer for each client; Whole finds where the first
 * message ends, Tag tells its kind, and Next takes messages off until the wanted one comes. Ask
 * joins a send to such a wait, and the register and login helpers are built from it. With an
 * in-process server, nothing is answered unless some client is pumping, and each client reads only
 * its own socket.
 */
#pragma once
// A raw client of the server for its tests: messages built octet by octet, each wait
// pumping the in-process server (when given) until a deadline; and the few exchanges
// several tests share.
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "server/LobbyFields.h"
#include "server/LobbyMessage.h"
#include "server/LobbyServer.h"

namespace lobbytest {

using Msg = CLobbyMessage;
using Clock = std::chrono::steady_clock;
using LobbyFields::IntOf;
using LobbyFields::StrOf;

// Message tags as they stand on the wire. Those up to 30 fit in the first octet; from 31 on they
// follow a 0xBF octet, the two forms that Tag tells apart.
enum : int {
    kLogin = 5,
    kLoginReply = 6,
    kMatchRequest = 7,
    kRoom = 12,
    kMatchResult = 15,
    kFollow = 21,
    kFollowNotice = 22,
    kNotification = 45,
    kGameReady = 46,
    kNameLogin = 57,
    kLoginChallenge = 58,
    kMatchEnd = 70,
    kRoomClosed = 71,
    kPlayerQuery = 74,
    kResults = 75,
    kGetCoins = 90,
    kCoins = 91,
    kPlayerState = 92,
    kShopGroups = 93,
    kShopItemsRequest = 96,
    kShopItems = 97,
    kSelectItem = 98,
    kGetIcons = 99,
    kIcon = 100,
    kBuyOptionsRequest = 102,
    kBuyOptions = 103,
    kBuyItem = 104,
    kBuyResponse = 105,
    kItemState = 106,
    kConfirmName = 107,
    kNameAck = 108,
    kConfirmEmail = 109,
    kEmailAck = 110,
    kGiftItems = 114,
    kBuyPlayerItems = 115,
    kGiftResponse = 116,
    kPlayerListRequest = 19,
    kPlayerList = 20,
    kGetImageAndLink = 51,
    kImageAndLink = 52,
    kImage = 85,
    kGameData = 13,
    kPlayerLeft = 72,
};

// Clears whatever an earlier run left under this name, so a server started on the folder finds no
// old data.
inline std::string Scratch(const char* name)
{
    const char* base = std::getenv("THORNET_SCRATCH");
    const std::string dir = std::string(base ? base : "/tmp") + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The low five bits hold the tag unless all are set, which means that the next octet holds it:
// 0xA5 gives 5, and 0xBF 0x39 gives 57. The message must not be empty; Next passes only whole
// ones.
inline int Tag(const std::string& m)
{
    const unsigned char first = static_cast<unsigned char>(m[0]);
    return first == 0xBF ? static_cast<unsigned char>(m[1]) : first & 0x1F;
}

// Size of the whole message at the front, 0 while incomplete.
inline size_t Whole(const std::string& s)
{
    // Index of the first length octet, after a tag of one or two octets.
    size_t pos = !s.empty() && static_cast<unsigned char>(s[0]) == 0xBF ? 2 : 1;
    if (s.size() <= pos) return 0;
    size_t length = static_cast<unsigned char>(s[pos++]);
    // With the high bit set, the low seven bits say how many length octets follow, highest first.
    // For BF 39 81 C8 one octet follows, the length is 200 and the whole message is 204 octets.
    if (length & 0x80) {
        const size_t count = length & 0x7F;
        // The length itself may still be arriving; without this check the loop would read past the
        // end.
        if (s.size() < pos + count) return 0;
        length = 0;
        for (size_t i = 0; i < count; ++i)
            length = (length << 8) | static_cast<unsigned char>(s[pos++]);
    }
    return s.size() >= pos + length ? pos + length : 0;
}

// A raw client; every wait pumps the in-process server (when given) until a deadline.
struct Raw {
    // Stays -1 when binding or connecting failed. Sends then report false and waits run out empty.
    int fd = -1;
    // Octets received but not yet taken; the end may be part of a message.
    std::string in;
    // Borrowed, so it must outlive this client.
    CLobbyServer* server = nullptr;

    // from: the loopback address it connects from (another host, as the server sees it).
    Raw(int port, CLobbyServer* s, const char* from = nullptr) : server(s)
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (from) {
            // The port stays zero, which lets the system pick one; only the address matters.
            sockaddr_in own{};
            own.sin_family = AF_INET;
            inet_pton(AF_INET, from, &own.sin_addr);
            if (bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) {
                close(fd);
                fd = -1;
                return;
            }
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            fd = -1;
        }
        // Set after connecting, so that connect itself still waits for its result, while later
        // reads return at once when nothing is there.
        if (fd >= 0) fcntl(fd, F_SETFL, O_NONBLOCK);
        // Gives the server a turn to take the new connection before the test goes on.
        Pump(20);
    }
    ~Raw()
    {
        if (fd >= 0) close(fd);
    }
    bool Put(const std::string& bytes)
    {
        // A partly sent message counts as a failure. MSG_NOSIGNAL turns a write to a closed
        // connection into an error instead of a signal that would end the test.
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
        // Buffered messages are looked through before the clock is checked, so one that is already
        // here is found even with a wait of 0. Messages passed over are gone for good, so a test
        // must wait for replies in the order they come.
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
        // A failed send is not reported here; it shows as an empty reply once the wait ends.
        Put(request);
        return CLobbyServer::FieldsOf(Next(tag));
    }
};

// Registers an account through the name check, then logs in with the response.
inline int Register(Raw& c, const std::string& name, const std::string& password)
{
    auto ack = c.Ask(Msg().Str(0, name).Message(kConfirmName), kNameAck);
    if (IntOf(ack, 0, -9) != 0) return -1;
    // The name reply carries the salt in field 1, and the response is the MD5 of the password
    // followed by that salt. The password itself is never sent.
    const std::string response = CLobbyServer::Md5Hex(password + StrOf(ack, 1));
    auto done = c.Ask(Msg()
                          .Str(0, name)
                          .Str(1, name + "@example.org")
                          .Str(2, response)
                          .Int(3, 0)
                          .Str(4, "")
                          .Str(5, "")
                          .Message(kConfirmEmail),
                      kEmailAck);
    return static_cast<int>(IntOf(done, 0, -9));
}

inline int Login(Raw& c, const std::string& name, const std::string& password)
{
    auto challenge = c.Ask(Msg().Str(0, name).Message(kNameLogin), kLoginChallenge);
    // Same digest as at registration, but the challenge has the salt in field 0.
    const std::string response = CLobbyServer::Md5Hex(password + StrOf(challenge, 0));
    auto reply = c.Ask(Msg().Str(0, name).Str(1, response).Int(2, 1).Str(3, "").Message(kLogin),
                       kLoginReply);
    return static_cast<int>(IntOf(reply, 0, -99));
}

// Each id becomes an integer element with tag 2, and all of them are wrapped in one element
// numbered n. A list for field 4 starts with 0xA4; n must stay below 31 to fit that octet.
inline std::string IdList(int n, const std::vector<int>& ids)
{
    std::string items;
    for (int id : ids)
        items +=
            std::string(1, '\x02') + Msg::Length(Msg::IntOctets(id).size()) + Msg::IntOctets(id);
    return std::string(1, static_cast<char>(0xA0 | n)) + Msg::Length(items.size()) + items;
}

// The game-ready message of a player for a room.
inline std::string Ready(int64_t room, int player)
{
    return Msg()
        .Int(0, 1)
        .Int(1, room)
        .Int(2, 2)
        .Int(3, 0)
        .Int(4, player)
        .Int(5, 4545)
        .Str(6, "2.05")
        .Message(kGameReady);
}

// A match result message: the winner first.
inline std::string Result(int64_t room, int winner, int loser)
{
    Msg m;
    m.Int(0, room).Int(1, 4545).Int(2, 0);
    // The lists are joined in by hand between fields 2 and 5, which keeps the fields in rising
    // order. The places 1 and 2 match the ids by position, so the winner is first in both lists.
    std::string content = m.Content() + IdList(3, {winner, loser}) + IdList(4, {1, 2});
    content += Msg().Int(5, 0).Content();
    // Tag 15 fits the one-octet form, giving 0xAF.
    return std::string(1, static_cast<char>(0xA0 | kMatchResult)) + Msg::Length(content.size()) +
           content;
}

// Sends the login at once, with no challenge asked for first, and returns the first field of the
// reply.
inline int Guest(Raw& c)
{
    auto reply =
        c.Ask(Msg().Str(0, "guest").Str(1, "1").Int(2, 1).Str(3, "").Message(kLogin), kLoginReply);
    return static_cast<int>(IntOf(reply, 0, -1));
}

} // namespace lobbytest
