// The platform's pages as a player with an account meets them on the executable as built,
// beside the real lobby program: each page opened from the start page by its button, its
// main buttons tapped, what the screen shows checked and kept in the build tree's screens
// folder. One account and one start serve the pages that follow one another.
#include "tests/e2e/ThornetE2ePlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {
using namespace thornet_e2e;

// One player with an account made through the login pages, shared by the pages' tests.
class ThornetPages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_layout = ReadLayout();
        // A first start: no login remembered from an earlier run against another lobby.
        std::filesystem::remove_all(Home());
        s_player = std::make_unique<Player>();
        if (!s_player->HasDisplay() || !StartFirst(*s_player, "pages.log")) return;
        s_menu = ReachMenu(*s_player, s_layout, "pages_", nullptr, "pagesplayer");
    }
    static void TearDownTestSuite() { s_player.reset(); }

    void SetUp() override
    {
        if (!s_player || !s_player->Running() || s_menu.Empty())
            GTEST_SKIP() << "no player at the game's menu (the account test says why)";
    }

    Player& P() { return *s_player; }

    static std::unique_ptr<Player> s_player;
    static Layout s_layout;
    static Shot s_menu;
};
std::unique_ptr<Player> ThornetPages::s_player;
Layout ThornetPages::s_layout;
Shot ThornetPages::s_menu;

TEST_F(ThornetPages, AnAccountMadeThroughTheLoginPagesOpensTheStartPageWithItsName)
{
    ASSERT_TRUE(OpenStartPage(P())) << "the Quor button opened no start page\n" << P().Log();
    const Shot start = P().Take();
    SavePage(start, "start");
    EXPECT_TRUE(Labelled(start, "startscreen_root/startscreen_name")) << "no player name";
    for (const char* label :
         {"startscreen_root/startscreen_title", "startscreen_root/startscreen_settings_text",
          "startscreen_root/startscreen_play_text", "startscreen_root/startscreen_players_text"})
        EXPECT_TRUE(Labelled(start, label)) << label << " is blank";
}

TEST_F(ThornetPages, SettingsTogglesChangeTheirFacesAndBackLeadsToTheStartPage)
{
    ASSERT_TRUE(OpenStartPage(P()));
    const Shot settings = OpenPage(P(), "startscreen_root/startscreen_settings", "settings");
    ASSERT_FALSE(settings.Empty());
    EXPECT_FALSE(StartPageShown(settings));
    for (const char* label :
         {"settings_root/settings_title", "settings_root/label_sound_effects",
          "settings_root/label_music", "settings_root/label_vibration",
          "settings_root/label_language", "settings_root/settings_language_name",
          "settings_root/label_notifications", "settings_root/settings_back_text"})
        EXPECT_TRUE(Labelled(settings, label)) << label << " is blank";
    for (const char* toggle :
         {"settings_root/toggle_vibration", "settings_root/toggle_notifications_ingame"}) {
        SCOPED_TRACE(toggle);
        const Shot before = WaitStill(P(), BoxOf(toggle));
        P().Tap(At(toggle));
        // The tick that comes or goes covers some six in a hundred of the box's pixels.
        EXPECT_TRUE(WaitChange(P(), before, BoxOf(toggle), 0.03)) << "the face did not change";
    }
    SavePage(WaitStill(P(), settings.All()), "settings_toggled");
    EXPECT_TRUE(TapUntil(P(), "settings_root/settings_back", StartPageShown))
        << "Back did not lead to the start page";
}

TEST_F(ThornetPages, TheSettingsLanguageChooserListsEnglishAndContinueLeadsBack)
{
    ASSERT_TRUE(OpenStartPage(P()));
    ASSERT_FALSE(OpenPage(P(), "startscreen_root/startscreen_settings", "settings").Empty());
    const Shot chooser =
        OpenPage(P(), "settings_root/settings_language_button", "settings_language_chooser");
    ASSERT_FALSE(chooser.Empty());
    EXPECT_TRUE(Labelled(chooser, "settings_language_chooser/settings_language_continue"));
    EXPECT_TRUE(TapUntil(P(), "settings_language_chooser/settings_language_continue",
                         FaceOf("settings_root/settings_back")))
        << "Continue did not lead back to the settings";
    EXPECT_TRUE(TapUntil(P(), "settings_root/settings_back", StartPageShown));
}

TEST_F(ThornetPages, TheSettingsLanguageChoosersBackLeadsBackToTheSettings)
{
    ASSERT_TRUE(OpenStartPage(P()));
    ASSERT_FALSE(OpenPage(P(), "startscreen_root/startscreen_settings", "settings").Empty());
    const Shot chooser =
        OpenPage(P(), "settings_root/settings_language_button", "settings_language_back");
    ASSERT_FALSE(chooser.Empty());
    EXPECT_TRUE(ButtonFace(chooser, "settings_language_chooser/settings_language_back"))
        << "the chooser has no Back";
    EXPECT_TRUE(Labelled(chooser, "settings_language_chooser/settings_language_back_text"))
        << "the chooser's Back is blank";
    EXPECT_TRUE(TapUntil(P(), "settings_language_chooser/settings_language_back",
                         FaceOf("settings_root/settings_back")))
        << "Back did not lead to the settings";
    // Still the settings after the chooser: their Back leads on to the start page.
    EXPECT_TRUE(TapUntil(P(), "settings_root/settings_back", StartPageShown));
}

TEST_F(ThornetPages, ThePlayersPageShowsBothListsByItsTabs)
{
    ASSERT_TRUE(OpenStartPage(P()));
    const Shot global = OpenPage(P(), "startscreen_root/startscreen_players", "players");
    ASSERT_FALSE(global.Empty());
    const Shot follow = OpenPage(P(), "players_root/tab_follow", "players_followed");
    ASSERT_FALSE(follow.Empty());
    // The tab shown looks selected: the two tabs swap their faces.
    EXPECT_GT(ThornetChanged(global, follow, BoxOf("players_root/tab_follow")), 0.1);
    EXPECT_GT(ThornetChanged(global, follow, BoxOf("players_root/tab_global")), 0.1);
    ASSERT_FALSE(OpenPage(P(), "players_root/tab_global", "players_global").Empty());
    EXPECT_TRUE(TapUntil(P(), "players_root/players_back", StartPageShown))
        << "the close button did not lead to the start page";
}

TEST_F(ThornetPages, TheOwnPageShowsThePlayerAndRefreshKeepsIt)
{
    ASSERT_TRUE(OpenStartPage(P()));
    const Shot me = OpenPage(P(), "startscreen_root/startscreen_me", "me");
    ASSERT_FALSE(me.Empty());
    EXPECT_FALSE(StartPageShown(me));
    P().Tap(At("me_root/me_refresh"));
    const Shot refreshed = WaitStill(P(), me.All());
    SavePage(refreshed, "me_refreshed");
    EXPECT_LT(ThornetChanged(me, refreshed, me.All()), 0.05) << "the page changed on refresh";
    EXPECT_TRUE(TapUntil(P(), "me_root/me_back", StartPageShown))
        << "Back did not lead to the start page";
}

// The own page's figures read as three groups, each a label, its number and its share: a
// share's "%" and the next group's label stay a space apart, as the screen draws them.
TEST_F(ThornetPages, TheOwnPagesFiguresStandApartFromTheNextLabel)
{
    ASSERT_TRUE(OpenStartPage(P()));
    const Shot me = OpenPage(P(), "startscreen_root/startscreen_me", "me_figures");
    ASSERT_FALSE(me.Empty());
    const std::string run = FiguresRunTogether(WaitSettled(P(), me.All(), 10s));
    EXPECT_TRUE(run.empty()) << run;
    EXPECT_TRUE(TapUntil(P(), "me_root/me_back", StartPageShown));
}

TEST_F(ThornetPages, TheShopAndOwnItemsOpenAndLeadBack)
{
    ASSERT_TRUE(OpenStartPage(P()));
    const Shot shop = OpenPage(P(), "startscreen_root/startscreen_shop", "shop");
    ASSERT_FALSE(shop.Empty());
    const Shot mine = OpenPage(P(), "shop_root/shop_tab_mine", "own_items");
    ASSERT_FALSE(mine.Empty());
    EXPECT_TRUE(
        TapUntil(P(), "shop_my_items_root/my_items_back", FaceOf("shop_root/shop_tab_mine")))
        << "Back did not lead to the shop";
    EXPECT_TRUE(TapUntil(P(), "shop_root/shop_back", StartPageShown))
        << "Back did not lead to the start page";
}

TEST_F(ThornetPages, PlayOnTheStartPageLeadsBackToTheGame)
{
    ASSERT_TRUE(OpenStartPage(P()));
    const Shot start = P().Take();
    P().Tap(At("startscreen_root/startscreen_play"));
    P().Until("", 15s, [&](const Shot& s) { return MenuBack(start, s, s_layout); });
    EXPECT_TRUE(P().Passed()) << "the game's menu did not come back";
    SavePage(P().Take(), "game_menu");
}

// Last: the settings changed above are kept once the game ends in order.
TEST_F(ThornetPages, TheSettingsChangedAreKeptWhenTheGameEnds)
{
    const std::string statsPath = Home() + "/.Thornet/stats.dat";
    P().Stop();
    const StatsFile stats = ReadStats(statsPath);
    ASSERT_TRUE(stats.whole) << "no whole stats.dat";
    const std::map<std::string, int>& v = stats.ints;
    ASSERT_TRUE(v.count("__Quor_Vibrations") && v.count("__Quor_NotificationFilter"));
    EXPECT_EQ(v.at("__Quor_Vibrations"), 0) << "vibration was turned off";
    // The box of notifications during a match, clear at first, was ticked.
    EXPECT_EQ(v.at("__Quor_NotificationFilter") & 1, 0) << "still no notifications in a match";
}
} // namespace
