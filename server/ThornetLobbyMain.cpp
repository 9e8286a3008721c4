// thornet-lobby: the local platform server as a program. It listens on 127.0.0.1 unless
// told otherwise, keeps its state in the data folder (one server per folder), writes one
// line per event and per error on its output, each with its time, and stops cleanly on
// SIGINT and SIGTERM within a pass of its loop, whatever the clients do.
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/runtime/TorvelTypes.h"
#include "server/LobbyDataLock.h"
#include "server/LobbyLogTime.h"
#include "server/LobbyServer.h"

namespace {

// The type a signal handler may write; volatile makes the loop in main read it afresh each time.
volatile std::sig_atomic_t g_stop = 0;

// Sets the flag and nothing more, since little else may be done inside a signal handler. The
// closing down happens in main.
void OnSignal(int) { g_stop = 1; }

// A signal that lands just after main has tested g_stop may not interrupt the wait, so this is
// about the longest an idle server takes to notice it.
const int kPollMs = 200;
// The usage text repeats both default ports; change them together.
const int kDefaultLobbyPort = 7777;
const int kDefaultGamePort = 7778;

// Goes to standard output for --help and to standard error after a bad argument.
const char kUsage[] =
    "usage: thornet-lobby [OPTIONS] [LOBBY_PORT [GAME_PORT]]\n"
    "  --port N        the lobby port (default 7777; 0 picks a free one)\n"
    "  --game-port N   the game port (default 7778; 0 picks a free one)\n"
    "  --listen ADDR   the IPv4 address to listen on (default 127.0.0.1)\n"
    "  --data DIR      the data folder with the store lobby.db (default\n"
    "                  $XDG_DATA_HOME/thornet-lobby, else ~/.local/share/thornet-lobby)\n"
    "  --content DIR   the platform content: catalogue.txt, icons, ads, languages,\n"
    "                  themes, data packs (default lobby-content beside this program;\n"
    "                  an empty DIR serves none)\n"
    "  --advertise     a test fixture: the content's advertisement is sent to be\n"
    "                  shown, and closing it ends the client (off by default)\n"
    "  --help          this text\n"
    "Every event and every error is one line on the standard output.\n";

// What the command line decides. An empty data, or a content that was not given, is filled in at
// the end of ParseOptions.
struct Options {
    int lobbyPort = kDefaultLobbyPort;
    int gamePort = kDefaultGamePort;
    std::string host = "127.0.0.1";
    std::string data;
    std::string content;
    // Tells --content with an empty folder, which serves nothing, from no --content at all, which
    // means the default folder.
    bool contentGiven = false;
    bool advertise = false;
    bool help = false;
};

// Takes the text only if all of it is a number from 0 to 65535: "7777" passes, "77x", "" and
// "70000" do not. A number too big for long comes back from strtol as its largest value and fails
// the range test too. On failure *port is unchanged.
bool ParsePort(const char* text, int* port)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!end || end == text || *end != 0 || value < 0 || value > 65535) return false;
    *port = static_cast<int>(value);
    return true;
}

std::string DefaultDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask.
    if (xdg && *xdg == '/') return std::string(xdg) + "/thornet-lobby";
    const char* home = std::getenv("HOME");
    // With HOME unset or empty the folder ends up below the current directory.
    return std::string(home && *home ? home : ".") + "/.local/share/thornet-lobby";
}

// Follows the link to the running program, so the result does not depend on the directory it was
// started from. If the link cannot be read, the bare name is used, relative to the current
// directory.
std::string BesideProgram(const char* name)
{
    std::error_code failure;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    return failure ? std::string(name) : (self.parent_path() / name).string();
}

// False on a bad argument.
bool ParseOptions(int argc, char** argv, Options* o)
{
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued = arg == "--port" || arg == "--game-port" || arg == "--listen" ||
                            arg == "--data" || arg == "--content";
        // Tested once for all options with a value, so that each ++i below stays inside argv.
        if (valued && i + 1 >= argc) return false;
        if (arg == "--help")
            o->help = true;
        else if (arg == "--advertise")
            o->advertise = true;
        else if (arg == "--port") {
            if (!ParsePort(argv[++i], &o->lobbyPort)) return false;
        } else if (arg == "--game-port") {
            if (!ParsePort(argv[++i], &o->gamePort)) return false;
        } else if (arg == "--listen")
            o->host = argv[++i];
        else if (arg == "--data")
            o->data = argv[++i];
        else if (arg == "--content") {
            o->content = argv[++i];
            o->contentGiven = true;
        } else if (positional < 2 && arg[0] != '-') {
            // The first bare number is the lobby port and the second the game port; a third is
            // refused. Options and bare numbers set the same fields, so the later one wins: "7000
            // --port 7100" gives 7100.
            if (!ParsePort(argv[i], positional == 0 ? &o->lobbyPort : &o->gamePort)) return false;
            ++positional;
        } else
            return false;
    }
    if (o->data.empty()) o->data = DefaultDataFolder();
    // Asks contentGiven rather than whether content is empty, so an empty folder given on purpose
    // stays empty.
    if (!o->contentGiven) o->content = BesideProgram("lobby-content");
    return true;
}

// Flushed line by line, because output into a pipe or file is otherwise held back until a buffer
// fills.
void Line(FILE* to, const std::string& text)
{
    std::fprintf(to, "thornet-lobby: %s\n", text.c_str());
    std::fflush(to);
}

// An event line, with its time (UTC, to the millisecond) after the program's name.
void Event(const std::string& text) { Line(stdout, LobbyLogTime() + " " + text); }

// Whether the address is one of this machine's loopback ones (127.0.0.0/8).
bool Loopback(const std::string& host)
{
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

} // namespace

// Ends with 2 for bad arguments, EXIT_FAILURE when a step or the loop fails, and EXIT_SUCCESS
// after --help or a stop by signal.
int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return EXIT_SUCCESS;
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Writing to a pipe or connection whose other end is gone then returns an error instead of
    // ending the program.
    signal(SIGPIPE, SIG_IGN);

    // Taken before the store is opened, so two servers never work on one lobby.db. Declared before
    // the server, it is destroyed after it and covers the server's whole life.
    CLobbyDataLock lock;
    if (lock.Acquire(options.data) != TE_OK) {
        Line(stderr, lock.Error());
        return EXIT_FAILURE;
    }
    CLobbyServer server;
    // Set before the store is opened, so that lines logged from then on are printed.
    server.log = [](const std::string& line) { Event(line); };
    server.SetRecording(false);
    server.SetAdvertisementShown(options.advertise);
    const std::string store = options.data + "/lobby.db";
    if (server.OpenStore(store) != TE_OK) {
        Line(stderr, "cannot open " + store + ": " + server.LastError());
        return EXIT_FAILURE;
    }
    // A missing catalogue is forgiven only in the default folder, where it means an empty shop. A
    // folder named with --content must load, or the program ends.
    if (options.content.empty())
        Event("no platform content: an empty shop");
    else if (!std::filesystem::exists(options.content + "/catalogue.txt") && !options.contentGiven)
        Event("no platform content in " + options.content + ": an empty shop");
    else if (server.LoadContent(options.content) != TE_OK) {
        Line(stderr, server.LastError());
        return EXIT_FAILURE;
    }
    // Start is given only the ports, so the address has to be set before it.
    server.SetListenAddress(options.host);
    if (!server.Start(options.lobbyPort, options.gamePort)) {
        Line(stderr, server.LastError());
        return EXIT_FAILURE;
    }
    // Asks the server for its ports instead of repeating the options, because port 0 is replaced
    // by the one really bound.
    Event("listening on " + options.host + ", lobby port " + std::to_string(server.LobbyPort()) +
          ", game port " + std::to_string(server.GamePort()) + ", data " + options.data);
    if (!Loopback(options.host))
        Event("warning: " + options.host +
              " is not a loopback address: other machines can reach this server, and what "
              "it carries is not encrypted");
    // The flag is looked at between passes, so a pass that has begun is finished before the server
    // stops.
    while (!g_stop)
        if (!server.Poll(kPollMs)) {
            Line(stderr, server.LastError());
            return EXIT_FAILURE;
        }
    server.Stop();
    Event("stopped");
    return EXIT_SUCCESS;
}
