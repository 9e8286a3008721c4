#include "tests/e2e/ThornetE2eShop.h"

#include <gtest/gtest.h>

namespace thornet_e2e {
// A row of a list of the platform's pages: the light row face where the first item of a
// list under its group header stands.
Point FirstRow(const char* list)
{
    const Box area = BoxOf(list);
    const Box header = BoxOf((std::string(list) + "/group_template").c_str());
    const float spacing = ThornetLayoutValue("menu_root.xml", list, "item-spacing", "$vertical");
    const Box item = BoxOf((std::string(list) + "/item_template").c_str());
    const int top = area.y0 + (header.y1 - header.y0) + int(spacing * kHeight);
    return {(area.x0 + area.x1) / 2, top + (item.y1 - item.y0) / 2};
}

bool RowShown(const Shot& s, Point row)
{
    double m[3];
    s.Mean(ThornetBoxAround({row.x + 120, row.y}, 3), m);
    return m[0] > 170 && m[1] > 170 && m[2] > 170;
}

// A box of an element inside a list's item template, where it stands in the list's first
// item (the template is laid out at the list's top, the first item under its group header).
Box InFirstItem(const char* list, const char* element)
{
    const std::string item = std::string(list) + "/item_template";
    const Box templ = BoxOf(item.c_str());
    const Box b = BoxOf((item + "/" + element).c_str());
    const int shift = FirstRow(list).y - (templ.y1 - templ.y0) / 2 - templ.y0;
    return {b.x0, b.y0 + shift, b.x1, b.y1 + shift};
}

// A dialog of the shop: its light panel with both buttons on it.
bool DialogShown(const Shot& s, const char* panel, const char* ok, const char* cancel)
{
    const Box b = BoxOf(panel);
    double m[3];
    s.Mean(ThornetBoxAround({b.x0 + 20, (b.y0 + b.y1) / 2}, 3), m);
    return m[0] > 170 && m[1] > 170 && m[2] > 170 && ButtonFace(s, ok) && ButtonFace(s, cancel);
}

// The purchase's confirmation, and the dialog of its options before it.
bool ConfirmShown(const Shot& s)
{
    return DialogShown(s, "confirm_buy_dialog/confirm_panel", "confirm_buy_dialog/confirm_ok",
                       "confirm_buy_dialog/confirm_cancel");
}
bool OptionsShown(const Shot& s)
{
    return DialogShown(s, "dialog_list_selection/selection_panel",
                       "dialog_list_selection/selection_ok",
                       "dialog_list_selection/selection_cancel");
}

// From the start page, the shop with its first item opened: the list before and after.
bool OpenShopItem(Player& p, Shot& list, Shot& open, const std::string& listPage,
                  const std::string& openPage, const char* opener)
{
    if (OpenPage(p, opener, "shop").Empty()) return false;
    const Point row = FirstRow(kShopList);
    p.Until("", 30s, [&](const Shot& s) { return RowShown(s, row); });
    if (!p.Passed()) return ADD_FAILURE() << "no item in the shop", false;
    list = WaitStill(p, BoxOf(kShopList));
    if (!listPage.empty()) SavePage(list, listPage);
    p.Tap(row);
    if (!WaitChange(p, list, BoxOf(kShopList), 0.05))
        return ADD_FAILURE() << "the item did not open", false;
    open = WaitStill(p, BoxOf(kShopList));
    if (!openPage.empty()) SavePage(open, openPage);
    return true;
}

// A button of the opened first item asks for a confirmation, after the item's options when
// it has any (the first one ticked); its OK makes the lobby's `count`-th line of the kind,
// and the coins shown go down.
bool Purchase(Player& p, const CThornetLobby& lobby, const char* button, const std::string& page,
              const std::string& line, int count)
{
    const Shot before = p.Take();
    p.Tap(Centre(InFirstItem(kShopList, button)));
    const Shot asked = p.Until(page + "_not_asked.png", 15s,
                               [](const Shot& s) { return ConfirmShown(s) || OptionsShown(s); });
    if (!p.Passed()) return ADD_FAILURE() << "no confirmation after " << button, false;
    if (!ConfirmShown(asked)) {
        // At rest a while: a loaded machine may show the dialog's list as an earlier
        // purchase left it for two screenshots before the list fills again.
        const Shot options = WaitSettled(p, BoxOf("dialog_list_selection/selection_panel"));
        SavePage(options, page + "_options");
        const Box tick =
            BoxOf("dialog_list_selection/selection_list_content/item_template/select-button");
        p.Tap(Centre(tick));
        // The tick's strokes are some nine in a hundred pixels of its box, the frame around
        // them stays: a tenth was reached only by a frame of the button pressed, which a
        // loaded machine's screenshots miss.
        if (!WaitChange(p, options, tick, 0.04)) {
            ADD_FAILURE() << "the option was not ticked";
            p.Save(p.Take(), page + "_not_ticked.png");
        }
        p.Tap(At("dialog_list_selection/selection_ok"));
        p.Until("", 15s, ConfirmShown);
        if (!p.Passed()) return ADD_FAILURE() << "no confirmation after the options", false;
    }
    const Shot confirm = WaitStill(p, BoxOf("confirm_buy_dialog/confirm_panel"));
    SavePage(confirm, page);
    EXPECT_TRUE(Labelled(confirm, "confirm_buy_dialog/value_price")) << "no price asked";
    if (!TapUntil(p, "confirm_buy_dialog/confirm_ok", FaceOf("shop_root/shop_back")))
        return ADD_FAILURE() << "the confirmation stayed", false;
    EXPECT_TRUE(WaitLines(lobby, line, count)) << lobby.Log();
    EXPECT_TRUE(WaitChange(p, before, BoxOf("shop_root/quorcoins_amount"), 0.02))
        << "the coins shown stayed";
    return true;
}

// A follows B from B's card in the global list; B hears of it by a toast, which goes again.
bool Follow(OnlinePair& pair)
{
    Player& a = pair.a;
    WaitStill(a, BoxOf(kGlobalList));
    a.Tap(FirstPlayerRow("player_name"));
    // The card is open once its Follow button's blue face shows: a change of the list alone
    // may be the row pressed, and a tap then finds no button under it.
    a.Until("gift_a_card.png", 15s, [](const Shot& s) {
        const Box b = FirstPlayerBox("button_follow");
        double m[3];
        s.Mean(ThornetBoxAround({b.x0 + (b.x1 - b.x0) * 8 / 100, (b.y0 + b.y1) / 2}, 2), m);
        return m[2] > 140 && m[2] > m[0] + 50;
    });
    if (!a.Passed()) return ADD_FAILURE() << "the other player's card did not open", false;
    WaitStill(a, BoxOf(kGlobalList));
    a.Tap(FirstPlayerRow("button_follow"));
    pair.b.Until("gift_b_followed.png", 20s, ToastUp);
    if (!pair.b.Passed()) return ADD_FAILURE() << "the followed player was not told", false;
    return WaitNoToast(pair.b);
}
} // namespace thornet_e2e
