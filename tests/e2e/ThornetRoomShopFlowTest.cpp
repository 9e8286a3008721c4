// The shop inside a game room, on two instances of the executable as built beside the real
// lobby program serving the build's content: a player who follows another and meets them
// online opens the shop from the room's start page, buys and gives an item to the other,
// then closes the pages; the match is back under the Quor button at once, with no loading
// dialog waiting on a check that a room skips.
#include "tests/e2e/ThornetE2eShop.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using namespace thornet_e2e;

// The loading dialog: its light panel over the dark shade of the pages.
bool LoadingShown(const Shot& s)
{
    const Box panel = BoxOf("loading_dialog/loading_panel");
    double inside[3], shade[3];
    s.Mean(ThornetBoxAround({panel.x0 + 12, (panel.y0 + panel.y1) / 2}, 3), inside);
    s.Mean(ThornetBoxAround({panel.x0 / 2, panel.y0 / 2}, 3), shade);
    return inside[0] > 200 && inside[1] > 200 && inside[2] > 200 && shade[0] < 60 &&
           shade[1] < 70 && shade[2] < 110;
}

// The room chat of a registered player: its Back button's blue face.
bool ChatBackShown(const Shot& s) { return ButtonFace(s, "chat_root/button_back"); }

TEST(ThornetRoomShop, ABuyAndAGiftInAGameRoomLeaveNoLoadingDialogWhenThePagesClose)
{
    SKIP_WITHOUT_PRIVATE_TMP();
    const Layout l = ReadLayout();
    OnlinePair pair;
    pair.lobby.ServeContent(CThornetLobby::BuiltContent());
    Shot menus[2], boards[2];
    ASSERT_TRUE(pair.Start(l, menus, "roomshop", "roombuyer", "roommate"));
    Player& a = pair.a;
    // The gift's receiver is a followed player.
    ASSERT_TRUE(pair.OpenPlayers("roomshop"));
    ASSERT_TRUE(Follow(pair));
    ASSERT_TRUE(TapUntil(a, "players_root/players_back", StartPageShown));
    const Shot start = a.Take();
    ASSERT_TRUE(TapUntil(a, "startscreen_root/startscreen_play", [&](const Shot& s) {
        return MenuBack(start, s, l);
    })) << "no game's menu from the start page";
    ASSERT_TRUE(pair.Meet(l, boards, "roomshop"));
    // In the room the Quor button opens the room chat, whose Back leads to the room's own
    // start page with the shop's button.
    a.Tap(At("quor_button_root/quor_button"));
    a.Until("roomshop_a_6_chat.png", 20s, ChatBackShown);
    ASSERT_TRUE(a.Passed()) << "no room chat from the Quor button";
    ASSERT_TRUE(TapUntil(a, "chat_root/button_back", FaceOf("startscreen_ingame/ingame_shop")))
        << "no room start page with the shop";
    Shot list, open;
    ASSERT_TRUE(
        OpenShopItem(a, list, open, "", "room_shop_item", "startscreen_ingame/ingame_shop"));
    ASSERT_TRUE(
        Purchase(a, pair.lobby, "list_item_big/buy-button", "room_shop_confirm", "bought item", 1));
    // The purchase is answered and the bought item switched on: the items changed. The
    // list fills again, closed; the item opened once more for the gift.
    ASSERT_TRUE(TapUntil(a, "shop_root/shop_back", FaceOf("startscreen_ingame/ingame_shop")));
    ASSERT_TRUE(OpenShopItem(a, list, open, "", "", "startscreen_ingame/ingame_shop"));
    ASSERT_TRUE(Purchase(a, pair.lobby, "list_item_big/gift-button", "room_shop_confirm_gift",
                         "gave item", 1));
    ASSERT_TRUE(TapUntil(a, "shop_root/shop_back", FaceOf("startscreen_ingame/ingame_shop")));
    // Closed: the Quor button over the match for a run of screens, and never the dialog.
    bool loading = false;
    int clear = 0;
    a.Tap(At("quor_button_root/quor_button"));
    const Shot back = a.Until("roomshop_a_7_closed.png", 20s, [&](const Shot& s) {
        loading = loading || LoadingShown(s);
        const bool game = QuorButtonShown(s) && !LoadingShown(s) &&
                          !ButtonFace(s, "startscreen_ingame/ingame_shop");
        clear = game ? clear + 1 : 0;
        return clear >= 5;
    });
    SavePage(back, "room_after_shop");
    EXPECT_TRUE(a.Passed()) << "the match did not come back under the Quor button";
    EXPECT_FALSE(loading) << "a loading dialog after closing the pages in the room";
    EXPECT_TRUE(a.Running() && pair.b.Running());
}
} // namespace
