// The local platform server under load, as a program of its own (ServerChild: a child
// process, so its memory and its share of a core are its own), with its store in a file,
// the built platform content and its log. Simulated clients on loopback, each from an
// address of its own, log in as guests, pair up for matches and then keep one request in
// flight each (answered at once, or at a player's pace of one every 100 ms, the first ones
// spread over one pace), a realistic mix: player-list pages with their pictures, the shop's
// items and icons, coins, purchases, a reported result and the results page, room chat
// lines and game data relayed to the opponent, keep-alives. Beside 100 such clients there
// may be slow ones (16 KB/s) or ones that never read, each asking for the data pack's
// chunks far faster than it takes them. Last, connections that each hold half of the
// longest message a client may send before login. Printed: the good clients' answers per
// second, their answer time at the median and the 99th percentile, the longest one (the
// longest pause), the requests never answered, the login times, the bad clients the
// server cut off, the server's resident memory at its peak, and the share of a core the
// server and the clients took and waited for while measured, with the server's CPU time
// per answer. THORNET_BENCH_NO_LISTS=1 leaves the list pages out of the mix (keep-alives
// in their place), to tell their cost from the rest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/server/ServerChild.h"
#include "bench/support/BenchRatio.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/network/QuorMessageTags.h"
#include "server/LobbyFields.h"
#include "server/LobbyMessage.h"
#include "server/LobbyServer.h"

namespace {

using Msg = CLobbyMessage;
using Clock = std::chrono::steady_clock;

constexpr auto kSetupLimit = std::chrono::seconds(60);
constexpr auto kSteady = std::chrono::milliseconds(3000);
constexpr auto kSteadyBeside = std::chrono::milliseconds(8000);
constexpr int kGlobalList = 0;
constexpr int kAskAnswer = -1;
constexpr int kPageSize = 20;
constexpr int kGoodBesideBad = 100;
// A slow client takes this much every 100 ms: 16 KB a second.
constexpr size_t kSlowBite = 1638;
// A bad client asks for this many 16 KB chunks of the content's data pack every 200 ms:
// 1,000 a second, within the flood limit, 16 MB a second it will not take.
constexpr int kBadBatch = 200;
constexpr int kDataPack = 1;
constexpr int kChunk = 16384;
constexpr int kCoinsOrGroups = -2;
constexpr int kPlayerPaceMs = 100;
constexpr int kChatText = 2;
// A request of a good client still unanswered this long after the run counts as lost.
constexpr auto kLost = std::chrono::seconds(1);

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One message cut from the stream at offset at: 0 while it is incomplete, -1 when it
// cannot be a message of the protocol.
int CutMessage(const std::string& in, size_t at, int* tag, size_t* size)
{
    const size_t begin = at;
    if (in.size() < at + 2) return 0;
    *tag = static_cast<unsigned char>(in[at++]) & 0x1F;
    if (*tag == 0x1F) *tag = static_cast<unsigned char>(in[at++]);
    if (in.size() <= at) return 0;
    size_t length = static_cast<unsigned char>(in[at++]);
    if (length & 0x80) {
        const size_t octets = length & 0x7F;
        if (octets == 0 || octets > 4) return -1;
        if (in.size() < at + octets) return 0;
        length = 0;
        for (size_t i = 0; i < octets; ++i)
            length = (length << 8) | static_cast<unsigned char>(in[at++]);
    }
    if (in.size() < at + length) return 0;
    *size = at + length - begin;
    return 1;
}

// A list element of integers, as the client sends ids.
std::string IdList(int n, const std::vector<int>& ids)
{
    std::string items;
    for (int id : ids) {
        const std::string v = Msg::IntOctets(id);
        items += std::string(1, '\x02') + Msg::Length(v.size()) + v;
    }
    return std::string(1, static_cast<char>(0xA0 | n)) + Msg::Length(items.size()) + items;
}

// Whether the server has closed (or reset) the connection, whatever it left unread.
bool ClosedByServer(int fd)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
           info.tcpi_state != TCP_ESTABLISHED;
}

// Client i's own loopback address (the server caps connections per address).
in_addr_t AddressOf(int block, size_t i)
{
    return htonl((127u << 24) | (static_cast<uint32_t>(block) << 16) |
                 (static_cast<uint32_t>(i / 250) << 8) | static_cast<uint32_t>(i % 250 + 1));
}

int ConnectTo(int port, in_addr_t from)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = from;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
         errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The steady phase's cycle of requests of a good client, one in flight.
enum Step {
    kList,
    kShopItems,
    kIcons,
    kCoins,
    kBuy,
    kResults,
    kChat,
    kGameData,
    kKeepAlive,
    kListAgain,
    kSteps
};
enum class Kind { kGood, kSlow, kNever };

struct Link {
    int fd = -1;
    std::string in, out;
    bool writing = false;
};

struct SimClient {
    Kind kind = Kind::kGood;
    Link lobby, game;
    int playerId = -1;
    int64_t room = 0;
    bool started = false;
    bool dead = false; // the server closed it
    bool waiting = false;
    int awaited = -1; // the tag that answers the request in flight
    Clock::time_point sentAt, nextBite, nextBatch, nextAsk;
    int step = kList;
    uint32_t sequence = 0;
};

class LoadRun {
public:
    LoadRun(const ServerChild& server, int good, int slow, int never, std::vector<int> items,
            int paceMs)
        : m_server(server), m_items(std::move(items)), m_pace(std::chrono::milliseconds(paceMs))
    {
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        m_clients.resize(static_cast<size_t>(good + slow + never));
        for (size_t i = 0; i < m_clients.size(); ++i)
            m_clients[i].kind = i < static_cast<size_t>(good)          ? Kind::kGood
                                : i < static_cast<size_t>(good + slow) ? Kind::kSlow
                                                                       : Kind::kNever;
        m_good = static_cast<size_t>(good);
    }
    ~LoadRun()
    {
        for (SimClient& c : m_clients)
            for (Link* l : {&c.lobby, &c.game})
                if (l->fd >= 0) ::close(l->fd);
        ::close(m_epoll);
    }

    bool Setup(std::string* error);
    bool Run(std::string* error);

    size_t Answers() const { return m_times.size(); }
    double Seconds() const { return m_seconds; }
    static double Percentile(std::vector<double>& times, double p)
    {
        if (times.empty()) return 0;
        const size_t at = std::min(times.size() - 1, static_cast<size_t>(p * times.size()));
        std::nth_element(times.begin(), times.begin() + static_cast<long>(at), times.end());
        return times[at];
    }
    std::vector<double>& Times() { return m_times; }
    std::vector<double>& LoginTimes() { return m_logins; }
    // Good clients whose request in flight has waited past kLost: an answer that never came
    // is no answer time at all, so it is told apart.
    int Lost() const
    {
        int n = 0;
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < m_good; ++i)
            n += m_clients[i].waiting && now - m_clients[i].sentAt > kLost;
        return n;
    }
    int BadCut() const
    {
        int n = 0;
        for (size_t i = m_good; i < m_clients.size(); ++i) n += m_clients[i].dead;
        return n;
    }

private:
    bool Open(size_t index, bool game);
    bool Pump(int timeoutMs, std::string* error);
    void Flush(size_t index, bool game);
    bool Read(size_t index, bool game, std::string* error);
    void OnMessage(size_t index, bool game, int tag, const std::string& message);
    void Answered(SimClient& c);
    void Send(size_t index, bool game, const std::string& bytes);
    void SendNext(size_t index);
    void Misbehave(size_t index, Clock::time_point now);
    template <typename Done>
    bool Until(Done done, const char* what, std::string* error);

    const ServerChild& m_server;
    std::vector<int> m_items;
    Clock::duration m_pace; // between an answer and the next request
    std::vector<SimClient> m_clients;
    size_t m_good = 0;
    int m_epoll = -1;
    bool m_measuring = false;
    std::vector<double> m_times, m_logins; // milliseconds
    double m_seconds = 0;
};

bool LoadRun::Open(size_t index, bool game)
{
    SimClient& c = m_clients[index];
    Link& l = game ? c.game : c.lobby;
    l.fd = ConnectTo(game ? m_server.gamePort : m_server.lobbyPort, AddressOf(1, index));
    if (l.fd < 0) return false;
    if (c.kind == Kind::kGood) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = index * 2 + (game ? 1 : 0);
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, l.fd, &event);
    }
    return true;
}

void LoadRun::Flush(size_t index, bool game)
{
    SimClient& c = m_clients[index];
    Link& l = game ? c.game : c.lobby;
    while (!l.out.empty() && !c.dead) {
        const ssize_t n = ::send(l.fd, l.out.data(), l.out.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN) c.dead = true;
            break;
        }
        l.out.erase(0, static_cast<size_t>(n));
    }
    // What does not go at once goes when the socket takes it.
    const bool writing = !l.out.empty() && !c.dead;
    if (writing != l.writing && c.kind == Kind::kGood) {
        epoll_event event{};
        event.events = EPOLLIN | (writing ? EPOLLOUT : 0u);
        event.data.u64 = index * 2 + (game ? 1 : 0);
        ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, l.fd, &event);
    }
    l.writing = writing;
}

void LoadRun::Send(size_t index, bool game, const std::string& bytes)
{
    SimClient& c = m_clients[index];
    (game ? c.game : c.lobby).out += bytes;
    Flush(index, game);
}

bool LoadRun::Read(size_t index, bool game, std::string* error)
{
    SimClient& c = m_clients[index];
    Link& l = game ? c.game : c.lobby;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(l.fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            *error = "the server closed good client " + std::to_string(index);
            return false;
        }
        if (n < 0) break;
        l.in.append(buffer, static_cast<size_t>(n));
    }
    size_t at = 0;
    for (;;) {
        int tag = 0;
        size_t size = 0;
        const int cut = CutMessage(l.in, at, &tag, &size);
        if (cut < 0) return *error = "a message the protocol does not know", false;
        if (cut == 0) break;
        OnMessage(index, game, tag, l.in.substr(at, size));
        at += size;
    }
    l.in.erase(0, at);
    return true;
}

bool LoadRun::Pump(int timeoutMs, std::string* error)
{
    epoll_event events[256];
    const int n = ::epoll_wait(m_epoll, events, 256, timeoutMs);
    if (n < 0 && errno != EINTR)
        return *error = std::string("epoll: ") + std::strerror(errno), false;
    for (int k = 0; k < n; ++k) {
        const size_t index = static_cast<size_t>(events[k].data.u64 / 2);
        const bool game = events[k].data.u64 % 2 != 0;
        if ((events[k].events & EPOLLOUT)) Flush(index, game);
        if ((events[k].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) && !Read(index, game, error))
            return false;
    }
    const Clock::time_point now = Clock::now();
    for (size_t i = m_good; i < m_clients.size(); ++i) Misbehave(i, now);
    return true;
}

template <typename Done>
bool LoadRun::Until(Done done, const char* what, std::string* error)
{
    const Clock::time_point deadline = Clock::now() + kSetupLimit;
    while (!done()) {
        if (Clock::now() > deadline) return *error = std::string("no ") + what + " in time", false;
        if (!Pump(5, error)) return false;
    }
    return true;
}

void LoadRun::Answered(SimClient& c)
{
    if (!c.waiting) return;
    c.waiting = false;
    c.nextAsk = Clock::now() + m_pace;
    if (m_measuring) m_times.push_back(Ms(Clock::now() - c.sentAt));
}

void LoadRun::OnMessage(size_t index, bool game, int tag, const std::string& message)
{
    SimClient& c = m_clients[index];
    if (tag == QUOR_MSG_LOGIN_REPLY && c.playerId < 0) {
        const std::map<int, std::string> e = CLobbyServer::FieldsOf(message);
        c.playerId = static_cast<int>(LobbyFields::IntOf(e, 0, -1));
        m_logins.push_back(Ms(Clock::now() - c.sentAt));
        return;
    }
    if (tag == QUOR_MSG_ROOM) {
        if (game)
            c.started = true;
        else
            c.room = LobbyFields::IntOf(CLobbyServer::FieldsOf(message), 0);
        return;
    }
    if (tag == QUOR_MSG_RELAY_DATA) {
        // The opponent's request ends when its data reaches this client.
        const std::string payload = LobbyFields::StrOf(CLobbyServer::FieldsOf(message), 0);
        uint32_t sender = 0;
        if (payload.size() >= sizeof sender) std::memcpy(&sender, payload.data(), sizeof sender);
        if (sender < m_clients.size() && m_clients[sender].awaited == tag)
            Answered(m_clients[sender]);
        return;
    }
    if (tag == QUOR_MSG_CHAT) {
        // The server names a line's sender by its player id; the opponent is the other of
        // the pair.
        const int sender =
            static_cast<int>(LobbyFields::IntOf(CLobbyServer::FieldsOf(message), 2, -1));
        SimClient& opponent = m_clients[index ^ 1];
        if (opponent.playerId == sender && opponent.awaited == tag) Answered(opponent);
        return;
    }
    // Coins are asked with the shop-groups request, answered with coins or the groups.
    if (!game && (tag == c.awaited || (c.awaited == kCoinsOrGroups &&
                                       (tag == QUOR_MSG_COINS || tag == QUOR_MSG_SHOP_GROUPS))))
        Answered(c);
}

void LoadRun::SendNext(size_t index)
{
    SimClient& c = m_clients[index];
    const uint32_t self = static_cast<uint32_t>(index);
    std::string payload(reinterpret_cast<const char*>(&self), sizeof self);
    payload.append(reinterpret_cast<const char*>(&c.sequence), sizeof c.sequence);
    const int item = m_items.empty() ? 0 : m_items[c.sequence % m_items.size()];
    static const bool kNoLists = std::getenv("THORNET_BENCH_NO_LISTS") != nullptr;
    int step = !c.started && (c.step == kChat || c.step == kGameData) ? kKeepAlive : c.step;
    if (kNoLists && (step == kList || step == kListAgain)) step = kKeepAlive;
    bool game = false;
    std::string bytes;
    switch (step) {
    case kList:
    case kListAgain: {
        const int first = static_cast<int>((c.sequence * 7 + index) % std::max<size_t>(1, m_good));
        bytes = Msg()
                    .Int(0, kGlobalList)
                    .Int(1, first)
                    .Int(2, kPageSize)
                    .Message(QUOR_MSG_PLAYER_LIST_REQUEST);
        c.awaited = QUOR_MSG_PLAYER_LIST;
        break;
    }
    case kShopItems:
        bytes = Msg().Int(0, 0).Int(1, 10).Int(2, 0).Message(QUOR_MSG_GET_SHOP_ITEMS);
        c.awaited = QUOR_MSG_SHOP_ITEMS;
        break;
    case kIcons: {
        std::string ids;
        for (size_t k = 0; k < std::min<size_t>(4, m_items.size()); ++k) {
            const std::string v = Msg::IntOctets(m_items[(c.sequence + k) % m_items.size()]);
            ids += std::string(1, '\x02') + Msg::Length(v.size()) + v;
        }
        const std::string content =
            std::string(1, '\xA0') + Msg::Length(ids.size()) + ids + Msg().Int(1, 0).Content();
        bytes = std::string(1, '\xBF') + static_cast<char>(QUOR_MSG_GET_SHOP_ITEM_IMAGE) +
                Msg::Length(content.size()) + content;
        c.awaited = QUOR_MSG_SHOP_ITEM_ICON;
        break;
    }
    case kCoins:
        bytes = Msg().Message(QUOR_MSG_GET_SHOP_GROUPS);
        c.awaited = kCoinsOrGroups;
        break;
    case kBuy:
        bytes = Msg().Int(0, item).Int(1, 0).Message(QUOR_MSG_CONFIRM_BUY_ITEM);
        c.awaited = QUOR_MSG_CONFIRM_BUY_ITEM_RESPONSE;
        break;
    case kResults:
        // The result of this match (kept once), then the results page.
        if (c.started) {
            const int opponent = m_clients[index ^ 1].playerId;
            const std::string content = Msg().Int(0, c.room).Int(1, 4545).Int(2, 0).Content() +
                                        IdList(3, {c.playerId, opponent}) + IdList(4, {1, 2}) +
                                        Msg().Int(5, 0).Content();
            Send(index, true,
                 std::string(1, static_cast<char>(0xA0 | QUOR_MSG_MATCH_RESULT)) +
                     Msg::Length(content.size()) + content);
        }
        bytes = Msg().Int(0, c.playerId).Message(QUOR_MSG_PLAYER_QUERY);
        c.awaited = QUOR_MSG_MATCH_RESULTS;
        break;
    case kChat:
        // A text line as the client sends one: kind, text and its sender.
        bytes =
            Msg().Int(0, kChatText).Str(1, "good game").Int(2, c.playerId).Message(QUOR_MSG_CHAT);
        c.awaited = QUOR_MSG_CHAT;
        game = true;
        break;
    case kGameData:
        // A lockstep packet's size: an order and the clock.
        bytes = Msg().Str(0, payload + std::string(12, 'g')).Message(QUOR_MSG_RELAY_DATA);
        c.awaited = QUOR_MSG_RELAY_DATA;
        game = true;
        break;
    default:
        bytes = Msg().Int(0, kAskAnswer).Message(QUOR_MSG_KEEP_ALIVE);
        c.awaited = QUOR_MSG_KEEP_ALIVE;
        break;
    }
    c.step = (c.step + 1) % kSteps;
    ++c.sequence;
    c.waiting = true;
    c.sentAt = Clock::now();
    Send(index, game, bytes);
}

void LoadRun::Misbehave(size_t index, Clock::time_point now)
{
    SimClient& c = m_clients[index];
    if (c.dead || c.playerId < 0 || !m_measuring) return;
    if (now >= c.nextBatch) {
        std::string asks;
        for (int i = 0; i < kBadBatch; ++i)
            asks += Msg()
                        .Int(0, kDataPack)
                        .Int(1, (i % 32) * kChunk)
                        .Int(2, kChunk)
                        .Message(QUOR_MSG_GET_DATA_CHUNK);
        Send(index, false, asks);
        c.lobby.out.clear(); // what the socket does not take is not worth keeping
        c.nextBatch = now + std::chrono::milliseconds(200);
    }
    if (c.kind == Kind::kSlow && now >= c.nextBite) {
        char buffer[kSlowBite];
        const ssize_t taken = ::recv(c.lobby.fd, buffer, sizeof buffer, 0);
        (void)taken;
        c.nextBite = now + std::chrono::milliseconds(100);
    }
    if (ClosedByServer(c.lobby.fd)) c.dead = true;
}

bool LoadRun::Setup(std::string* error)
{
    // Every client connects at once: the server takes a burst of connects in one pass.
    for (size_t i = 0; i < m_clients.size(); ++i) {
        SimClient& c = m_clients[i];
        if (!Open(i, false)) return *error = std::string("connect: ") + std::strerror(errno), false;
        c.sentAt = Clock::now();
        Send(i, false,
             Msg().Str(0, "bench").Message(QUOR_MSG_CONNECT) +
                 Msg().Str(0, "guest").Str(1, "1").Int(2, 1).Str(3, "").Message(QUOR_MSG_LOGIN));
    }
    // The bad ones read their login reply here.
    if (!Until(
            [&] {
                for (size_t i = m_good; i < m_clients.size(); ++i) {
                    SimClient& c = m_clients[i];
                    if (c.playerId >= 0) continue;
                    char buffer[4096];
                    const ssize_t n = ::recv(c.lobby.fd, buffer, sizeof buffer, 0);
                    if (n > 0) c.lobby.in.append(buffer, static_cast<size_t>(n));
                    if (c.lobby.in.find('\xA6') != std::string::npos) c.playerId = 1;
                }
                return std::all_of(m_clients.begin(), m_clients.end(),
                                   [](const SimClient& c) { return c.playerId >= 0; });
            },
            "logins", error))
        return false;
    // The server pairs the first two who wait; one pair at a time keeps the pairs known.
    for (size_t i = 0; i + 1 < m_good; i += 2) {
        SimClient& a = m_clients[i];
        SimClient& b = m_clients[i + 1];
        for (size_t k : {i, i + 1}) Send(k, false, Msg().Int(0, 0).Message(QUOR_MSG_CHALLENGE));
        if (!Until([&] { return a.room != 0 && b.room != 0; }, "room", error)) return false;
        for (size_t k : {i, i + 1}) {
            SimClient& c = m_clients[k];
            if (!Open(k, true))
                return *error = std::string("connect: ") + std::strerror(errno), false;
            Send(k, true, Msg().Int(1, c.room).Int(4, c.playerId).Message(QUOR_MSG_GAME_READY));
        }
        if (!Until([&] { return a.started && b.started; }, "match start", error)) return false;
    }
    return true;
}

bool LoadRun::Run(std::string* error)
{
    m_measuring = true;
    const Clock::time_point start = Clock::now();
    // Players do not all ask in the same millisecond: at a player's pace the first requests
    // are spread over one pace, else the run would measure one burst of every client at once.
    for (size_t i = 0; i < m_clients.size(); ++i) {
        m_clients[i].waiting = false;
        m_clients[i].nextAsk =
            start + m_pace * static_cast<long>(i) / static_cast<long>(std::max<size_t>(1, m_good));
    }
    // With bad clients, long enough for the server to give up on them.
    const auto length = m_good < m_clients.size() ? kSteadyBeside : kSteady;
    for (Clock::time_point now = start; now < start + length; now = Clock::now()) {
        // One reading of the clock a round: reading it for each of a thousand clients made
        // the clients' own thread spend a seventh of its time there.
        for (size_t i = 0; i < m_good; ++i)
            if (!m_clients[i].waiting && m_clients[i].nextAsk <= now) SendNext(i);
        if (!Pump(1, error)) return false;
    }
    m_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    m_measuring = false;
    return true;
}

std::vector<int> ShopItems()
{
    CLobbyServer catalogue;
    std::vector<int> ids;
    if (catalogue.LoadContent(THORNET_LOBBY_CONTENT) == TE_OK)
        for (const CLobbyServer::ShopItem& item : catalogue.shop.shop.items) ids.push_back(item.id);
    return ids;
}

// Good clients, with slow and never-reading ones beside them.
void Load(benchmark::State& state, int good, int slow, int never, int paceMs = 0)
{
    RaiseDescriptorLimit();
    const std::vector<int> items = ShopItems();
    for (auto _ : state) {
        ServerChild server;
        std::string error;
        if (!server.Start(&error)) return state.SkipWithError(error.c_str());
        LoadRun run(server, good, slow, never, items, paceMs);
        if (!run.Setup(&error)) return state.SkipWithError(error.c_str());
        const double cpuBefore = server.CpuSeconds(), waitBefore = server.WaitSeconds();
        const ProcessClock clients = ProcessClock::OfSelf();
        if (!run.Run(&error)) return state.SkipWithError(error.c_str());
        // The share of one core the server took while measured (near 1 it is saturated), its
        // cost per answer, and the share of the time it waited for a core others held.
        const double cpu = server.CpuSeconds() - cpuBefore;
        state.counters["server_core"] = cpu / run.Seconds();
        state.counters["server_us_per_answer"] =
            run.Answers() ? cpu * 1e6 / static_cast<double>(run.Answers()) : 0;
        state.counters["server_waited"] = (server.WaitSeconds() - waitBefore) / run.Seconds();
        // The same of the clients' own thread: were it near a core, the clients would be
        // what is measured.
        const ProcessClock after = ProcessClock::OfSelf();
        state.counters["clients_core"] = (after.running - clients.running) / run.Seconds();
        state.counters["clients_waited"] = (after.waiting - clients.waiting) / run.Seconds();
        state.counters["msgs_per_s"] = static_cast<double>(run.Answers()) / run.Seconds();
        state.counters["p50_ms"] = LoadRun::Percentile(run.Times(), 0.50);
        state.counters["p99_ms"] = LoadRun::Percentile(run.Times(), 0.99);
        state.counters["longest_ms"] = LoadRun::Percentile(run.Times(), 1.0);
        state.counters["login_p99_ms"] = LoadRun::Percentile(run.LoginTimes(), 0.99);
        state.counters["bad_cut"] = run.BadCut();
        state.counters["lost"] = run.Lost();
        state.counters["server_rss_mb"] = static_cast<double>(server.Memory("VmHWM:")) / 1024.0;
    }
}

void ServerLoad(benchmark::State& state) { Load(state, static_cast<int>(state.range(0)), 0, 0); }
// As players ask: each client a request every 100 ms at the most (a match's lockstep pace).
void ServerPaced(benchmark::State& state)
{
    Load(state, static_cast<int>(state.range(0)), 0, 0, kPlayerPaceMs);
}
void SlowBeside100(benchmark::State& state)
{
    Load(state, kGoodBesideBad, static_cast<int>(state.range(0)), 0);
}
void NeverReadingBeside100(benchmark::State& state)
{
    Load(state, kGoodBesideBad, 0, static_cast<int>(state.range(0)));
}
// The worst of both: 20 that never read and one that reads 16 KB a second.
void BadMixBeside100(benchmark::State& state) { Load(state, kGoodBesideBad, 1, 20); }

// Connections that each hold half of the longest message a client may send before login,
// as many as the descriptor limit lets both ends have.
void HalfSentMessages(benchmark::State& state)
{
    RaiseDescriptorLimit();
    const size_t wanted = static_cast<size_t>(state.range(0));
    const size_t count = std::min(wanted, DescriptorLimit() - 64);
    const std::string message = Msg().Str(0, std::string(16370, 'h')).Message(QUOR_MSG_CHAT);
    const std::string half = message.substr(0, message.size() / 2);
    for (auto _ : state) {
        ServerChild server;
        std::string error;
        if (!server.Start(&error)) return state.SkipWithError(error.c_str());
        std::vector<int> fds;
        const Clock::time_point start = Clock::now();
        for (size_t i = 0; i < count; ++i) {
            const int fd = ConnectTo(server.lobbyPort, AddressOf(2, i));
            if (fd < 0) break;
            fds.push_back(fd);
        }
        // Each sends its half as soon as its connect is through.
        std::vector<bool> sent(fds.size(), false);
        size_t done = 0;
        while (done < fds.size() && Clock::now() < start + std::chrono::seconds(60)) {
            for (size_t i = 0; i < fds.size(); ++i)
                if (!sent[i] &&
                    ::send(fds[i], half.data(), half.size(), MSG_NOSIGNAL) == ssize_t(half.size()))
                    sent[i] = true, ++done;
            ::usleep(1000);
        }
        // A moment for the server to read them all, then its memory and who it still holds.
        ::usleep(1500 * 1000);
        size_t held = 0;
        for (int fd : fds) {
            char probe;
            const ssize_t n = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
            held += n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
        state.counters["connections"] = static_cast<double>(fds.size());
        state.counters["halves_sent"] = static_cast<double>(done);
        state.counters["held"] = static_cast<double>(held);
        state.counters["server_rss_mb"] = static_cast<double>(server.Memory("VmRSS:")) / 1024.0;
        state.counters["server_peak_mb"] = static_cast<double>(server.Memory("VmHWM:")) / 1024.0;
        for (int fd : fds) ::close(fd);
    }
}

BENCHMARK(ServerLoad)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(ServerPaced)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(SlowBeside100)
    ->Arg(1)
    ->Arg(5)
    ->Arg(20)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(NeverReadingBeside100)
    ->Arg(1)
    ->Arg(5)
    ->Arg(20)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BadMixBeside100)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(HalfSentMessages)->Arg(20000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Over the runs the smallest of each, as for every budget.
const bool kRate =
    ThornetBenchBudget("300 clients: messages answered or relayed per second",
                       "ServerLoad/300/iterations:1/real_time", "msgs_per_s", 1.0, 0.0);
const bool kAnswer =
    ThornetBenchBudget("300 clients: 99th-percentile answer time, ms",
                       "ServerLoad/300/iterations:1/real_time", "p99_ms", 1.0, 0.0);
const bool kThousand = ThornetBenchBudget(
    "1000 clients at a player's pace: 99th-percentile answer time, ms (goal 100)",
    "ServerPaced/1000/iterations:1/real_time", "p99_ms", 1.0, 100.0);
const bool kBadMix = ThornetBenchBudget(
    "100 clients beside 20 never-reading and 1 slow: longest pause, ms (goal 100)",
    "BadMixBeside100/iterations:1/real_time", "longest_ms", 1.0, 100.0);
const bool kHalves = ThornetBenchBudget(
    "half-sent messages: server memory at its peak, MB (goal 300)",
    "HalfSentMessages/20000/iterations:1/real_time", "server_peak_mb", 1.0, 300.0);

} // namespace
