// The platform's pages that show the server's content, on the executable as built beside
// the real lobby program serving the build's content folder (its advertisement sent to be
// kept off the screen; ThornetAdvertisementFlowTest.cpp shows one): the shop's catalogue
// with a purchase and the own items it makes, switched off and on, a gift to a followed
// player of a second instance, a language downloaded and switched to, and the game's data
// pack downloaded and in use. One account and one start serve the pages that follow one
// another; the gift has a pair of its own.
#include "tests/e2e/ThornetE2eShop.h"
#include "tests/support/WaitUntil.h"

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

    Shot list_, open_;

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
    ASSERT_TRUE(OpenStartPage(P())) << "the Quor button opened no start page\n" << P().Log();
    ASSERT_TRUE(OpenShopItem(P(), list_, open_, "shop_items", "shop_item_open"));
    EXPECT_TRUE(Labelled(list_, "shop_root/quorcoins_amount")) << "no coins shown";
    for (const char* price :
         {"list_item_big/buy-button/item_price", "list_item_big/gift-button/gift_price"})
        EXPECT_GT(open_.Colours(InFirstItem(kShopList, price)), 4) << price << " shows no price";
    ASSERT_TRUE(Purchase(P(), P().Lobby(), "list_item_big/buy-button", "shop_confirm_buy",
                         "bought item", 1));
    SavePage(WaitStill(P(), BoxOf("shop_root/quorcoins_amount")), "shop_bought");
    // The own items hold it now.
    ASSERT_FALSE(OpenPage(P(), "shop_root/shop_tab_mine", "own_items_bought").Empty());
    const Point mine = FirstRow("shop_my_items_root/my_items_page_list");
    P().Until("own_items_bought.png", 20s, [&](const Shot& s) { return RowShown(s, mine); });
    EXPECT_TRUE(P().Passed()) << "the item bought is not among the own items";
    SavePage(WaitStill(P(), BoxOf("shop_my_items_root/my_items_page_list")), "own_items_bought");
    EXPECT_TRUE(
        TapUntil(P(), "shop_my_items_root/my_items_back", FaceOf("shop_root/shop_tab_mine")));
    EXPECT_TRUE(TapUntil(P(), "shop_root/shop_back", StartPageShown));
}

// The large icon comes a while after the item opened, beside its description, and a tap on
// it takes it away; Refill then asks for its confirmation and takes the coins.
TEST_F(ThornetContent, AnOpenedItemShowsItsLargeIconAndARefillTakesItsPrice)
{
    ASSERT_TRUE(OpenStartPage(P())) << "the Quor button opened no start page\n" << P().Log();
    ASSERT_TRUE(OpenShopItem(P(), list_, open_, "", ""));
    const Box large = InFirstItem(kShopList, "list_item_big/large-icon-item");
    P().Until("shop_large_icon.png", 20s,
              [&](const Shot& s) { return ThornetChanged(open_, s, large) > 0.3; });
    ASSERT_TRUE(P().Passed()) << "no large icon";
    const Shot shown = WaitStill(P(), large);
    SavePage(shown, "shop_large_icon");
    P().Tap(Centre(large));
    P().Until("", 10s, [&](const Shot& s) { return ThornetChanged(open_, s, large) < 0.05; });
    EXPECT_TRUE(P().Passed()) << "the tap left the large icon";
    ASSERT_TRUE(Purchase(P(), P().Lobby(), "list_item_big/refill-button", "shop_confirm_refill",
                         "bought item", 2));
    EXPECT_TRUE(TapUntil(P(), "shop_root/shop_back", StartPageShown));
}

// An own item's check box switches it off and on again, each as the lobby answers.
TEST_F(ThornetContent, AnOwnItemIsSwitchedOffAndOnByItsCheckBox)
{
    ASSERT_TRUE(OpenStartPage(P())) << "the Quor button opened no start page\n" << P().Log();
    ASSERT_FALSE(OpenPage(P(), "startscreen_root/startscreen_shop", "shop").Empty());
    ASSERT_FALSE(OpenPage(P(), "shop_root/shop_tab_mine", "own_items").Empty());
    const char* list = "shop_my_items_root/my_items_page_list";
    const Point mine = FirstRow(list);
    P().Until("", 20s, [&](const Shot& s) { return RowShown(s, mine); });
    ASSERT_TRUE(P().Passed()) << "no own item (the purchase before makes one)";
    const Box box = InFirstItem(list, "list_item_small/enable-item");
    Shot before = WaitStill(P(), BoxOf(list));
    for (const char* page : {"own_item_off", "own_item_on"}) {
        // The tick is thin: a tenth of the box at most.
        P().Tap(Centre(box));
        EXPECT_TRUE(WaitChange(P(), before, box, 0.04)) << page << ": the check box stayed";
        // The lobby's answer sets it again: it holds.
        const Shot after = WaitSettled(P(), BoxOf(list));
        EXPECT_GT(ThornetChanged(before, after, box), 0.04) << page << ": the answer undid it";
        SavePage(after, page);
        before = after;
    }
    EXPECT_TRUE(
        TapUntil(P(), "shop_my_items_root/my_items_back", FaceOf("shop_root/shop_tab_mine")));
    EXPECT_TRUE(TapUntil(P(), "shop_root/shop_back", StartPageShown));
}

// What an opened item tells before a tap: the shop's Refill its price beside Buy's and
// Gift's, and an own item its descriptions and the label of its switch.
TEST_F(ThornetContent, AnOpenedItemShowsTheRefillPriceAndAnOwnItemItsDescriptionAndSwitch)
{
    ASSERT_TRUE(OpenStartPage(P())) << "the Quor button opened no start page\n" << P().Log();
    ASSERT_TRUE(OpenShopItem(P(), list_, open_, "", "shop_item_prices"));
    for (const char* price :
         {"list_item_big/buy-button/item_price", "list_item_big/gift-button/gift_price",
          "list_item_big/refill-button/refill_price"})
        EXPECT_GT(open_.Colours(InFirstItem(kShopList, price)), 4) << price << " shows no price";
    ASSERT_FALSE(OpenPage(P(), "shop_root/shop_tab_mine", "own_items").Empty());
    const Point mine = FirstRow(kOwnList);
    P().Until("", 20s, [&](const Shot& s) { return RowShown(s, mine); });
    ASSERT_TRUE(P().Passed()) << "no own item (the purchase before makes one)";
    const char* texts[] = {"list_item_big/item_descshort", "list_item_big/info_descfull",
                           "list_item_big/enable_label"};
    const auto open = [&](const Shot& s) {
        for (const char* text : texts)
            if (s.Colours(InFirstItem(kOwnList, text)) <= 4) return false;
        return true;
    };
    // The list fills again as the lobby's answers come, each time with its items closed, and
    // on a loaded machine an answer may come after a quiet second: the row's name (away from
    // its check box) is tapped again while the item shows closed.
    for (int tap = 0; tap < 3 && !open(P().Take()); ++tap) {
        WaitSettled(P(), BoxOf(kOwnList));
        P().Until("", 20s, [&](const Shot& s) { return RowShown(s, mine) || open(s); });
        if (open(P().Take())) break;
        P().Tap({mine.x - 120, mine.y});
        P().Until("", 15s, open);
    }
    const Shot opened = WaitStill(P(), BoxOf(kOwnList));
    SavePage(opened, "own_item_open");
    for (const char* text : texts)
        EXPECT_GT(opened.Colours(InFirstItem(kOwnList, text)), 4) << text << " is blank";
    EXPECT_TRUE(
        TapUntil(P(), "shop_my_items_root/my_items_back", FaceOf("shop_root/shop_tab_mine")));
    EXPECT_TRUE(TapUntil(P(), "shop_root/shop_back", StartPageShown));
}

TEST_F(ThornetContent, TheGamesDataPackIsDownloadedWhole)
{
    const std::string pack = "data_72_1.tvp";
    const std::string served = CThornetLobby::BuiltContent() + "/data/" + pack;
    const std::string kept = Home() + "/.Thornet/" + pack;
    const std::vector<uint8_t> want = FileBytes(served);
    ASSERT_FALSE(want.empty()) << served;
    WaitFor(
        60s, [&] { return FileBytes(kept) == want; }, 200ms);
    EXPECT_TRUE(FileBytes(kept) == want) << "the data pack in the per-user folder is not whole";
}

// Last: every text of the start page but the platform's name changes with the language.
TEST_F(ThornetContent, ALanguageDownloadedFromTheServerChangesEveryTextOfTheStartPage)
{
    P().Until("", 30s, [](const Shot& s) { return !AdShown(s); });
    ASSERT_TRUE(OpenStartPage(P())) << "the Quor button opened no start page\n" << P().Log();
    const Shot english = P().Take();
    ASSERT_FALSE(OpenPage(P(), "startscreen_root/startscreen_settings", "settings").Empty());
    const Shot chooser =
        OpenPage(P(), "settings_root/settings_language_button", "settings_language_server");
    ASSERT_FALSE(chooser.Empty());
    // The server's languages fill the list around English, to a fourth row; the page may
    // have come with them already.
    const Box list = BoxOf("settings_language_chooser/settings_language_list");
    const Box firstRow = BoxOf("settings_language_chooser/settings_language_list/item_template");
    const int rowHeight = firstRow.y1 - firstRow.y0;
    const int down = 3 * (rowHeight + 4);
    const Box fourthRow{firstRow.x0, firstRow.y0 + down, firstRow.x1, firstRow.y1 + down};
    P().Until("", 30s, [&](const Shot& s) { return s.Colours(fourthRow) > 12; });
    ASSERT_TRUE(P().Passed()) << "the server's languages were not listed";
    const Shot listed = WaitStill(P(), list);
    SavePage(listed, "settings_language_server");
    // The last row without the tick of the language in use: a language other than English
    // (the list is sorted by name, and German keeps "Shop").
    Point other{(firstRow.x0 + firstRow.x1) / 2, (firstRow.y0 + firstRow.y1) / 2};
    for (int row = 0; row < 4; ++row) {
        const Point at{other.x, (firstRow.y0 + firstRow.y1) / 2 + row * (rowHeight + 4)};
        double tick[3], face[3];
        listed.Mean(ThornetBoxAround({firstRow.x1 - 34, at.y}, 6), tick);
        listed.Mean(ThornetBoxAround({firstRow.x0 + 12, at.y}, 3), face);
        if (tick[1] <= tick[0] + 25 && face[0] > 170) other = at;
    }
    P().Tap(other);
    WaitStill(P(), list);
    P().Tap(At("settings_language_chooser/settings_language_continue"));
    P().Until("", 60s, FaceOf("settings_root/settings_back"));
    ASSERT_TRUE(P().Passed()) << "no settings page after choosing the language";
    ASSERT_TRUE(TapUntil(P(), "settings_root/settings_back", StartPageShown)) << P().Log();
    const Shot switched = WaitStill(P(), english.All());
    SavePage(switched, "start_other_language");
    for (const char* label :
         {"startscreen_root/startscreen_settings_text", "startscreen_root/startscreen_shop_text",
          "startscreen_root/startscreen_me_text", "startscreen_root/startscreen_play_text",
          "startscreen_root/startscreen_players_text", "startscreen_root/startscreen_about"})
        EXPECT_GT(ThornetChanged(english, switched, BoxOf(label)), 0.01) << label << " stayed";
}

// Gifts go to a followed player, from the player's card and from the shop: the card's Gift
// lists the items to give, the shop's Gift on an opened item the players followed; each is
// asked for by its confirmation with the gift's price, and the receiver is told by a toast
// and owns the items.
TEST(ThornetGift, ItemsGivenFromTheCardAndTheShopToAFollowedPlayerAreTheirsAndTheyAreTold)
{
    SKIP_WITHOUT_PRIVATE_TMP();
    const Layout l = ReadLayout();
    OnlinePair pair;
    pair.lobby.ServeContent(CThornetLobby::BuiltContent());
    Shot menus[2];
    ASSERT_TRUE(pair.Start(l, menus, "gift", "giver", "taker"));
    Player &a = pair.a, &b = pair.b;
    ASSERT_TRUE(pair.OpenPlayers("gift"));
    ASSERT_TRUE(Follow(pair));

    // From the followed player's card: the items to give, one ticked, and the confirmation
    // naming the receiver and the gift's price.
    const char* gifts = "dialog_gift_list_selection/";
    const char* confirm = "confirm_buy_player_gift_dialog/";
    auto GiftsShown = [&](const Shot& s) {
        return DialogShown(s, (std::string(gifts) + "gift_selection_panel").c_str(),
                           (std::string(gifts) + "gift_selection_ok").c_str(),
                           (std::string(gifts) + "gift_selection_cancel").c_str());
    };
    auto ConfirmGiftShown = [&](const Shot& s) {
        return DialogShown(s, (std::string(confirm) + "player_gift_panel").c_str(),
                           (std::string(confirm) + "player_gift_ok").c_str(),
                           (std::string(confirm) + "player_gift_cancel").c_str());
    };
    WaitStill(a, BoxOf(kGlobalList));
    Shot quiet = b.Take();
    a.Tap(FirstPlayerRow("button_gift"));
    a.Until("gift_a_no_items.png", 15s, GiftsShown);
    ASSERT_TRUE(a.Passed()) << "Gift on the card listed no items";
    const std::string panel = std::string(gifts) + "gift_selection_panel";
    const Shot items = WaitStill(a, BoxOf(panel.c_str()));
    SavePage(items, "player_gift_items");
    const std::string row = std::string(gifts) + "selection_gift_list_content/item_template/";
    EXPECT_TRUE(Labelled(items, (row + "item-name").c_str())) << "the item has no name";
    EXPECT_TRUE(Labelled(items, (row + "price-value").c_str())) << "the item has no price";
    const Box tick = BoxOf((row + "select-button").c_str());
    a.Tap(Centre(tick));
    EXPECT_TRUE(WaitChange(a, items, tick, 0.04)) << "the item was not ticked";
    a.Tap(At((std::string(gifts) + "gift_selection_ok").c_str()));
    a.Until("gift_a_no_confirm.png", 15s, ConfirmGiftShown);
    ASSERT_TRUE(a.Passed()) << "no confirmation of the gift";
    const Shot asked = WaitStill(a, BoxOf((std::string(confirm) + "player_gift_panel").c_str()));
    SavePage(asked, "player_gift_confirm");
    EXPECT_TRUE(Labelled(asked, (std::string(confirm) + "player-name").c_str())) << "no receiver";
    EXPECT_TRUE(Labelled(asked, (std::string(confirm) + "value_price").c_str())) << "no price";
    a.Tap(At((std::string(confirm) + "player_gift_ok").c_str()));
    EXPECT_TRUE(WaitLines(pair.lobby, "gave item", 1)) << pair.lobby.Log();
    b.Until("gift_b_card_toast.png", 20s,
            [&](const Shot& s) { return ThornetChanged(quiet, s, s.All()) > 0.01 && ToastUp(s); });
    ASSERT_TRUE(b.Passed()) << "the receiver was not told of the gift from the card";
    SavePage(b.Take(), "toast_gift_card");
    ASSERT_TRUE(WaitNoToast(b));

    // From the shop.
    ASSERT_TRUE(TapUntil(a, "players_root/players_back", StartPageShown));
    Shot list, open;
    ASSERT_TRUE(OpenShopItem(a, list, open, "", "gift_item_open"));
    quiet = b.Take();
    ASSERT_TRUE(
        Purchase(a, pair.lobby, "list_item_big/gift-button", "shop_confirm_gift", "gave item", 2));
    SavePage(WaitStill(a, BoxOf("shop_root/quorcoins_amount")), "shop_gift_given");

    // The receiver is told, and its own items hold the gift (a guest's Quor button opens the
    // login page: the receiver has an account).
    b.Until("gift_b_toast.png", 20s,
            [&](const Shot& s) { return ThornetChanged(quiet, s, s.All()) > 0.01 && ToastUp(s); });
    ASSERT_TRUE(b.Passed()) << "the receiver was not told of the gift";
    SavePage(b.Take(), "toast_gift");
    ASSERT_TRUE(WaitNoToast(b));
    ASSERT_TRUE(OpenStartPage(b)) << "the receiver's Quor button opened no start page";
    ASSERT_FALSE(OpenPage(b, "startscreen_root/startscreen_shop", "shop_receiver").Empty());
    ASSERT_FALSE(OpenPage(b, "shop_root/shop_tab_mine", "own_items_gift").Empty());
    const char* mine = "shop_my_items_root/my_items_page_list";
    b.Until("gift_b_own_items.png", 20s,
            [&](const Shot& s) { return RowShown(s, FirstRow(mine)); });
    EXPECT_TRUE(b.Passed()) << "the gift is not among the receiver's own items";
    SavePage(WaitStill(b, BoxOf(mine)), "own_items_gift");
    EXPECT_TRUE(a.Running() && b.Running());
}
} // namespace
