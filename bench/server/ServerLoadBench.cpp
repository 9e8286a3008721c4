// The local platform server under load: a few hundred simulated clients on loopback, each
// with its lobby and its game-room connection, log in as guests, pair up for matches and
// then keep one request in flight each (player lists, keep-alives, game data and room chat
// relayed to their opponent). Printed: the messages the server answered or relayed per
// second and the answer time (request to reply, or send to the opponent's receipt) at the
// median and the 99th percentile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "platform/network/QuorMessageTags.h"
#include "server/QuorTestFields.h"
#include "server/QuorTestMessage.h"
#include "server/QuorTestServer.h"

namespace {

using Msg = CQuorTestMessage;
using Clock = std::chrono::steady_clock;

// The steady phase's cycle of requests, one in flight per client.
enum class Step { kList, kKeepAlive, kGameData, kChat, kCount };

constexpr auto kSetupLimit = std::chrono::seconds(30);
constexpr int kGlobalList = 0;
constexpr int kAskGroups = -1;
constexpr int kAskAnswer = -1;

// One message cut from the front of a stream: 0 while it is incomplete, -1 when it cannot
// be a message of the protocol.
int CutMessage(const std::string& in, int* tag, size_t* size)
{
    if (in.size() < 2) return 0;
    size_t at = 1;
    *tag = static_cast<unsigned char>(in[0]) & 0x1F;
    if (*tag == 0x1F) {
        *tag = static_cast<unsigned char>(in[1]);
        at = 2;
    }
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
    *size = at + length;
    return 1;
}

int ConnectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Link {
    int fd = -1;
    std::string in, out;
};

struct SimClient {
    Link lobby, game;
    int playerId = -1;
    int64_t room = 0;
    int peer = -1; // the opponent's index
    bool started = false;
    bool waiting = false; // a request in flight
    Clock::time_point sentAt;
    Step next = Step::kList;
    uint32_t sequence = 0;
};

class LoadRun {
public:
    LoadRun(int clients, int lobbyPort, int gamePort)
        : m_clients(static_cast<size_t>(clients)), m_lobbyPort(lobbyPort), m_gamePort(gamePort)
    {}
    ~LoadRun()
    {
        for (SimClient& c : m_clients)
            for (Link* l : {&c.lobby, &c.game})
                if (l->fd >= 0) ::close(l->fd);
    }

    // Logs every client in and opens its room; false with the reason when that fails.
    bool Setup(std::string* error);
    // The steady phase for that long; answers and their times are counted.
    bool Run(std::chrono::milliseconds length, std::string* error);

    size_t Answers() const { return m_times.size(); }
    double Seconds() const { return m_seconds; }
    double Percentile(double p)
    {
        if (m_times.empty()) return 0;
        const size_t at = std::min(m_times.size() - 1, static_cast<size_t>(p * m_times.size()));
        std::nth_element(m_times.begin(), m_times.begin() + static_cast<long>(at), m_times.end());
        return m_times[at];
    }

private:
    bool Pump(int timeoutMs, std::string* error);
    bool Flush(Link& link);
    bool Read(size_t index, Link& link, bool game, std::string* error);
    void OnMessage(size_t index, bool game, int tag, const std::string& message);
    void Answered(SimClient& c);
    void SendNext(size_t index);
    template <typename Done>
    bool Until(Done done, const char* what, std::string* error);

    std::vector<SimClient> m_clients;
    int m_lobbyPort, m_gamePort;
    bool m_measuring = false;
    std::vector<double> m_times; // milliseconds
    double m_seconds = 0;
};

bool LoadRun::Flush(Link& link)
{
    while (!link.out.empty()) {
        const ssize_t n = ::send(link.fd, link.out.data(), link.out.size(), MSG_NOSIGNAL);
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN;
        link.out.erase(0, static_cast<size_t>(n));
    }
    return true;
}

bool LoadRun::Read(size_t index, Link& link, bool game, std::string* error)
{
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(link.fd, buffer, sizeof buffer, 0);
        if (n == 0) {
            *error = "the server closed client " + std::to_string(index);
            return false;
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            *error = std::string("recv: ") + std::strerror(errno);
            return false;
        }
        link.in.append(buffer, static_cast<size_t>(n));
    }
    for (;;) {
        int tag = 0;
        size_t size = 0;
        const int cut = CutMessage(link.in, &tag, &size);
        if (cut < 0) {
            *error = "a message the protocol does not know";
            return false;
        }
        if (cut == 0) return true;
        const std::string message = link.in.substr(0, size);
        link.in.erase(0, size);
        OnMessage(index, game, tag, message);
    }
}

bool LoadRun::Pump(int timeoutMs, std::string* error)
{
    std::vector<pollfd> fds;
    std::vector<std::pair<size_t, bool>> owners;
    for (size_t i = 0; i < m_clients.size(); ++i) {
        for (bool game : {false, true}) {
            Link& l = game ? m_clients[i].game : m_clients[i].lobby;
            if (l.fd < 0) continue;
            fds.push_back({l.fd, static_cast<short>(POLLIN | (l.out.empty() ? 0 : POLLOUT)), 0});
            owners.push_back({i, game});
        }
    }
    if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) {
        *error = std::string("poll: ") + std::strerror(errno);
        return false;
    }
    for (size_t k = 0; k < fds.size(); ++k) {
        const auto [i, game] = owners[k];
        Link& l = game ? m_clients[i].game : m_clients[i].lobby;
        if ((fds[k].revents & (POLLIN | POLLHUP | POLLERR)) && !Read(i, l, game, error))
            return false;
        if (!Flush(l)) {
            *error = std::string("send: ") + std::strerror(errno);
            return false;
        }
    }
    return true;
}

template <typename Done>
bool LoadRun::Until(Done done, const char* what, std::string* error)
{
    const Clock::time_point deadline = Clock::now() + kSetupLimit;
    while (!done()) {
        if (Clock::now() > deadline) {
            *error = std::string("no ") + what + " within 30 s";
            return false;
        }
        if (!Pump(10, error)) return false;
    }
    return true;
}

void LoadRun::Answered(SimClient& c)
{
    if (!c.waiting) return;
    c.waiting = false;
    if (m_measuring)
        m_times.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - c.sentAt).count());
}

void LoadRun::OnMessage(size_t index, bool game, int tag, const std::string& message)
{
    SimClient& c = m_clients[index];
    const std::map<int, std::string> e = CQuorTestServer::FieldsOf(message);
    switch (tag) {
    case QUOR_MSG_CONNECT_ACK: Answered(c); break;
    case QUOR_MSG_LOGIN_REPLY:
        c.playerId = static_cast<int>(QuorTestFields::IntOf(e, 0, -1));
        Answered(c);
        break;
    case QUOR_MSG_ROOM:
        if (game) {
            c.started = true;
        } else {
            c.room = QuorTestFields::IntOf(e, 0);
        }
        break;
    case QUOR_MSG_PLAYER_LIST:
    case QUOR_MSG_KEEP_ALIVE: Answered(c); break;
    case QUOR_MSG_RELAY_DATA:
    case QUOR_MSG_CHAT: {
        // The opponent's request ends when its data reaches this client.
        const std::string payload = QuorTestFields::StrOf(e, 0);
        uint32_t sender = 0;
        if (payload.size() >= sizeof sender) std::memcpy(&sender, payload.data(), sizeof sender);
        if (sender < m_clients.size()) Answered(m_clients[sender]);
        break;
    }
    default: break;
    }
}

void LoadRun::SendNext(size_t index)
{
    SimClient& c = m_clients[index];
    const uint32_t self = static_cast<uint32_t>(index);
    std::string payload(reinterpret_cast<const char*>(&self), sizeof self);
    payload.append(reinterpret_cast<const char*>(&c.sequence), sizeof c.sequence);
    switch (c.next) {
    case Step::kList:
        c.lobby.out += Msg()
                           .Int(0, kGlobalList)
                           .Int(1, kAskGroups)
                           .Int(2, 20)
                           .Message(QUOR_MSG_PLAYER_LIST_REQUEST);
        break;
    case Step::kKeepAlive:
        c.lobby.out += Msg().Int(0, kAskAnswer).Message(QUOR_MSG_KEEP_ALIVE);
        break;
    case Step::kGameData:
        // A lockstep packet's size: an order and the clock.
        c.game.out += Msg().Str(0, payload + std::string(12, 'g')).Message(QUOR_MSG_RELAY_DATA);
        break;
    default: c.game.out += Msg().Str(0, payload + "good game").Message(QUOR_MSG_CHAT); break;
    }
    Link& link = c.next == Step::kGameData || c.next == Step::kChat ? c.game : c.lobby;
    c.next = static_cast<Step>((static_cast<int>(c.next) + 1) % static_cast<int>(Step::kCount));
    ++c.sequence;
    c.waiting = true;
    c.sentAt = Clock::now();
    // What does not go at once goes with the next pump.
    Flush(link);
}

bool LoadRun::Setup(std::string* error)
{
    // Every client connects at once: the server takes a burst of connects in one pass.
    for (size_t i = 0; i < m_clients.size(); ++i) {
        SimClient& c = m_clients[i];
        c.lobby.fd = ConnectTo(m_lobbyPort);
        if (c.lobby.fd < 0) return *error = std::string("connect: ") + std::strerror(errno), false;
        c.lobby.out += Msg().Str(0, "bench").Message(QUOR_MSG_CONNECT);
        c.lobby.out += Msg().Str(0, "guest" + std::to_string(i)).Str(1, "").Message(QUOR_MSG_LOGIN);
    }
    if (!Until(
            [&] {
                return std::all_of(m_clients.begin(), m_clients.end(),
                                   [](const SimClient& c) { return c.playerId >= 0; });
            },
            "logins", error))
        return false;
    // The server pairs the first two who wait; one pair at a time keeps the pairs known.
    for (size_t i = 0; i + 1 < m_clients.size(); i += 2) {
        SimClient& a = m_clients[i];
        SimClient& b = m_clients[i + 1];
        // The match request, which the server answers by pairing.
        for (SimClient* c : {&a, &b}) c->lobby.out += Msg().Int(0, 0).Message(QUOR_MSG_CHALLENGE);
        a.peer = static_cast<int>(i + 1);
        b.peer = static_cast<int>(i);
        if (!Until([&] { return a.room != 0 && b.room != 0; }, "room", error)) return false;
        for (SimClient* c : {&a, &b}) {
            c->game.fd = ConnectTo(m_gamePort);
            if (c->game.fd < 0)
                return *error = std::string("connect: ") + std::strerror(errno), false;
            c->game.out += Msg().Int(1, c->room).Int(4, c->playerId).Message(QUOR_MSG_GAME_READY);
        }
        if (!Until([&] { return a.started && b.started; }, "match start", error)) return false;
    }
    return true;
}

bool LoadRun::Run(std::chrono::milliseconds length, std::string* error)
{
    for (SimClient& c : m_clients) c.waiting = false;
    m_measuring = true;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + length;
    while (Clock::now() < end) {
        for (size_t i = 0; i < m_clients.size(); ++i) {
            SimClient& c = m_clients[i];
            if (c.waiting) continue;
            if (!c.started && (c.next == Step::kGameData || c.next == Step::kChat))
                c.next = Step::kList;
            SendNext(i);
        }
        if (!Pump(1, error)) return false;
    }
    m_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    m_measuring = false;
    return true;
}

// Two descriptors per simulated client on each side of loopback.
void RaiseDescriptorLimit(int clients)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const rlim_t want = static_cast<rlim_t>(clients) * 4 + 64;
    if (limit.rlim_cur >= want) return;
    limit.rlim_cur = std::min(want, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

void ServerLoad(benchmark::State& state)
{
    const int clients = static_cast<int>(state.range(0));
    RaiseDescriptorLimit(clients);
    for (auto _ : state) {
        CQuorTestServer server;
        if (!server.Start()) {
            state.SkipWithError(("no loopback server: " + server.LastError()).c_str());
            return;
        }
        std::atomic<bool> stop{false};
        std::thread serving([&] {
            while (!stop.load()) server.Poll(1);
        });
        std::string error;
        LoadRun run(clients, server.LobbyPort(), server.GamePort());
        const bool ok = run.Setup(&error) && run.Run(std::chrono::milliseconds(2000), &error);
        stop = true;
        serving.join();
        server.Stop();
        if (!ok) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.counters["msgs_per_s"] = static_cast<double>(run.Answers()) / run.Seconds();
        state.counters["p50_ms"] = run.Percentile(0.50);
        state.counters["p99_ms"] = run.Percentile(0.99);
    }
}

BENCHMARK(ServerLoad)->Arg(100)->Arg(300)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Over the runs the smallest of each, as for every budget: the fewest messages a second,
// and the 99th percentile of the quickest run.
const bool kRate =
    ThornetBenchBudget("300 clients: messages answered or relayed per second",
                       "ServerLoad/300/iterations:1/real_time", "msgs_per_s", 1.0, 0.0);
const bool kAnswer =
    ThornetBenchBudget("300 clients: 99th-percentile answer time, ms",
                       "ServerLoad/300/iterations:1/real_time", "p99_ms", 1.0, 0.0);

} // namespace
