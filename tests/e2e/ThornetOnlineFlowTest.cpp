// Online play of the executable as built: two instances meet through a challenge from the
// players page and play to mirrored results, and the server drops during a match, online and
// against the computer.
#include "tests/e2e/ThornetE2eOnline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
using namespace thornet_e2e;

TEST(ThornetPlayThrough, OnlineAChallengeFromThePlayerListIsAcceptedPlayedByTapsAndMirrored)
{
    SKIP_WITHOUT_PRIVATE_TMP();
    const Layout l = ReadLayout();
    const Pictures pictures = ReadPictures(l);
    OnlinePair pair;
    Shot menus[2], boards[2];
    // A guest's pages hold only the login page: A makes an account, which has the start
    // page and its players; B stays a guest.
    ASSERT_TRUE(pair.Start(l, menus, "online", "ayla"));
    ASSERT_TRUE(pair.Challenge(l, boards, "online"));
    const std::vector<MatchEnd> ends = PlayByTaps({&pair.a, &pair.b}, l, {boards[0], boards[1]},
                                                  {"online_a_", "online_b_"}, {1, kSlowerOrders});
    ASSERT_TRUE(ends[0].result && ends[1].result) << "no result picture on both within the time\n"
                                                  << pair.lobby.Log();
    // One wins where the other loses, or both tie.
    const int rowA = BannerRow(pictures, ends[0].shown, l.banner);
    const int rowB = BannerRow(pictures, ends[1].shown, l.banner);
    const int mirrored[3] = {1, 0, 2};
    EXPECT_EQ(rowB, mirrored[rowA]) << "banner rows " << rowA << " and " << rowB;
    std::printf("online: banner rows %d and %d (0 win, 1 lose, 2 tie)\n", rowA, rowB);
    EXPECT_TRUE(pair.a.Running() && pair.b.Running());
    // Each reported its end of the match, and game data went both ways through the lobby.
    EXPECT_TRUE(WaitLines(pair.lobby, "match result from", 2)) << "not both reported";
    const std::string log = pair.lobby.Log();
    // A challenged B, the one guest.
    const std::vector<std::string> ids = ChallengeIds(log);
    ASSERT_EQ(ids.size(), 2u) << log;
    EXPECT_EQ(Guests(log), std::vector<std::string>{ids[1]}) << log;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(CountLines(log, "match result from player " + ids[i]), 1) << log;
        EXPECT_GT(
            CountLines(log, "game data relayed from player " + ids[i] + " to player " + ids[1 - i]),
            0)
            << log;
    }
    // Both reports name the same ranks, the winner's as the banners showed it.
    if (rowA == 2) return;
    const std::string& winner = ids[rowA == 0 ? 0 : 1];
    const std::string& loser = ids[rowA == 0 ? 1 : 0];
    const std::string ranks = ": player " + winner + " rank 1 player " + loser + " rank 2";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(CountLines(log, "match result from player " + ids[i] + ranks), 1) << log;
}

TEST(ThornetPlayThrough, TheServerDroppingDuringAnOnlineMatchShowsTheDisconnectionAndThenTheMenu)
{
    SKIP_WITHOUT_PRIVATE_TMP();
    const Layout l = ReadLayout();
    OnlinePair pair;
    Shot boards[2];
    Shot menus[2];
    ASSERT_TRUE(pair.Start(l, menus, "drop_online"));
    ASSERT_TRUE(pair.Meet(l, boards, "drop_online"));
    for (int round = 0; round < 6; ++round)
        for (Player* p : {&pair.a, &pair.b}) OrderSmallUnit(*p, l, round % kLanes);
    const DropPage page;
    Player* players[2] = {&pair.a, &pair.b};
    const Shot playing[2] = {pair.a.Take(), pair.b.Take()};
    pair.lobby.Stop();
    // Both players hear it, and the processes run on.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::string n = std::string("drop_online_") + char('a' + i) + "_";
        players[i]->Until(n + "1_disconnected.png", 40s,
                          [&](const Shot& s) { return page.Shown(s, playing[i]); });
        EXPECT_TRUE(players[i]->Passed()) << "no disconnection text\n" << players[i]->Log();
        EXPECT_TRUE(players[i]->Running()) << players[i]->Log();
    }
    // Once it has slid in, its button takes a tap.
    for (int i = 0; i < 2; ++i)
        WaitStill(*players[i], ThornetBoxAround(page.tryAgain, 30), 15s,
                  std::string("drop_online_") + char('a' + i) + "_1_disconnected.png");
    // The server back on its port: try again, log in, and the game's menu is there, the
    // match left behind when its connection went.
    ASSERT_GT(pair.lobby.Start(ThornetScratch() + "/drop_online-lobby-again.log", pair.port), 0);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::string n = std::string("drop_online_") + char('a' + i) + "_";
        players[i]->Tap(page.tryAgain);
        players[i]->Until(n + "2_login.png", 20s, GuestButtonShown);
        ASSERT_TRUE(players[i]->Passed()) << "no login page after trying again";
        WaitStill(*players[i], BoxOf("loginscreen_root/login_panel"));
        players[i]->Tap(kGuest);
        players[i]->Until(n + "3_menu.png", 30s, [&](const Shot& s) {
            return s.Colours(ThornetBoxAround(l.play, 40)) > 20 && !EndsShown(s, l);
        });
        EXPECT_TRUE(players[i]->Passed()) << "no menu after the drop";
        EXPECT_TRUE(players[i]->Running());
    }
}

TEST(ThornetPlayThrough, TheServerDroppingDuringAMatchShowsTheDisconnectionAndPlayGoesOn)
{
    const Layout l = ReadLayout();
    const DropPage page;
    ASSERT_GT(page.tryAgain.x, 0);
    Player player;
    START_OR_SKIP(player, "drop.log");
    const Shot menu = ReachMenu(player, l, "drop_");
    ASSERT_FALSE(menu.Empty());
    const Shot board = OpenMatch(player, l, 0, "drop_");
    ASSERT_FALSE(board.Empty());
    ASSERT_TRUE(WaitCountdownEnd(player, l)) << "the countdown did not end";
    for (int lane = 0; lane < kLanes; ++lane) OrderSmallUnit(player, l, lane);
    const int port = player.Lobby().Port();
    const Shot playing = player.Take();
    player.Lobby().Stop();
    // The platform says so, over the match, with a way to try again; the game runs on.
    player.Until("drop_6_disconnected.png", 40s,
                 [&](const Shot& s) { return page.Shown(s, playing); });
    ASSERT_TRUE(player.Passed()) << "no disconnection text\n" << player.Log();
    // Once it has slid in, its button takes a tap.
    SavePage(WaitStill(player, ThornetBoxAround(page.tryAgain, 30), 15s, "drop_6_disconnected.png"),
             "login_error_disconnected");
    EXPECT_TRUE(player.Running()) << player.Log();
    // The server back on its port: try again and log in; the match is still there, and its
    // exit button leads back to the game's menu.
    ASSERT_GT(player.Lobby().Start(ThornetScratch() + "/lobby-again.log", port), 0);
    player.Tap(page.tryAgain);
    player.Until("drop_7_login.png", 20s, GuestButtonShown);
    ASSERT_TRUE(player.Passed()) << "no login page after trying again";
    WaitStill(player, BoxOf("loginscreen_root/login_panel"));
    player.Tap(kGuest);
    player.Until("drop_8_match_again.png", 30s, [&](const Shot& s) { return EndsShown(s, l); });
    // Without it the login page is still up, and the exit tap below would land on its
    // exit button.
    ASSERT_TRUE(player.Passed()) << "the match did not come back";
    // The welcome toast takes taps at the bottom for a while.
    ASSERT_TRUE(WaitNoToast(player)) << "the welcome toast stayed";
    const Shot again = player.Take();
    player.Tap(l.exit);
    player.Until("drop_9_menu.png", 15s, [&](const Shot& s) { return MenuBack(again, s, l); });
    EXPECT_TRUE(player.Passed()) << "the menu did not come back";
    EXPECT_TRUE(player.Running()) << player.Log();
}
} // namespace
