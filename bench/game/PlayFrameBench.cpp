// A frame of the play screen against the computer with 40 units on the board, through the
// real application's OpenGL ES window and the packs the build made, beside an empty frame
// (a clear) of the same window in the same run. The clock is stepped by a frame's time, so
// the match moves as it would at 60 frames a second however long a frame takes here.
// Every GL call goes through the counting wrapper, as in the renderer's quad benchmark.
#include "bench/support/BenchRatio.h"
#include "engine/graphics/TorvelGraphicsExt_GLES2.h"
#include "engine/runtime/TorvelTypes.h"
#include "game/KibBoard.h"
#include "game/KibButtonManager.h"
#include "game/KibClock.h"
#include "game/KibLane.h"
#include "game/KibMatchSimulator.h"
#include "game/KibPtrList.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"
#include "game/KibVec.h"
#include "game/screens/GameState.h"
#include "game/screens/KibCountdown.h"
#include "game/screens/KibMainMenuState.h"
#include "game/screens/KibPlayState.h"
#include "platform/application/QuorHallixApplication.h"
#include "engine/graphics/TorvelSurface.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tests/support/gl/GLCallCounter.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {
constexpr uint32_t kFrameMs = 16;
constexpr float kFrameSeconds = 0.016f;
constexpr int kUnits = 40;
// Units walk and fight: the board is filled anew after this many frames of match time.
constexpr int kRefillFrames = 60;
// Enough frames for the countdown and the game's preload.
constexpr int kStartFrames = 400;
// Object ids of the placed units, far from the ids the match hands out.
constexpr int kFirstPlacedId = 100000;

std::string NarrowPath(const CTorvelString& s)
{
    std::string out;
    for (int i = 0; i < s.Length(); ++i) out += char(s.Data()[i]);
    return out;
}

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
    for (int i = 0; i < KibCount(board->m_fightPairs); i++)
        delete KibAt<CKibUnitPair>(board->m_fightPairs, i);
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
    CKibSteppedClock clock{1000};
    CQuorHallixApplication* app = nullptr;
    CGameState* game = nullptr;
    CTorvelGraphicsExt_GLES2* gl = nullptr;
    CKibPlayState* play = nullptr;
    bool ok = false;
    const char* failure = "no OpenGL ES window (run under Xvfb)";

    Scene()
    {
        char home[] = "/tmp/play_frame_bench_XXXXXX";
        if (!mkdtemp(home)) return;
        setenv("HOME", home, 1);
        KibSetClockSource(&clock);
        app = new CQuorHallixApplication;
        app->SetExeFolder(CTorvelString(THORNET_BIN_DIR));
        game = new CGameState;
        if (app->Start(0, 480, 800, game) != TE_OK) return;
        // The game's texts where the platform leaves them for it.
        CTorvelString language;
        app->GetSettingsPath(language, CTorvelString("thornetlanguage_en.tvp"));
        std::error_code error;
        std::filesystem::copy_file(std::string(THORNET_BIN_DIR) + "/thornetlanguage_en.tvp",
                                   NarrowPath(language),
                                   std::filesystem::copy_options::overwrite_existing, error);
        failure = "the game did not start";
        if (game->Init(app) != TE_OK) return;
        game->SetApplication(app);
        game->Enter();
        game->LoadResources();
        for (int i = 0; i < kStartFrames && !game->IsLoaded(); i++) Frame();
        failure = "the game did not load its packs";
        if (!game->IsLoaded()) return;
        game->DeleteAllStates();
        auto* menu = static_cast<CKibMainMenuState*>(game->CreateState(KIB_STATE_MAIN_MENU));
        menu->OnButtonClicked(menu->GetButtons()->FindButton(KIB_MENU_EASY));
        failure = "the main menu started no match";
        for (int i = 0; i < kStartFrames && !(play = game->GetPlayScreen()); i++) Frame();
        if (!play) return;
        for (int i = 0; i < kStartFrames && !play->GetCountdown()->IsDone(); i++) Frame();
        gl = static_cast<CTorvelGraphicsExt_GLES2*>(app->GetGraphicsContext());
        failure = "the match's countdown did not end";
        ok = gl && gl->GetRenderer() == TE_RENDERER_GLES2 && play->GetCountdown()->IsDone();
        Refill();
    }
    ~Scene()
    {
        if (app) {
            app->Close();
            delete app;
        }
        KibSetClockSource(nullptr);
    }
    // The simulated board and the snapshot it is next rebuilt from hold the placed units.
    void Refill()
    {
        CKibMatchSimulator* sim = play->GetSimulator();
        PlaceUnits(sim->GetBoard(), play->m_matchTime);
        PlaceUnits(sim->GetSnapshotBoard(), play->m_matchTime);
    }
    // The window as last drawn, beside the benchmark program, for people to look at.
    void SaveScreenshot(const char* name)
    {
        const int w = gl->GetWidth(), h = gl->GetHeight();
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
        FakeGraphicsHost host;
        CTorvelSurface shot;
        TorvelSurfaceDesc desc{w, h, 0, 6, 0, 4};
        if (gl->ReadPixels(0, 0, w, h, rgba.data()) != TE_OK || shot.Create(&host, &desc) != 1)
            return;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &rgba[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
                shot.SetPixel(x, y,
                              0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        const std::string path =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
        shot.SaveImage(CTorvelString(path.c_str()));
        shot.Destroy();
    }
    void Frame()
    {
        clock.Step(kFrameMs);
        game->Update(kFrameSeconds);
        game->Render();
        if (gl) gl->Flush();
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
    state.counters["gl_calls_per_frame"] = double(calls) / n;
}

void BM_PlayFrame40Units(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError(s.failure);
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
    s.SaveScreenshot("play_frame_bench.png");
}
BENCHMARK(BM_PlayFrame40Units)->Unit(benchmark::kMillisecond);

// The same window cleared and nothing else drawn.
void BM_EmptyFrame(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ok) {
        state.SkipWithError(s.failure);
        return;
    }
    RunFrames(
        state, s,
        [&s] {
            s.gl->Fill(0xFF000000, nullptr);
            s.gl->Flush();
        },
        [](long) {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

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
