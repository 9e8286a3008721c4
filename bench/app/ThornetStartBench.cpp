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
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 800;
constexpr int kHeight = 480;
// The login page's guest button, green, at 800 x 480.
constexpr int kGuestX = 400;
constexpr int kGuestY = 390;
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

Window FindWindow(Display* d)
{
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(d, children[i], &name) && name && std::string(name) == "Thornet" &&
            XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
            found = children[i];
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
}

// What a screenshot shows: how many colours, and whether the guest button's green is there.
struct Look {
    bool drawn = false;
    bool menu = false;
};

Look LookAt(Display* d, Window w)
{
    Look look;
    XImage* image = XGetImage(d, w, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image) return look;
    std::set<unsigned long> colours;
    for (int y = 0; y < kHeight && colours.size() < 2; y += 8)
        for (int x = 0; x < kWidth && colours.size() < 2; x += 8)
            colours.insert(XGetPixel(image, x, y) & 0xF0F0F0);
    look.drawn = colours.size() >= 2;
    const unsigned long c = XGetPixel(image, kGuestX, kGuestY);
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    look.menu = g > 120 && g > r + 40 && g > b + 40;
    XDestroyImage(image);
    return look;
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
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        state.SkipWithError("no X display (run under Xvfb)");
        return;
    }
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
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
        Window w = 0;
        while (pid > 0 && menu < 0 && Clock::now() - begin < kLimit) {
            if (!w) w = FindWindow(d);
            if (w) {
                const Look look = LookAt(d, w);
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
                if (look.drawn && first < 0) first = ms;
                if (look.menu) menu = ms;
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
    XCloseDisplay(d);
    if (runs > 0) {
        state.counters["first_frame_ms"] = firstSum / runs;
        state.counters["menu_ms"] = menuSum / runs;
    }
}
BENCHMARK(BM_StartToFirstFrameAndMenu)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

const bool kFirst = ThornetBenchBudget("process start to its first frame drawn, ms",
                                       "BM_StartToFirstFrameAndMenu/iterations:3/manual_time",
                                       "first_frame_ms", 1.0, 0.0);
const bool kMenu =
    ThornetBenchBudget("process start to the platform's login page, ms",
                       "BM_StartToFirstFrameAndMenu/iterations:3/manual_time", "menu_ms", 1.0, 0.0);
} // namespace
