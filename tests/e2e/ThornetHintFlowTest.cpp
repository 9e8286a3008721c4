// The Quor button's two hints as a new player meets them: the bubble that asks a guest to
// join after its first logins, put away by the Quor button, and the bubble that points back
// to the game when the pages are opened over a match in a room.
#include "tests/e2e/ThornetE2eOnline.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
using namespace thornet_e2e;

// A hint bubble's near-white face just inside its frame, left of its text.
bool BubbleShown(const Shot& s, const char* path)
{
    const Box b = ThornetLayoutBox("menu_root.xml", path, kWidth, kHeight);
    double m[3];
    s.Mean(ThornetBoxAround({b.x0 + 13, (b.y0 + b.y1) / 2}, 1), m);
    return m[0] > 225 && m[1] > 225 && m[2] > 225;
}

TEST(ThornetHints, ANewGuestIsAskedToJoinUntilItOpensThePages)
{
    const Layout l = ReadLayout();
    std::filesystem::remove_all(Home());
    Player player;
    START_OR_SKIP(player, "hints.log");
    ASSERT_FALSE(ReachMenu(player, l, "hints_1_").Empty());
    const Shot hint = player.Until("hints_2_join.png", 20s, [](const Shot& s) {
        return BubbleShown(s, "quor_button_root/bubble_join");
    });
    ASSERT_TRUE(player.Passed()) << "no join hint after a new guest's login";
    SavePage(hint, "hint_join");
    EXPECT_GT(hint.Colours(BoxOf("quor_button_root/bubble_join/bubble-text")), 4)
        << "the join hint says nothing";

    // The Quor button opens the pages and puts the hint away for good.
    ASSERT_TRUE(TapToPage(player, At("quor_button_root/quor_button")));
    ASSERT_TRUE(TapToPage(player, At("quor_button_root/quor_button")));
    const Shot after = WaitStill(player, BoxOf("quor_button_root/bubble_join"));
    EXPECT_FALSE(BubbleShown(after, "quor_button_root/bubble_join")) << "the join hint stayed";
}

TEST(ThornetHints, ThePagesOpenedOverAMatchPointBackToTheGame)
{
    SKIP_WITHOUT_PRIVATE_TMP();
    const Layout l = ReadLayout();
    OnlinePair pair;
    Shot menus[2], boards[2];
    ASSERT_TRUE(pair.Start(l, menus, "hints_room_"));
    ASSERT_TRUE(pair.Meet(l, boards, "hints_room_"));
    pair.a.Tap(At("quor_button_root/quor_button"));
    const Shot hint = pair.a.Until("hints_room_3_return.png", 15s, [](const Shot& s) {
        return BubbleShown(s, "quor_button_root/bubble_return_game");
    });
    ASSERT_TRUE(pair.a.Passed()) << "no hint back to the game over the room's pages";
    SavePage(hint, "hint_return_game");
    EXPECT_GT(hint.Colours(BoxOf("quor_button_root/bubble_return_game/bubble_return_text")), 4)
        << "the return hint says nothing";
}
} // namespace
