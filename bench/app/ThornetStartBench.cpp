// The executable as a player starts it: from the process's start to the first frame drawn in
// its window, and to the platform's menu (the login page with its guest button), with a
// loopback thornet-lobby to reach, a scratch home folder and no sound device. Screenshots of
// the window are taken as often as the X server gives them.
#include "bench/app/ThornetBenchFolder.h"
#include "bench/support/BenchRatio.h"
#include "tests/support/ThornetLock.h"
#include "tests/support/window/ThornetWindowDriver.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 800;
constexpr int kHeight = 480;
// The login page's guest button, green, at 800 x 480.
constexpr ThornetPoint kGuest = {400, 390};
// A first start shows the language page first: two points of its blue Continue button.
constexpr ThornetPoint kContinue[] = {{310, 405}, {310, 425}};
constexpr auto kLimit = std::chrono::seconds(60);
// How often a screenshot is taken while the start is timed.
constexpr auto kShotInterval = std::chrono::milliseconds(2);

// Whether a screenshot shows anything drawn (more than one colour), and whether the login
// page's guest button is green where it sits (or, on a first start, the language page's
// Continue button blue).
bool Drawn(const ThornetShot& shot)
{
    uint32_t first = 0;
    bool any = false;
    for (int y = 0; y < shot.h; y += 8)
        for (int x = 0; x < shot.w; x += 8) {
            const uint32_t c = shot.At({x, y}) & 0xF0F0F0u;
            if (any && c != first) return true;
            first = c;
            any = true;
        }
    return false;
}

bool LoginPage(const ThornetShot& shot)
{
    if (shot.w <= kGuest.x || shot.h <= kGuest.y) return false;
    const uint32_t c = shot.At(kGuest);
    const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    if (g > 120 && g > r + 40 && g > b + 40) return true;
    for (ThornetPoint p : kContinue) {
        const uint32_t q = shot.At(p);
        const int pr = int((q >> 16) & 0xFF), pb = int(q & 0xFF);
        if (pb < 140 || pb < pr + 60) return false;
    }
    return true;
}

void BM_StartToFirstFrameAndMenu(benchmark::State& state)
{
    if (!CThornetWindowDriver().HasDisplay()) {
        state.SkipWithError("no X display (run under Xvfb)");
        return;
    }
    double firstSum = 0, menuSum = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ThornetBenchFolder folder;
        if (!folder.Make(kWidth, kHeight) || !WaitForThornetLock(120)) {
            state.SkipWithError("no folder, lobby or single-instance lock for the executable");
            break;
        }
        CThornetWindowDriver window;
        state.ResumeTiming();
        const auto begin = Clock::now();
        bool found = false;
        double first = -1, menu = -1;
        if (window.Start(folder.launch)) {
            while (menu < 0 && Clock::now() - begin < kLimit && window.Running()) {
                found = found || window.FindWindow(std::chrono::seconds(0));
                if (found) {
                    const ThornetShot shot = window.Take();
                    const double ms =
                        std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
                    if (!shot.Empty() && first < 0 && Drawn(shot)) first = ms;
                    if (!shot.Empty() && LoginPage(shot)) menu = ms;
                }
                std::this_thread::sleep_for(kShotInterval);
            }
        }
        state.PauseTiming();
        window.Stop();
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

// The SDL2 + OpenGL ES reference program's start to its first frame, found and judged as the
// executable's is.
void BM_ReferenceStartToFirstFrame(benchmark::State& state)
{
    if (!CThornetWindowDriver().HasDisplay()) {
        state.SkipWithError("no X display (run under Xvfb)");
        return;
    }
    double firstSum = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ThornetBenchFolder folder;
        if (!folder.Make(kWidth, kHeight)) {
            state.SkipWithError("no scratch folder");
            break;
        }
        CThornetWindowDriver::Launch launch;
        launch.program = THORNET_REFERENCE_PROGRAM;
        launch.log = (folder.dir / "reference.log").string();
        CThornetWindowDriver window;
        state.ResumeTiming();
        const auto begin = Clock::now();
        double first = -1;
        bool found = false;
        if (window.Start(launch)) {
            while (first < 0 && Clock::now() - begin < kLimit && window.Running()) {
                found = found || window.FindWindow(std::chrono::seconds(0));
                const ThornetShot shot = found ? window.Take() : ThornetShot{};
                if (!shot.Empty() && Drawn(shot))
                    first = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
                std::this_thread::sleep_for(kShotInterval);
            }
        }
        state.PauseTiming();
        window.Stop();
        if (first < 0) {
            state.SkipWithError("the reference program showed no frame within a minute");
            break;
        }
        state.SetIterationTime(first / 1000.0);
        firstSum += first;
        ++runs;
        state.ResumeTiming();
    }
    if (runs > 0) state.counters["first_frame_ms"] = firstSum / runs;
}
BENCHMARK(BM_ReferenceStartToFirstFrame)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

const bool kFirstBeside = ThornetBenchRatio(
    "start to first frame / SDL2 reference's",
    "BM_StartToFirstFrameAndMenu/iterations:3/repeats:1/manual_time#first_frame_ms",
    "BM_ReferenceStartToFirstFrame/iterations:3/repeats:1/manual_time#first_frame_ms", 1.0);
const bool kFirst = ThornetBenchBudget(
    "process start to its first frame drawn, ms",
    "BM_StartToFirstFrameAndMenu/iterations:3/repeats:1/manual_time", "first_frame_ms", 1.0, 0.0);
const bool kMenu = ThornetBenchBudget(
    "process start to the platform's login page, ms",
    "BM_StartToFirstFrameAndMenu/iterations:3/repeats:1/manual_time", "menu_ms", 1.0, 0.0);
} // namespace
