// The player card of the players page between two instances of the executable as built,
// beside the real lobby program: following a player puts it in the followed list and tells
// it so, and the Block toggle shows its label before and after it is touched.
#include "tests/e2e/ThornetE2eOnline.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using namespace thornet_e2e;

// A blue button face of the first player's card, beside its label.
bool CardButton(const Shot& s, const char* control, const char* list = kGlobalList)
{
    const Box b = FirstPlayerBox(control, list);
    double m[3];
    s.Mean(ThornetBoxAround({b.x0 + (b.x1 - b.x0) * 8 / 100, (b.y0 + b.y1) / 2}, 2), m);
    return m[2] > 140 && m[2] > m[0] + 50;
}

bool CardLabelled(const Shot& s, const char* text, const char* list = kGlobalList)
{
    return s.Colours(FirstPlayerBox(text, list)) > 4;
}

// The first player's row opened to its card, at rest; empty when it did not open.
Shot OpenCard(Player& a, const std::string& page)
{
    const Shot closed = WaitStill(a, BoxOf(kGlobalList));
    a.Tap(FirstPlayerRow("player_name"));
    a.Until("", 15s, [](const Shot& s) {
        return CardButton(s, "button_follow") || CardButton(s, "button_gift");
    });
    if (!a.Passed()) return ADD_FAILURE() << "the player's card did not open", Shot{};
    const Shot card = WaitStill(a, BoxOf(kGlobalList));
    SavePage(card, page);
    EXPECT_GT(ThornetChanged(closed, card, BoxOf(kGlobalList)), 0.05);
    return card;
}

TEST(ThornetPlayerCard, FollowPutsThePlayerInTheFollowedListAndTellsItAndBlockKeepsItsLabel)
{
    SKIP_WITHOUT_PRIVATE_TMP();
    const Layout l = ReadLayout();
    OnlinePair pair;
    Shot menus[2];
    ASSERT_TRUE(pair.Start(l, menus, "card", "erin"));
    Player& a = pair.a;
    ASSERT_TRUE(pair.OpenPlayers("card"));
    // Nobody followed yet.
    const Shot none = OpenPage(a, "players_root/tab_follow", "players_followed_none");
    ASSERT_FALSE(none.Empty());
    EXPECT_FALSE(CardLabelled(WaitSettled(a, BoxOf(kFollowList), 10s), "player_name", kFollowList))
        << "the followed list holds a player before any follow";
    ASSERT_FALSE(OpenPage(a, "players_root/tab_global", "players_global").Empty());
    a.Until("", 20s, [](const Shot& s) { return CardLabelled(s, "player_name"); });
    ASSERT_TRUE(a.Passed()) << "the other player is not listed";

    // Follow: the card offers a gift instead, and the followed player hears of it.
    const Shot card = OpenCard(a, "player_card");
    ASSERT_FALSE(card.Empty());
    ASSERT_TRUE(CardButton(card, "button_follow")) << "no Follow on the card";
    EXPECT_TRUE(CardLabelled(card, "text_follow")) << "Follow is blank";
    const Shot quiet = pair.b.Take();
    a.Tap(FirstPlayerRow("button_follow"));
    pair.b.Until("card_b_4_followed.png", 20s, [&](const Shot& s) {
        return ThornetChanged(quiet, s, s.All()) > 0.01 && ToastSaysSomething(s);
    });
    EXPECT_TRUE(pair.b.Passed()) << "the followed player was not told";
    SavePage(pair.b.Take(), "toast_followed");
    EXPECT_TRUE(WaitChange(a, card, FirstPlayerBox("text_follow"), 0.05))
        << "the card still offers Follow";
    SavePage(WaitStill(a, BoxOf(kGlobalList)), "player_card_followed");

    // The followed list holds the player now.
    ASSERT_TRUE(WaitNoToast(a));
    ASSERT_FALSE(OpenPage(a, "players_root/tab_follow", "players_followed").Empty());
    a.Until("card_a_5_followed_list.png", 20s,
            [](const Shot& s) { return CardLabelled(s, "player_name", kFollowList); });
    EXPECT_TRUE(a.Passed()) << "the followed list does not hold the player";
    SavePage(a.Take(), "players_followed");

    // Block, among the card's further buttons: labelled before and after its touch.
    ASSERT_FALSE(OpenPage(a, "players_root/tab_global", "players_global").Empty());
    a.Until("", 20s, [](const Shot& s) { return CardLabelled(s, "player_name"); });
    ASSERT_TRUE(a.Passed()) << "the other player is not listed again";
    ASSERT_FALSE(OpenCard(a, "player_card_again").Empty());
    const Box block = FirstPlayerBox("button_block");
    const Shot more = a.Take();
    a.Tap(FirstPlayerRow("button_more"));
    ASSERT_TRUE(WaitChange(a, more, block, 0.3)) << "Details showed no Block";
    const Shot unblocked = WaitStill(a, BoxOf(kGlobalList));
    SavePage(unblocked, "player_card_more");
    EXPECT_TRUE(CardLabelled(unblocked, "block_off_text")) << "Block is blank before its touch";
    a.Tap(FirstPlayerRow("button_block"));
    EXPECT_TRUE(WaitChange(a, unblocked, block, 0.1)) << "Block did not change its face";
    const Shot blocked = WaitStill(a, block);
    SavePage(blocked, "player_card_blocked");
    EXPECT_TRUE(CardLabelled(blocked, "block_on_text")) << "Block is blank after its touch";
    EXPECT_TRUE(a.Running() && pair.b.Running());
}
} // namespace
