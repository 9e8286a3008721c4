// The server's connections: listening, accepting, reading whole messages, writing with a
// time limit, and cutting off a client that floods, sends what cannot be a
// message, stops reading or stays silent. Every cut is one log line.
#include "server/LobbyMessageReader.h"
#include "server/QuorTestServer.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Connections the kernel holds for us between two passes; a burst of a few hundred
// clients fits (the kernel may cut it to its own limit).
const int kBacklog = SOMAXCONN;
// Out of descriptors, the listeners rest this long rather than waking every pass.
const int64_t kAcceptRestMs = 200;
// A write waits this long for a client that does not read, then gives up on it.
const int kWriteWaitMs = 2000;

// The steady clock does not jump when the system time is set, so rests, budgets and silence limits
// stay right. The values only mean something compared with each other.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The whole block, or false when the client took nothing for kWriteWaitMs (the socket's
// send time limit) or the connection failed.
bool WriteFully(int fd, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        // send may take only part of the block, so done moves on by what was taken: of 10 bytes
        // with 4 taken, the next call offers the last 6. MSG_NOSIGNAL turns a broken connection
        // into an error return instead of a SIGPIPE.
        ssize_t n = send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A send that ran into the socket's time limit also ends here, as -1 with EAGAIN.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Returns a listening descriptor the caller owns, or -1 with *error filled and *bound left as it
// was. The host must be a numeric IPv4 address; names are not looked up.
int Listen(const std::string& host, int port, int* bound, std::string* error)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        *error = "cannot listen on " + host + ": not an IPv4 address";
        return -1;
    }
    // Non-blocking, because Accept calls accept4 until nothing is waiting; on a blocking listener
    // the last call would hang the whole server.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = std::string("cannot make a socket: ") + std::strerror(errno);
        return -1;
    }
    // Lets a restarted server bind its port while old connections on it are still in TIME_WAIT.
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, kBacklog) != 0) {
        *error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
        // Only after the error text is built, since close may change errno.
        close(fd);
        return -1;
    }
    // Port 0 lets the kernel choose, so the real port is read back from the socket.
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *bound = ntohs(address.sin_port);
    return fd;
}
} // namespace

// True means both ports are listening; on false neither is, and m_error says why. Stopping first
// makes a second Start drop the old listeners and clients.
bool CQuorTestServer::Start(int lobbyPort, int gamePort)
{
    Stop();
    m_lobbyListener = Listen(m_host, lobbyPort, &m_lobbyPort, &m_error);
    if (m_lobbyListener < 0) return false;
    m_gameListener = Listen(m_host, gamePort, &m_gamePort, &m_error);
    if (m_gameListener < 0) {
        Stop();
        return false;
    }
    return true;
}

// Closes the descriptors directly rather than through Close, so no room is left, no player is told
// and nothing is logged per client. The listeners go back to -1, which makes a second call
// harmless.
void CQuorTestServer::Stop()
{
    for (Client& c : m_clients)
        if (c.fd >= 0) close(c.fd);
    m_clients.clear();
    if (m_lobbyListener >= 0) close(m_lobbyListener);
    if (m_gameListener >= 0) close(m_gameListener);
    m_lobbyListener = m_gameListener = -1;
    m_acceptRestUntil = 0;
}

// Adds to m_clients, which may move every Client in memory: no reference to one may be held across
// this call.
void CQuorTestServer::Accept(int listener, bool game)
{
    // Everything waiting, so a burst of connects is taken in one pass.
    for (;;) {
        // The accepted socket does not inherit non-blocking mode on Linux. It stays blocking,
        // which the send time limit set below relies on.
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // A client that gave up before it was accepted says nothing about the next one in the
            // queue.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // Out of descriptors or memory: said once, then the listeners rest a while.
            if (m_acceptRestUntil == 0)
                Log(std::string("cannot take more connections: ") + std::strerror(errno));
            m_acceptRestUntil = NowMs() + kAcceptRestMs;
            return;
        }
        // A connection got through, so the next shortage is logged anew.
        m_acceptRestUntil = 0;
        // Small writes go out at once instead of being held back to be joined with later ones.
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        timeval wait{kWriteWaitMs / 1000, (kWriteWaitMs % 1000) * 1000};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        Client client;
        client.fd = fd;
        client.game = game;
        // A new client starts with full budgets, and its silence is counted from now, not from
        // zero, or the next Sweep could cut it off at once.
        client.messageBudget = kBurstMessages;
        client.byteBudget = kBurstBytes;
        client.budgetAt = client.heardAt = NowMs();
        m_clients.push_back(client);
        Log(std::string(game ? "game" : "lobby") + " connection " + std::to_string(fd));
    }
}

// One pass: wait, read from the clients that are ready, accept, then sweep. False comes only from
// a failed poll; a timeout or a signal gives true, so the caller can check its own stop flag.
bool CQuorTestServer::Poll(int timeoutMs)
{
    std::vector<pollfd> fds;
    // A resting listener is left out (a negative descriptor is skipped by poll).
    const bool resting = m_acceptRestUntil != 0 && NowMs() < m_acceptRestUntil;
    fds.push_back({resting ? -1 : m_lobbyListener, POLLIN, 0});
    fds.push_back({resting ? -1 : m_gameListener, POLLIN, 0});
    // Entry i + 2 of fds belongs to client i, after the two listeners. This holds only while no
    // client is removed from m_clients before Sweep.
    const size_t known = m_clients.size();
    for (const Client& c : m_clients) fds.push_back({c.fd, POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), timeoutMs);
    if (ready < 0) {
        if (errno == EINTR) return true;
        m_error = std::string("poll failed: ") + std::strerror(errno);
        Log(m_error);
        return false;
    }
    for (size_t i = 0; i < known; ++i) {
        Client& c = m_clients[i];
        // An earlier client's message may have closed this one in the same pass. Any event counts,
        // also a hang-up or error, which recv then reports.
        if (c.fd < 0 || !fds[i + 2].revents) continue;
        if (!ReadFrom(c)) Close(c);
    }
    // Accepting comes after the reading loop because it may reallocate m_clients.
    if (m_lobbyListener >= 0 && (fds[0].revents & POLLIN)) Accept(m_lobbyListener, false);
    if (m_gameListener >= 0 && (fds[1].revents & POLLIN)) Accept(m_gameListener, true);
    Sweep();
    return true;
}

void CQuorTestServer::Sweep()
{
    // Silent clients are only marked here; the loop below closes them together with those marked
    // by a failed Send.
    const int64_t now = NowMs();
    for (Client& c : m_clients)
        if (c.fd >= 0 && !c.closing && now - c.heardAt > kSilentMs) {
            Log("connection " + std::to_string(c.fd) + " silent too long: cut off");
            c.closing = true;
        }
    // Closing one may tell others, whose sending may in turn mark them.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < m_clients.size(); ++i)
            if (m_clients[i].fd >= 0 && m_clients[i].closing) {
                Close(m_clients[i]);
                again = true;
            }
    }
    // Closed entries are removed here, at the end of the pass, so that references and indexes used
    // while handling messages stay valid.
    m_clients.erase(std::remove_if(m_clients.begin(), m_clients.end(),
                                   [](const Client& c) { return c.fd < 0; }),
                    m_clients.end());
}

// Two allowances, messages and bytes, refill with time and are capped at their burst size. After
// 500 ms, seconds is 0.5 and half of kMessagesPerSecond is added. A balance of exactly 0 still
// passes; a message larger than kBurstBytes never does.
bool CQuorTestServer::WithinBudget(Client& client, size_t bytes)
{
    const int64_t now = NowMs();
    const double seconds = static_cast<double>(now - client.budgetAt) / 1000.0;
    client.budgetAt = now;
    client.messageBudget = std::min(kBurstMessages, client.messageBudget + seconds * kMessagesPerSecond);
    client.byteBudget = std::min(kBurstBytes, client.byteBudget + seconds * kBytesPerSecond);
    client.messageBudget -= 1;
    client.byteBudget -= static_cast<double>(bytes);
    return client.messageBudget >= 0 && client.byteBudget >= 0;
}

// False tells the caller to close the client. It calls recv once, after poll reported an event, so
// that one busy client cannot hold up the pass.
bool CQuorTestServer::ReadFrom(Client& client)
{
    char buffer[65536];
    const ssize_t got = recv(client.fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) return true;
    if (got <= 0) return false;
    client.heardAt = NowMs();
    // A read can end in the middle of a message or bring several, so the rest waits in client.in:
    // with 10 bytes and messages of 4, two are handled and 2 bytes stay.
    client.in.append(buffer, static_cast<size_t>(got));
    // Checked before each message, since Handle may have closed or marked this client.
    while (client.fd >= 0 && !client.closing) {
        const long long total = CLobbyMessageReader::TotalLength(client.in, kMaxClientMessage);
        if (total < 0) {
            Log("connection " + std::to_string(client.fd) +
                " sent what cannot be a message (or one too long): cut off");
            return false;
        }
        if (total == 0 || static_cast<size_t>(total) > client.in.size()) break;
        if (!WithinBudget(client, static_cast<size_t>(total))) {
            Log("connection " + std::to_string(client.fd) + " of player " +
                std::to_string(client.playerId) + " floods: cut off");
            return false;
        }
        std::string message = client.in.substr(0, static_cast<size_t>(total));
        // Taken out of the buffer before Handle runs, so the message is gone from it whatever
        // Handle does to the client.
        client.in.erase(0, static_cast<size_t>(total));
        Handle(client, message);
    }
    return client.fd >= 0 && !client.closing;
}

void CQuorTestServer::Close(Client& client)
{
    // A second call for the same client does nothing, so callers need not know whether it is
    // already closed.
    if (client.fd < 0) return;
    close(client.fd);
    // Cleared before the others are told, so that Send skips this client and a nested Close
    // returns at once. The entry itself stays until Sweep.
    client.fd = -1;
    if (client.game && client.room != 0) LeaveRoom(client);
    if (!client.game) ForgetChallenges(client.playerId);
    Log(std::string(client.game ? "game" : "lobby") + " connection closed");
    if (!client.game && client.playerId >= 0) TellWaitingPlayers();
}

// Removes the player's challenges on either side of the pair; erase hands back the next valid
// iterator.
void CQuorTestServer::ForgetChallenges(int playerId)
{
    for (auto it = m_challenges.begin(); it != m_challenges.end();) {
        if (it->first == playerId || it->second == playerId)
            it = m_challenges.erase(it);
        else
            ++it;
    }
}

void CQuorTestServer::CloseGameConnection(int playerId)
{
    for (Client& c : m_clients)
        if (c.fd >= 0 && c.game && c.playerId == playerId) Close(c);
}

// Writes the bytes as they are to every open connection of one kind, past the silence, drop and
// chunking settings that Send obeys.
void CQuorTestServer::SendRaw(const std::string& bytes, bool game)
{
    for (Client& c : m_clients)
        if (c.fd >= 0 && c.game == game) WriteFully(c.fd, bytes.data(), bytes.size());
}

// The settings let a test shape delivery: m_silent discards the message, m_dropNext breaks one off
// halfway, and m_chunking sets how the bytes are divided over writes.
void CQuorTestServer::Send(Client& client, const std::string& bytes)
{
    if (client.fd < 0 || client.closing || m_silent) return;
    if (m_dropNext) {
        // Reset before Close, whose notices to other players may come back through Send and would
        // be dropped too.
        m_dropNext = false;
        // Half the message, rounded down: 4 bytes of 9.
        WriteFully(client.fd, bytes.data(), bytes.size() / 2);
        shutdown(client.fd, SHUT_RDWR);
        client.closing = true;
        Close(client);
        return;
    }
    bool sent = true;
    switch (m_chunking) {
    case CHUNK_WHOLE: sent = WriteFully(client.fd, bytes.data(), bytes.size()); break;
    case CHUNK_ONE_BYTE:
        for (char c : bytes) sent = sent && WriteFully(client.fd, &c, 1);
        break;
    case CHUNK_SPLIT: {
        // Capped at the message length: a split of 3 in 10 bytes writes 3 and 7, a split of 20
        // writes 10 and then an empty block, which succeeds at once.
        const size_t split = std::min(static_cast<size_t>(m_split), bytes.size());
        sent = WriteFully(client.fd, bytes.data(), split) &&
               WriteFully(client.fd, bytes.data() + split, bytes.size() - split);
        break;
    }
    }
    if (!sent) {
        // Closed at the end of this pass, so nobody's loop loses the client under it.
        Log("connection " + std::to_string(client.fd) + " of player " +
            std::to_string(client.playerId) + " reads nothing: cut off");
        client.closing = true;
    }
}
