// The help run through by touches on the executable as built, box by box, and back to the
// menu; the preference store keeps how far it was read. The run comes in parts that go side
// by side: a later part starts from a store that read the boxes before its own, and its next
// buttons skip them without their demonstration.
#include "tests/e2e/ThornetE2ePlayer.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cmath>

#include <gtest/gtest.h>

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

// The box each part starts at; a part ends at the next one's, the last at the help's end.
constexpr size_t kPartStarts[] = {0, 7, 14};
constexpr int kParts = int(std::size(kPartStarts));

// A preference store that holds only how far the help was read.
void StoreHelpProgress(const std::string& path, int progress)
{
    std::vector<uint8_t> b;
    const auto i32 = [&](int32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    };
    const std::string name = "help_progress";
    i32(1); // the version
    i32(1); // one record
    i32(int32_t(name.size()));
    for (const char c : name) b.insert(b.end(), {uint8_t(c), 0});
    b.insert(b.end(), {0, 0}); // a number
    i32(progress);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class ThornetHelp : public testing::TestWithParam<int> {};

TEST_P(ThornetHelp, ARunThroughByTouchesKeepsHowFarItWasRead)
{
    const int part = GetParam();
    const Layout l = ReadLayout();
    const Pictures pictures = ReadPictures(l);
    ASSERT_EQ(pictures.help.size(), 21u) << "the help's boxes as the packs lay them out";
    const size_t from = kPartStarts[part];
    const size_t to = part + 1 < kParts ? kPartStarts[part + 1] : pictures.help.size() - 1;
    const std::string statsPath = Home() + "/.Thornet/stats.dat";
    std::remove(statsPath.c_str());
    if (from > 0) StoreHelpProgress(statsPath, pictures.help[from].sequence);
    Player player;
    START_OR_SKIP(player, "help.log");
    const Shot menu = ReachMenu(player, l, "help_");
    ASSERT_FALSE(menu.Empty());
    player.Tap(l.help);
    // The OK button as the first box shows it, once the box has faded in.
    const HelpBox& first = pictures.help[0];
    const Box firstOk = ThornetBoxAround(first.ok, 8);
    player.Until("help_0_box.png", 15s, [&](const Shot& s) {
        return ThornetChanged(menu, s, firstOk) > 0.5 && s.Colours(first.text) > 8;
    });
    ASSERT_TRUE(player.Passed()) << "no help box";
    const Shot box0 = WaitStill(player, first.text);
    player.Save(box0, "help_0_box.png");
    EXPECT_GT(box0.Colours(first.text), 8) << "the box shows no text";
    double okLook[3];
    box0.Mean(firstOk, okLook);
    const auto okShown = [&](const Shot& s, Point at) {
        double m[3];
        s.Mean(ThornetBoxAround(at, 8), m);
        double d = 0;
        for (int c = 0; c < 3; ++c) d += (m[c] - okLook[c]) * (m[c] - okLook[c]);
        return std::sqrt(d) < 25;
    };
    // The boxes read before: each next button shows the box after it at once.
    for (size_t k = 0; k < from; ++k) {
        SCOPED_TRACE(k);
        const HelpBox& next = pictures.help[k + 1];
        const Shot before = player.Take();
        player.Tap(pictures.help[k].next);
        player.Until("", 20s, [&](const Shot& s) {
            return ThornetChanged(before, s, next.text) > 0.05 && okShown(s, next.ok);
        });
        ASSERT_TRUE(player.Passed()) << "next on box " << k << " did not show the box after it";
        WaitSettled(player, next.text);
    }
    if (from > 0) player.Save(player.Take(), "help_0_skipped_to.png");
    for (size_t k = from; k < to; ++k) {
        SCOPED_TRACE(k);
        player.Tap(pictures.help[k].ok);
        // The box fades, the demonstration runs on to the next one.
        const Point was = pictures.help[k].ok;
        player.Until("", 10s, [&](const Shot& s) { return !okShown(s, was); });
        ASSERT_TRUE(player.Passed()) << "box " << k << " stayed after its OK";
        const int wait = std::max(0, pictures.help[k + 1].time - pictures.help[k].time);
        const auto limit = std::chrono::milliseconds(wait) + 20s;
        const HelpBox& next = pictures.help[k + 1];
        const Point at = k + 2 < pictures.help.size() ? next.ok : first.ok;
        if (k + 2 < pictures.help.size()) {
            player.Until("", limit, [&](const Shot& s) { return okShown(s, at); });
            ASSERT_TRUE(player.Passed()) << "box " << k + 1 << " did not come";
            // Faded in whole before the tap: its text at rest. The OK button pulses and never
            // rests, so that a wait on it ran out its whole limit at every box.
            WaitSettled(player, next.text);
        } else {
            // The last box offers only previous and exit: its red exit button where the
            // packs put it, beside its text.
            const auto exitShown = [&](const Shot& s) {
                // Beside the white cross on either side.
                for (const int dx : {-7, 7}) {
                    double m[3];
                    s.Mean(ThornetBoxAround({next.exit.x + dx, next.exit.y}, 1), m);
                    if (m[0] < 140 || m[0] < m[1] + 60) return false;
                }
                return s.Colours(next.text) > 8;
            };
            player.Until("help_1_last_box.png", limit, exitShown);
            ASSERT_TRUE(player.Passed()) << "the last box did not come";
            player.Save(WaitSettled(player, next.text), "help_1_last_box.png");
        }
    }
    const Shot last = player.Take();
    player.Tap(pictures.help[to].exit);
    // The menu, and the help's last box gone from where it stood.
    const Box lastText = pictures.help[to].text;
    player.Until("help_2_menu_again.png", 20s, [&](const Shot& s) {
        return MenuBack(last, s, l) && ThornetChanged(last, s, lastText) > 0.3;
    });
    EXPECT_TRUE(player.Passed()) << "the help did not return to the menu";
    LeaveGame(player, menu, l, "help_");
    const std::map<std::string, int> stats = ReadStats(statsPath).ints;
    ASSERT_TRUE(stats.count("help_progress")) << "no help progress in stats.dat";
    EXPECT_EQ(stats.at("help_progress"), pictures.help[to].sequence);
    if (part + 1 == kParts) {
        EXPECT_EQ(stats.at("help_progress"), 35);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, ThornetHelp, testing::Range(0, kParts),
                         [](const testing::TestParamInfo<int>& c) {
                             return "from_box_" + std::to_string(kPartStarts[c.param]);
                         });

// Starts the program, waits for it to begin a save of its preference store (the temporary
// file beside stats.dat appears) and kills it at that moment; false when no save began
// within the time.
} // namespace
