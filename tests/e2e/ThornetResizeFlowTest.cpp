// The Quor button after the window manager changes the window's size: grown (maximised) and
// narrow (turned upright), the button is drawn whole where the layout puts it at that size,
// keeps its round shape and stays clear of the game's X; the page it opens is laid out
// whole at that size too.
#include "tests/e2e/ThornetE2eOnline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {
using namespace thornet_e2e;

// The button's light blue face in each quarter of the square at the middle of its box at
// that size: a button cut off at an older, smaller rectangle lacks its lower right quarters.
bool QuorButtonWhole(const Shot& s, int w, int h)
{
    if (s.w != w || s.h != h) return false;
    const Box b = ThornetLayoutBox("menu_root.xml", "quor_button_root/quor_button", w, h);
    const int half = std::min(b.x1 - b.x0, b.y1 - b.y0) * 3 / 8;
    const int cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    for (const Box q : {Box{cx - half, cy - half, cx, cy}, Box{cx, cy - half, cx + half, cy},
                        Box{cx - half, cy, cx, cy + half}, Box{cx, cy, cx + half, cy + half}}) {
        double m[3];
        s.Mean(q, m);
        if (!(m[2] > 150 && m[2] > m[0] + 40)) return false;
    }
    return true;
}

// The button's round face and white ring against the dark game: as tall as it is wide
// through its centre, not stretched to its box.
bool QuorButtonRound(const Shot& s, int w, int h)
{
    const Box b = ThornetLayoutBox("menu_root.xml", "quor_button_root/quor_button", w, h);
    const int cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    auto face = [&](int x, int y) {
        double m[3];
        s.Mean({x, y, x + 1, y + 1}, m);
        return m[2] > 150 && m[2] >= m[0];
    };
    int across = 0, down = 0;
    for (int x = b.x0; x < b.x1; ++x) across += face(x, cy);
    for (int y = b.y0; y < b.y1; ++y) down += face(cx, y);
    return across > 0 && down > 0 && std::abs(across - down) * 5 <= std::max(across, down);
}

// The guest's login page at that size: its panel inside the window, and its light face just
// inside the middle of each of its four edges.
bool LoginPanelWhole(const Shot& s, int w, int h)
{
    if (s.w != w || s.h != h) return false;
    const Box p = ThornetLayoutBox("menu_root.xml", "loginscreen_root/login_panel", w, h);
    if (p.x0 < 0 || p.y0 < 0 || p.x1 > w || p.y1 > h) return false;
    const int dx = (p.x1 - p.x0) / 20, dy = (p.y1 - p.y0) / 20;
    const int cx = (p.x0 + p.x1) / 2, cy = (p.y0 + p.y1) / 2;
    for (const Point c :
         {Point{cx, p.y0 + dy}, Point{cx, p.y1 - dy}, Point{p.x0 + dx, cy}, Point{p.x1 - dx, cy}}) {
        double m[3];
        s.Mean(ThornetBoxAround(c, 1), m);
        if (!(m[0] > 180 && m[1] > 180 && m[2] > 180)) return false;
    }
    return true;
}

TEST(ThornetResize, TheQuorButtonIsWholeInAGrownAndANarrowWindow)
{
    const Layout l = ReadLayout();
    std::filesystem::remove_all(Home());
    Player player;
    START_OR_SKIP(player, "resize.log");
    ASSERT_FALSE(ReachMenu(player, l, "resize_1_").Empty());
    player.Until("", 10s, [](const Shot& s) { return QuorButtonWhole(s, kWidth, kHeight); });
    ASSERT_TRUE(player.Passed()) << "no whole Quor button before the resize";
    for (const Point size : {Point{1280, 781}, Point{480, 800}, Point{kWidth, kHeight}}) {
        const std::string name = "resize_" + std::to_string(size.x) + "x" + std::to_string(size.y);
        player.ResizeWindow(size.x, size.y);
        const Shot shot = player.Until(
            name + ".png", 20s, [&](const Shot& s) { return QuorButtonWhole(s, size.x, size.y); });
        SavePage(shot, name);
        EXPECT_TRUE(player.Passed()) << "the Quor button is not whole at " << name;
        EXPECT_TRUE(QuorButtonRound(shot, size.x, size.y)) << "a squeezed Quor button at " << name;
        // The page the button opens, and closes again.
        const Box quor =
            ThornetLayoutBox("menu_root.xml", "quor_button_root/quor_button", size.x, size.y);
        const Point button{(quor.x0 + quor.x1) / 2, (quor.y0 + quor.y1) / 2};
        player.Tap(button);
        const Shot page = player.Until(name + "_login.png", 20s, [&](const Shot& s) {
            return LoginPanelWhole(s, size.x, size.y);
        });
        EXPECT_TRUE(player.Passed()) << "the login page is not whole at " << name;
        SavePage(page, name + "_login");
        player.Tap(button);
        player.Until("", 20s, [&](const Shot& s) { return !LoginPanelWhole(s, size.x, size.y); });
        EXPECT_TRUE(player.Passed()) << "the login page stayed at " << name;
    }
}
} // namespace
