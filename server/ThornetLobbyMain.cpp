// thornet-lobby: the test server as a program, the local platform to play on. It listens
// on 127.0.0.1 only, on the ports given, and stops cleanly on SIGINT and SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server/QuorTestServer.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

const int kPollMs = 200;
const int kDefaultLobbyPort = 7777;
const int kDefaultGamePort = 7778;

bool ParsePort(const char* text, int* port)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!end || *end != 0 || value < 0 || value > 65535) return false;
    *port = static_cast<int>(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int lobbyPort = kDefaultLobbyPort;
    int gamePort = kDefaultGamePort;
    if (argc > 3 || (argc > 1 && !ParsePort(argv[1], &lobbyPort)) ||
        (argc > 2 && !ParsePort(argv[2], &gamePort))) {
        std::fprintf(stderr,
                     "usage: thornet-lobby [LOBBY_PORT [GAME_PORT]] (0 picks a free port)\n");
        return 2;
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    CQuorTestServer server;
    server.log = [](const std::string& line) {
        std::printf("thornet-lobby: %s\n", line.c_str());
        std::fflush(stdout);
    };
    if (!server.Start(lobbyPort, gamePort)) {
        std::fprintf(stderr, "thornet-lobby: %s\n", server.LastError().c_str());
        return 1;
    }
    std::printf("thornet-lobby: listening on 127.0.0.1, lobby port %d, game port %d\n",
                server.LobbyPort(), server.GamePort());
    std::fflush(stdout);
    while (!g_stop)
        if (!server.Poll(kPollMs)) {
            std::fprintf(stderr, "thornet-lobby: %s\n", server.LastError().c_str());
            return 1;
        }
    server.Stop();
    std::printf("thornet-lobby: stopped\n");
    return 0;
}
