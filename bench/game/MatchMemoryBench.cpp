// Resident memory of the game in the real application's OpenGL ES window: at the main menu,
// then after ten matches against the computer played one after another as a player would
// (a difficulty on the menu, the match to its result, the exit button back), on the stepped
// clock with every sixteenth frame drawn. The growth is the difference.
#include "bench/game/BenchGameWindow.h"
#include "bench/support/BenchRatio.h"
#include "engine/graphics/TorvelGraphicsExt.h"
#include "tests/game/screens/KibMatchSeries.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace {
constexpr int kMatches = 10;
constexpr int kDrawEvery = 16;
constexpr double kMiB = 1024.0 * 1024.0;

double ResidentMiB()
{
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0.0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / kMiB : 0.0;
}

void BM_TenMatchesResidentMemory(benchmark::State& state)
{
    CBenchGameWindow window;
    if (!window.Open("match_memory_bench")) {
        state.SkipWithError(window.Failure());
        return;
    }
    const auto frame = [&window](bool draw) {
        window.Frame(draw);
        if (draw) window.m_gl->Present();
    };
    // The menu drawn a while, so that what its frames need is resident.
    for (int i = 0; i < 200; ++i) frame(true);
    const double atMenu = ResidentMiB();
    double after = atMenu;
    int results = 0, matches = 0;
    for (auto _ : state) {
        CKibMatchSeries series(window.m_game, frame);
        series.m_drawEvery = kDrawEvery;
        for (int m = 0; m < kMatches; ++m) {
            const KibSeriesMatch match = series.PlayOne(m % 3);
            ++matches;
            results += match.result != 0;
            if (!match.backAtTheMenu) {
                state.SkipWithError("a match did not come back to the menu");
                return;
            }
        }
        after = ResidentMiB();
    }
    window.SaveScreenshot("match_memory_bench_menu.png");
    state.counters["rss_menu_mib"] = atMenu;
    state.counters["rss_after_ten_mib"] = after;
    state.counters["growth_mib"] = after - atMenu;
    state.counters["matches_with_result"] =
        double(results) / double(matches ? matches : 1) * kMatches;
}
BENCHMARK(BM_TenMatchesResidentMemory)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

const bool kMenu = ThornetBenchBudget("resident memory at the menu, MiB",
                                      "BM_TenMatchesResidentMemory/iterations:1/repeats:1",
                                      "rss_menu_mib", 1.0, 0.0);
const bool kAfter = ThornetBenchBudget("resident memory after ten matches, MiB",
                                       "BM_TenMatchesResidentMemory/iterations:1/repeats:1",
                                       "rss_after_ten_mib", 1.0, 0.0);
const bool kGrowth = ThornetBenchBudget("growth over ten matches, MiB",
                                        "BM_TenMatchesResidentMemory/iterations:1/repeats:1",
                                        "growth_mib", 1.0, 0.0);
} // namespace
