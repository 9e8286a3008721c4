// The executable's CPU as a player leaves it running under Xvfb: the whole process (the game's
// thread and the software rasteriser's) in cores over a few seconds, on the first start's
// language page once nothing has moved for 3 s, on the game's menu after a guest login, and
// on a play screen against the computer. Where to touch comes from the game's own screens
// laid out over the fake application, as the executable's tests find it.
#include "bench/app/ThornetBenchFolder.h"
#include "bench/support/BenchRatio.h"
#include "game/KibButton.h"
#include "game/KibButtonManager.h"
#include "game/KibClock.h"
#include "game/KibTouchTable.h"
#include "game/screens/GameState.h"
#include "game/screens/KibMainMenuState.h"
#include "platform/application/QuorLanguage.h"
#include "tests/game/screens/KibFakeApplication.h"
#include "tests/support/ThornetLock.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr auto kSettle = 3s;
constexpr auto kMeasure = 3s;

// The game reads its language from the platform's packs; its buttons need none.
class CLayoutGame : public CGameState {
public:
    // The platform's services, which keep the game's language object.
    CQuorGameServices* services = nullptr;

private:
    int OpenLanguage() override
    {
        if (services) services->SetGameLanguage(new CQuorLanguage);
        return TE_OK;
    }
};

struct MenuPoints {
    ThornetPoint play{-1, -1}, single{-1, -1}, easy{-1, -1};
};

ThornetPoint PointOf(const CKibButton* b)
{
    return b ? ThornetPoint{int(std::lround(b->m_centre.x)), int(std::lround(b->m_centre.y))}
             : ThornetPoint{-1, -1};
}

MenuPoints ReadMenu()
{
    CKibSteppedClock clock{1000};
    KibSetClockSource(&clock);
    g_TouchPoints.Clear();
    MenuPoints points;
    {
        CKibFakeApplication app(kWidth, kHeight);
        app.ProvideAll();
        CLayoutGame game;
        game.services = &app.GetGameServices();
        app.InitGame(game);
        game.LoadResources();
        for (int i = 0; i < KIB_SOUND_COUNT + KIB_IMAGE_COUNT + 1; ++i) game.Update(0.016f);
        auto* menu = static_cast<CKibMainMenuState*>(game.CreateState(KIB_STATE_MAIN_MENU));
        CKibButtonManager* buttons = menu->GetButtons();
        points.play = PointOf(buttons->FindButton(KIB_MENU_PLAY));
        points.single = PointOf(buttons->FindButton(KIB_MENU_SINGLE_PLAY));
        points.easy = PointOf(buttons->FindButton(KIB_MENU_EASY));
        game.Release();
    }
    g_TouchPoints.Clear();
    KibSetClockSource(nullptr);
    return points;
}

// User and system CPU of a process in seconds, from /proc; negative when it is gone.
double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Cores the process used over the measuring time.
double Cores(pid_t pid)
{
    const double before = ProcessCpuSeconds(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(kMeasure);
    const double after = ProcessCpuSeconds(pid);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return before < 0 || after < 0 ? -1 : (after - before) / wall;
}

bool Blue(const ThornetShot& s, ThornetPoint p)
{
    double m[3];
    s.Mean(ThornetBoxAround(p, 3), m);
    return m[2] > 140 && m[2] > m[0] + 60;
}

bool Green(const ThornetShot& s, ThornetPoint p)
{
    const uint32_t c = s.At(p);
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return g > 120 && g > r + 40 && g > b + 40;
}

void BM_ProcessCores(benchmark::State& state)
{
    CThornetWindowDriver probe;
    if (!probe.HasDisplay()) {
        state.SkipWithError("no X display (run under Xvfb)");
        return;
    }
    const MenuPoints menu = ReadMenu();
    const ThornetBox go = ThornetLayoutBox(
        "menu_root.xml", "startup_language_chooser/language_continue", kWidth, kHeight);
    const ThornetPoint cont{go.x0 + (go.x1 - go.x0) / 8, (go.y0 * 3 + go.y1) / 4};
    const ThornetPoint guest =
        ThornetLayoutCentre("menu_root.xml", "guest_login_button", kWidth, kHeight);
    for (auto _ : state) {
        ThornetBenchFolder folder;
        if (!folder.Make(kWidth, kHeight) || !WaitForThornetLock(120)) {
            state.SkipWithError("no folder, lobby or single-instance lock for the executable");
            break;
        }
        CThornetWindowDriver window;
        if (!window.Start(folder.launch) || !window.FindWindow(30s)) {
            state.SkipWithError("the executable showed no window");
            break;
        }
        window.FixFocusOnRoot();
        const auto begin = Clock::now();
        window.Until("", 30s, [&](const ThornetShot& s) { return Blue(s, cont); });
        if (!window.Passed()) {
            state.SkipWithError("no language page on the first start");
            break;
        }
        std::this_thread::sleep_for(kSettle);
        const double language = Cores(window.Pid());
        window.Tap(cont);
        window.Until("", 30s, [&](const ThornetShot& s) { return Green(s, guest); });
        if (!window.Passed()) {
            state.SkipWithError("no login page");
            break;
        }
        std::this_thread::sleep_for(500ms);
        window.Tap(guest);
        // The menu comes when the login does; the welcome toast leaves after 6 s.
        std::this_thread::sleep_for(8s);
        const double mainMenu = Cores(window.Pid());
        const ThornetShot atMenu = window.Take();
        for (ThornetPoint p : {menu.play, menu.single, menu.easy}) {
            window.Tap(p);
            std::this_thread::sleep_for(1500ms);
        }
        std::this_thread::sleep_for(kSettle); // the countdown
        const ThornetShot board = window.Take();
        if (atMenu.Empty() || board.Empty() || ThornetChanged(atMenu, board, board.All()) < 0.2) {
            state.SkipWithError("no play screen after the menu's taps");
            break;
        }
        const double play = Cores(window.Pid());
        window.Stop();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        if (language < 0 || mainMenu < 0 || play < 0) {
            state.SkipWithError("the executable ended while it was measured");
            break;
        }
        state.counters["language_page_cores"] = language;
        state.counters["menu_cores"] = mainMenu;
        state.counters["play_cores"] = play;
    }
}
BENCHMARK(BM_ProcessCores)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

const char* const kRun = "BM_ProcessCores/iterations:1/manual_time";
const bool kLanguage = ThornetBenchBudget("idle first-start language page after 3 s, cores", kRun,
                                          "language_page_cores", 1.0, 0.1);
const bool kMenu =
    ThornetBenchBudget("game's menu after a guest login, cores", kRun, "menu_cores", 1.0, 0.6);
const bool kPlay =
    ThornetBenchBudget("play screen against the computer, cores", kRun, "play_cores", 1.0, 0.6);
} // namespace
