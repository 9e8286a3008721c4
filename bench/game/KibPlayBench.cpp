// Costs of the screens' frames: a running help frame at two demonstration times (the second
// must not cost much more: the script keeps the simulator's snapshot up with it), a seek to
// the help's last box, and one display copy of a board of 40 units.
#include "game/KibBoard.h"
#include "game/KibLane.h"
#include "game/KibUnit.h"
#include "game/KibVec.h"
#include "game/screens/GameState.h"
#include "game/screens/KibHelpState.h"
#include "game/screens/KibHelpTextBox.h"
#include "tests/game/KibTestContext.h"
#include "tests/game/screens/KibFakeApplication.h"

#include <benchmark/benchmark.h>

namespace {
constexpr float kFrame = 1.0f / 60.0f;
// A running stretch of the demonstration after which the frame is measured again from its
// starting time.
constexpr int kRunMs = 400;

struct HelpGame {
    HelpGame()
    {
        app.ProvideAll();
        app.InitGame(game);
        game.LoadResources();
        for (int i = 0; i < 80; ++i) game.Update(kFrame);
        game.DeleteAllStates();
        help = static_cast<CKibHelpState*>(game.CreateState(KIB_STATE_HELP));
    }
    ~HelpGame() { game.Release(); }
    // The demonstration at t, running, no box waiting.
    void RunAt(int t)
    {
        help->m_timeMs = t - 1;
        help->Seek(t);
        help->Press(KIB_HELP_BUTTON_OK);
        help->m_paused = 0;
    }
    CKibFakeApplication app;
    CGameState game;
    CKibHelpState* help = nullptr;
};

void BM_HelpFrame(benchmark::State& state)
{
    HelpGame h;
    const int t = int(state.range(0));
    h.RunAt(t);
    for (auto _ : state) {
        h.help->Update(kFrame);
        if (h.help->m_paused || h.help->m_timeMs > t + kRunMs) {
            state.PauseTiming();
            h.RunAt(t);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_HelpFrame)->Arg(5000)->Arg(54000)->Unit(benchmark::kMicrosecond);

void BM_HelpSeek(benchmark::State& state)
{
    HelpGame h;
    const int t = int(state.range(0));
    for (auto _ : state) {
        h.help->m_timeMs = t - 1;
        h.help->Seek(t);
    }
}
BENCHMARK(BM_HelpSeek)->Arg(54840)->Unit(benchmark::kMillisecond);

void BM_SyncFrom(benchmark::State& state)
{
    CKibTestContext context;
    CKibBoard sim, shown;
    sim.Init(&context);
    shown.Init(&context);
    const int n = int(state.range(0));
    for (int i = 0; i < n; i++) {
        const int side = i % 2, lane = (i / 2) % KIB_LANES;
        CKibUnit* u = sim.CreateUnit(1 + i % 3, side, lane, 0);
        u->m_objectId = side ? -(i + 2) : i + 2;
        u->m_position = KibVec(u->m_position.x, (side ? 0.7f : -0.7f) + 0.01f * float(i % 7));
        sim.GetLane(lane)->AddUnit(u);
    }
    uint32_t t = 0;
    for (auto _ : state) {
        shown.SyncFrom(sim, t += 25, 0);
        benchmark::DoNotOptimize(shown.m_energy[0]);
    }
}
BENCHMARK(BM_SyncFrom)->Arg(40)->Unit(benchmark::kMicrosecond);
} // namespace
