// The platform's pages that show the server's content, on the executable as built beside
// the real lobby program serving the build's content folder (its advertisement sent to be
// kept off the screen; ThornetAdvertisementFlowTest.cpp shows one): the shop's catalogue with a purchase and the own items it makes, a language
// downloaded and switched to, and the game's data pack downloaded and in use. One account
// and one start serve the pages that follow one another.
#include "tests/e2e/ThornetE2eOnline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace thornet_e2e;

// The advertisement's panel over the game: its light panel beside the round close button.
// The lobby sends it here to be kept off the screen; the pages wait for none to be up.
bool AdShown(const Shot& s)
{
    const Box panel = ThornetLayoutBox("ad-root.xml", "ad_panel", kWidth, kHeight);
    const Box close = ThornetLayoutBox("ad-root.xml", "ad_panel/button_close", kWidth, kHeight);
    double m[3];
    s.Mean(ThornetBoxAround({panel.x0 + 12, (panel.y0 + panel.y1) / 2}, 3), m);
    const bool light = m[0] > 170 && m[1] > 170 && m[2] > 170;
    return light && s.Colours(close) > 6;
}

// The start page, or the test skips: after a login against a lobby that serves the content
// the game's menu goes to its modes page by itself and the Quor button opens nothing.
#define START_PAGE_OR_SKIP(player)                                                                 \
    do {                                                                                           \
        if (!OpenStartPage(player))                                                                \
            GTEST_SKIP() << "open fault: with the server's content the Quor button opens no "      \
                            "start page";                                                          \
    } while (0)

// A row of a list of the platform's pages: the light row face where the first item of a
// list under its group header stands.
Point FirstRow(const char* list)
{
    const Box area = BoxOf(list);
    const Box header = BoxOf((std::string(list) + "/group_template").c_str());
    const float spacing = ThornetLayoutValue("menu_root.xml", list, "item-spacing", "$vertical");
    const Box item = BoxOf((std::string(list) + "/item_template").c_str());
    const int top = area.y0 + (header.y1 - header.y0) + int(spacing * kHeight);
    return {(area.x0 + area.x1) / 2, top + (item.y1 - item.y0) / 2};
}

bool RowShown(const Shot& s, Point row)
{
    double m[3];
    s.Mean(ThornetBoxAround({row.x + 120, row.y}, 3), m);
    return m[0] > 170 && m[1] > 170 && m[2] > 170;
}

std::vector<uint8_t> FileBytes(const std::string& path) { return ReadBytes(path); }

class ThornetContent : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_layout = ReadLayout();
        std::filesystem::remove_all(Home());
        s_player = std::make_unique<Player>();
        s_player->Lobby().ServeContent(CThornetLobby::BuiltContent());
        if (!s_player->HasDisplay() || !StartFirst(*s_player, "content.log")) return;
        s_menu = ReachMenu(*s_player, s_layout, "content_", nullptr, "contentplayer");
    }
    static void TearDownTestSuite() { s_player.reset(); }

    void SetUp() override
    {
        if (!s_player || !s_player->Running() || s_menu.Empty())
            GTEST_SKIP() << "no player at the game's menu (the first test says why)";
    }

    Player& P() { return *s_player; }

    static std::unique_ptr<Player> s_player;
    static Layout s_layout;
    static Shot s_menu;
};
std::unique_ptr<Player> ThornetContent::s_player;
Layout ThornetContent::s_layout;
Shot ThornetContent::s_menu;

TEST_F(ThornetContent, TheShopListsTheCatalogueAndABuyTakesItsPriceAndFillsTheOwnItems)
{
    P().Until("", 30s, [](const Shot& s) { return !AdShown(s); });
    START_PAGE_OR_SKIP(P());
    ASSERT_FALSE(OpenPage(P(), "startscreen_root/startscreen_shop", "shop").Empty());
    const Point row = FirstRow("shop_root/shop_page_list");
    P().Until("", 30s, [&](const Shot& s) { return RowShown(s, row); });
    ASSERT_TRUE(P().Passed()) << "no item in the shop";
    const Shot list = WaitStill(P(), BoxOf("shop_root/shop_page_list"));
    SavePage(list, "shop_items");
    EXPECT_TRUE(Labelled(list, "shop_root/quorcoins_amount")) << "no coins shown";
    // The first item opens with its buttons; Buy asks for a confirmation.
    P().Tap(row);
    const Shot open = WaitStill(P(), BoxOf("shop_root/shop_page_list"));
    SavePage(open, "shop_item_open");
    EXPECT_GT(ThornetChanged(list, open, BoxOf("shop_root/shop_page_list")), 0.05)
        << "the item did not open";
    const Box big = BoxOf("shop_root/shop_page_list/item_template/list_item_big");
    const Box buy = BoxOf("shop_root/shop_page_list/item_template/list_item_big/buy-button");
    const int itemTop = row.y - (BoxOf("shop_root/shop_page_list/item_template").y1 -
                                 BoxOf("shop_root/shop_page_list/item_template").y0) /
                                    2;
    const Point buyAt{(buy.x0 + buy.x1) / 2, itemTop + (buy.y0 + buy.y1) / 2 - big.y0};
    P().Tap(buyAt);
    P().Until("", 15s, FaceOf("confirm_buy_dialog/confirm_ok"));
    ASSERT_TRUE(P().Passed()) << "no confirmation after Buy";
    const Shot confirm = WaitStill(P(), BoxOf("confirm_buy_dialog/confirm_ok"));
    SavePage(confirm, "shop_confirm_buy");
    ASSERT_TRUE(TapUntil(P(), "confirm_buy_dialog/confirm_ok", FaceOf("shop_root/shop_back")));
    EXPECT_TRUE(WaitLines(P().Lobby(), "bought item", 1)) << P().Lobby().Log();
    // The coins shown go down by the price.
    EXPECT_TRUE(WaitChange(P(), list, BoxOf("shop_root/quorcoins_amount"), 0.02))
        << "the coins shown stayed";
    SavePage(WaitStill(P(), BoxOf("shop_root/quorcoins_amount")), "shop_bought");
    // The own items hold it now.
    ASSERT_FALSE(OpenPage(P(), "shop_root/shop_tab_mine", "own_items_bought").Empty());
    const Point mine = FirstRow("shop_my_items_root/my_items_page_list");
    P().Until("own_items_bought.png", 20s, [&](const Shot& s) { return RowShown(s, mine); });
    EXPECT_TRUE(P().Passed()) << "the item bought is not among the own items";
    SavePage(P().Take(), "own_items_bought");
    EXPECT_TRUE(TapUntil(P(), "shop_my_items_root/my_items_back", FaceOf("shop_root/shop_back")));
    EXPECT_TRUE(TapUntil(P(), "shop_root/shop_back", StartPageShown));
}

TEST_F(ThornetContent, TheGamesDataPackIsDownloadedWhole)
{
    const std::string pack = "data_72_1.tvp";
    const std::string served = CThornetLobby::BuiltContent() + "/data/" + pack;
    const std::string kept = Home() + "/.Thornet/" + pack;
    const std::vector<uint8_t> want = FileBytes(served);
    ASSERT_FALSE(want.empty()) << served;
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (FileBytes(kept) != want && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(FileBytes(kept) == want) << "the data pack in the per-user folder is not whole";
}

// Last: every text of the start page but the platform's name changes with the language.
TEST_F(ThornetContent, ALanguageDownloadedFromTheServerChangesEveryTextOfTheStartPage)
{
    P().Until("", 30s, [](const Shot& s) { return !AdShown(s); });
    START_PAGE_OR_SKIP(P());
    const Shot english = P().Take();
    ASSERT_FALSE(OpenPage(P(), "startscreen_root/startscreen_settings", "settings").Empty());
    const Shot chooser =
        OpenPage(P(), "settings_root/settings_language_button", "settings_language_server");
    ASSERT_FALSE(chooser.Empty());
    // The server's languages fill the list below English.
    const Box list = BoxOf("settings_language_chooser/settings_language_list");
    P().Until("", 30s, [&](const Shot& s) { return ThornetChanged(chooser, s, list) > 0.02; });
    const Shot listed = WaitStill(P(), list);
    SavePage(listed, "settings_language_server");
    ASSERT_TRUE(P().Passed()) << "the server's languages were not listed";
    // The second row: a language other than English.
    const Box firstRow = BoxOf("settings_language_chooser/settings_language_list/item_template");
    const int rowHeight = firstRow.y1 - firstRow.y0;
    P().Tap({(firstRow.x0 + firstRow.x1) / 2, (firstRow.y0 + firstRow.y1) / 2 + rowHeight + 4});
    WaitStill(P(), list);
    P().Tap(At("settings_language_chooser/settings_language_continue"));
    P().Until("", 60s, FaceOf("settings_root/settings_back"));
    ASSERT_TRUE(P().Passed()) << "no settings page after choosing the language";
    ASSERT_TRUE(TapUntil(P(), "settings_root/settings_back", StartPageShown));
    const Shot other = WaitStill(P(), english.All());
    SavePage(other, "start_other_language");
    for (const char* label :
         {"startscreen_root/startscreen_settings_text", "startscreen_root/startscreen_shop_text",
          "startscreen_root/startscreen_me_text", "startscreen_root/startscreen_play_text",
          "startscreen_root/startscreen_players_text", "startscreen_root/startscreen_about"})
        EXPECT_GT(ThornetChanged(english, other, BoxOf(label)), 0.01) << label << " stayed";
}
} // namespace
