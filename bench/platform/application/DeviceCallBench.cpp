// How long the handset backend's calls hold the main thread on a private bus: against fake
// services that answer at once and against ones that never answer (bounded by the reply
// limit). The bus and the services are started here and ended with the program.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/application/QuorDevice.h"
#include "platform/application/device/QuorDbusDeviceBackend.h"

// Times three CQuorDevice calls against a D-Bus daemon and fake services run as child processes.
// The first benchmark to ask for the bus starts the daemon, reads its address from a pipe and
// exports it; each benchmark function then restarts the services in its own mode before its device
// is made. The log file tells when the services are ready, and the Bus destructor ends both
// children.
extern char** environ;

namespace {

// Starts argv[0], which must be a path since posix_spawn searches no PATH, and returns the pid or
// -1. With out given, the caller receives the read end of a pipe on the child's stdout and must
// close it.
pid_t Spawn(std::vector<std::string> argv, int* out = nullptr)
{
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (out && pipe(fds) == 0) posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go, or a reader would never see the end of the stream when the
    // child dies without printing.
    if (fds[1] >= 0) close(fds[1]);
    if (out) *out = fds[0];
    return pid;
}

void End(pid_t pid)
{
    // An unstarted child has pid -1, and kill(-1) would signal every process the user may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// One private bus for the whole program.
struct Bus {
    Bus()
    {
        char folder[] = "/tmp/thornet-bench-bus-XXXXXX";
        if (!mkdtemp(folder)) return;
        dir = folder;
        const std::string config = dir + "/bus.conf";
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                                 "<auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow user=\"*\"/><allow own=\"*\"/>"
                                 "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                                 "</policy></busconfig>\n";
        int out = -1;
        daemon =
            Spawn({DBUS_DAEMON_PROGRAM, "--nofork", "--config-file=" + config, "--print-address=1"},
                  &out);
        // Reads up to the first newline. If the daemon failed to start, the read ends at once and
        // the address stays empty, which BM_DeviceCall checks.
        char c = 0;
        while (out >= 0 && read(out, &c, 1) == 1 && c != '\n') address += c;
        if (out >= 0) close(out);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    }
    ~Bus()
    {
        End(services);
        End(daemon);
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    // Restarts the fake services in the mode and waits until they own their names.
    bool Services(const char* mode)
    {
        End(services);
        const std::string log = dir + "/" + mode + ".log";
        // The library may call a benchmark function several times, so a "ready" left by the
        // previous run in this mode would end the wait too early.
        std::remove(log.c_str());
        services = Spawn({FAKE_DEVICE_SERVICES, address, log, mode});
        // At most 250 waits of 20 ms, about 5 seconds.
        for (int i = 0; i < 250; ++i) {
            std::ifstream in(log);
            std::string line;
            if (std::getline(in, line) && line == "ready") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string dir, address;
    pid_t daemon = -1, services = -1;
};

Bus& TheBus()
{
    static Bus bus;
    return bus;
}

enum Call { kVibrate, kOpenUrl, kQueryImei };

void BM_DeviceCall(benchmark::State& state, Call call, const char* mode)
{
    if (TheBus().address.empty() || !TheBus().Services(mode)) {
        state.SkipWithError("no private bus");
        return;
    }
    CQuorDevice device(new CQuorDbusDeviceBackend);
    device.SetVibration(1);
    const CTorvelString url("https://www.thornet.example/");
    for (auto _ : state) {
        switch (call) {
        case kVibrate: device.Vibrate(0); break;
        case kOpenUrl: device.OpenUrl(url); break;
        case kQueryImei: benchmark::DoNotOptimize(device.QueryImei()); break;
        }
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_DeviceCall, Vibrate_answering, kVibrate, "answer")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeviceCall, OpenUrl_answering, kOpenUrl, "answer")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeviceCall, QueryImei_answering, kQueryImei, "answer")
    ->Unit(benchmark::kMillisecond);
// A fixed count makes the library run three calls once instead of searching for a longer run.
BENCHMARK_CAPTURE(BM_DeviceCall, Vibrate_hanging, kVibrate, "hang")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_DeviceCall, OpenUrl_hanging, kOpenUrl, "hang")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_DeviceCall, QueryImei_hanging, kQueryImei, "hang")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
