// The executable as a player meets it, under an Xvfb of the test's own: the intro, the
// spinner, then the game's main menu, whose pages a pointer goes through by tapping the
// buttons where the menu's layout puts them. Screenshots of each step are left in the
// scratch folder for review.
#include "tests/support/ThornetLock.h"
#include "tests/support/window/ThornetWindowDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {
using namespace std::chrono_literals;

using Point = ThornetPoint;
using Shot = ThornetShot;

// Boxes closer than this in colour in two screenshots in a row show something at rest.
constexpr double kSettled = 6.0;

// What the menu's layout gives at 800 x 480 (see the main menu's table).
constexpr Point kPlay{400, 336};
constexpr Point kCorner{492, 428}; // exit on page 0, back on pages 1 and 2
constexpr Point kSinglePlay{352, 384};
constexpr Point kMultiPlay{448, 288};
constexpr Point kEasy{334, 402};
// The login page's guest button, where the platform's layout puts it.
const Point kGuest = ThornetLayoutCentre("menu_root.xml", "guest_login_button");
// The first start's language page: two points of its Continue button, beside its label.
constexpr Point kContinue{310, 405};
constexpr Point kContinueLow{310, 425};

// The colour distance of the boxes about a point in two screenshots; boxes wide enough that
// a button's bobbing moves little of what they hold.
double Distance(const Shot& a, const Shot& b, Point p)
{
    return ThornetDistance(a, b, ThornetBoxAround(p, 20));
}

// The executable in a folder of its own beside the loopback test lobby, which runs meanwhile.
class Player : public CThornetWindowDriver {
public:
    bool Start()
    {
        namespace fs = std::filesystem;
        fs::remove_all(fs::path(ThornetScratch()) / ".Thornet");
        const int port = m_lobby.Start(ThornetScratch() + "/lobby.log");
        if (port <= 0) return false;
        Launch launch;
        launch.program = ThornetPrepareFolder(ThornetScratch() + "/exe", port);
        launch.silent = false;
        return CThornetWindowDriver::Start(launch);
    }
    Shot Take(const char* file = nullptr)
    {
        Shot shot = CThornetWindowDriver::Take();
        if (file && !shot.Empty()) Save(shot, file);
        return shot;
    }
    // Screenshots until one passes the test, for up to twenty seconds (a sanitized build on a
    // busy machine is slow to change pages); the last one is saved.
    template <class Test>
    bool Until(const char* file, const Test& test)
    {
        std::this_thread::sleep_for(200ms);
        CThornetWindowDriver::Until(file, 20s, test);
        return Passed();
    }
    // Screenshots until two in a row show the same about the point: what was growing in or
    // sliding there has come to rest. The last one is returned.
    Shot Settle(Point p)
    {
        Shot last = Take();
        const Shot shot = CThornetWindowDriver::Until("", 20s, [&](const Shot& s) {
            const bool same = Distance(last, s, p) < kSettled;
            last = s;
            return same;
        });
        EXPECT_TRUE(Passed()) << "still moving about " << p.x << ", " << p.y;
        return shot;
    }

private:
    CThornetLobby m_lobby;
};

// The exit (or back) button's red in the corner: a menu page is on the screen.
bool MenuShown(const Shot& s)
{
    double m[3];
    s.Mean(ThornetBoxAround(kCorner, 20), m);
    return m[0] > 120 && m[0] > m[1] + 40;
}

// The guest button's green: the login page is up.
bool GuestButtonShown(const Shot& s)
{
    double m[3];
    s.Mean(ThornetBoxAround(kGuest, 6), m);
    return m[1] > 120 && m[1] > m[0] + 40 && m[1] > m[2] + 40;
}

// The toast bar's light top edge, wherever the bar is between the bottom edge and its place
// when up: a row whose pixels across the left half of the screen are nearly all its blue.
bool ToastEdgeShown(const Shot& s)
{
    static const ThornetBox bar = ThornetLayoutBox("toast-root.xml", "toast_hitarea");
    const int up = bar.y1 - bar.y0;
    const int x0 = s.w / 8, x1 = s.w / 2;
    for (int y = s.h - up - 2; y < s.h; ++y) {
        int blue = 0;
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = s.At({x, y});
            const int r = int(c >> 16 & 0xFF), b = int(c & 0xFF);
            blue += b > 160 && b > r + 60;
        }
        if (blue * 10 > (x1 - x0) * 9) return true;
    }
    return false;
}

// The language page's blue Continue button: a first start asks for the language first.
bool LanguagePageShown(const Shot& s)
{
    for (Point p : {kContinue, kContinueLow}) {
        double m[3];
        s.Mean(ThornetBoxAround(p, 3), m);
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
    // The intro's picture: far more colours than an empty window.
    player.Until("1_intro.png", [](const Shot& s) { return s.Colours(s.All()) > 16; });
    // The intro lasts two seconds; the platform's login page then covers the game, with the
    // guest button that the lobby allows. A guest login closes it over the game's menu.
    bool language = false;
    ASSERT_TRUE(player.Until("2_language.png", [&](const Shot& s) {
        language = LanguagePageShown(s);
        return language || GuestButtonShown(s);
    })) << "no language or login page";
    if (language) {
        player.Settle(kContinue);
        player.Tap(kContinue);
    }
    ASSERT_TRUE(player.Until("2_login.png", GuestButtonShown)) << "no login page";
    player.Tap(kGuest);
    ASSERT_TRUE(player.Until("2_menu_page0.png", MenuShown)) << "no menu";
    // The welcome toast, shown since the login, covers the bottom of the screen and takes
    // taps there until it has slid down again.
    ASSERT_TRUE(player.Until("2_toast_gone.png", [](const Shot& s) { return !ToastEdgeShown(s); }))
        << "the toast stays";
    // Once shown, the buttons grow in within a fifth of a second.
    const Shot page0 = player.Settle(kPlay);
    player.Save(page0, "2_menu_page0.png");

    const auto differs = [](const Shot& from, Point p) {
        return [&from, p](const Shot& s) { return Distance(from, s, p) > kDifferent; };
    };
    const auto matches = [](const Shot& as, Point p) {
        return [&as, p](const Shot& s) { return Distance(as, s, p) < kDifferent; };
    };
    player.Tap(kPlay);
    EXPECT_TRUE(player.Until("3_menu_page1.png", differs(page0, kSinglePlay))) << "no page 1";
    const Shot page1 = player.Settle(kSinglePlay);
    player.Save(page1, "3_menu_page1.png");

    player.Tap(kSinglePlay);
    EXPECT_TRUE(player.Until("4_menu_page2.png", differs(page1, kEasy))) << "no page 2";
    player.Save(player.Settle(kCorner), "4_menu_page2.png");

    player.Tap(kCorner);
    EXPECT_TRUE(player.Until("5_menu_back_page1.png", matches(page1, kSinglePlay)))
        << "not back on page 1";
    player.Settle(kCorner);

    player.Tap(kCorner);
    EXPECT_TRUE(player.Until("6_menu_back_page0.png", matches(page0, kPlay)))
        << "not back on page 0";
    player.Settle(kPlay);

    // Online play on a lobby where no one else waits: the game looks for an opponent until
    // the player cancels it in the corner, and the menu comes back.
    player.Tap(kPlay);
    EXPECT_TRUE(player.Until("7_menu_page1_again.png", differs(page0, kSinglePlay)));
    player.Settle(kMultiPlay);
    player.Tap(kMultiPlay);
    EXPECT_TRUE(player.Until("8_menu_searching.png", differs(page0, kPlay))) << "no search";
    player.Settle(kCorner);
    player.Tap(kCorner);
    EXPECT_TRUE(player.Until("9_menu_after_cancel.png", matches(page0, kPlay)))
        << "the menu did not come back";
    EXPECT_TRUE(player.Running());
}
} // namespace
