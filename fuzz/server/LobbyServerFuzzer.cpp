// Any bytes as what one client sends the server: the first byte picks the lobby or the
// game connection, the rest is the stream, read by the message reader and then delivered
// to a running in-process server (in-memory store) over loopback, all of it handled.
#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "server/LobbyMessageReader.h"
#include "server/LobbyServer.h"

namespace {
const int kRounds = 64;

CLobbyServer& Server()
{
    static CLobbyServer* server = [] {
        auto* s = new CLobbyServer;
        s->SetRecording(false);
        s->Start(0, 0);
        return s;
    }();
    return *server;
}

int Connect(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

void Drain(int fd)
{
    char sink[65536];
    while (recv(fd, sink, sizeof sink, 0) > 0) {}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (std::string rest = stream;;) {
        const long long total = CLobbyMessageReader::TotalLength(rest, 1 << 20);
        if (total <= 0 || static_cast<size_t>(total) > rest.size()) break;
        const std::string message = rest.substr(0, static_cast<size_t>(total));
        CLobbyMessageReader::Tag(message);
        CLobbyMessageReader::ElementsOf(message);
        rest.erase(0, static_cast<size_t>(total));
    }
    CLobbyServer& server = Server();
    const int fd = Connect(data[0] & 1 ? server.GamePort() : server.LobbyPort());
    size_t sent = 0;
    for (int round = 0; round < kRounds && (sent < stream.size() || round < 4); ++round) {
        server.Poll(1);
        if (sent < stream.size()) {
            const ssize_t n = send(fd, stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL);
            if (n > 0) sent += static_cast<size_t>(n);
        }
        Drain(fd);
    }
    close(fd);
    server.Poll(1);
    server.Poll(1);
    return 0;
}
