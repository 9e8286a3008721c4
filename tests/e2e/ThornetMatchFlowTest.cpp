// A match against the computer at a difficulty, played by taps on the executable as built,
// to the result picture the board came to and back to the menu; a second start reads the
// preference store the first left, with its last record damaged. A case per difficulty, so
// that the three matches run side by side.
#include "tests/e2e/ThornetE2ePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {
using namespace thornet_e2e;

class ThornetMatches : public testing::TestWithParam<int> {};

// Each result's picture is read as its own row also under a shade that dims the whole
// screen, as a page coming over it or the picture fading in leaves it: a dimmed win is
// not a loss, nor a dimmed tie.
TEST(ThornetBanner, EachResultPictureReadsAsItsRowAlsoDimmed)
{
    const Layout l = ReadLayout();
    ASSERT_GT(l.banner.x1, l.banner.x0) << "the play screen drew no result picture";
    const Pictures pictures = ReadPictures(l);
    for (int row = 0; row < 3; ++row) {
        const Shot& shown = pictures.shown[row];
        ASSERT_FALSE(shown.Empty()) << row;
        for (const double shade : {1.0, 0.7, 0.45}) {
            Shot dimmed = shown;
            for (uint32_t& c : dimmed.px) {
                uint32_t out = 0;
                for (int s = 0; s < 24; s += 8)
                    out |= uint32_t(double((c >> s) & 0xFF) * shade + 0.5) << s;
                c = out;
            }
            EXPECT_EQ(BannerRow(pictures, dimmed, l.banner), row)
                << "row " << row << " at " << shade;
        }
    }
}

TEST_P(ThornetMatches, AMatchByTapsToItsResultAndBackToTheMenuThenASecondStart)
{
    const int level = GetParam();
    const Layout l = ReadLayout();
    ASSERT_GT(l.banner.x1, l.banner.x0) << "the play screen drew no result picture";
    ASSERT_GT(l.exit.x, 0);
    ASSERT_GT(kGuest.x, 0) << "no guest button in the page layout";
    const Pictures pictures = ReadPictures(l);
    std::remove((Home() + "/.Thornet/stats.dat").c_str());

    const std::string statsPath = Home() + "/.Thornet/stats.dat";
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        if (launch == 2) {
            ASSERT_NO_FATAL_FAILURE(DamageLastRecord(statsPath));
        }
        Player player;
        START_OR_SKIP(player, "thornet.log");
        const std::string n = std::to_string(launch) + "_";
        const Shot menu = ReachMenu(player, l, n);
        ASSERT_FALSE(menu.Empty());
        // The second launch only comes and leaves through the exit button.
        if (launch == 1) {
            SCOPED_TRACE(kLevelNames[level]);
            const std::string m = n + kLevelNames[level] + "_";
            const Shot board = OpenMatch(player, l, level, m);
            ASSERT_FALSE(board.Empty());
            ASSERT_TRUE(player.Running()) << player.Log();
            ASSERT_TRUE(WaitCountdownEnd(player, l)) << "the countdown did not end";
            const MatchEnd end = PlayByTaps({&player}, l, {board}, {m})[0];
            ASSERT_TRUE(end.result)
                << "no result picture within the time; running " << player.Running() << "\n"
                << player.Log();
            // The picture shown is the one of the result the board came to.
            const int shown = BannerRow(pictures, end.shown, l.banner);
            ASSERT_FALSE(end.lastBoards.empty()) << "no screen of the board before the end";
            double darkest[2];
            const int read = BoardResult(end, l, darkest);
            // Both sides dark alike reads as a tie; the side a shade brighter may also have won
            // on its last health, which the ends' grey cannot tell apart. With both near no
            // health the board cannot tell at all: the side that came to none first loses
            // three seconds later, and a tie's last hit may come after the last screen.
            const int brighterWins = darkest[0] > darkest[1] ? 0 : 1;
            const bool bothNearEnd = darkest[0] < kNearNoHealth && darkest[1] < kNearNoHealth;
            // Screens that a slow run keeps well before the end may show the loser only a
            // shade darker, too little to read; the result must still not name that side the
            // winner.
            const bool darkerLost = read == -1 && std::min(darkest[0], darkest[1]) < kDarkened &&
                                    shown == (darkest[0] < darkest[1] ? 1 : 0);
            EXPECT_TRUE(shown == read || (read == 2 && shown == brighterWins) || bothNearEnd ||
                        darkerLost)
                << "banner row " << shown << ", board " << read << "; darkest lane ends: own "
                << darkest[0] << ", other " << darkest[1];
            std::printf("%s: banner row %d (0 win, 1 lose, 2 tie), darkest ends %.2f, %.2f\n",
                        kLevelNames[level], shown, darkest[0], darkest[1]);
            // Back to the menu through the play screen's exit button.
            player.Tap(l.exit);
            player.Until(m + "8_menu_again.png", 15s,
                         [&](const Shot& s) { return MenuBack(end.shown, s, l); });
            ASSERT_TRUE(player.Passed()) << "the menu did not come back after the match";
            // Its play button grown again.
            player.Until("", 15s, [&](const Shot& s) { return FaceShown(s, l.playFace); });
            ASSERT_TRUE(player.Passed()) << "the menu's play button did not grow again";
        }
        LeaveGame(player, menu, l, n);
        const std::string log = player.Log();
        size_t silent = 0;
        for (size_t at = log.find("playing silent"); at != std::string::npos;
             at = log.find("playing silent", at + 1))
            ++silent;
        EXPECT_EQ(silent, 1u) << "the missing sound device is said once\n" << log;
    }
    // The second start read the count before the damage, set the damaged file aside and
    // saved a whole one.
    const std::map<std::string, int> stats = ReadStats(statsPath).ints;
    ASSERT_TRUE(stats.count("__Quor_TimesLaunched")) << "no launch count in stats.dat";
    EXPECT_EQ(stats.at("__Quor_TimesLaunched"), 2);
    EXPECT_TRUE(std::filesystem::exists(statsPath + ".bad"));
    EXPECT_TRUE(StatsFileIsWhole(statsPath));
}

INSTANTIATE_TEST_SUITE_P(EachDifficulty, ThornetMatches, testing::Range(0, kLevels),
                         [](const testing::TestParamInfo<int>& c) {
                             return std::string(kLevelNames[c.param]);
                         });
} // namespace
