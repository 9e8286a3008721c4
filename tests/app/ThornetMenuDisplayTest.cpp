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
