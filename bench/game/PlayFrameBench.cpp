// A frame of the play screen against the computer with 40 units on the board, and one of the
// game's main menu, through the real application's OpenGL ES window and the packs the build
// made, beside an empty frame (a clear) of the same window and beside the SDL2 + OpenGL ES
// reference program drawing the play screen's pixel load, in the same run: as a plain program
// runs, and under the rasteriser settings the game chooses. Every GL call goes through the
// counting wrapper, as in the renderer's quad benchmark.
#include "bench/game/BenchGameWindow.h"
#include "bench/support/BenchRatio.h"
#include "engine/graphics/TorvelGraphicsExt.h"
#include "game/KibBoard.h"
#include "game/KibLane.h"
#include "game/KibMatchSimulator.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"
#include "game/KibVec.h"
#include "game/screens/GameState.h"
#include "game/screens/KibState.h"
#include "game/screens/KibPlayState.h"
#include "tests/support/gl/GLCallCounter.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {
constexpr int kUnits = 40;
// Units walk and fight: the board is filled anew after this many frames of match time.
constexpr int kRefillFrames = 60;
// Object ids of the placed units, far from the ids the match hands out.
constexpr int kFirstPlacedId = 100000;
// The menu's first frames after it opens, left out of the measure.
constexpr int kMenuSettleFrames = 120;
// Frames the reference program draws for one measure.
constexpr int kReferenceFrames = 300;

double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Twenty units a side, four of each side in every lane, spread over the side's own half.
void PlaceUnits(CKibBoard* board, uint32_t now)
{
    if (!board) return;
    for (int i = 0; i < board->m_fightPairs.Count(); i++) delete board->m_fightPairs.At(i);
    board->m_fightPairs.Clear();
    for (int lane = 0; lane < KIB_LANES; lane++) board->GetLane(lane)->ResetUnits();
    for (int i = 0; i < kUnits; i++) {
        const int side = i % 2, laneIndex = (i / 2) % KIB_LANES, rank = i / (2 * KIB_LANES);
        CKibLane* lane = board->GetLane(laneIndex);
        CKibUnit* u = board->CreateUnit(1 + i % 3, side, laneIndex, now);
        const CTorvelVector2 own = lane->GetTower(side)->m_position;
        const CTorvelVector2 other = lane->GetTower(1 - side)->m_position;
        const float f = 0.1f + 0.1f * float(rank);
        u->m_position = KibAdd(own, KibScaled(KibSub(other, own), f));
        u->m_progress = lane->ProgressOf(side, u->m_position);
        u->m_objectId = side ? -(kFirstPlacedId + i) : kFirstPlacedId + i;
        lane->AddUnit(u);
    }
    for (int side = 0; side < 2; side++) {
        board->m_baseHealth[side] = KIB_BASE_HEALTH;
        board->m_baseDownTime[side] = 0;
    }
}

struct Scene {
    CBenchGameWindow window;
    ITorvelGraphicsExt* gl = nullptr;
    CKibPlayState* play = nullptr;
    bool ok = false;

    Scene()
    {
        if (!window.Open("play_frame_bench")) return;
        play = window.StartMatch(0);
        if (!play) return;
        gl = window.m_gl;
        ok = true;
        Refill();
    }
    // The simulated board and the snapshot it is next rebuilt from hold the placed units.
    void Refill()
    {
        CKibMatchSimulator* sim = play->GetSimulator();
        PlaceUnits(sim->GetBoard(), play->m_matchTime);
        PlaceUnits(sim->GetSnapshotBoard(), play->m_matchTime);
    }
    void Frame() { window.Frame(); }
    // The game's main menu on top; a match of placed units again on the way back.
    void ShowMenu()
    {
        if (!play) return;
        window.m_game->DeleteAllStates();
        window.m_game->CreateState(KIB_STATE_MAIN_MENU);
        for (int i = 0; i < kMenuSettleFrames; i++) Frame();
        play = nullptr;
    }
    bool ShowPlay()
    {
        if (!play && (play = window.StartMatch(0)) != nullptr) Refill();
        return play != nullptr;
    }
    int ShownUnits() const
    {
        int n = 0;
        for (int lane = 0; lane < KIB_LANES; lane++)
            n += play->GetDisplayBoard()->GetLane(lane)->GetUnitCount();
        return n;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// Frames of draw(): the CPU of this thread in draw() up to its last GL call, and the GL calls
// it made; then the CPU of the whole process until the frame is rasterised (llvmpipe draws
// on threads of its own), which the budget judges. The present is counted apart.
template <typename Draw, typename Between>
void RunFrames(benchmark::State& state, Scene& s, Draw draw, Between between)
{
    long calls = 0, frames = 0;
    double seconds = 0.0, processSeconds = 0.0, presentSeconds = 0.0;
    for (auto _ : state) {
        const long before = GLCallCount();
        const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        draw();
        seconds += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        calls += GLCallCount() - before;
        ++frames;
        state.PauseTiming();
        glFinish();
        processSeconds += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        const double presentStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        s.gl->Present();
        presentSeconds += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - presentStart;
        between(frames);
        state.ResumeTiming();
    }
    const double n = frames > 0 ? double(frames) : 1.0;
    state.counters["cpu_ms_per_frame"] = seconds * 1e3 / n;
    state.counters["process_cpu_ms_per_frame"] = processSeconds * 1e3 / n;
    state.counters["present_cpu_ms"] = presentSeconds * 1e3 / n;
    // The whole frame as the reference program measures its own: drawing to the present.
    state.counters["frame_cpu_ms"] = (processSeconds + presentSeconds) * 1e3 / n;
    state.counters["gl_calls_per_frame"] = double(calls) / n;
}

void BM_PlayFrame40Units(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok || !s.ShowPlay()) {
        state.SkipWithError(s.window.Failure());
        return;
    }
    long shown = 0, counted = 0;
    RunFrames(
        state, s, [&s] { s.Frame(); },
        [&](long frames) {
            shown += s.ShownUnits();
            ++counted;
            if (frames % kRefillFrames == 0 || s.play->GetDisplayBoard()->m_gameOver) s.Refill();
        });
    state.counters["units_shown"] = counted ? double(shown) / double(counted) : 0.0;
    s.window.SaveScreenshot("play_frame_bench.png");
}
BENCHMARK(BM_PlayFrame40Units)->Unit(benchmark::kMillisecond);

void BM_MainMenuFrame(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError(s.window.Failure());
        return;
    }
    s.ShowMenu();
    RunFrames(
        state, s, [&s] { s.Frame(); }, [](long) {});
    s.window.SaveScreenshot("main_menu_frame_bench.png");
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond);

// An `env` prefix with the rasteriser settings the game chooses for itself when it opens its
// window (see the renderer's Initialize) as they were before that: a plain program runs so.
std::string StartingRasteriserSettings()
{
    std::string env = "env";
    for (const char* name : {"LP_NUM_THREADS", "LP_PERF"}) {
        const char* value = std::getenv(name);
        env += value ? " '" + std::string(name) + "=" + value + "'" : std::string(" -u ") + name;
    }
    return env;
}
const std::string kPlainSettings = StartingRasteriserSettings();

// The reference program's frames in a window of its own on the same display: its process's
// CPU per frame, as it reports it. It runs as a plain program would, with the rasteriser's
// settings the benchmark started with, or with the ones the game chose (`gameSettings`),
// which this process has by now.
void ReferenceFrames(benchmark::State& state, bool gameSettings)
{
    TheScene(); // the game's window is open, so its settings are made
    std::string command =
        std::string(THORNET_REFERENCE_PROGRAM) + " --frames " + std::to_string(kReferenceFrames);
    if (!gameSettings) command = kPlainSettings + " " + command;
    for (auto _ : state) {
        double ms = -1;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            if (std::fscanf(pipe, "frame_cpu_ms=%lf", &ms) != 1) ms = -1;
            pclose(pipe);
        }
        if (ms <= 0) {
            state.SkipWithError("the reference program drew no frames");
            break;
        }
        state.SetIterationTime(ms / 1e3);
        state.counters["frame_cpu_ms"] = ms;
    }
}
void BM_ReferenceFrame(benchmark::State& state) { ReferenceFrames(state, false); }
void BM_ReferenceFrameGameSettings(benchmark::State& state) { ReferenceFrames(state, true); }
BENCHMARK(BM_ReferenceFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceFrameGameSettings)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The same window cleared and nothing else drawn.
void BM_EmptyFrame(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError(s.window.Failure());
        return;
    }
    RunFrames(
        state, s,
        [&s] {
            // The bench measures the call, not its answer.
            (void)s.gl->Fill(0xFF000000, nullptr);
            s.gl->Flush();
        },
        [](long) {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

const char* const kReference = "BM_ReferenceFrame/iterations:1/manual_time#frame_cpu_ms";
const bool kPlayBeside = ThornetBenchRatio("play frame with 40 units / SDL2 reference, process CPU",
                                           "BM_PlayFrame40Units#frame_cpu_ms", kReference, 0.8);
const bool kMenuBeside = ThornetBenchRatio("main menu frame / SDL2 reference, process CPU",
                                           "BM_MainMenuFrame#frame_cpu_ms", kReference, 0.7);
// The pixel work alone: the reference under the same rasteriser settings as the game.
const char* const kReferenceSameSettings =
    "BM_ReferenceFrameGameSettings/iterations:1/manual_time#frame_cpu_ms";
const bool kPlayBesideSameSettings =
    ThornetBenchRatio("play frame / reference with the game's rasteriser settings",
                      "BM_PlayFrame40Units#frame_cpu_ms", kReferenceSameSettings, 0.0);
const bool kMenuBesideSameSettings =
    ThornetBenchRatio("main menu frame / reference with the game's rasteriser settings",
                      "BM_MainMenuFrame#frame_cpu_ms", kReferenceSameSettings, 0.0);
const bool kRatio = ThornetBenchRatio("play frame with 40 units / empty frame, CPU",
                                      "BM_PlayFrame40Units", "BM_EmptyFrame", 0.0);
// Under 10 ms of CPU for Update and Render of the play screen on the game's thread. With the
// rasteriser's threads the figure is shown unjudged: it follows their number and the load.
const bool kBudget = ThornetBenchBudget("play frame with 40 units, CPU ms (Update and Render)",
                                        "BM_PlayFrame40Units", "cpu_ms_per_frame", 1.0, 10.0);
const bool kRasterBudget =
    ThornetBenchBudget("the same, with the rasteriser's threads, CPU ms", "BM_PlayFrame40Units",
                       "process_cpu_ms_per_frame", 1.0, 0.0);
} // namespace
