// The executable as a player meets it, under an Xvfb of the test's own: the intro, the
// spinner, then the game's main menu, whose pages a pointer goes through by tapping the
// buttons where the menu's layout puts them. Screenshots of each step are left in the
// scratch folder for review.
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelString.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tests/support/ThornetLock.h"

#include <gtest/gtest.h>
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

// What the menu's layout gives at 800 x 480 (see the main menu's table).
struct Point {
    int x, y;
};
constexpr Point kPlay{400, 336};
constexpr Point kCorner{492, 428}; // exit on page 0, back on pages 1 and 2
constexpr Point kSinglePlay{352, 384};
constexpr Point kMultiPlay{448, 288};
constexpr Point kEasy{334, 402};
// The login page's guest button.
constexpr Point kGuest{400, 390};
// The first start's language page: two points of its Continue button, beside its label.
constexpr Point kContinue{310, 405};
constexpr Point kContinueLow{310, 425};

std::string Scratch()
{
    const char* s = std::getenv("THORNET_SCRATCH");
    return s ? s : ".";
}

// A screenshot: 0xRRGGBB per pixel.
struct Shot {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    // The mean colour of a box of 2r + 1 pixels a side.
    void Mean(Point p, int r, double out[3]) const
    {
        out[0] = out[1] = out[2] = 0;
        int n = 0;
        for (int y = p.y - r; y <= p.y + r; ++y)
            for (int x = p.x - r; x <= p.x + r; ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                const uint32_t c = px[size_t(y * w + x)];
                out[0] += (c >> 16) & 0xFF;
                out[1] += (c >> 8) & 0xFF;
                out[2] += c & 0xFF;
                ++n;
            }
        for (int i = 0; i < 3 && n; ++i) out[i] /= n;
    }
};

// The colour distance of the boxes about a point in two screenshots; boxes wide enough that
// a button's bobbing moves little of what they hold.
double Distance(const Shot& a, const Shot& b, Point p)
{
    double ma[3], mb[3];
    a.Mean(p, 20, ma);
    b.Mean(p, 20, mb);
    return std::sqrt((ma[0] - mb[0]) * (ma[0] - mb[0]) + (ma[1] - mb[1]) * (ma[1] - mb[1]) +
                     (ma[2] - mb[2]) * (ma[2] - mb[2]));
}

class Player {
public:
    Player() : m_display(XOpenDisplay(nullptr)) {}
    ~Player()
    {
        Stop();
        if (m_display) XCloseDisplay(m_display);
    }

    // The executable copied into a folder of its own, beside the built packs and a settings
    // file that names the loopback test lobby, which runs meanwhile.
    bool Start()
    {
        namespace fs = std::filesystem;
        const fs::path bin = fs::path(THORNET_BINARY_DIR) / "bin";
        const fs::path folder = fs::path(Scratch()) / "exe";
        fs::remove_all(folder);
        fs::remove_all(fs::path(Scratch()) / ".Thornet");
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(bin))
            if (entry.path().extension() == ".tvp" || entry.path().extension() == ".mp3")
                fs::create_symlink(entry.path(), folder / entry.path().filename());
        fs::copy_file(bin / "thornet", folder / "thornet");
        fs::permissions(folder / "thornet", fs::perms::owner_all, fs::perm_options::add);
        const int port = StartLobby((bin / "thornet-lobby").string());
        if (port <= 0) return false;
        std::FILE* settings = std::fopen((folder / "settings.txt").c_str(), "w");
        if (!settings) return false;
        std::fprintf(settings,
                     "[GRAPHICS]\nresx=800\nresy=480\nfullscreen=0\n\n[NETWORK]\n"
                     "server=\"127.0.0.1\"\nport=%d\n",
                     port);
        std::fclose(settings);
        const std::string exe = (folder / "thornet").string();
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        return posix_spawn(&m_pid, exe.c_str(), nullptr, nullptr, argv, environ) == 0;
    }
    // The lobby's port, or 0.
    int StartLobby(const std::string& program)
    {
        const std::string command = "echo $$; exec " + program + " 0 0";
        m_lobby = popen(command.c_str(), "r");
        if (!m_lobby) return 0;
        long pid = 0;
        int port = 0;
        char line[256];
        if (std::fgets(line, sizeof line, m_lobby)) pid = std::atol(line);
        m_lobbyPid = pid_t(pid);
        if (std::fgets(line, sizeof line, m_lobby)) {
            const char* at = std::strstr(line, "lobby port ");
            if (at) port = std::atoi(at + std::strlen("lobby port "));
        }
        return port;
    }
    void Stop()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 50 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(100ms);
        if (waitpid(m_pid, &status, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
        m_pid = 0;
        if (m_lobby) {
            if (m_lobbyPid > 0) kill(m_lobbyPid, SIGTERM);
            pclose(m_lobby);
            m_lobby = nullptr;
        }
    }
    bool Running() { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }
    pid_t Pid() const { return m_pid; }

    // The game's window, once it is mapped.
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

    Shot Take(const char* file = nullptr)
    {
        Shot shot;
        XWindowAttributes a;
        XGetWindowAttributes(m_display, m_window, &a);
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
        if (file) Save(shot, file);
        return shot;
    }

    // Screenshots until one passes the test, for up to twenty seconds (a sanitized build on a
    // busy machine is slow to change pages); the last one is saved.
    template <class Test>
    bool Until(const char* file, const Test& test)
    {
        const auto end = std::chrono::steady_clock::now() + 20s;
        Shot shot;
        bool ok = false;
        while (!ok && std::chrono::steady_clock::now() < end && Running()) {
            std::this_thread::sleep_for(200ms);
            shot = Take();
            ok = !shot.px.empty() && test(shot);
        }
        if (!shot.px.empty()) Save(shot, file);
        return ok;
    }

    void Tap(Point p)
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), p.x, p.y, &rx, &ry,
                              &child);
        XTestFakeMotionEvent(m_display, -1, rx, ry, 0);
        XSync(m_display, False);
        std::this_thread::sleep_for(100ms);
        XTestFakeButtonEvent(m_display, 1, True, 0);
        XSync(m_display, False);
        std::this_thread::sleep_for(150ms);
        XTestFakeButtonEvent(m_display, 1, False, 0);
        XSync(m_display, False);
    }

    bool HasDisplay() const { return m_display != nullptr; }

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
    std::FILE* m_lobby = nullptr;
    pid_t m_lobbyPid = 0;
    Window m_window = 0;
};

// The exit (or back) button's red in the corner: a menu page is on the screen.
bool MenuShown(const Shot& s)
{
    double m[3];
    s.Mean(kCorner, 20, m);
    return m[0] > 120 && m[0] > m[1] + 40;
}

// The guest button's green: the login page is up.
bool GuestButtonShown(const Shot& s)
{
    double m[3];
    s.Mean(kGuest, 6, m);
    return m[1] > 120 && m[1] > m[0] + 40 && m[1] > m[2] + 40;
}

// The language page's blue Continue button: a first start asks for the language first.
bool LanguagePageShown(const Shot& s)
{
    for (Point p : {kContinue, kContinueLow}) {
        double m[3];
        s.Mean(p, 3, m);
        if (m[2] < 140 || m[2] < m[0] + 60) return false;
    }
    return true;
}

// Boxes this far apart in colour show different things; closer ones the same button.
constexpr double kDifferent = 40.0;

TEST(ThornetMenu, AGuestReachesTheMenuWhosePagesGoForwardAndBackAndOnlinePlayCancels)
{
    if (!WaitForThornetLock(60)) GTEST_SKIP() << "Thornet runs already as " << ThornetLockHolder();
    Player player;
    ASSERT_TRUE(player.HasDisplay());
    ASSERT_TRUE(player.Start());
    const bool window = player.FindWindow(30s);
    // The lock is checked first and taken with the taker's id: a quiet end while it names
    // someone else was a meeting with another Thornet, not a fault of this one.
    if (!window && !player.Running() && ThornetLockNamed() != player.Pid())
        GTEST_SKIP() << "another Thornet took the lock first";
    ASSERT_TRUE(window) << "no game window";
    std::this_thread::sleep_for(1000ms);
    player.Take("1_intro.png");
    // The intro lasts two seconds; the platform's login page then covers the game, with the
    // guest button that the lobby allows. A guest login closes it over the game's menu.
    bool language = false;
    ASSERT_TRUE(player.Until("2_language.png", [&](const Shot& s) {
        language = LanguagePageShown(s);
        return language || GuestButtonShown(s);
    })) << "no language or login page";
    if (language) {
        std::this_thread::sleep_for(500ms);
        player.Tap(kContinue);
    }
    ASSERT_TRUE(player.Until("2_login.png", GuestButtonShown)) << "no login page";
    player.Tap(kGuest);
    ASSERT_TRUE(player.Until("2_menu_page0.png", MenuShown)) << "no menu";
    // The welcome toast covers the bottom of the screen, and takes taps there, for 6 s.
    std::this_thread::sleep_for(6500ms);
    // Once shown, the buttons grow in within a fifth of a second.
    std::this_thread::sleep_for(800ms);
    const Shot page0 = player.Take("2_menu_page0.png");

    const auto differs = [](const Shot& from, Point p) {
        return [&from, p](const Shot& s) { return Distance(from, s, p) > kDifferent; };
    };
    const auto matches = [](const Shot& as, Point p) {
        return [&as, p](const Shot& s) { return Distance(as, s, p) < kDifferent; };
    };
    player.Tap(kPlay);
    EXPECT_TRUE(player.Until("3_menu_page1.png", differs(page0, kSinglePlay))) << "no page 1";
    std::this_thread::sleep_for(800ms);
    const Shot page1 = player.Take("3_menu_page1.png");

    player.Tap(kSinglePlay);
    EXPECT_TRUE(player.Until("4_menu_page2.png", differs(page1, kEasy))) << "no page 2";
    std::this_thread::sleep_for(800ms);
    player.Take("4_menu_page2.png");

    player.Tap(kCorner);
    EXPECT_TRUE(player.Until("5_menu_back_page1.png", matches(page1, kSinglePlay)))
        << "not back on page 1";
    std::this_thread::sleep_for(800ms);

    player.Tap(kCorner);
    EXPECT_TRUE(player.Until("6_menu_back_page0.png", matches(page0, kPlay)))
        << "not back on page 0";
    std::this_thread::sleep_for(800ms);

    // Online play on a lobby where no one else waits: the game looks for an opponent until
    // the player cancels it in the corner, and the menu comes back.
    player.Tap(kPlay);
    EXPECT_TRUE(player.Until("7_menu_page1_again.png", differs(page0, kSinglePlay)));
    std::this_thread::sleep_for(800ms);
    player.Tap(kMultiPlay);
    EXPECT_TRUE(player.Until("8_menu_searching.png", differs(page0, kPlay))) << "no search";
    std::this_thread::sleep_for(800ms);
    player.Tap(kCorner);
    EXPECT_TRUE(player.Until("9_menu_after_cancel.png", matches(page0, kPlay)))
        << "the menu did not come back";
    EXPECT_TRUE(player.Running());
}
} // namespace
