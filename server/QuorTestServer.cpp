/*
 * Runs a lobby port and a game port from one loop without threads. Each Poll round gathers a
 * connection's bytes in its own buffer, ReadFrom cuts whole messages from it by their length
 * bytes, and Handle records each one before passing it to the lobby or game side, whose answers
 * mostly go out through Send. Players are looked up by id in the shared client list, and a closed
 * connection stays there with fd -1 until the round ends, so that references held by handlers keep
 * working. The store is open in memory from construction; Start must succeed before Poll has
 * connections to serve.
 */
#include "server/QuorTestServer.h"
#include "server/QuorTestFields.h"
#include "server/QuorTestMessage.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <iterator>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/runtime/MD5.h"
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelTypes.h"

namespace {

// Tags the server reads and writes.
enum : int {
    // On incoming messages a number up to 30 sits in the low five bits of the first byte, while a
    // higher one is a second byte after 0xBF: 57 arrives as BF 39.
    TAG_CONNECT = 0,
    TAG_CONNECT_ACK = 2,
    TAG_LOGIN = 5,
    TAG_LOGIN_REPLY = 6,
    TAG_MATCH_REQUEST = 7,
    TAG_MATCH_WITHDRAW = 9,
    TAG_ROOM = 12,
    TAG_GAME_DATA = 13,
    TAG_MATCH_RESULT = 15,
    TAG_KEY_VALUE = 17,
    TAG_CHAT_AVATARS_REQUEST = 18,
    TAG_PLAYER_LIST_REQUEST = 19,
    TAG_FOLLOW = 21,
    TAG_GET_KEY_VALUE = 25,
    TAG_LANGUAGE_LIST = 28,
    TAG_LANGUAGES = 29,
    TAG_GET_LANGUAGE_PACK = 30,
    TAG_LANGUAGE_PACK = 31,
    TAG_GET_THEME_PACK = 32,
    TAG_THEME_PACK = 33,
    TAG_CHANGE_LANGUAGE = 37,
    TAG_CHALLENGE_REQUEST = 38,
    TAG_CHALLENGE = 39,
    TAG_CHALLENGE_ANSWER = 40,
    TAG_KEEP_ALIVE = 44,
    TAG_GAME_READY = 46,
    TAG_NAME_LOGIN = 57,
    TAG_CHAT = 64,
    TAG_BLOCK_USER = 76,
    TAG_DATA_FILES = 87,
    TAG_GET_DATA_CHUNK = 88,
    TAG_PLAYER_STATE = 92,
    TAG_SHOP_GROUPS = 93,
    TAG_SHOP_ITEMS_REQUEST = 96,
    TAG_SHOP_ITEMS = 97,
    TAG_GET_ACHIEVEMENTS = 10,
    TAG_GET_TOURNAMENT_SCORES = 14,
    TAG_GET_IMAGE_AND_LINK = 51,
    TAG_PLAYER_QUERY = 74,
    TAG_GET_SHOP_GROUPS = 90,
    TAG_COINS = 91,
    TAG_SELECT_ITEM = 98,
    TAG_GET_SHOP_ICONS = 99,
    TAG_GET_BUY_OPTIONS = 102,
    TAG_BUY_ITEM = 104,
    TAG_GET_GIFT_ITEMS = 113,
    TAG_BUY_PLAYER_ITEMS = 115,
    TAG_CONFIRM_USER_NAME = 107,
    TAG_CONFIRM_EMAIL = 109,
};

// Player states that start the owned-items chains.
const int kStateInRoom = 1025;
const int kStateOwnItems = 513;
const int kStateShop = 0;
const int kStateMyItems = 1;
const int kAnswerAccept = 1;
// Bounds how far a client's buffer can grow while the rest of a message is awaited. A length of
// exactly this many bytes is still accepted.
const size_t kMaxMessage = 4 * 1024 * 1024;

using Enc = CQuorTestMessage;
using QuorTestFields::IntOf;
using QuorTestFields::IntsOf;
using QuorTestFields::StrOf;

std::string Record(const Enc& fields) { return CQuorTestMessage::Record(fields); }


// Total size of the message at the front, 0 while incomplete, -1 when it can never be.
long long TotalLength(const std::string& s)
{
    // Works on a buffer that may end at any byte, so each read is preceded by a size check, and 0
    // asks the caller to come back with more.
    if (s.empty()) return 0;
    size_t pos = static_cast<unsigned char>(s[0]) == 0xBF ? 2 : 1;
    if (s.size() <= pos) return 0;
    unsigned char first = static_cast<unsigned char>(s[pos]);
    size_t length = first;
    ++pos;
    // With the high bit set, the low seven bits count the length bytes that follow, high byte
    // first. For BF 39 82 01 2C the count is 2, the length 0x012C = 300, and the total 5 + 300 =
    // 305.
    if (first & 0x80) {
        size_t count = first & 0x7F;
        // A count of 0 gives no length to wait for, and more than four bytes would not fit a
        // 32-bit size, so both end the connection.
        if (count == 0 || count > 4) return -1;
        if (s.size() < pos + count) return 0;
        length = 0;
        for (size_t i = 0; i < count; ++i)
            length = (length << 8) | static_cast<unsigned char>(s[pos + i]);
        pos += count;
    }
    // Tested as soon as the length is readable, so an oversized message is turned away before its
    // content is collected.
    if (length > kMaxMessage) return -1;
    // This may exceed the bytes at hand; the caller must compare it with the buffer size before
    // cutting.
    return static_cast<long long>(pos + length);
}

int Tag(const std::string& message)
{
    // The message must not be empty. ReadFrom passes on only messages that hold at least a tag and
    // a length byte.
    unsigned char first = static_cast<unsigned char>(message[0]);
    if (first == 0xBF) return message.size() > 1 ? static_cast<unsigned char>(message[1]) : -1;
    return first & 0x1F;
}

// The elements of a whole message by number (the last of a number wins).
std::map<int, std::string> ElementsOf(const std::string& message, std::map<int, bool>* built)
{
    // Parsing stops at the first element that does not fit and returns those read before it, so a
    // malformed message gives a partial map rather than an error.
    std::map<int, std::string> out;
    size_t pos = static_cast<unsigned char>(message[0]) == 0xBF ? 2 : 1;
    // Reads the same short or long length form as TotalLength and moves the position past it. It
    // fails instead of reading beyond the message.
    auto readLength = [&](size_t* p, size_t* length) {
        if (*p >= message.size()) return false;
        unsigned char f = static_cast<unsigned char>(message[(*p)++]);
        if (!(f & 0x80)) {
            *length = f;
            return true;
        }
        size_t count = f & 0x7F;
        if (count == 0 || count > 4 || *p + count > message.size()) return false;
        *length = 0;
        for (size_t i = 0; i < count; ++i)
            *length = (*length << 8) | static_cast<unsigned char>(message[(*p)++]);
        return true;
    };
    size_t length = 0;
    if (!readLength(&pos, &length)) return out;
    // The stated length is cut to the bytes really present, which matters for callers that hand in
    // a message not measured by TotalLength.
    size_t end = pos + length < message.size() ? pos + length : message.size();
    while (pos < end) {
        unsigned char id = static_cast<unsigned char>(message[pos++]);
        size_t n = 0;
        if (!readLength(&pos, &n) || pos + n > end) break;
        // The upper three bits are dropped from the number, so 0x83 and 0xA3 both land in element
        // 3.
        out[id & 0x1F] = message.substr(pos, n);
        // Bit 0x20 marks an element made of further elements, as opposed to a plain value. It is
        // kept apart because the number alone no longer shows it.
        if (built) (*built)[id & 0x1F] = (id & 0x20) != 0;
        pos += n;
    }
    return out;
}

void WriteFully(int fd, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // vanished peer into an error; without it SIGPIPE would end the process by default.
        ssize_t n = send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // The caller gets no status from a failed write. Closing the connection is left to the
        // read side.
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

int Listen(const std::string& host, int port, int* bound, std::string* error)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free port, which is why the real one is read back at the end.
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        *error = "cannot listen on " + host + ": not an IPv4 address";
        return -1;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("cannot make a socket: ") + std::strerror(errno);
        return -1;
    }
    int one = 1;
    // Lets a restarted server bind a port whose earlier connections are still in their closing
    // wait.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 16) != 0) {
        *error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
        // The error text is built before this call because close may change errno.
        close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *bound = ntohs(address.sin_port);
    return fd;
}

} // namespace

CQuorTestServer::CQuorTestServer()
{
    // The empty path gives a store in memory, so the server can be used without OpenStore. A
    // failure here shows only in m_error.
    if (m_store.Open("") != TE_OK) m_error = m_store.LastError();
}

int CQuorTestServer::OpenStore(const std::string& path)
{
    // The room number sits above the low kRoomMatchBits bits of a result's key, so shifting the
    // highest key gives the last room used. With no results that key is 0 and the floor is room 1.
    // Taking the larger value keeps numbers already handed out in this run from coming back.
    const int status = m_store.Open(path);
    if (status != TE_OK) m_error = m_store.LastError();
    // Rooms go on numbering after the last one whose results were kept.
    m_nextRoom = std::max<int64_t>(m_nextRoom, (m_store.LastResultRoom() >> kRoomMatchBits) + 1);
    return status;
}

CQuorTestServer::~CQuorTestServer() { Stop(); }

bool CQuorTestServer::Start(int lobbyPort, int gamePort)
{
    // Starting again drops all current connections and listeners first.
    Stop();
    m_lobbyListener = Listen(m_host, lobbyPort, &m_lobbyPort, &m_error);
    if (m_lobbyListener < 0) return false;
    m_gameListener = Listen(m_host, gamePort, &m_gamePort, &m_error);
    if (m_gameListener < 0) {
        // Closes the lobby listener already opened, so a failed start leaves neither port
        // listening. The reason stays in m_error.
        Stop();
        return false;
    }
    return true;
}

void CQuorTestServer::Stop()
{
    // Sockets are closed directly and not through Close, so no LeaveRoom runs for players still in
    // a room.
    for (Client& c : m_clients)
        if (c.fd >= 0) close(c.fd);
    m_clients.clear();
    if (m_lobbyListener >= 0) close(m_lobbyListener);
    if (m_gameListener >= 0) close(m_gameListener);
    m_lobbyListener = m_gameListener = -1;
}

void CQuorTestServer::Log(const std::string& line)
{
    if (log) log(line);
}

void CQuorTestServer::SetConnectReply(ConnectReply reply, const std::string& text, int code)
{
    // What the text means depends on the reply: the message shown, the address to go to, or field
    // 0 of a refusal. The code is used by CONNECT_REFUSE alone.
    m_connectReply = reply;
    m_connectText = text;
    m_connectCode = code;
}

void CQuorTestServer::SetLoginRefusal(int id, const std::string& text)
{
    // A negative id makes Login refuse every user; zero or more lets logins through again.
    m_refusalId = id;
    m_refusalText = text;
}

void CQuorTestServer::AddLanguage(const std::string& code, const std::string& package,
                                  const std::string& pack)
{
    m_languages.push_back({code, package, pack});
}

void CQuorTestServer::SetTheme(const std::string& name, const std::string& pack)
{
    // An empty name switches theme packs off: requests for one then get no answer.
    m_themeName = name;
    m_themePack = pack;
}

void CQuorTestServer::SetChunking(Chunking chunking, int split)
{
    m_chunking = chunking;
    // The first part must hold at least one byte, so smaller values become 1.
    m_split = split > 0 ? split : 1;
}

int CQuorTestServer::Received(int tag) const
{
    // Counts messages from lobby and game connections alike, including tags no handler knows, and
    // Stop does not reset it.
    int n = 0;
    for (int t : m_receivedTags) n += t == tag;
    return n;
}

int CQuorTestServer::LobbyClients() const
{
    int n = 0;
    // The fd test leaves out connections closed in this round but not yet erased.
    for (const Client& c : m_clients) n += c.fd >= 0 && !c.game;
    return n;
}

int CQuorTestServer::GameClients() const
{
    int n = 0;
    for (const Client& c : m_clients) n += c.fd >= 0 && c.game;
    return n;
}

std::string CQuorTestServer::Md5Hex(const std::string& bytes)
{
    CMD5 md5;
    md5.DigestBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Each byte gives two lowercase digits, high half first, so 0x0A becomes "0a". The case
    // matters because the theme request compares this text exactly.
    for (int i = 0; i < 16; ++i) {
        out.push_back(digits[md5.Digest()[i] >> 4]);
        out.push_back(digits[md5.Digest()[i] & 15]);
    }
    return out;
}

std::string
CQuorTestServer::MakePack(const std::vector<std::pair<std::string, std::string>>& entries)
{
    auto u32 = [](std::string& s, uint32_t v) {
        // Shifting writes the low byte first whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string head = "TVP2";
    u32(head, static_cast<uint32_t>(entries.size()));
    // Offsets count from the start of the pack, so the table's full size must be known before the
    // first is written. Entries "a" and "b" give 8 + 7 + 7 = 22; with "hi" in "a", its block
    // starts at 22 and takes 8 + 2 bytes, so "b" starts at 32.
    size_t tableSize = 8;
    for (const auto& e : entries) tableSize += 2 + e.first.size() + 4;
    std::string data;
    for (const auto& e : entries) {
        // The name length takes two bytes, low byte first, so names must stay below 65536 bytes.
        head.push_back(static_cast<char>(e.first.size() & 0xFF));
        head.push_back(static_cast<char>((e.first.size() >> 8) & 0xFF));
        head += e.first;
        // Must come before the block is appended, since data.size() is then still the place where
        // this block begins.
        u32(head, static_cast<uint32_t>(tableSize + data.size()));
        u32(data, 0);
        u32(data, static_cast<uint32_t>(e.second.size()));
        data += e.second;
    }
    return head + data;
}

void CQuorTestServer::Accept(int listener, bool game)
{
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        // A failed accept costs only that connection; the listener stays open.
        Log(std::string("accept failed: ") + std::strerror(errno));
        return;
    }
    int one = 1;
    // Sends small writes at once instead of holding them back to merge, which helps the one-byte
    // and split modes reach the peer in pieces.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Client client;
    client.fd = fd;
    client.game = game;
    // This may move every Client in memory, so it must not run while a handler holds a reference
    // or pointer to one.
    m_clients.push_back(client);
    Log(std::string(game ? "game" : "lobby") + " connection " + std::to_string(fd));
}

bool CQuorTestServer::Poll(int timeoutMs)
{
    std::vector<pollfd> fds;
    // The listeners take places 0 and 1, so client i is at i + 2. A listener of -1 is ignored by
    // poll.
    fds.push_back({m_lobbyListener, POLLIN, 0});
    fds.push_back({m_gameListener, POLLIN, 0});
    size_t known = m_clients.size();
    for (const Client& c : m_clients) fds.push_back({c.fd, POLLIN, 0});
    int ready = poll(fds.data(), fds.size(), timeoutMs);
    if (ready < 0) {
        // A signal during the wait is not a failure; the caller simply polls again.
        if (errno == EINTR) return true;
        m_error = std::string("poll failed: ") + std::strerror(errno);
        Log(m_error);
        return false;
    }
    for (size_t i = 0; i < known; ++i) {
        // Any event counts, not just POLLIN, so that hang-ups and errors reach recv and end the
        // connection. The fd test skips a client that an earlier client's message closed in this
        // same round.
        if (!fds[i + 2].revents || m_clients[i].fd < 0) continue;
        if (!ReadFrom(m_clients[i])) Close(m_clients[i]);
    }
    // New connections are taken only after the reading loop, because adding one can move the
    // clients that loop refers to.
    if (m_lobbyListener >= 0 && (fds[0].revents & POLLIN)) Accept(m_lobbyListener, false);
    if (m_gameListener >= 0 && (fds[1].revents & POLLIN)) Accept(m_gameListener, true);
    // Closed clients are erased only here, as doing it earlier would break the match between fds
    // and m_clients.
    for (size_t i = 0; i < m_clients.size();) {
        if (m_clients[i].fd < 0)
            m_clients.erase(m_clients.begin() + static_cast<long>(i));
        else
            ++i;
    }
    return true;
}

bool CQuorTestServer::ReadFrom(Client& client)
{
    char buffer[65536];
    ssize_t got = recv(client.fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) return true;
    // Zero means the peer has closed its side. False tells Poll to close ours.
    if (got <= 0) return false;
    client.in.append(buffer, static_cast<size_t>(got));
    // One read can bring several messages or a piece of one. The state is tested again each time
    // because a handler may close this very client.
    while (client.fd >= 0 && !client.closing) {
        long long total = TotalLength(client.in);
        if (total < 0) {
            Log("a message with an impossible length: closing");
            return false;
        }
        if (total == 0 || static_cast<size_t>(total) > client.in.size()) break;
        std::string message = client.in.substr(0, static_cast<size_t>(total));
        // Taken out of the buffer before it is handled, so the next pass starts at the following
        // message.
        client.in.erase(0, static_cast<size_t>(total));
        Handle(client, message);
    }
    return client.fd >= 0 && !client.closing;
}

void CQuorTestServer::Close(Client& client)
{
    if (client.fd < 0) return;
    close(client.fd);
    // Set before LeaveRoom so that Send skips this connection for anything sent while the room is
    // left. It also makes a second Close return at once.
    client.fd = -1;
    if (client.game && client.room != 0) LeaveRoom(client);
    if (!client.game) {
        // The key is the challenged player and the value the challenger, so a player who leaves is
        // removed in both roles.
        for (auto it = m_challenges.begin(); it != m_challenges.end();) {
            if (it->first == client.playerId || it->second == client.playerId)
                it = m_challenges.erase(it);
            else
                ++it;
        }
    }
    Log(std::string(client.game ? "game" : "lobby") + " connection closed");
}

void CQuorTestServer::CloseGameConnection(int playerId)
{
    // The player's lobby connection stays open, so it can still receive messages there.
    for (Client& c : m_clients)
        if (c.fd >= 0 && c.game && c.playerId == playerId) Close(c);
}

void CQuorTestServer::SendRaw(const std::string& bytes, bool game)
{
    // Goes round Send, so silence, the pending drop and the chunking mode have no effect on these
    // bytes.
    for (Client& c : m_clients)
        if (c.fd >= 0 && c.game == game) WriteFully(c.fd, bytes.data(), bytes.size());
}

void CQuorTestServer::Send(Client& client, const std::string& bytes)
{
    if (client.fd < 0 || m_silent) return;
    if (m_dropNext) {
        // Cleared first so that only one message is cut. Of 101 bytes 50 go out, then the
        // connection ends in the middle of the message.
        m_dropNext = false;
        WriteFully(client.fd, bytes.data(), bytes.size() / 2);
        shutdown(client.fd, SHUT_RDWR);
        // Stops ReadFrom from handling further messages already in the buffer. The entry itself
        // stays in the list, so the caller's reference remains valid.
        client.closing = true;
        Close(client);
        return;
    }
    switch (m_chunking) {
    case CHUNK_WHOLE: WriteFully(client.fd, bytes.data(), bytes.size()); break;
    case CHUNK_ONE_BYTE:
        for (char c : bytes) WriteFully(client.fd, &c, 1);
        break;
    case CHUNK_SPLIT: {
        // A message shorter than the split goes out whole: with a split of 5 and 3 bytes, the
        // second write has nothing to send.
        size_t split = static_cast<size_t>(m_split) < bytes.size() ? m_split : bytes.size();
        WriteFully(client.fd, bytes.data(), split);
        WriteFully(client.fd, bytes.data() + split, bytes.size() - split);
        break;
    }
    }
}

CQuorTestServer::Client* CQuorTestServer::LobbyClient(int playerId)
{
    // The pointer holds only until the client list changes, so it must not be kept beyond the
    // current message.
    for (Client& c : m_clients)
        if (c.fd >= 0 && !c.game && c.playerId == playerId) return &c;
    return nullptr;
}

std::string CQuorTestServer::PlayerName(int playerId)
{
    Client* c = LobbyClient(playerId);
    // A player without an open lobby connection has an empty name here, even if the store knows
    // one.
    return c ? c->name : std::string();
}

void CQuorTestServer::Handle(Client& client, const std::string& message)
{
    int tag = Tag(message);
    // The two lists grow together, and ReceivedOf relies on the same index naming the same message
    // in both.
    m_receivedTags.push_back(tag);
    m_receivedMessages.push_back(message);
    std::map<int, bool> built;
    std::map<int, std::string> raw = ElementsOf(message, &built);
    Elements e;
    // Joins each content with its flag so handlers can tell nested elements from plain values.
    for (auto& [n, content] : raw) e[n] = {built[n], content};
    if (client.game)
        HandleGame(client, tag, e, message);
    else
        HandleLobby(client, tag, e, message);
}

void CQuorTestServer::HandleLobby(Client& client, int tag, const Elements& elements,
                                  const std::string& message)
{
    std::map<int, std::string> e;
    // Drops the flag for the many cases that read fields by number alone; handlers that need it
    // are given elements instead.
    for (auto& [n, el] : elements) e[n] = el.content;
    switch (tag) {
    case TAG_CONNECT:
        // Field 1 carries the verdict: 0 accepts, -1 comes with a message, -3 with another
        // address, and a refusal sends the code that was set.
        switch (m_connectReply) {
        case CONNECT_ACCEPT:
            Send(client,
                 Enc().Str(0, "").Int(1, 0).Int(3, kAcceptRelease).Message(TAG_CONNECT_ACK));
            break;
        case CONNECT_SERVER_MESSAGE:
            Send(client,
                 Enc().Str(0, "").Int(1, -1).Str(2, m_connectText).Message(TAG_CONNECT_ACK));
            break;
        // Without a set text the client is sent to m_redirectPort on this machine.
        case CONNECT_REDIRECT:
            Send(client,
                 Enc()
                     .Str(0, "")
                     .Int(1, -3)
                     .Str(2, m_connectText.empty() ? "127.0.0.1:" + std::to_string(m_redirectPort)
                                                   : m_connectText)
                     .Message(TAG_CONNECT_ACK));
            break;
        case CONNECT_REFUSE:
            Send(client,
                 Enc().Str(0, m_connectText).Int(1, m_connectCode).Message(TAG_CONNECT_ACK));
            break;
        }
        return;
    case TAG_LOGIN: Login(client, elements); return;
    case TAG_NAME_LOGIN: NameLogin(client, elements); return;
    case TAG_CONFIRM_USER_NAME: ConfirmUserName(client, elements); return;
    case TAG_CONFIRM_EMAIL: ConfirmEmail(client, elements); return;
    case TAG_GET_KEY_VALUE:
        // Other keys get no answer.
        if (StrOf(e, 0) == "guestLogin")
            Send(client, Enc().Str(0, "guestLogin").Str(1, "1").Message(TAG_KEY_VALUE));
        return;
    case TAG_KEEP_ALIVE:
        // A negative value asks for an echo. The answer carries 0, so a peer following the same
        // rule does not reply again.
        if (IntOf(e, 0, 0) < 0) Send(client, Enc().Int(0, 0).Message(TAG_KEEP_ALIVE));
        return;
    case TAG_PLAYER_LIST_REQUEST: SendPlayerList(client, e); return;
    case TAG_FOLLOW: ChangeFollow(client, e); return;
    case TAG_BLOCK_USER: ChangeBlock(client, e); return;
    case TAG_LANGUAGE_LIST: {
        // Each entry carries the digest of its pack, so a client can compare it with what it has.
        std::string items;
        for (const Language& l : m_languages)
            items +=
                Record(Enc().Str(0, l.code).Str(1, l.package).Str(2, Md5Hex(l.pack)).Int(3, 0));
        Send(client, Enc().List(0, items).Message(TAG_LANGUAGES));
        return;
    }
    case TAG_GET_LANGUAGE_PACK:
        for (const Language& l : m_languages)
            if (l.code == StrOf(e, 0) && l.package == StrOf(e, 1)) {
                // The override replaces the bytes sent for every language, while the language list
                // still gives the digest of the pack that was added.
                const std::string& pack = m_languageOverride.empty() ? l.pack : m_languageOverride;
                Send(client, Enc()
                                 .Str(0, l.code)
                                 .Str(1, l.package)
                                 .Str(2, "")
                                 .Int(3, 0)
                                 .Str(4, pack)
                                 .Message(TAG_LANGUAGE_PACK));
            }
        return;
    case TAG_CHANGE_LANGUAGE: OnChangeLanguage(elements); return;
    case TAG_GET_THEME_PACK:
        // The client sends the digest of the theme it has. An equal one means it is up to date and
        // gets no reply.
        if (!m_themeName.empty() && StrOf(e, 0) != Md5Hex(m_themePack))
            Send(client,
                 Enc().Str(0, m_themeName).Str(1, "").Str(2, m_themePack).Message(TAG_THEME_PACK));
        return;
    case TAG_MATCH_REQUEST: {
        // The first player to ask just waits, without a reply. When a second asks, the earliest
        // waiting connection in the list is paired with it and comes first in the room.
        client.matchWanted = true;
        for (Client& other : m_clients)
            if (&other != &client && other.fd >= 0 && !other.game && other.matchWanted) {
                // Both wishes are cleared before the room opens, so neither player can be paired
                // again by a later request.
                other.matchWanted = false;
                client.matchWanted = false;
                OpenRoom({other.playerId, client.playerId});
                break;
            }
        return;
    }
    case TAG_MATCH_WITHDRAW: client.matchWanted = false; return;
    case TAG_CHAT_AVATARS_REQUEST: AnswerChatAvatars(client); return;
    case TAG_CHALLENGE_REQUEST: {
        auto list = elements.find(1);
        std::vector<int> ids =
            list == elements.end() ? std::vector<int>() : IntsOf(list->second.content);
        // A player who is not connected is logged and skipped, and the other ids are still
        // challenged.
        for (int id : ids) {
            Client* target = LobbyClient(id);
            if (!target) {
                Log("challenge of " + std::to_string(client.playerId) + " to nobody");
                continue;
            }
            // Each player has one open challenge at most, so a newer one replaces the older, whose
            // challenger can then no longer be answered.
            m_challenges[id] = client.playerId;
            Log("challenge of " + std::to_string(client.playerId) + " to " + std::to_string(id));
            Send(*target, Enc()
                              .Int(0, 0)
                              .Int(1, client.playerId)
                              .Str(2, client.name)
                              .Str(3, "")
                              .Int(4, 1)
                              .Int(5, 100)
                              .Message(TAG_CHALLENGE));
        }
        return;
    }
    case TAG_CHALLENGE_ANSWER: {
        int challenger = static_cast<int>(IntOf(e, 3, -1));
        // Naming oneself as the challenger means taking back all of one's own open challenges,
        // whoever they went to.
        if (challenger == client.playerId) {
            // The challenger withdraws: its challenges are no longer answered.
            for (auto c = m_challenges.begin(); c != m_challenges.end();)
                c = c->second == challenger ? m_challenges.erase(c) : std::next(c);
            return;
        }
        auto it = m_challenges.find(client.playerId);
        // If 5 challenged 7, the map holds 7 -> 5, and only an answer from 7 naming 5 passes. This
        // keeps a client from opening a room with someone who never challenged it.
        if (it == m_challenges.end() || it->second != challenger) {
            Log("answer of " + std::to_string(client.playerId) + " to no challenge of " +
                std::to_string(challenger));
            return;
        }
        // Removed before anything is sent, so a repeated answer is turned away, and the challenge
        // is used up even if the challenger has left.
        m_challenges.erase(it);
        Client* target = LobbyClient(challenger);
        if (!target) return;
        int answer = static_cast<int>(IntOf(e, 0, 0));
        // The challenger hears of any answer, a refusal too, and before the room opens.
        Send(*target, Enc()
                          .Int(0, answer)
                          .Int(1, IntOf(e, 1))
                          .Int(2, client.playerId)
                          .Int(3, challenger)
                          .Str(4, client.name)
                          .Str(5, StrOf(e, 5))
                          .Str(6, StrOf(e, 5))
                          .Message(TAG_CHALLENGE_ANSWER));
        if (answer == kAnswerAccept) OpenRoom({challenger, client.playerId});
        return;
    }
    case TAG_PLAYER_STATE: {
        int64_t state = IntOf(e, 0, 0);
        // States 1025 and 513 ask for groups 1024 and 512, while 0 and 1 are passed on unchanged.
        // Other states are ignored.
        if (state == kStateInRoom) {
            SendShopGroups(client, 1024);
        } else if (state == kStateOwnItems) {
            SendShopGroups(client, 512);
            Send(client, DataFileListMessage());
        } else if (state == kStateShop || state == kStateMyItems) {
            SendShopGroups(client, static_cast<int>(state));
        }
        return;
    }
    case TAG_GET_DATA_CHUNK:
        SendDataChunk(client, static_cast<int>(IntOf(e, 0)), static_cast<int>(IntOf(e, 1)),
                      static_cast<int>(IntOf(e, 2)));
        return;
    case TAG_SHOP_ITEMS_REQUEST:
        SendShopItems(client, static_cast<int>(IntOf(e, 0)), static_cast<int>(IntOf(e, 1)),
                      static_cast<int>(IntOf(e, 2)));
        return;
    // This request is answered with the coins; the groups themselves go out in reply to
    // TAG_PLAYER_STATE.
    case TAG_GET_SHOP_GROUPS: SendCoins(client); return;
    case TAG_GET_SHOP_ICONS: SendShopIcons(client, IntsOf(StrOf(e, 0)), (int)IntOf(e, 1)); return;
    case TAG_GET_BUY_OPTIONS: SendBuyOptions(client, (int)IntOf(e, 0), (int)IntOf(e, 1)); return;
    case TAG_BUY_ITEM: SendBuyResponse(client, (int)IntOf(e, 0), (int)IntOf(e, 1)); return;
    case TAG_SELECT_ITEM: SendItemState(client, (int)IntOf(e, 0), (int)IntOf(e, 1)); return;
    case TAG_GET_GIFT_ITEMS: SendGiftItems(client); return;
    case TAG_BUY_PLAYER_ITEMS: SendGiftBuyResponse(client); return;
    case TAG_PLAYER_QUERY: SendMatchResults(client); return;
    case TAG_GET_ACHIEVEMENTS: SendAchievements(client); return;
    case TAG_GET_TOURNAMENT_SCORES:
        SendTournamentScores(client, IntsOf(StrOf(e, 0)), (int)IntOf(e, 1));
        return;
    case TAG_GET_IMAGE_AND_LINK: SendImageAndLink(client, StrOf(e, 0)); return;
    // Unknown tags get no reply but are already recorded by Handle, so Received still counts them.
    default: (void)message; return;
    }
}

void CQuorTestServer::Login(Client& client, const Elements& elements)
{
    std::map<int, std::string> e;
    for (auto& [n, el] : elements) e[n] = el.content;
    std::string user = StrOf(e, 0);
    std::string password = StrOf(e, 1);
    // Comes before the name is looked at, so guests and accounts are refused alike.
    if (m_refusalId < 0) {
        Send(client, Enc().Int(0, m_refusalId).Str(1, m_refusalText).Message(TAG_LOGIN_REPLY));
        return;
    }
    // Only the start of the name is tested, with regard to case: "guest7" and "guesthouse" are
    // guests, "Guest" is an account. A guest's password is not used.
    if (user.rfind("guest", 0) == 0) return GuestLogin(client);
    AccountLogin(client, user, password);
}

std::map<int, std::string> CQuorTestServer::FieldsOf(const std::string& message)
{
    // ElementsOf reads the first byte unchecked, so an empty message has to be caught here.
    return message.empty() ? std::map<int, std::string>() : ElementsOf(message, nullptr);
}

std::vector<std::string> CQuorTestServer::ReceivedOf(int tag) const
{
    std::vector<std::string> out;
    // Messages come back in order of arrival, with those of all connections mixed.
    for (size_t i = 0; i < m_receivedTags.size(); ++i)
        if (m_receivedTags[i] == tag) out.push_back(m_receivedMessages[i]);
    return out;
}
