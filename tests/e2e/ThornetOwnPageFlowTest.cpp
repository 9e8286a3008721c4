// The own page with what a played match gives it, on two instances of the executable as
// built beside the real lobby program: before the match its rows are empty; after an online
// match, reached from the room chat, it shows the result, the achievement earned, the
// tournament's scores and the tournaments button with the lobby's cup picture and label,
// on a panel that ends inside the window, also after the window was turned upright and back.
#include "tests/e2e/ThornetE2eOnline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace thornet_e2e;

// The lobby's content with only the own page's two picture links: no advertisement, shop or
// data pack comes over the pages the test reads.
const char* const kLinks = "[link 1]\nkey = moregames\nimage = moregames\n"
                           "link = https://thornet.invalid/games\n\n"
                           "[link 2]\nkey = tournaments\nimage = tournaments\n"
                           "label = Tournaments\nlink = https://thornet.invalid/tournaments\n";

// The room chat of a registered player: its Back button's blue face.
bool ChatBackShown(const Shot& s) { return ButtonFace(s, "chat_root/button_back"); }

const char* const kFilled[] = {"me_root/my_result_1", "me_root/my_opponent_1",
                               "me_root/my_achievement_1"};
// The first tournament score's name, on the lower edge of the item's panel before any
// score grows the item: it counts as shown once it differs from the page before a match.
const char* const kScore = "me_root/score_name";

// The panel's foot inside a window of that size: its light face a little above the window's
// last rows, and the dark page in them.
bool PanelEndsInside(const Shot& s, int w = kWidth, int h = kHeight)
{
    if (s.w != w || s.h != h) return false;
    const Box list = ThornetLayoutBox("menu_root.xml", "me_root/list_me", w, h);
    const int inset = (list.x1 - list.x0) / 10, rows = h / 60;
    double face[3], foot[3];
    s.Mean({list.x0 + inset, h - 4 * rows, list.x1 - inset, h - 3 * rows}, face);
    s.Mean({list.x0 + inset, h - rows / 2, list.x1 - inset, h}, foot);
    return face[0] > 180 && face[1] > 180 && foot[0] < 100 && foot[1] < 100;
}

TEST(ThornetOwnPage, AnOnlineMatchFillsTheResultsAchievementsAndTournamentOfTheOwnPage)
{
    SKIP_WITHOUT_PRIVATE_TMP();
    const Layout l = ReadLayout();
    OnlinePair pair;
    pair.lobby.ServeContent(ServedContent("links-content", {"links"}, kLinks));
    Shot menus[2], boards[2];
    ASSERT_TRUE(pair.Start(l, menus, "ownpage", "gwen"));
    Player& a = pair.a;
    // Before any match: the tournaments button with its cup, and no rows of results,
    // achievements or scores but their None.
    ASSERT_TRUE(OpenStartPage(a)) << a.Log();
    const Shot empty = OpenPage(a, "startscreen_root/startscreen_me", "me_no_matches");
    ASSERT_FALSE(empty.Empty());
    const Box tournaments = BoxOf("me_root/button-tournaments");
    a.Until("ownpage_a_3_me.png", 20s,
            [&](const Shot& s) { return s.Colours(BoxOf("me_root/cl-icon-tournament")) > 8; });
    EXPECT_TRUE(a.Passed()) << "no tournaments cup on the own page\n" << pair.lobby.Log();
    const Shot before = WaitSettled(a, empty.All(), 10s);
    SavePage(before, "me_no_matches");
    EXPECT_TRUE(Labelled(before, "me_root/label-tournament")) << "the tournaments button is blank";
    EXPECT_GT(before.Colours(tournaments), 8);
    // Before any match the results and achievements read "None" in their first row, and no
    // opponent is named.
    EXPECT_TRUE(Labelled(before, "me_root/my_results_none")) << "no None under the results";
    EXPECT_TRUE(Labelled(before, "me_root/my_achievements_none"))
        << "no None under the achievements";
    EXPECT_FALSE(Labelled(before, "me_root/my_opponent_1")) << "an opponent before a match";
    ASSERT_TRUE(TapUntil(a, "me_root/me_back", StartPageShown));
    ASSERT_TRUE(TapUntil(a, "startscreen_root/startscreen_play", [&](const Shot& s) {
        return MenuBack(before, s, l);
    })) << "no game's menu from the start page";

    ASSERT_TRUE(pair.Meet(l, boards, "ownpage"));
    const std::vector<MatchEnd> ends = PlayByTaps({&pair.a, &pair.b}, l, {boards[0], boards[1]},
                                                  {"ownpage_a_", "ownpage_b_"}, {1, kSlowerOrders});
    ASSERT_TRUE(ends[0].result && ends[1].result) << "no result picture on both\n"
                                                  << pair.lobby.Log();
    ASSERT_TRUE(WaitLines(pair.lobby, "match result from", 2)) << pair.lobby.Log();
    // From the room chat by its Back to the room's start page, and on to the own page.
    a.Until("ownpage_a_7_chat.png", 30s, ChatBackShown);
    ASSERT_TRUE(a.Passed()) << "no room chat with its Back button";
    ASSERT_TRUE(TapUntil(a, "chat_root/button_back", FaceOf("startscreen_ingame/ingame_me")))
        << "Back in the room chat led to no start page";
    SavePage(WaitStill(a, a.Take().All()), "start_in_room");
    const Shot me = OpenPage(a, "startscreen_ingame/ingame_me", "me_after_match");
    ASSERT_FALSE(me.Empty());
    a.Until("ownpage_a_8_me.png", 20s, [&](const Shot& s) {
        for (const char* row : kFilled)
            if (!Labelled(s, row)) return false;
        return ThornetChanged(before, s, BoxOf(kScore)) > 0.05;
    });
    const Shot after = WaitSettled(a, me.All(), 10s);
    SavePage(after, "me_after_match");
    for (const char* row : kFilled) EXPECT_TRUE(Labelled(after, row)) << row << " after a match";
    EXPECT_GT(ThornetChanged(before, after, BoxOf(kScore)), 0.05) << "no tournament score";
    EXPECT_TRUE(Labelled(after, kScore));
    EXPECT_FALSE(Labelled(after, "me_root/my_result_2")) << "more results than matches";
    EXPECT_TRUE(Labelled(after, "me_root/label-tournament"));
    EXPECT_TRUE(PanelEndsInside(after)) << "the panel is cut off by the window's foot";
    // Turned upright and back, the page is built again at each size and still ends inside
    // (upright, the window stays clear of the other player's beside it).
    for (const Point size : {Point{480, 800}, Point{kWidth, kHeight}}) {
        const std::string name =
            "me_resized_" + std::to_string(size.x) + "x" + std::to_string(size.y);
        a.ResizeWindow(size.x, size.y);
        a.Until("ownpage_a_9_" + name + ".png", 20s,
                [&](const Shot& s) { return PanelEndsInside(s, size.x, size.y); });
        EXPECT_TRUE(a.Passed()) << "the panel is cut off at " << name;
        // The page as it stays, not a frame on its way to the window.
        const Shot resized = WaitStill(a, {0, 0, size.x, size.y});
        EXPECT_TRUE(PanelEndsInside(resized, size.x, size.y)) << name;
        SavePage(resized, name);
    }
    EXPECT_TRUE(TapUntil(a, "me_root/me_back", FaceOf("startscreen_ingame/ingame_me")))
        << "Back on the own page did not lead to the room's start page";
    EXPECT_TRUE(a.Running() && pair.b.Running());
}
} // namespace
