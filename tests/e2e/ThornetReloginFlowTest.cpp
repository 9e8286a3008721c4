// A second login after the game's menu was left: on a fresh home the guest logs in, the
// game's data pack comes down, the menu's X leads back to the login page, and the guest
// logs in again. The packs are in place then, so their check ends before the player's own
// items have come; the game's menu must come back all the same and a match must start.
#include "tests/e2e/ThornetE2eOnline.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
using namespace thornet_e2e;

TEST(ThornetRelogin, AfterTheMenusXASecondLoginShowsTheMenuAndAMatchStarts)
{
    const Layout l = ReadLayout();
    std::filesystem::remove_all(Home());
    Player player;
    player.Lobby().ServeContent(CThornetLobby::BuiltContent());
    START_OR_SKIP(player, "relogin.log");
    const Shot menu = ReachMenu(player, l, "relogin_1_");
    ASSERT_FALSE(menu.Empty());
    EXPECT_TRUE(WaitLines(player.Lobby(), "has its own items", 1)) << player.Lobby().Log();

    // The X leaves the game's menu for the login page.
    player.Until("", 20s, [&](const Shot& s) { return FaceShown(s, l.cornerFace); });
    ASSERT_TRUE(player.Passed()) << "no X on the menu";
    player.Tap(l.corner);
    player.Until("relogin_2_login.png", 30s, GuestButtonShown);
    ASSERT_TRUE(player.Passed()) << "no login page after the X\n" << player.Log();
    const Shot login = WaitStill(player, BoxOf("loginscreen_root/login_panel"));
    player.Tap(kGuest);

    // The game's menu again, with its play button grown: not a black screen under the
    // Quor button.
    const Box playBox = ThornetBoxAround(l.play, 40);
    const Box panel = ThornetLayoutBox("menu_root.xml", "loginscreen_root/login_panel");
    const Shot again = player.Until("relogin_3_menu.png", 30s, [&](const Shot& s) {
        return ThornetChanged(login, s, panel) > 0.5 && QuorButtonShown(s) &&
               s.Colours(playBox) > 20 && FaceShown(s, l.playFace);
    });
    ASSERT_TRUE(player.Passed()) << "no game menu after the second login\n" << player.Log();
    EXPECT_TRUE(WaitLines(player.Lobby(), "has its own items", 2)) << player.Lobby().Log();
    ASSERT_TRUE(WaitNoToast(player));
    EXPECT_FALSE(OpenMatch(player, l, 0, "relogin_4_").Empty()) << "Play did not start a match";
}
} // namespace
