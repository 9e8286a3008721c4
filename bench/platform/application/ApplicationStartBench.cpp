// The application's Start to its first presented frame (window, sound, packs, store,
// language, theme, toasts and the intro's first frame) from the packs the build made,
// with a scratch home folder so that the runner's preferences stay untouched.
#include <benchmark/benchmark.h>

#include "bench/support/BenchRatio.h"
#include "engine/runtime/TorvelTimer.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorHallixApplication.h"
#include "tests/support/standin/StandInGame.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {
const std::string& ScratchHome()
{
    static const std::string home = [] {
        char dir[] = "/tmp/application_start_bench_XXXXXX";
        const std::string made = mkdtemp(dir) ? dir : "/tmp";
        setenv("HOME", made.c_str(), 1);
        return made;
    }();
    return home;
}

void StartToFirstFrame(benchmark::State& state)
{
    ScratchHome();
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        CQuorHallixApplication* app = new CQuorHallixApplication;
        app->SetExeFolder(CTorvelString(THORNET_BIN_DIR));
        if (app->Start(0, 480, 800, new CStandInGame) != TE_OK) {
            delete app;
            state.SkipWithError("the application did not start");
            return;
        }
        app->Tick();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count();
        state.SetIterationTime(ms / 1000.0);
        state.counters["ms"] = ms;
        state.PauseTiming();
        app->Close();
        delete app;
        state.ResumeTiming();
    }
}

BENCHMARK(StartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

const bool kBudget =
    ThornetBenchBudget("Start to the first presented frame, ms",
                       "StartToFirstFrame/iterations:5/manual_time", "ms", 1.0, 200.0);
} // namespace
