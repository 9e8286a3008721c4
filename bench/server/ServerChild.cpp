/*
 * Runs the lobby server in a forked child and measures it from outside. Start prepares a scratch
 * folder and forks; the child enters Serve and never returns, while the parent waits on a pipe for
 * the two ports. The figures come from /proc under the child's pid, so they must be read between
 * Start and Stop.
 */
#include "bench/server/ServerChild.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/runtime/TorvelTypes.h"
#include "server/LobbyLogTime.h"
#include "server/LobbyServer.h"

namespace {

// The handler does no more than set this flag, which Serve's loop tests between polls, so the
// shutdown work runs outside signal context.
volatile std::sig_atomic_t g_stopServer = 0;
void OnStop(int) { g_stopServer = 1; }

// A line of the server's log as the program writes it: its time, to the millisecond, and
// flushed at once.
void LogLine(FILE* to, const std::string& text)
{
    std::fprintf(to, "thornet-lobby: %s %s\n", LobbyLogTime().c_str(), text.c_str());
    std::fflush(to);
}

} // namespace

void RaiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

ProcessClock ProcessClock::OfSelf()
{
    // This is the calling thread's own entry, in nanoseconds, so call it from the thread to be
    // measured. If it can't be read, both figures stay 0.
    std::ifstream stat("/proc/thread-self/schedstat");
    ProcessClock out;
    stat >> out.running >> out.waiting;
    out.running /= 1e9;
    out.waiting /= 1e9;
    return out;
}

size_t DescriptorLimit()
{
    rlimit limit{};
    return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? static_cast<size_t>(limit.rlim_cur) : 1024;
}

bool ServerChild::Start(std::string* error)
{
    // The pid keeps benchmarks running side by side apart. The path is set before the fork because
    // the child opens its store and log under it.
    m_dir = "/tmp/thornet-bench-lobby-" + std::to_string(::getpid());
    std::string command = "rm -rf '" + m_dir + "' && mkdir -p '" + m_dir + "'";
    if (std::system(command.c_str()) != 0) return *error = "no scratch folder", false;
    int ports[2];
    if (::pipe(ports) != 0) return *error = "no pipe", false;
    m_pid = ::fork();
    if (m_pid < 0) return *error = "no fork", false;
    if (m_pid == 0) {
        ::close(ports[0]);
        Serve(ports[1]);
    }
    ::close(ports[1]);
    int got[2] = {0, 0};
    // This blocks until the child writes. With the parent's write end closed, a child that dies
    // early gives end of file instead of an endless wait.
    const bool read = ::read(ports[0], got, sizeof got) == static_cast<ssize_t>(sizeof got);
    ::close(ports[0]);
    // A failed startup arrives as zeros. m_pid stays set, so Stop still reaps the child and
    // removes the folder.
    if (!read || got[0] <= 0) return *error = "the server did not start", false;
    lobbyPort = got[0];
    gamePort = got[1];
    return true;
}

void ServerChild::Stop()
{
    // Makes a second Stop harmless, as when the destructor follows an explicit call; kill with -1
    // would signal every process it may.
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    std::string command = "rm -rf '" + m_dir + "'";
    const int removed = std::system(command.c_str());
    (void)removed;
}

long ServerChild::Memory(const char* field) const
{
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    // Pass the field with its colon: for "VmHWM:", a line "VmHWM:   20480 kB" gives 20480.
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

double ServerChild::CpuSeconds() const
{
    std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The process name may itself hold spaces or parentheses, so fields are counted from the last
    // one.
    const size_t paren = text.rfind(')');
    if (paren == std::string::npos) return 0;
    std::istringstream fields(text.substr(paren + 2));
    std::string field;
    double ticks = 0;
    // After the name: state and 10 more, then utime and stime.
    for (int i = 0; i < 13 && fields >> field; ++i)
        if (i >= 11) ticks += std::atof(field.c_str());
    // At 100 ticks a second, 150 user and 100 system ticks give 2.5 seconds.
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double ServerChild::WaitSeconds() const
{
    std::ifstream stat("/proc/" + std::to_string(m_pid) + "/schedstat");
    double running = 0, waiting = 0;
    stat >> running >> waiting;
    return waiting / 1e9;
}

void ServerChild::Serve(int out)
{
    struct sigaction action {};
    action.sa_handler = OnStop;
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    RaiseDescriptorLimit();
    int ports[2] = {0, 0};
    FILE* log = std::fopen((m_dir + "/lobby.log").c_str(), "w");
    {
        // The inner block destroys the server before the log its callback writes to is closed.
        CLobbyServer server;
        server.SetRecording(false);
        if (log) server.log = [log](const std::string& line) { LogLine(log, line); };
        if (server.OpenStore(m_dir + "/lobby.db") == TE_OK &&
            server.LoadContent(THORNET_LOBBY_CONTENT) == TE_OK && server.Start(0, 0)) {
            ports[0] = server.LobbyPort();
            ports[1] = server.GamePort();
        }
        if (::write(out, ports, sizeof ports) != static_cast<ssize_t>(sizeof ports)) _exit(1);
        ::close(out);
        while (!g_stopServer && ports[0] > 0) server.Poll(100);
    }
    if (log) std::fclose(log);
    // Skips the exit handlers and stdio buffers inherited from the parent, which would otherwise
    // run or be flushed twice.
    _exit(0);
}
