// The advertisement pop-up of the executable as built, beside the real lobby program told
// to send the content's advertisement to be shown: after a guest login it comes over the
// game with its picture and title, counts down to its close button, and closing it ends
// the game in order, as the platform asks of an advertisement sent that way.
#include "tests/e2e/ThornetE2eOnline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
using namespace thornet_e2e;

Box AdBox(const char* element) { return ThornetLayoutBox("ad-root.xml", element, kWidth, kHeight); }

// The pop-up's light panel, where nothing of the game or the platform's pages is light.
bool PanelShown(const Shot& s)
{
    const Box panel = AdBox("ad_panel");
    double m[3];
    s.Mean(ThornetBoxAround({panel.x0 + 12, (panel.y0 + panel.y1) / 2}, 3), m);
    return m[0] > 170 && m[1] > 170 && m[2] > 170;
}

// The round red close button stands in its corner of the panel: its red left of the cross.
bool CloseShown(const Shot& s)
{
    const Box b = AdBox("ad_panel/button_close");
    double m[3];
    s.Mean(ThornetBoxAround({b.x0 + (b.x1 - b.x0) / 5, (b.y0 + b.y1) / 2}, 2), m);
    return m[0] > 150 && m[0] > m[1] + 60 && m[0] > m[2] + 60;
}

TEST(ThornetAdvertisement, AShownAdvertisementCountsDownToItsCloseButtonWhichEndsTheGame)
{
    std::filesystem::remove_all(Home());
    Player player;
    player.Lobby().ServeContent(CThornetLobby::BuiltContent());
    player.Lobby().Advertise(true);
    START_OR_SKIP(player, "advertisement.log");
    ASSERT_TRUE(ReachLoginPage(player, "advertisement_1_"));
    player.Tap(kGuest);

    // It comes once the guest is in, over the game, counting down with its close hidden.
    const Shot counting = player.Until("advertisement_3_shown.png", 30s, PanelShown);
    ASSERT_TRUE(player.Passed()) << "no advertisement\n" << player.Lobby().Log();
    EXPECT_TRUE(WaitLines(player.Lobby(), "to be shown", 1)) << player.Lobby().Log();
    SavePage(counting, "advertisement_counting");
    EXPECT_GT(counting.Colours(AdBox("ad_panel/ad_image_button")), 8) << "no picture";
    EXPECT_GT(counting.Colours(AdBox("ad_panel/text_title")), 4) << "no title";
    EXPECT_GT(counting.Colours(AdBox("ad_panel/text_closing")), 4) << "no countdown";
    EXPECT_GT(counting.Colours(AdBox("ad_panel/ad_ok_button")), 6) << "an unlabelled button";
    EXPECT_FALSE(CloseShown(counting)) << "the close button before the countdown's end";

    // The seconds count down; once they have run out the close button shows. A loaded machine
    // may draw few frames a second, so the first change is given longer than a second.
    EXPECT_TRUE(WaitChange(player, counting, AdBox("ad_panel/text_closing"), 0.01, 10s))
        << "the countdown stands still";
    player.Until("advertisement_4_closable.png", 15s, CloseShown);
    ASSERT_TRUE(player.Passed()) << "no close button after the countdown";
    // The welcome toast lies over everything for its seconds; the page is seen without it.
    EXPECT_TRUE(WaitNoToast(player));
    const Shot closable = player.Take();
    SavePage(closable, "advertisement");
    EXPECT_TRUE(PanelShown(closable) && CloseShown(closable)) << "the advertisement went away";
    EXPECT_GT(ThornetChanged(counting, closable, AdBox("ad_panel/text_closing")), 0.01)
        << "the countdown's text stayed";
    // The game goes on under the shade: the menu's picture shows through it.
    const Box above{0, 0, kWidth, AdBox("ad_panel").y0};
    EXPECT_GT(closable.Colours(above), 4) << "no game under the shade";
    const Box close = AdBox("ad_panel/button_close");

    // Closing it ends the game in order: the process ends well and the lobby hears it go.
    player.Tap({(close.x0 + close.x1) / 2, (close.y0 + close.y1) / 2});
    EXPECT_EQ(0, player.WaitExit(30s)) << player.Log();
    const std::string lobby = player.Lobby().Log();
    EXPECT_TRUE(CountLines(lobby, "logged out") + CountLines(lobby, "lobby connection closed") > 0)
        << lobby;
}
} // namespace

// Its More button opens the advertisement's second link and closes it as the close button
// does: the process ends in order, not by a fault.
TEST(ThornetAdvertisement, ItsMoreButtonClosesItAsTheCloseButtonDoes)
{
    std::filesystem::remove_all(Home());
    Player player;
    player.Lobby().ServeContent(CThornetLobby::BuiltContent());
    player.Lobby().Advertise(true);
    START_OR_SKIP(player, "advertisement_more.log");
    ASSERT_TRUE(ReachLoginPage(player, "advertisement_more_1_"));
    player.Tap(kGuest);
    player.Until("advertisement_more_3_shown.png", 30s, PanelShown);
    ASSERT_TRUE(player.Passed()) << "no advertisement\n" << player.Lobby().Log();
    player.Until("", 15s, CloseShown);
    ASSERT_TRUE(player.Passed()) << "no close button after the countdown";
    EXPECT_TRUE(WaitNoToast(player));
    const Box more = AdBox("ad_panel/ad_ok_button");
    player.Tap({(more.x0 + more.x1) / 2, (more.y0 + more.y1) / 2});
    EXPECT_EQ(0, player.WaitExit(30s)) << player.Log();
    const std::string lobby = player.Lobby().Log();
    EXPECT_TRUE(CountLines(lobby, "logged out") + CountLines(lobby, "lobby connection closed") > 0)
        << lobby;
}
