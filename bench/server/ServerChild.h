#pragma once
// The local platform server for the load benchmark, as a child process of its own (so its
// memory and its share of a core are its own), with its store in a file, the built platform
// content and its log written as the program writes it; and the descriptor limit, raised
// for the many connections at once on both ends.
#include <cstddef>
#include <string>
#include <sys/types.h>

void RaiseDescriptorLimit();

// The time a thread ran and waited for a core while it could run, in seconds.
struct ProcessClock {
    double running = 0, waiting = 0;
    static ProcessClock OfSelf();
};
size_t DescriptorLimit();

class ServerChild {
public:
    ~ServerChild() { Stop(); }
    // Forks the server and waits for its ports.
    bool Start(std::string* error);
    // Ends it with SIGTERM, as an operator would, and removes its folder.
    void Stop();
    // A figure of /proc/PID/status in KiB: VmRSS now, VmHWM at its peak.
    long Memory(const char* field) const;
    // The CPU time the server has spent so far, in seconds (user and system).
    double CpuSeconds() const;
    // How long the server has waited for a core while it could run, in seconds: on a
    // shared machine this tells its own slowness from the others' load.
    double WaitSeconds() const;
    int lobbyPort = 0, gamePort = 0;

private:
    [[noreturn]] void Serve(int out);
    pid_t m_pid = -1;
    std::string m_dir;
};
