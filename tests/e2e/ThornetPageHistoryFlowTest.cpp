// The way back from a page as a player with an account meets it: three pages opened from the
// start page, the window turned upright and back while each is shown, then the page's Back
// (or the players page's X). The player stays logged in and lands on the start page the
// page was opened from, never on a blank login page.
#include "tests/e2e/ThornetE2eOnline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
using namespace thornet_e2e;

// The window at that size, drawn and at rest.
bool WaitSize(Player& player, int w, int h, const std::string& file)
{
    Shot previous;
    player.Until(file, 20s, [&](const Shot& s) {
        const bool still = s.w == w && s.h == h && !previous.Empty() && previous.w == w &&
                           previous.h == h && ThornetChanged(previous, s, s.All()) <= 0.002;
        previous = s;
        return still;
    });
    return player.Passed();
}

// The page is shown at the window's usual size: its own title bar button and no login page.
bool PageShown(const Shot& s, const char* own)
{
    return s.w == kWidth && s.h == kHeight && s.Colours(BoxOf(own)) > 4 && !GuestButtonShown(s) &&
           !StartPageShown(s);
}

struct PageCase {
    const char* name;
    const char* opener; // the start page's button
    const char* back;   // the page's way back
};

TEST(ThornetPageHistory, BackAndXAfterAResizeLeadToTheStartPageAndTheLoginStays)
{
    const Layout l = ReadLayout();
    std::filesystem::remove_all(Home());
    Player player;
    START_OR_SKIP(player, "history.log");
    ASSERT_FALSE(ReachMenu(player, l, "history_1_", nullptr, "historyplayer").Empty());
    const PageCase cases[] = {
        {"players", "startscreen_root/startscreen_players", "players_root/players_back"},
        {"shop", "startscreen_root/startscreen_shop", "shop_root/shop_back"},
        {"me", "startscreen_root/startscreen_me", "me_root/me_back"},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string n = std::string("history_") + c.name + "_";
        ASSERT_TRUE(OpenStartPage(player)) << "no start page\n" << player.Log();
        ASSERT_FALSE(OpenPage(player, c.opener, n + "page").Empty());
        player.ResizeWindow(480, 800);
        ASSERT_TRUE(WaitSize(player, 480, 800, n + "upright.png")) << "no upright window";
        player.ResizeWindow(kWidth, kHeight);
        ASSERT_TRUE(WaitSize(player, kWidth, kHeight, n + "again.png")) << "no window again";
        const Shot again = player.Take();
        EXPECT_TRUE(PageShown(again, c.back)) << "the page did not come back after the resize";
        SavePage(again, n + "after_resize");
        EXPECT_TRUE(TapUntil(player, c.back, StartPageShown))
            << "the way back did not lead to the start page";
        const Shot landed = player.Take();
        EXPECT_FALSE(GuestButtonShown(landed)) << "a login page after the way back";
        EXPECT_TRUE(Labelled(landed, "startscreen_root/startscreen_name")) << "no player name";
    }
    // Still logged in: the Quor button closes the pages and opens the start page again, and
    // the lobby heard of no logout.
    player.Tap(At("quor_button_root/quor_button"));
    player.Until("history_2_game.png", 15s, [](const Shot& s) { return !StartPageShown(s); });
    EXPECT_TRUE(player.Passed()) << "the Quor button did not close the pages";
    EXPECT_TRUE(OpenStartPage(player)) << "the Quor button opened no start page";
    EXPECT_FALSE(GuestButtonShown(player.Take())) << "the Quor button opened the login page";
    EXPECT_EQ(0, CountLines(player.Lobby().Log(), "logged out")) << player.Lobby().Log();
}
} // namespace
