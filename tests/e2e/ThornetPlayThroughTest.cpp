// The whole game as a player meets it: the executable as built, in an Xvfb of the test's own,
// a scratch HOME and no sound device, driven only by XTest pointer events. Where to touch
// comes from the game's own screens laid out at the window's size over the fake application
// of the screen tests; what the screen shows is checked on screenshots saved beside the test.
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelString.h"
#include "game/KibBoard.h"
#include "game/KibCamera.h"
#include "game/KibClock.h"
#include "game/KibCommand.h"
#include "game/KibLane.h"
#include "game/KibTower.h"
#include "game/KibUnitSelector.h"
#include "game/KibVec.h"
#include "game/screens/KibMainMenuState.h"
#include "game/screens/KibPlayState.h"
#include "tests/game/screens/KibGameFixture.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tests/support/ThornetLock.h"

#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace {
using namespace std::chrono_literals;

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kLanes = 5;
// The longest a match ordered by these touches may take before the test gives up on it.
constexpr auto kMatchLimit = 360s;
constexpr int kStartAttempts = 5;

struct Point {
    int x, y;
};
struct Box {
    int x0, y0, x1, y1;
};
// The login page's guest button (menu_root.xml's guest page at 800 x 480).
constexpr Point kGuest{400, 390};
// The first start's language page: two points of its Continue button, beside its label.
constexpr Point kContinue{310, 405};
constexpr Point kContinueLow{310, 425};

Point ToPoint(const CTorvelVector2& v) { return {int(std::lround(v.x)), int(std::lround(v.y))}; }

// Where a person touches, read from the game's screens built at the window's size.
struct Layout {
    Point play, single, corner, levels[3];
    Point ends[kLanes];      // this player's lane ends
    Point smallUnit[kLanes]; // the small unit's entry of the selector over each end
    Point exit;              // the play screen's exit button
    Box banner;              // where the result picture is drawn once it has grown
};

Layout ReadLayout()
{
    Layout l{};
    CKibSteppedClock clock{1000};
    KibSetClockSource(&clock);
    g_TouchPoints.Clear();
    CKibFakeApplication app(kWidth, kHeight);
    app.ProvideAll();
    CKibTestGameState game;
    game.Init(&app);
    game.LoadResources();
    for (int i = 0; i < kPreloadUpdates + 1; ++i) game.Update(kFrame);
    auto* menu = static_cast<CKibMainMenuState*>(game.CreateState(KIB_STATE_MAIN_MENU));
    CKibButtonManager* buttons = menu->GetButtons();
    l.play = ToPoint(buttons->FindButton(KIB_MENU_PLAY)->m_centre);
    l.single = ToPoint(buttons->FindButton(KIB_MENU_SINGLE_PLAY)->m_centre);
    l.corner = ToPoint(buttons->FindButton(KIB_MENU_EXIT)->m_centre);
    for (int d = 0; d < 3; ++d)
        l.levels[d] = ToPoint(buttons->FindButton(KIB_MENU_EASY + d)->m_centre);
    menu->OnButtonClicked(buttons->FindButton(KIB_MENU_EASY));
    const auto step = [&](float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            clock.Step(16);
            game.Update(0.016f);
            app.gc.calls.clear();
            game.Render();
        }
    };
    step(5.0f);
    CKibPlayState* play = game.GetPlayScreen();
    CKibCamera* camera = game.GetCamera();
    if (play && camera) {
        CKibBoard* shown = play->GetDisplayBoard();
        for (int lane = 0; lane < kLanes; ++lane) {
            const CTorvelVector2 end = shown->GetLane(lane)->GetTower(0)->m_position;
            l.ends[lane] = ToPoint(camera->BoardToScreen(end));
            CKibUnitSelector* s = play->PickTower(l.ends[lane].x, l.ends[lane].y);
            if (!s) continue;
            if (const CKibSelectorEntry* e = s->FindEntry(KIB_ORDER_SMALL_UNIT))
                l.smallUnit[lane] =
                    ToPoint(camera->BoardToScreen(KibAdd(s->m_anchor, e->m_offset)));
            delete s;
        }
        if (CKibButton* exit = play->GetButtons()->FindButton(CKibPlayState::kExitButton))
            l.exit = ToPoint(exit->m_centre);
        // The result picture where it rests once grown: the last tinted picture drawn.
        play->GiveUp();
        step(3.0f);
        for (const RecordedCall& c : app.gc.calls)
            if (c.op == "StretchBlitTinted")
                l.banner = {c.rect.left, c.rect.top, c.rect.right, c.rect.bottom};
    }
    game.Release();
    g_TouchPoints.Clear();
    KibSetClockSource(nullptr);
    return l;
}

std::string Scratch()
{
    const char* s = std::getenv("THORNET_SCRATCH");
    return s ? s : ".";
}

// The home folder of the executable the test starts: always one of the test's own.
std::string Home() { return Scratch() + "/home"; }

// A screenshot: 0xRRGGBB per pixel.
struct Shot {
    int w = 0, h = 0;
    std::vector<uint32_t> px;

    bool Empty() const { return px.empty(); }
    // The number of distinct colours in a box: a blank or flat screen has very few.
    int Colours(Box b) const
    {
        std::map<uint32_t, int> seen;
        for (int y = std::max(0, b.y0); y < std::min(h, b.y1); ++y)
            for (int x = std::max(0, b.x0); x < std::min(w, b.x1); ++x)
                ++seen[px[size_t(y * w + x)] & 0xF0F0F0];
        return int(seen.size());
    }
    Box All() const { return {0, 0, w, h}; }
};

// The share of pixels of a box that differ clearly between two screenshots.
double Changed(const Shot& a, const Shot& b, Box box)
{
    if (a.w != b.w || a.h != b.h || a.Empty()) return 1.0;
    long differ = 0, n = 0;
    for (int y = std::max(0, box.y0); y < std::min(a.h, box.y1); ++y)
        for (int x = std::max(0, box.x0); x < std::min(a.w, box.x1); ++x) {
            const uint32_t p = a.px[size_t(y * a.w + x)], q = b.px[size_t(y * a.w + x)];
            int d = 0;
            for (int s = 0; s < 24; s += 8)
                d += std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF));
            differ += d > 60;
            ++n;
        }
    return n ? double(differ) / double(n) : 0.0;
}

class Player {
public:
    Player() : m_display(XOpenDisplay(nullptr))
    {
        // A window that went away (the game ended) fails a request; Xlib's default handler
        // would end the test before it says what it saw.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Player()
    {
        Stop();
        StopLobby();
        if (m_display) XCloseDisplay(m_display);
    }
    bool HasDisplay() const { return m_display != nullptr; }

    // Starts the executable with no sound device: ALSA finds no configuration to open.
    bool Start(const std::string& logName = "thornet.log", const std::string& program = "")
    {
        const std::string exe = program.empty() ? PrepareFolder() : program;
        if (exe.empty()) return false;
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("ALSA_CONFIG_PATH=", 0) != 0 &&
                std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0 &&
                std::string(*e).rfind("HOME=", 0) != 0)
                env.emplace_back(*e);
        std::filesystem::create_directories(Home());
        env.emplace_back("HOME=" + Home());
        env.emplace_back("ALSA_CONFIG_PATH=" + Scratch() + "/no-alsa.conf");
        // The GL driver unloaded at the end leaves allocations of a module that is gone,
        // which a sanitizer build's leak check would turn into the exit status.
        env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
        std::ofstream(Scratch() + "/no-alsa.conf") << "# no devices\n";
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        m_log = Scratch() + "/" + logName;
        posix_spawn_file_actions_addopen(&actions, 2, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        const int r = posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return r == 0;
    }
    // The executable copied into a folder of its own beside the built packs, with settings
    // that name the loopback lobby, which runs meanwhile; the program's path, or "".
    std::string PrepareFolder()
    {
        namespace fs = std::filesystem;
        const fs::path bin = fs::path(THORNET_BINARY_DIR) / "bin";
        const fs::path folder = fs::path(Scratch()) / "exe";
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(bin))
            if (entry.path().extension() == ".tvp" || entry.path().extension() == ".mp3")
                fs::create_symlink(entry.path(), folder / entry.path().filename());
        fs::copy_file(bin / "thornet", folder / "thornet");
        StopLobby();
        m_lobby =
            popen(("echo $$; exec " + (bin / "thornet-lobby").string() + " 0 0").c_str(), "r");
        if (!m_lobby) return "";
        char line[256];
        if (std::fgets(line, sizeof line, m_lobby)) m_lobbyPid = pid_t(std::atol(line));
        int port = 0;
        if (std::fgets(line, sizeof line, m_lobby))
            if (const char* at = std::strstr(line, "lobby port "))
                port = std::atoi(at + std::strlen("lobby port "));
        if (port <= 0) return "";
        std::ofstream((folder / "settings.txt").string())
            << "[GRAPHICS]\nresx=" << kWidth << "\nresy=" << kHeight
            << "\nfullscreen=0\n\n[NETWORK]\nserver=\"127.0.0.1\"\nport=" << port << "\n";
        return (folder / "thornet").string();
    }
    void StopLobby()
    {
        if (!m_lobby) return;
        if (m_lobbyPid > 0) kill(m_lobbyPid, SIGTERM);
        pclose(m_lobby);
        m_lobby = nullptr;
        m_lobbyPid = 0;
    }
    // The exit status once the process has ended by itself within the time, else -1.
    int WaitExit(std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(100ms);
        }
        return -1;
    }
    void Stop()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        if (WaitExit(5s) < 0 && m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }
    bool Running() { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }
    std::string Log() const
    {
        std::ifstream in(m_log);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    bool FindWindow(std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end && Running()) {
            Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(m_display, root, &root, &parent, &children, &count)) {
                for (unsigned i = 0; i < count && !m_window; ++i) {
                    char* name = nullptr;
                    XWindowAttributes a;
                    if (XFetchName(m_display, children[i], &name) && name &&
                        std::string(name) == "Thornet" &&
                        XGetWindowAttributes(m_display, children[i], &a) &&
                        a.map_state == IsViewable)
                        m_window = children[i];
                    if (name) XFree(name);
                }
                if (children) XFree(children);
            }
            if (m_window) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    Shot Take()
    {
        Shot shot;
        XWindowAttributes a;
        if (!XGetWindowAttributes(m_display, m_window, &a)) return shot;
        XImage* image = XGetImage(m_display, m_window, 0, 0, unsigned(a.width), unsigned(a.height),
                                  AllPlanes, ZPixmap);
        if (!image) return shot;
        shot.w = a.width;
        shot.h = a.height;
        shot.px.resize(size_t(a.width * a.height));
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                shot.px[size_t(y * a.width + x)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
        XDestroyImage(image);
        return shot;
    }

    // Screenshots until one passes the test, up to the limit; the last one is saved.
    template <class Test>
    Shot Until(const char* file, std::chrono::seconds limit, const Test& test)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        Shot shot;
        while (std::chrono::steady_clock::now() < end && Running()) {
            shot = Take();
            if (!shot.Empty() && test(shot)) break;
            std::this_thread::sleep_for(200ms);
        }
        if (!shot.Empty()) Save(shot, file);
        m_last = !shot.Empty() && test(shot);
        return shot;
    }
    bool Passed() const { return m_last; }

    void Press(Point p, bool down)
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), p.x, p.y, &rx, &ry,
                              &child);
        XTestFakeMotionEvent(m_display, -1, rx, ry, 0);
        XSync(m_display, False);
        std::this_thread::sleep_for(60ms);
        XTestFakeButtonEvent(m_display, 1, down, 0);
        XSync(m_display, False);
    }
    void Tap(Point p)
    {
        Press(p, true);
        std::this_thread::sleep_for(120ms);
        Press(p, false);
        std::this_thread::sleep_for(120ms);
    }

    void Save(const Shot& shot, const char* file)
    {
        FakeGraphicsHost host;
        CTorvelSurface surface;
        TorvelSurfaceDesc desc{shot.w, shot.h, 0, 6, 0, 4};
        if (surface.Create(&host, &desc) != 1) return;
        for (int y = 0; y < shot.h; ++y)
            for (int x = 0; x < shot.w; ++x)
                surface.SetPixel(x, y, 0xFF000000u | shot.px[size_t(y * shot.w + x)]);
        surface.SaveImage(CTorvelString((Scratch() + "/" + file).c_str()));
        surface.Destroy();
    }

private:
    Display* m_display;
    pid_t m_pid = 0;
    Window m_window = 0;
    std::string m_log;
    bool m_last = false;
    std::FILE* m_lobby = nullptr;
    pid_t m_lobbyPid = 0;
};

// The preference store as the test reads it: version, count, then records of a UTF-16 name,
// a type and an int (types 0, 1, 3) or a UTF-16 string (type 2), all little-endian.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

struct StatsFile {
    std::map<std::string, int> ints;
    bool whole = false; // every record the count names was read to the file's end
};

StatsFile ReadStats(const std::string& path)
{
    const std::vector<uint8_t> b = ReadBytes(path);
    StatsFile file;
    std::map<std::string, int>& out = file.ints;
    size_t at = 0;
    const auto i32 = [&](int32_t& v) {
        if (at + 4 > b.size()) return false;
        v = int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
        at += 4;
        return true;
    };
    const auto text = [&](std::string& s) {
        int32_t n = 0;
        if (!i32(n) || n < 0 || size_t(n) * 2 > b.size() - at) return false;
        for (int i = 0; i < n; ++i) s += char(b[at + 2 * size_t(i)]);
        at += size_t(n) * 2;
        return true;
    };
    int32_t version = 0, count = 0;
    if (!i32(version) || version != 1 || !i32(count)) return file;
    int32_t r = 0;
    for (; r < count; ++r) {
        std::string name, value;
        int32_t number = 0;
        if (!text(name) || at + 2 > b.size()) break;
        const int type = b[at] | b[at + 1] << 8;
        at += 2;
        if (type == 2 ? !text(value) : !i32(number)) break;
        if (type != 2) out[name] = number;
    }
    file.whole = r == count && at == b.size();
    return file;
}

bool StatsFileIsWhole(const std::string& path) { return ReadStats(path).whole; }

// One record more in the count and, after the whole ones, a name of an impossible length: a
// file cut or damaged after its good records.
void DamageLastRecord(const std::string& path)
{
    std::vector<uint8_t> b = ReadBytes(path);
    ASSERT_GE(b.size(), 8u);
    b[4] = uint8_t(b[4] + 1);
    for (uint8_t v : {0xFF, 0xFF, 0xFF, 0x7F}) b.push_back(v);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The menu's exit leaves the game for the platform's page; the process runs on.
void LeaveGame(Player& player, const Shot& menu, Box playBox, const std::string& n)
{
    player.Until((n + "9_left_the_game.png").c_str(), 15s,
                 [&](const Shot& s) { return Changed(menu, s, playBox) > 0.3; });
    EXPECT_TRUE(player.Passed()) << "the exit button did not leave the game";
    EXPECT_TRUE(player.Running()) << player.Log();
    player.Stop();
}

TEST(ThornetPlayThrough, IntroMenuAMatchAgainstTheComputerToItsResultAndBackToTheMenu)
{
    const Layout l = ReadLayout();
    ASSERT_GT(l.banner.x1, l.banner.x0) << "the play screen drew no result picture";
    ASSERT_GT(l.exit.x, 0);
    std::remove((Home() + "/.Thornet/stats.dat").c_str());

    const std::string statsPath = Home() + "/.Thornet/stats.dat";
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        if (launch == 2) DamageLastRecord(statsPath);
        Player player;
        ASSERT_TRUE(player.HasDisplay());
        // Thornets of other tests on the machine take the lock between these tries.
        bool window = false;
        for (int attempt = 0; attempt < kStartAttempts && !window; ++attempt) {
            if (!WaitForThornetLock(120)) continue;
            ASSERT_TRUE(player.Start());
            window = player.FindWindow(30s);
            if (!window && !player.Running() && ThornetLockHolder())
                player.Stop();
            else if (!window)
                break;
        }
        if (!window && ThornetLockHolder()) GTEST_SKIP() << "other Thornets kept the lock";
        ASSERT_TRUE(window) << "no game window\n" << player.Log();
        const std::string n = std::to_string(launch) + "_";

        const Shot intro = player.Until((n + "1_intro.png").c_str(), 10s,
                                        [](const Shot& s) { return s.Colours(s.All()) > 8; });
        EXPECT_TRUE(player.Passed()) << "the intro is blank";
        // The platform's login page over the game, with the guest button the lobby allows;
        // a guest login closes it over the game's menu. A first start (and one after the
        // store was lost) asks for the language first: Continue keeps English.
        auto channels = [](const Shot& s, Point p) {
            const uint32_t c = s.px[size_t(p.y * s.w + p.x)];
            return std::array<int, 3>{int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)};
        };
        auto login = [&](const Shot& s) {
            const auto [r, g, b] = channels(s, kGuest);
            return g > 120 && g > r + 40 && g > b + 40;
        };
        auto chooser = [&](const Shot& s) {
            for (Point p : {kContinue, kContinueLow}) {
                const auto [r, g, b] = channels(s, p);
                if (b < 140 || b < r + 60) return false;
            }
            return true;
        };
        const Shot first = player.Until((n + "2_language.png").c_str(), 30s,
                                        [&](const Shot& s) { return login(s) || chooser(s); });
        if (player.Passed() && chooser(first)) {
            std::this_thread::sleep_for(500ms);
            player.Tap(kContinue);
        }
        player.Until((n + "2_login.png").c_str(), 30s, login);
        ASSERT_TRUE(player.Passed()) << "no login page\n" << player.Log();
        std::this_thread::sleep_for(500ms);
        player.Tap(kGuest);
        // The menu: many colours where the play button sits, unlike the intro there.
        const Box playBox{l.play.x - 40, l.play.y - 40, l.play.x + 40, l.play.y + 40};
        const Shot menu = player.Until((n + "2_menu.png").c_str(), 30s, [&](const Shot& s) {
            return Changed(intro, s, playBox) > 0.3 && s.Colours(playBox) > 20;
        });
        ASSERT_TRUE(player.Passed()) << "no menu\n" << player.Log();
        // The welcome toast covers the bottom of the screen, and takes taps there, for 6 s.
        std::this_thread::sleep_for(7s);
        if (launch == 2) {
            // The second launch only comes and leaves through the exit button.
            std::this_thread::sleep_for(1s);
            player.Tap(l.corner);
            LeaveGame(player, menu, playBox, n);
            break;
        }
        const Shot page0 = player.Take();
        player.Tap(l.play);
        const Box singleBox{l.single.x - 30, l.single.y - 30, l.single.x + 30, l.single.y + 30};
        player.Until((n + "3_modes.png").c_str(), 10s,
                     [&](const Shot& s) { return Changed(page0, s, singleBox) > 0.2; });
        ASSERT_TRUE(player.Passed()) << "no page of play modes";
        std::this_thread::sleep_for(800ms);
        const Shot modes = player.Take();
        player.Tap(l.single);
        const Point easy = l.levels[0];
        const Box easyBox{easy.x - 25, easy.y - 25, easy.x + 25, easy.y + 25};
        player.Until((n + "4_levels.png").c_str(), 10s,
                     [&](const Shot& s) { return Changed(modes, s, easyBox) > 0.2; });
        ASSERT_TRUE(player.Passed()) << "no page of difficulties";
        std::this_thread::sleep_for(800ms);
        const Shot levels = player.Take();
        player.Tap(easy);
        // The board and its countdown replace the menu.
        const Shot board = player.Until((n + "5_countdown.png").c_str(), 10s, [&](const Shot& s) {
            return Changed(levels, s, s.All()) > 0.1;
        });
        ASSERT_TRUE(player.Passed()) << "the match did not start";
        ASSERT_TRUE(player.Running()) << player.Log();
        std::this_thread::sleep_for(4500ms);

        // Orders: a small unit in every lane in turn, until the result picture shows.
        const auto start = std::chrono::steady_clock::now();
        // The ribbon across the middle of the result picture, drawn whole whatever the row.
        const Box& b = l.banner;
        const int bw = b.x1 - b.x0, bh = b.y1 - b.y0;
        const Box ribbon{b.x0 + bw / 4, b.y0 + bh * 2 / 5, b.x1 - bw / 4, b.y1 - bh * 2 / 5};
        bool result = false, saved = false;
        for (int round = 0;
             !result && player.Running() && std::chrono::steady_clock::now() - start < kMatchLimit;
             ++round) {
            const int lane = round % kLanes;
            player.Tap(l.ends[lane]);
            std::this_thread::sleep_for(150ms);
            player.Tap(l.smallUnit[lane]);
            std::this_thread::sleep_for(400ms);
            const Shot now = player.Take();
            if (!saved && std::chrono::steady_clock::now() - start > 40s) {
                player.Save(now, (n + "6_match.png").c_str());
                EXPECT_GT(now.Colours(now.All()), 30) << "the match looks blank";
                saved = true;
            }
            // The picture covers the middle of the board and stays there, unlike units that
            // pass through it.
            if (Changed(board, now, ribbon) > 0.5) {
                std::this_thread::sleep_for(1500ms);
                const Shot later = player.Take();
                result = Changed(now, later, ribbon) < 0.1 && Changed(board, later, ribbon) > 0.5;
            }
        }
        std::this_thread::sleep_for(500ms);
        const Shot shown = player.Take();
        player.Save(shown, (n + "7_result.png").c_str());
        ASSERT_TRUE(result) << "no result picture within the time; running " << player.Running()
                            << "\n"
                            << player.Log();
        // Back to the menu through the play screen's exit button.
        player.Tap(l.exit);
        const Box innerPlay{l.play.x - 15, l.play.y - 15, l.play.x + 15, l.play.y + 15};
        player.Until((n + "8_menu_again.png").c_str(), 15s, [&](const Shot& s) {
            // The play button again where it was, whatever its size while it grows and bobs.
            return Changed(shown, s, innerPlay) > 0.3 && s.Colours(playBox) > 20;
        });
        EXPECT_TRUE(player.Passed()) << "the menu did not come back after the match";
        std::this_thread::sleep_for(1s);
        player.Tap(l.corner);
        LeaveGame(player, menu, playBox, n);
        const std::string log = player.Log();
        size_t silent = 0;
        for (size_t at = log.find("playing silent"); at != std::string::npos;
             at = log.find("playing silent", at + 1))
            ++silent;
        EXPECT_EQ(silent, 1u) << "the missing sound device is said once\n" << log;
    }
    // The second start read the count before the damage, set the damaged file aside and
    // saved a whole one.
    const std::map<std::string, int> stats = ReadStats(statsPath).ints;
    ASSERT_TRUE(stats.count("__Quor_TimesLaunched")) << "no launch count in stats.dat";
    EXPECT_EQ(stats.at("__Quor_TimesLaunched"), 2);
    EXPECT_TRUE(std::filesystem::exists(statsPath + ".bad"));
    EXPECT_TRUE(StatsFileIsWhole(statsPath));
}
// Starts a player's Thornet, retrying while Thornets of other tests hold the lock; false
// when they kept it the whole time.
bool StartFirst(Player& player, const std::string& log)
{
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (!WaitForThornetLock(120)) continue;
        if (!player.Start(log)) return false;
        if (player.FindWindow(30s)) return true;
        player.Stop();
    }
    return false;
}

TEST(ThornetPlayThrough, ASecondStartIsRefusedWithAClearMessageAndTheFirstPlaysOn)
{
    Player first;
    ASSERT_TRUE(first.HasDisplay());
    if (!StartFirst(first, "first.log")) GTEST_SKIP() << "other Thornets kept the lock";
    Player second;
    ASSERT_TRUE(second.Start("second.log"));
    EXPECT_EQ(second.WaitExit(20s), 0) << second.Log();
    EXPECT_NE(second.Log().find("Already running"), std::string::npos) << second.Log();
    EXPECT_TRUE(first.Running());
}

// A folder of its own beside the executable's copy: every file of the build's bin folder
// linked in, but the one pack the case damages.
TEST(ThornetPlayThrough, AMissingOrDamagedRequiredPackEndsStartUpWithItsCodeAndName)
{
    namespace fs = std::filesystem;
    enum Damage { kMissing, kGarbage, kCut };
    const struct {
        const char* pack;
        Damage damage;
    } cases[] = {
        {"quorlayouts.tvp", kGarbage},
        {"quorsounds.tvp", kCut},
        {"quorlanguage_en.tvp", kMissing},
        {"quorlanguage_en.tvp", kGarbage},
    };
    const fs::path bin = fs::path(THORNET_BINARY_DIR) / "bin";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pack) + " " + std::to_string(c.damage));
        const fs::path folder = fs::path(Scratch()) / ("packs-" + std::to_string(n++));
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const fs::directory_entry& e : fs::directory_iterator(bin)) {
            const std::string name = e.path().filename().string();
            if (name == "thornet" || name == c.pack || !e.is_regular_file()) continue;
            fs::create_symlink(e.path(), folder / name);
        }
        fs::copy_file(bin / "thornet", folder / "thornet");
        if (c.damage != kMissing) {
            std::vector<uint8_t> bytes = ReadBytes((bin / c.pack).string());
            if (c.damage == kCut)
                bytes.resize(bytes.size() / 2);
            else
                for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 3);
            std::ofstream((folder / c.pack).string(), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        Player player;
        bool refused = false;
        int status = -1;
        for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
            if (!WaitForThornetLock(120)) continue;
            ASSERT_TRUE(player.Start("pack.log", (folder / "thornet").string()));
            status = player.WaitExit(60s);
            refused = player.Log().find("Already running") != std::string::npos;
            if (!refused) break;
        }
        if (refused) GTEST_SKIP() << "other Thornets kept the lock";
        const std::string log = player.Log();
        EXPECT_GT(status, 0) << "the start went on or ended as a success\n" << log;
        // One line names the code the process ends with.
        const size_t error = log.find("ERROR: ");
        ASSERT_NE(error, std::string::npos) << log;
        EXPECT_EQ(std::atoi(log.c_str() + error + 7), status) << log;
        const std::string base = std::string(c.pack).substr(0, std::string(c.pack).find('_'));
        EXPECT_NE(log.find(fs::path(base).stem().string()), std::string::npos)
            << "the pack is not named\n"
            << log;
    }
}
} // namespace
