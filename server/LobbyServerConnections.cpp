// The server's connections: one event loop over non-blocking sockets. Listening,
// accepting (a cap per address), reading whole messages into a bounded buffer, queueing
// answers with a cap, and cutting off a client that floods, sends what cannot be a message,
// holds half a message, stays idle before login, stops reading or stays silent. Every cut
// is one log line; a client that just closed is not one.
#include "server/LobbyMessageReader.h"
#include "server/LobbyServer.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {
// Connections the kernel holds for us between two passes; a burst of a few hundred
// clients fits (the kernel may cut it to its own limit).
const int kBacklog = SOMAXCONN;
// Out of descriptors, the listeners rest this long rather than waking every pass.
const int64_t kAcceptRestMs = 200;
// How often the time limits are looked at: a walk over every client, so not every pass.
const int64_t kScanMs = 50;
// Events taken per pass; when a pass is full, the time limits wait for a calmer one, so a
// client whose bytes are already here is not judged by them.
const int kMaxEvents = 256;
// Whole messages one client has handled before the others get their turn: a client with
// many requests waiting does not hold up one with a single request.
const int kMessagesPerTurn = 4;
// How long a test's raw injection waits for a client that takes nothing.
const int kRawWaitMs = 2000;
// Answers waiting for one client that one send takes at most.
const int kPiecesPerSend = 64;
// The most one read takes.
const size_t kReadChunk = 65536;
// The most a message's identifier and length take.
const size_t kHeadBytes = 8;
// Room past the longest message for the header and the start of the next one.
const size_t kHeaderRoom = 16;
// An emptied input buffer that grew past this gives its memory back.
const size_t kKeptInput = 16384;
// The event loop's tags for the two listeners; clients are tagged by their address.
const uint64_t kLobbyListenerTag = 1;
const uint64_t kGameListenerTag = 2;

int Listen(const std::string& host, int port, int* bound, std::string* error)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        *error = "cannot listen on " + host + ": not an IPv4 address";
        return -1;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = std::string("cannot make a socket: ") + std::strerror(errno);
        return -1;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, kBacklog) != 0) {
        *error =
            "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *bound = ntohs(address.sin_port);
    return fd;
}

bool WatchFd(int epoll, int op, int fd, uint32_t events, uint64_t tag)
{
    epoll_event event{};
    event.events = events;
    event.data.u64 = tag;
    return epoll_ctl(epoll, op, fd, &event) == 0;
}

// Orders connections as they connected.
const auto BySeq = [](const auto* a, const auto* b) { return a->seq < b->seq; };

std::string AddressText(uint32_t address)
{
    in_addr a{};
    a.s_addr = address;
    char text[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}
} // namespace

bool CLobbyServer::Start(int lobbyPort, int gamePort)
{
    Stop();
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0) {
        m_error = std::string("cannot make an event loop: ") + std::strerror(errno);
        return false;
    }
    m_lobbyListener = Listen(m_host, lobbyPort, &m_lobbyPort, &m_error);
    if (m_lobbyListener < 0) return Stop(), false;
    m_gameListener = Listen(m_host, gamePort, &m_gamePort, &m_error);
    if (m_gameListener < 0) return Stop(), false;
    WatchFd(m_epoll, EPOLL_CTL_ADD, m_lobbyListener, EPOLLIN, kLobbyListenerTag);
    WatchFd(m_epoll, EPOLL_CTL_ADD, m_gameListener, EPOLLIN, kGameListenerTag);
    m_nextScan = PassMs() + kScanMs;
    return true;
}

void CLobbyServer::Stop()
{
    for (Client& c : m_clients)
        if (c.fd >= 0) close(c.fd);
    m_clients.clear();
    m_doomed.clear();
    m_resume.clear();
    m_flushing.clear();
    m_byPlayer.clear();
    m_byRoom.clear();
    m_online.clear();
    m_waiting.clear();
    m_perAddress.clear();
    m_refusing.clear();
    m_inputBytes = 0;
    m_handling = nullptr;
    if (m_lobbyListener >= 0) close(m_lobbyListener);
    if (m_gameListener >= 0) close(m_gameListener);
    if (m_epoll >= 0) close(m_epoll);
    m_lobbyListener = m_gameListener = m_epoll = -1;
    m_acceptRestUntil = 0;
}

void CLobbyServer::RestListeners(bool rest)
{
    const uint32_t events = rest ? 0u : static_cast<uint32_t>(EPOLLIN);
    WatchFd(m_epoll, EPOLL_CTL_MOD, m_lobbyListener, events, kLobbyListenerTag);
    WatchFd(m_epoll, EPOLL_CTL_MOD, m_gameListener, events, kGameListenerTag);
}

void CLobbyServer::Accept(int listener, bool game)
{
    // Everything waiting, so a burst of connects is taken in one pass.
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length,
                               SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // Out of descriptors or memory: said once, then the listeners rest a while.
            if (m_acceptRestUntil == 0)
                Log(std::string("cannot take more connections: ") + std::strerror(errno));
            m_acceptRestUntil = PassMs() + kAcceptRestMs;
            RestListeners(true);
            return;
        }
        const uint32_t address = peer.sin_addr.s_addr;
        int& count = m_perAddress[address];
        if (count >= m_limits.perAddress) {
            // Said once while the address stays at its cap, not once per try.
            if (m_refusing.insert(address).second)
                Log("connections from " + AddressText(address) +
                    " refused: " + std::to_string(count) + " at once is the most");
            close(fd);
            continue;
        }
        ++count;
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Client& client = m_clients.emplace_back();
        client.self = std::prev(m_clients.end());
        client.seq = m_nextSeq++;
        client.fd = fd;
        client.game = game;
        client.address = address;
        client.messageBudget = kBurstMessages;
        client.byteBudget = kBurstBytes;
        client.budgetAt = client.heardAt = PassMs();
        client.events = EPOLLIN;
        if (!WatchFd(m_epoll, EPOLL_CTL_ADD, fd, client.events,
                     reinterpret_cast<uintptr_t>(&client))) {
            Log(std::string("cannot watch a connection: ") + std::strerror(errno));
            Close(client);
            continue;
        }
        Log(std::string(game ? "game" : "lobby") + " connection " + std::to_string(fd));
    }
}

bool CLobbyServer::Poll(int timeoutMs)
{
    if (m_epoll < 0) return true;
    int64_t now = SteadyMs();
    if (m_acceptRestUntil != 0 && now >= m_acceptRestUntil) {
        m_acceptRestUntil = 0;
        RestListeners(false);
    }
    // Requests waiting for their turn: no waiting for more.
    int wait = m_resume.empty() ? std::max(0, timeoutMs) : 0;
    wait = static_cast<int>(std::min<int64_t>(wait, std::max<int64_t>(0, m_nextScan - now)));
    if (m_acceptRestUntil != 0)
        wait = static_cast<int>(
            std::min<int64_t>(wait, std::max<int64_t>(0, m_acceptRestUntil - now)));
    epoll_event events[kMaxEvents];
    const int ready = epoll_wait(m_epoll, events, kMaxEvents, wait);
    if (ready < 0) {
        if (errno == EINTR) return true;
        m_error = std::string("waiting failed: ") + std::strerror(errno);
        Log(m_error);
        return false;
    }
    // One reading of the clock serves the whole pass.
    m_passMs = SteadyMs();
    m_inPass = true;
    for (int i = 0; i < ready; ++i) {
        const uint64_t tag = events[i].data.u64;
        if (tag == kLobbyListenerTag || tag == kGameListenerTag) {
            const int listener = tag == kLobbyListenerTag ? m_lobbyListener : m_gameListener;
            if (listener >= 0 && m_acceptRestUntil == 0) Accept(listener, tag == kGameListenerTag);
            continue;
        }
        // A client closed earlier in this pass stays in memory until its end.
        Client& c = *reinterpret_cast<Client*>(static_cast<uintptr_t>(tag));
        if (c.fd < 0 || c.closing) continue;
        const uint32_t got = events[i].events;
        if (got & (EPOLLOUT | EPOLLHUP | EPOLLERR)) Flush(c);
        if (c.fd >= 0 && !c.closing && (got & (EPOLLIN | EPOLLHUP | EPOLLERR)) && HasRoom(c) &&
            !ReadFrom(c))
            Close(c);
        if (c.fd >= 0 && c.closing) Doom(c);
        if (c.fd >= 0) Watch(c);
        // The answers of this client's requests (and what they sent to others) go now, each
        // client's in one send, not after the whole pass.
        FlushQueued();
    }
    // Requests held back for their turn or while the answers had no room, each client's
    // next few; those still waiting after it go on in the next pass.
    std::vector<Client*> resume;
    resume.swap(m_resume);
    for (Client* r : resume) {
        Client& c = *r;
        c.resuming = false;
        if (c.fd < 0 || c.closing || !HasRoom(c)) continue;
        if (!HandleInput(c)) Close(c);
        if (c.fd >= 0 && c.closing) Doom(c);
        Watch(c);
        FlushQueued();
    }
    FlushQueued();
    now = m_passMs = SteadyMs();
    if (ready < kMaxEvents && now >= m_nextScan) {
        Scan(now);
        m_nextScan = now + kScanMs;
    }
    Reap();
    m_inPass = false;
    return true;
}

void CLobbyServer::Watch(Client& client)
{
    if (client.fd < 0) return;
    if (!client.closing && HasRoom(client) && !client.in.empty() && client.partialSince == 0 &&
        !client.resuming) {
        client.resuming = true;
        m_resume.push_back(&client);
    }
    // Requests are read only while the answers have room and none already here waits for
    // its turn; a closing one is left alone.
    uint32_t events = 0;
    if (!client.closing && HasRoom(client) && !client.resuming) events |= EPOLLIN;
    // What was just queued is sent once its request is handled, and watched for only if it
    // waits after that.
    if (client.outBytes > 0 && !client.flushing) events |= EPOLLOUT;
    if (events == client.events) return;
    client.events = events;
    WatchFd(m_epoll, EPOLL_CTL_MOD, client.fd, events, reinterpret_cast<uintptr_t>(&client));
}

void CLobbyServer::Scan(int64_t now)
{
    for (Client& c : m_clients) {
        if (c.fd < 0) continue;
        if (c.closing) {
            Doom(c);
            continue;
        }
        if (c.outBytes > 0 && now - c.drainedAt > m_limits.stallMs)
            CutOff(c, "reads nothing");
        else if (c.partialSince != 0 && now - c.partialSince > m_limits.messageMs)
            CutOff(c,
                   "left a message unfinished for " + std::to_string(now - c.partialSince) + " ms");
        else if (!LoggedIn(c) && now - c.heardAt > m_limits.idleBeforeLoginMs)
            CutOff(c, "idle before login");
        else if (now - c.heardAt > m_limits.silentMs)
            CutOff(c, "silent too long");
    }
}

void CLobbyServer::CutOff(Client& client, const std::string& why)
{
    if (client.fd < 0 || client.closing) return;
    Log("connection " + std::to_string(client.fd) + " of player " +
        std::to_string(client.playerId) + " " + why + ": cut off");
    client.closing = true;
    Doom(client);
}

void CLobbyServer::Doom(Client& client)
{
    if (client.doomed) return;
    client.doomed = true;
    m_doomed.push_back(&client);
}

void CLobbyServer::Reap()
{
    // Closing one may tell others, whose sending may in turn doom them.
    for (size_t closed = 0;;) {
        for (; closed < m_doomed.size(); ++closed) Close(*m_doomed[closed]);
        FlushQueued();
        if (closed == m_doomed.size()) break;
    }
    std::erase_if(m_resume, [](const Client* c) { return c->doomed; });
    for (Client* c : m_doomed) m_clients.erase(c->self);
    m_doomed.clear();
}

bool CLobbyServer::WithinBudget(Client& client, size_t bytes)
{
    const int64_t now = PassMs();
    const double seconds = static_cast<double>(now - client.budgetAt) / 1000.0;
    client.budgetAt = now;
    client.messageBudget =
        std::min(kBurstMessages, client.messageBudget + seconds * kMessagesPerSecond);
    client.byteBudget = std::min(kBurstBytes, client.byteBudget + seconds * kBytesPerSecond);
    client.messageBudget -= 1;
    client.byteBudget -= static_cast<double>(bytes);
    return client.messageBudget >= 0 && client.byteBudget >= 0;
}

bool CLobbyServer::ReadFrom(Client& client)
{
    // One read a pass, at most what the longest message and its header need beyond what
    // is held, so the buffer stays bounded whatever the client sends.
    const size_t cap = kMaxClientMessage + kHeaderRoom + kReadChunk;
    const size_t space = cap > client.in.size() ? std::min(kReadChunk, cap - client.in.size()) : 0;
    if (space == 0) return HandleInput(client);
    char buffer[kReadChunk];
    const ssize_t got = recv(client.fd, buffer, space, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (got <= 0) return false; // closed, or reset: no cut of ours
    const size_t n = static_cast<size_t>(got);
    if (m_inputBytes + n > m_limits.inputBudget && client.in.size() + n > m_limits.smallInput) {
        CutOff(client, "holds more input than the server has left (" +
                           std::to_string(client.in.size() + n) + " bytes)");
        return true;
    }
    client.in.append(buffer, n);
    m_inputBytes += n;
    return HandleInput(client);
}

bool CLobbyServer::HandleInput(Client& client)
{
    size_t at = 0;
    bool unfinished = false;
    const int64_t now = PassMs();
    int turn = 0;
    while (client.fd >= 0 && !client.closing && HasRoom(client)) {
        if (turn++ == kMessagesPerTurn) break; // the rest on a later pass
        const std::string head = client.in.substr(at, kHeadBytes);
        const long long total = CLobbyMessageReader::TotalLength(head, kMaxClientMessage);
        if (total < 0) {
            CutOff(client, "sent what cannot be a message (or one too long)");
            break;
        }
        const size_t size = static_cast<size_t>(total);
        if (!LoggedIn(client) && size > m_limits.maxMessageBeforeLogin) {
            CutOff(client, "sent a message of " + std::to_string(size) + " bytes before login");
            break;
        }
        if (total == 0 || size > client.in.size() - at) {
            unfinished = at < client.in.size();
            break;
        }
        if (!WithinBudget(client, size)) {
            CutOff(client, "floods");
            break;
        }
        const std::string message = client.in.substr(at, size);
        at += size;
        client.heardAt = now;
        m_handling = &client;
        Handle(client, message);
        m_handling = nullptr;
        Reindex(client);
        if (client.closing) Doom(client);
    }
    if (at > 0) {
        client.in.erase(0, at);
        m_inputBytes -= at;
        client.partialSince = 0;
    }
    if (client.in.empty() && client.in.capacity() > kKeptInput) std::string().swap(client.in);
    // The time limit runs from the first byte of the unfinished message.
    if (!unfinished)
        client.partialSince = 0;
    else if (client.partialSince == 0)
        client.partialSince = now;
    return client.fd >= 0;
}

void CLobbyServer::Close(Client& client)
{
    if (client.fd < 0) return;
    // What was queued last (a refusal, a closing notice) goes out as far as the socket takes.
    if (client.outBytes > 0) Flush(client);
    close(client.fd); // leaves the event loop with it
    client.fd = -1;
    Doom(client);
    Unindex(client);
    m_inputBytes -= client.in.size();
    std::string().swap(client.in);
    client.out.clear();
    client.outBytes = 0;
    auto count = m_perAddress.find(client.address);
    if (count != m_perAddress.end() && --count->second <= 0) m_perAddress.erase(count);
    m_refusing.erase(client.address);
    SetMatchWanted(client, false);
    if (client.game && client.room != 0) LeaveRoom(client);
    if (!client.game) ForgetChallenges(client.playerId);
    Log(std::string(client.game ? "game" : "lobby") + " connection closed");
    if (!client.game && client.playerId >= 0) TellWaitingPlayers();
}

void CLobbyServer::Reindex(Client& client)
{
    const int player = client.fd >= 0 && !client.game ? client.playerId : -1;
    const int64_t room = client.fd >= 0 && client.game ? client.room : 0;
    if (player == client.indexedPlayer && room == client.indexedRoom) return;
    Unindex(client);
    if (player >= 0) {
        m_byPlayer[player].push_back(&client);
        const auto at = std::lower_bound(m_online.begin(), m_online.end(), &client, BySeq);
        m_online.insert(at, &client);
    }
    if (room != 0) m_byRoom[room].push_back(&client);
    client.indexedPlayer = player;
    client.indexedRoom = room;
}

void CLobbyServer::Unindex(Client& client)
{
    auto drop = [&](auto& index, auto key) {
        auto it = index.find(key);
        if (it == index.end()) return;
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), &client), list.end());
        if (list.empty()) index.erase(it);
    };
    if (client.indexedPlayer >= 0) {
        drop(m_byPlayer, client.indexedPlayer);
        const auto at = std::lower_bound(m_online.begin(), m_online.end(), &client, BySeq);
        if (at != m_online.end() && *at == &client) m_online.erase(at);
    }
    if (client.indexedRoom != 0) drop(m_byRoom, client.indexedRoom);
    client.indexedPlayer = -1;
    client.indexedRoom = 0;
}

CLobbyServer::Client* CLobbyServer::LobbyClient(int playerId)
{
    // The client being handled may have logged in or out just now.
    if (m_handling) Reindex(*m_handling);
    auto it = m_byPlayer.find(playerId);
    if (it == m_byPlayer.end()) return nullptr;
    for (Client* c : it->second)
        if (c->fd >= 0 && !c->game && c->playerId == playerId) return c;
    return nullptr;
}

const std::vector<CLobbyServer::Client*>& CLobbyServer::Online()
{
    if (m_handling) Reindex(*m_handling);
    return m_online;
}

void CLobbyServer::SetMatchWanted(Client& client, bool wanted)
{
    if (client.matchWanted == wanted) return;
    client.matchWanted = wanted;
    if (wanted)
        m_waiting.push_back(&client);
    else
        std::erase(m_waiting, &client);
}

std::vector<CLobbyServer::Client*> CLobbyServer::RoomClients(int64_t room)
{
    if (m_handling) Reindex(*m_handling);
    auto it = m_byRoom.find(room);
    // A copy: sending to one may close another.
    return it == m_byRoom.end() ? std::vector<Client*>() : it->second;
}

void CLobbyServer::ForgetChallenges(int playerId)
{
    // Those it received, and those it sent, found by their challenger.
    DropChallenge(playerId);
    auto own = m_challengesBy.find(playerId);
    if (own == m_challengesBy.end()) return;
    const std::set<int> targets = own->second;
    for (int target : targets) DropChallenge(target);
}

void CLobbyServer::AddChallenge(int target, int challenger)
{
    DropChallenge(target); // a player holds one challenge, the latest
    m_challenges[target] = challenger;
    m_challengesBy[challenger].insert(target);
}

void CLobbyServer::DropChallenge(int target)
{
    auto it = m_challenges.find(target);
    if (it == m_challenges.end()) return;
    auto by = m_challengesBy.find(it->second);
    if (by != m_challengesBy.end()) {
        by->second.erase(target);
        if (by->second.empty()) m_challengesBy.erase(by);
    }
    m_challenges.erase(it);
}

void CLobbyServer::CloseGameConnection(int playerId)
{
    for (Client& c : m_clients)
        if (c.fd >= 0 && c.game && c.playerId == playerId) Close(c);
}

void CLobbyServer::SendRaw(const std::string& bytes, bool game)
{
    // A test's injection, written at once as a blocking socket would (after what waits in
    // the queue), so a test can flood a client from a thread of its own without the event
    // loop; it gives up on a client that takes nothing for kRawWaitMs.
    for (Client& c : m_clients) {
        if (c.fd < 0 || c.closing || c.game != game) continue;
        size_t done = 0;
        while (c.fd >= 0 && !c.closing && (c.outBytes > 0 || done < bytes.size())) {
            ssize_t n = 0;
            if (c.outBytes > 0) {
                const size_t before = c.outBytes;
                Flush(c);
                n = static_cast<ssize_t>(before - c.outBytes);
            } else {
                n = send(c.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
                if (n > 0) done += static_cast<size_t>(n);
            }
            pollfd writable{c.fd, POLLOUT, 0};
            if (n <= 0 && poll(&writable, 1, kRawWaitMs) <= 0) break;
        }
        Watch(c);
    }
}

void CLobbyServer::Queue(Client& client, std::string bytes)
{
    if (bytes.empty() || client.fd < 0 || client.closing) return;
    if (client.outBytes + bytes.size() > m_limits.maxQueue) {
        CutOff(client, "asked for more than it takes (" +
                           std::to_string(client.outBytes + bytes.size()) + " bytes waiting)");
        return;
    }
    if (client.outBytes == 0) client.drainedAt = PassMs();
    client.outBytes += bytes.size();
    client.out.push_back(std::move(bytes));
    if (!m_inPass) return Flush(client);
    if (!client.flushing) {
        client.flushing = true;
        m_flushing.push_back(&client);
    }
}

void CLobbyServer::FlushQueued()
{
    // Flushing may close a client and so queue to others: those join the list as it goes.
    for (size_t i = 0; i < m_flushing.size(); ++i) {
        Client& c = *m_flushing[i];
        c.flushing = false;
        if (c.fd < 0) continue;
        Flush(c);
        if (c.fd >= 0 && c.closing) Doom(c);
        Watch(c);
    }
    m_flushing.clear();
}

void CLobbyServer::Flush(Client& client)
{
    // Whole answers go out together, a page and its pictures in one send; a chunking test's
    // pieces are each a send of their own, so they reach the client in those pieces.
    bool moved = false;
    while (client.fd >= 0 && !client.out.empty()) {
        iovec pieces[kPiecesPerSend];
        int count = 0;
        for (auto it = client.out.begin();
             it != client.out.end() && count < (m_chunking == CHUNK_WHOLE ? kPiecesPerSend : 1);
             ++it, ++count) {
            const size_t skip = count == 0 ? client.outFront : 0;
            pieces[count].iov_base = const_cast<char*>(it->data() + skip);
            pieces[count].iov_len = it->size() - skip;
        }
        msghdr header{};
        header.msg_iov = pieces;
        header.msg_iovlen = static_cast<size_t>(count);
        const ssize_t n = sendmsg(client.fd, &header, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            // The client went away: closed at the end of this pass, without a cut of ours.
            client.closing = true;
            Doom(client);
            return;
        }
        moved |= n > 0;
        client.outBytes -= static_cast<size_t>(n);
        // The pieces sent whole leave the queue; the front one keeps how far it went.
        size_t sent = static_cast<size_t>(n) + client.outFront;
        while (!client.out.empty() && sent >= client.out.front().size()) {
            sent -= client.out.front().size();
            client.out.pop_front();
        }
        client.outFront = sent;
        if (sent > 0 || n == 0) break; // the socket took less than all it was offered
    }
    if (moved) client.drainedAt = PassMs();
}

void CLobbyServer::Send(Client& client, std::string bytes)
{
    if (client.fd < 0 || client.closing || m_silent) return;
    if (m_dropNext) {
        m_dropNext = false;
        client.out.clear();
        client.outFront = client.outBytes = 0;
        const std::string half = bytes.substr(0, bytes.size() / 2);
        // A test switch on a fresh connection: half a message always fits the kernel's buffer.
        (void)send(client.fd, half.data(), half.size(), MSG_NOSIGNAL);
        shutdown(client.fd, SHUT_RDWR);
        client.closing = true;
        Close(client);
        return;
    }
    switch (m_chunking) {
    case CHUNK_WHOLE: Queue(client, std::move(bytes)); break;
    case CHUNK_ONE_BYTE:
        for (char c : bytes) Queue(client, std::string(1, c));
        break;
    case CHUNK_SPLIT: {
        const size_t split = std::min(static_cast<size_t>(m_split), bytes.size());
        Queue(client, bytes.substr(0, split));
        Queue(client, bytes.substr(split));
        break;
    }
    }
    if (&client != m_handling) Watch(client);
}
