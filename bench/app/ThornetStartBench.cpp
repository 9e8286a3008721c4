// The executable as a player starts it: from the process's start to the first frame drawn in
// its window, and to the platform's menu (the login page with its guest button), with a
// loopback thornet-lobby to reach, a scratch home folder and no sound device. Screenshots of
// the window are taken as often as the X server gives them.
#include "bench/support/BenchRatio.h"
#include "tests/support/ThornetLock.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros would break the headers above.
#include "tests/support/XWindowWatcher.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 800;
constexpr int kHeight = 480;
// The login page's guest button, green, at 800 x 480.
constexpr int kGuestX = 400;
constexpr int kGuestY = 390;
// A first start shows the language page first: two points of its blue Continue button.
constexpr int kContinueX = 310;
constexpr int kContinueYs[] = {405, 425};
constexpr auto kLimit = std::chrono::seconds(60);

struct Folder {
    fs::path dir, exe;
    std::FILE* lobby = nullptr;
    pid_t lobbyPid = 0;

    bool Make()
    {
        char made[] = "/tmp/thornet_start_bench_XXXXXX";
        if (!mkdtemp(made)) return false;
        dir = made;
        const fs::path bin = THORNET_BIN_DIR;
        for (const auto& e : fs::directory_iterator(bin))
            if (e.path().extension() == ".tvp" || e.path().extension() == ".mp3")
                fs::create_symlink(e.path(), dir / e.path().filename());
        exe = dir / "thornet";
        fs::copy_file(bin / "thornet", exe);
        fs::create_directories(dir / "home");
        std::ofstream(dir / "no-alsa.conf") << "# no devices\n";
        lobby = popen(("echo $$; exec " + (bin / "thornet-lobby").string() + " 0 0").c_str(), "r");
        if (!lobby) return false;
        char line[256];
        if (std::fgets(line, sizeof line, lobby)) lobbyPid = pid_t(std::atol(line));
        int port = 0;
        if (std::fgets(line, sizeof line, lobby))
            if (const char* at = std::strstr(line, "lobby port "))
                port = std::atoi(at + std::strlen("lobby port "));
        std::ofstream(dir / "settings.txt")
            << "[GRAPHICS]\nresx=" << kWidth << "\nresy=" << kHeight
            << "\nfullscreen=0\n\n[NETWORK]\nserver=\"127.0.0.1\"\nport=" << port << "\n";
        return port > 0;
    }
    ~Folder()
    {
        if (lobbyPid > 0) kill(lobbyPid, SIGTERM);
        if (lobby) pclose(lobby);
        std::error_code error;
        if (!dir.empty()) fs::remove_all(dir, error);
    }
};

pid_t Spawn(const Folder& f)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string s(*e);
        if (s.rfind("HOME=", 0) != 0 && s.rfind("ALSA_CONFIG_PATH=", 0) != 0) env.push_back(s);
    }
    env.push_back("HOME=" + (f.dir / "home").string());
    env.push_back("ALSA_CONFIG_PATH=" + (f.dir / "no-alsa.conf").string());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string exe = f.exe.string(), log = (f.dir / "thornet.log").string();
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int r = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return r == 0 ? pid : 0;
}

// Whether a screenshot shows anything drawn (more than one colour), and whether the login
// page's guest button is green where it sits (or, on a first start, the language page's
// Continue button blue).
bool Drawn(const XWindowShot& shot)
{
    std::set<uint32_t> colours;
    for (int y = 0; y < shot.h && colours.size() < 2; y += 8)
        for (int x = 0; x < shot.w && colours.size() < 2; x += 8)
            colours.insert(shot.At(x, y) & 0xF0F0F0u);
    return colours.size() >= 2;
}

bool LoginPage(const XWindowShot& shot)
{
    if (shot.w <= kGuestX || shot.h <= kGuestY) return false;
    const uint32_t c = shot.At(kGuestX, kGuestY);
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    if (g > 120 && g > r + 40 && g > b + 40) return true;
    for (int y : kContinueYs) {
        const uint32_t p = shot.At(kContinueX, y);
        const int pr = int((p >> 16) & 0xFF), pb = int(p & 0xFF);
        if (pb < 140 || pb < pr + 60) return false;
    }
    return true;
}

void Stop(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

void BM_StartToFirstFrameAndMenu(benchmark::State& state)
{
    CXWindowWatcher window("Thornet");
    if (!window.HasDisplay()) {
        state.SkipWithError("no X display (run under Xvfb)");
        return;
    }
    double firstSum = 0, menuSum = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Folder folder;
        if (!folder.Make() || !WaitForThornetLock(120)) {
            state.SkipWithError("no folder, lobby or single-instance lock for the executable");
            break;
        }
        state.ResumeTiming();
        const auto begin = Clock::now();
        const pid_t pid = Spawn(folder);
        double first = -1, menu = -1;
        window.Forget();
        while (pid > 0 && menu < 0 && Clock::now() - begin < kLimit) {
            if (window.Find()) {
                const XWindowShot shot = window.Take();
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
                if (!shot.Empty() && first < 0 && Drawn(shot)) first = ms;
                if (!shot.Empty() && LoginPage(shot)) menu = ms;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        state.PauseTiming();
        Stop(pid);
        if (first < 0 || menu < 0) {
            state.SkipWithError("the window showed no frame or no login page within a minute");
            break;
        }
        state.SetIterationTime(menu / 1000.0);
        firstSum += first;
        menuSum += menu;
        ++runs;
        state.ResumeTiming();
    }
    if (runs > 0) {
        state.counters["first_frame_ms"] = firstSum / runs;
        state.counters["menu_ms"] = menuSum / runs;
    }
}
BENCHMARK(BM_StartToFirstFrameAndMenu)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

const bool kFirst = ThornetBenchBudget(
    "process start to its first frame drawn, ms",
    "BM_StartToFirstFrameAndMenu/iterations:3/repeats:1/manual_time", "first_frame_ms", 1.0, 0.0);
const bool kMenu = ThornetBenchBudget(
    "process start to the platform's login page, ms",
    "BM_StartToFirstFrameAndMenu/iterations:3/repeats:1/manual_time", "menu_ms", 1.0, 0.0);
} // namespace
