// The shop as a player meets it, under an Xvfb of its own, with the built packs, the real
// session and the loopback test server's scripted shop: groups and items, icons, buying with
// and without options, gifts, refills, errors, the own items by group type, switching items
// on, coins, and the owned-items chain the game reads.
#include "engine/graphics/TorvelSurface.h"
#include "platform/ui/widgets/Bubble.h"
#include "platform/application/QuorOwnedItem.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/Expandable.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/ToggleButton.h"
#include "tests/platform/frontend/MenuFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {
using Server = CLobbyServer;
using namespace menu_fixture;

// Runs the shop's pages and dialogs against a scripted lobby server and checks both what the
// player sees and what the client sent. A test logs in as a guest, fills the server's shop data,
// opens a list and waits until its widgets carry item ids, then runs menu actions by name or taps
// real widgets. The server's log of received messages is the shared record: a test marks its
// length before acting, and later decodes only the messages of one tag after that mark. Server
// data must be set before the page or action that asks for it, and widgets must be looked up again
// after a list reloads.
Server::ShopItem Item(int id, const char* name, int price, int groupId)
{
    Server::ShopItem item;
    item.id = id;
    item.name = name;
    item.price = price;
    item.groupId = groupId;
    return item;
}

// The elements of a message the server read, as the client wrote them: integers by number.
struct Read {
    std::map<int, std::string> e;
    explicit Read(const std::string& message)
    {
        // A first byte of 0xBF has its five low bits all set, which in BER means that the tag
        // number follows in another byte, so the header's tag takes two bytes instead of one.
        size_t pos = static_cast<unsigned char>(message[0]) == 0xBF ? 2 : 1;
        auto length = [&](size_t& p) {
            size_t n = static_cast<unsigned char>(message[p++]);
            // Below 0x80 the byte is the length itself. Otherwise its low seven bits count the
            // length bytes that follow, high byte first: 82 01 2C gives (1 << 8) | 0x2C = 300. The
            // position is passed by reference and ends up on the first content byte.
            if (n & 0x80) {
                size_t count = n & 0x7F;
                n = 0;
                while (count--) n = (n << 8) | static_cast<unsigned char>(message[p++]);
            }
            return n;
        };
        // The outer length is read only to step over it; the loop below runs to the end of the
        // message.
        length(pos);
        while (pos < message.size()) {
            // The mask drops the class and constructed bits and keeps the number, so this one-byte
            // form reaches elements up to 30.
            const int id = static_cast<unsigned char>(message[pos++]) & 0x1F;
            const size_t n = length(pos);
            e[id] = message.substr(pos, n);
            pos += n;
        }
    }
    bool Has(int n) const { return e.count(n) > 0; }
    // Decodes a big-endian two's complement integer. An element that is absent or empty gives
    // -999, a value the tests do not expect anywhere, so a comparison with it fails instead of
    // passing by chance.
    long long Int(int n) const
    {
        auto it = e.find(n);
        if (it == e.end() || it->second.empty()) return -999;
        // The first byte is taken as signed because it carries the sign: 01 02 gives 258, while FF
        // 7F gives -256 | 127 = -129. The bytes after it must be unsigned, or their high bits
        // would spread over the result.
        long long v = static_cast<signed char>(it->second[0]);
        for (size_t i = 1; i < it->second.size(); ++i)
            v = (v << 8) | static_cast<unsigned char>(it->second[i]);
        return v;
    }
    // The integer items (02 n value) of a list element.
    std::vector<int> Ints(int n) const
    {
        std::vector<int> out;
        auto it = e.find(n);
        if (it == e.end()) return out;
        const std::string& c = it->second;
        // Each item is a tag byte, a length byte and the value, so 02 01 07 02 01 09 gives 7 and
        // 9. The length is read as a single byte, which fits short integers. An absent element and
        // an empty one both give an empty vector; use Has to tell them apart.
        for (size_t p = 0; p + 2 <= c.size();) {
            const size_t len = static_cast<unsigned char>(c[p + 1]);
            int v = static_cast<signed char>(c[p + 2]);
            for (size_t i = 1; i < len; ++i)
                v = (v << 8) | static_cast<unsigned char>(c[p + 2 + i]);
            out.push_back(v);
            p += 2 + len;
        }
        return out;
    }
};

// The fixture for all shop tests: logged in as a guest, with helpers for widgets, menu actions and
// the server's message log.
class ShopDisplay : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be asked for here before the login is tried.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    }
    CWidget* Find(const std::string& path) { return Menu()->FindInPages(path.c_str()); }
    std::string TextOf(CWidget* parent, const char* name)
    {
        CWidget* w = parent ? parent->FindChild(CTorvelString(name), -1) : nullptr;
        CTextWidget* t = CTextWidget::Cast(w);
        return t ? Narrow(t->GetText()) : "<none>";
    }
    std::string TextAt(const std::string& path)
    {
        CTextWidget* t = CTextWidget::Cast(Find(path));
        return t ? Narrow(t->GetText()) : "<none>";
    }
    // Messages of one tag the server read since `from`.
    std::vector<Read> Sent(int tag, size_t from = 0)
    {
        std::vector<Read> out;
        for (size_t i = from; i < server.ReceivedTags().size(); ++i)
            if (server.ReceivedTags()[i] == tag) out.emplace_back(server.ReceivedMessages()[i]);
        return out;
    }
    // Take the mark before the action it is meant to cover; a message that arrives earlier than
    // the mark is not seen by Sent.
    size_t Mark() { return server.ReceivedTags().size(); }
    // Runs a named action as if the given widget had sent it. It involves no touch, so nothing is
    // proved about the widget being reachable by a finger; the tests with Tap do that.
    int Action(const char* name, CWidget* sender) { return Menu()->RunAction(name, sender); }
    // Opens a page of the shop and waits until the list holds `items` filled entries.
    void OpenList(const char* page, bool mine, int items)
    {
        Menu()->ShowPage(CTorvelString(page), 1);
        ASSERT_TRUE(Run([&] {
            const CQuorItemWidgetMap& map =
                mine ? Menu()->Shop().GetMyItemWidgets() : Menu()->Shop().GetShopItemWidgets();
            int filled = 0;
            for (int i = 0; i < map.Size(); ++i) filled += map.GetAt(i).value->GetUserData() != 0;
            return filled >= items;
        })) << page;
        Frames(5);
    }
    // Finds an entry by the id in its user data, not by its key in the map, and gives null when no
    // loaded entry has it. An id of 0 could not be told from an unfilled entry.
    CWidget* ItemWidget(int id, bool mine = false)
    {
        const CQuorItemWidgetMap& map =
            mine ? Menu()->Shop().GetMyItemWidgets() : Menu()->Shop().GetShopItemWidgets();
        for (int i = 0; i < map.Size(); ++i)
            if (static_cast<int>(map.GetAt(i).value->GetUserData()) == id)
                return map.GetAt(i).value;
        return nullptr;
    }
    // A null parent gives null, so a chain of calls ends in null when any step is missing.
    CWidget* In(CWidget* parent, const char* name)
    {
        return parent ? parent->FindChild(CTorvelString(name), -1) : nullptr;
    }
    // Scripts two groups with three items and gives the guest 1234 coins. It needs the login, for
    // the player's own id, and has to run before the shop page is opened.
    void ShopOfThree()
    {
        Server::ShopGroup boosters{1, "Boosters", 4, 0, 2};
        Server::ShopGroup looks{2, "Looks", 2, 0, 1};
        server.shop.shop.groups = {boosters, looks};
        Server::ShopItem speed = Item(11, "speed", 50, 1);
        // The display name differs from the plain name, so the tests can see that the shop prefers
        // it; the other two items have none and show their plain name.
        speed.displayName = "Speed boost";
        speed.giftPrice = 30;
        speed.shortText = "Faster units";
        Server::ShopItem fill = Item(12, "Plasma fill", 40, 1);
        // A refill price of 0 means that there is none: refilling this item costs its normal price
        // of 40, while the hat below has its own refill price of 25.
        fill.refillPrice = 0;
        fill.giftPrice = 30;
        Server::ShopItem hat = Item(13, "Hat", 70, 2);
        hat.refillPrice = 25;
        server.shop.shop.items = {speed, fill, hat};
        EXPECT_EQ(server.Store().AddCoins(Menu()->GetSession()->GetOwnPlayerId(), 1234), TE_OK);
    }
};
} // namespace

TEST_F(ShopDisplay, GroupsItemsIconsAndCoinsFillTheShopList)
{
    ShopOfThree();
    // The first index selects the size, 0 for the small icon, and the second the item. Item 12
    // gets no icon on purpose, so that its placeholder can be checked.
    server.shop.icons[0][11] = SquarePng(0xFFFF8800u);
    server.shop.icons[0][13] = SquarePng(0xFF0088FFu);
    // The start page's Shop button opens the shop.
    Menu()->ShowPage(CTorvelString("startscreen_root"), 1);
    Frames(30);
    Capture("start_page_with_shop.png");
    ASSERT_NO_FATAL_FAILURE(Tap(Find("//startscreen_root//startscreen_shop")));
    // Both the page and the request are waited for, so a button that changes the page without
    // asking the server for the shop would fail here.
    ASSERT_TRUE(Run([&] { return Page() == "shop_root" && server.Received(90) > 0; }))
        << Page() << " " << server.Received(90);
    ASSERT_NO_FATAL_FAILURE(OpenList("shop_root", false, 3));
    CQuorMenuState* menu = Menu();

    EXPECT_EQ(1234, menu->Shop().GetCoins());
    EXPECT_EQ("1234", TextAt("//shop_root//quorcoins_amount"));
    // The dialog for too few coins shows the balance as well, so it is filled along with the shop
    // page before any error has opened it.
    EXPECT_EQ("1234", TextAt("//generic_error_dialog_more_coins//coins-value"));

    std::vector<std::string> labels;
    // The list holds group headings and items as children of one level, so the headings are picked
    // out by widget name. Their order must be the server's.
    CTorvelArray<CWidget*>& entries = menu->GetShopList()->GetChildren();
    for (int i = 0; i < entries.Count(); ++i)
        if (Narrow(entries.At(i)->GetName()) == "group")
            labels.push_back(TextOf(entries.At(i), "label"));
    EXPECT_EQ((std::vector<std::string>{"Boosters", "Looks"}), labels);

    struct {
        int id;
        const char* name;
        const char* price;
    } rows[] = {{11, "Speed boost", "50"}, {12, "Plasma fill", "40"}, {13, "Hat", "70"}};
    // An entry has two faces, a small row and a large details panel, and both are filled when the
    // item arrives, whichever is showing.
    for (const auto& row : rows) {
        CWidget* item = ItemWidget(row.id);
        ASSERT_NE(nullptr, item) << row.id;
        EXPECT_EQ(row.name, TextOf(In(item, "list_item_small"), "item_name")) << row.id;
        EXPECT_EQ(row.name, TextOf(In(item, "list_item_big"), "item_name")) << row.id;
        EXPECT_EQ(row.price, TextOf(In(item, "list_item_small"), "price-value")) << row.id;
        EXPECT_EQ(row.price, TextOf(In(In(item, "list_item_big"), "buy-button"), "item_price"))
            << "the buy button shows its price";
    }
    EXPECT_EQ("Faster units", TextOf(In(ItemWidget(11), "list_item_big"), "item_descshort"));
    EXPECT_EQ("30", TextOf(In(ItemWidget(11), "list_item_big"), "gift_price"));
    EXPECT_EQ("30", TextOf(In(In(ItemWidget(11), "list_item_big"), "gift-button"), "gift_price"));

    // Each item without an icon asked for its small one, once.
    std::vector<int> asked;
    // In these requests element 1 is the icon size and element 0 the list of item ids, so one
    // message can ask for several icons.
    for (const Read& r : Sent(99)) {
        EXPECT_EQ(0, r.Int(1));
        for (int id : r.Ints(0)) asked.push_back(id);
    }
    // Sorting makes the check independent of how the ids were spread over messages. An id asked
    // for twice would still show up, as the vector would be longer.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ((std::vector<int>{11, 12, 13}), asked);
    // The icons come some frames after the items. Only item 13 is waited for; the check on item 11
    // below relies on its icon being there by then.
    ASSERT_TRUE(Run([&] {
        return CImageWidget::Cast(In(In(ItemWidget(13), "list_item_small"), "icon-item"))
            ->GetImage();
    }));
    CImageWidget* icon = CImageWidget::Cast(In(In(ItemWidget(11), "list_item_small"), "icon-item"));
    ASSERT_NE(nullptr, icon->GetImage());
    EXPECT_FALSE(In(icon, "icon_placeholder")->IsVisible());
    // Both faces must hold the same surface and not two decoded copies of it.
    EXPECT_EQ(icon->GetImage(),
              CImageWidget::Cast(In(In(ItemWidget(11), "list_item_big"), "icon-item"))->GetImage());
    // The server has no icon for item 12, so the request changes nothing and the placeholder stays
    // visible.
    EXPECT_TRUE(In(In(In(ItemWidget(12), "list_item_small"), "icon-item"), "icon_placeholder")
                    ->IsVisible());
    // A second answer for the same icon is not decoded again: even bytes that are no image
    // give the cached picture.
    CTorvelSurface* cached = icon->GetImage();
    menu->Shop().OnShopItemIcon(11, 0, "junk", 4);
    EXPECT_EQ(cached, icon->GetImage());
    Capture("shop_page.png");
}

TEST_F(ShopDisplay, PurchasesShowTheirPriceAndSendWhatWasChosen)
{
    ShopOfThree();
    // The receivers a gift's options name are players the server knows.
    for (int id : {4, 5, 6}) server.AddAccount("player" + std::to_string(id), "pw", id, "t");
    // The server refills only what a player owns: one plasma fill is owned already.
    ASSERT_EQ(TE_OK, server.Store().BuyItem(Menu()->GetSession()->GetOwnPlayerId(), 12, 0, 1));
    ASSERT_NO_FATAL_FAILURE(OpenList("shop_root", false, 3));
    // One purchase from button to server. An option is a pair of id and name; pick holds positions
    // in the dialog, while sentSelection holds the ids that must reach the server, so picking
    // position 1 of {7, 9} sends 9. The kinds are 0 for a purchase, 1 for a gift and 258 for a
    // refill. A gift's price is per receiver: 3 receivers at 30 make 90.
    struct Case {
        const char* name;
        const char* action;
        int itemId;
        std::vector<std::pair<int, std::string>> options;
        std::vector<int> pick; // option indexes selected in the dialog
        int kind;
        const char* page;
        const char* price;
        std::vector<int> sentSelection;
    } cases[] = {
        {"plain buy", "buy_item", 11, {}, {}, 0, "confirm_buy_dialog", "50", {}},
        {"buy with options",
         "buy_item",
         13,
         {{7, "Red"}, {9, "Blue"}},
         {1},
         0,
         "dialog_list_selection",
         "70",
         {9}},
        {"gift for three",
         "buy_gift",
         12,
         {{4, "Ann"}, {5, "Bob"}, {6, "Cy"}},
         {0, 1, 2},
         1,
         "dialog_list_selection",
         "90",
         {4, 5, 6}},
        {"refill without its own price",
         "refill_item",
         12,
         {},
         {},
         258,
         "confirm_buy_dialog",
         "40",
         {}},
        {"refill", "refill_item", 13, {}, {}, 258, "confirm_buy_dialog", "25", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server answers from this list, so it must be set before the action asks. An empty
        // list leads straight to the confirmation, a filled one to the selection dialog first.
        server.shop.buyOptions = c.options;
        const size_t mark = Mark();
        CWidget* item = ItemWidget(c.itemId);
        ASSERT_NE(nullptr, item);
        // The buy button is the sender for gifts and refills too: it leads to the item, and the
        // action's name decides the kind.
        Action(c.action, In(item, "buy-button"));
        ASSERT_TRUE(Run([&] { return Page() == c.page; })) << Page();
        std::vector<Read> asked = Sent(102, mark);
        ASSERT_EQ(1u, asked.size());
        EXPECT_EQ(c.itemId, asked[0].Int(0));
        EXPECT_EQ(c.kind, asked[0].Int(1));
        // Only purchases with options pass through the selection dialog. Its entries come after
        // the page itself, so their number is waited for before any is picked.
        if (!c.options.empty()) {
            CInfiniteList* list =
                CInfiniteList::Cast(Find("//dialog_list_selection//selection_list_content"));
            ASSERT_TRUE(Run([&] { return list->GetChildren().Count() == (int)c.options.size(); }));
            for (int index : c.pick) {
                CWidget* entry = list->GetChildren().At(index);
                EXPECT_EQ(c.options[index].second, TextOf(entry, "item-name"));
                CWidget* button = In(entry, "select-button");
                Action("select_list_item", button);
                // Each pick changes its own entry's mark and the earlier ones are left alone,
                // which is how the gift collects three receivers.
                EXPECT_TRUE(In(button, "selected")->IsVisible());
                EXPECT_FALSE(In(button, "unselected")->IsVisible());
            }
            Action("ok_list_selection", nullptr);
            // The action is run without its button, so the test moves to the confirmation itself;
            // a later test taps the real button and checks that way.
            Menu()->GetPageView()->Navigate(CTorvelString("confirm_buy_dialog"));
        }
        Frames(2);
        EXPECT_EQ(c.price, TextAt("//confirm_buy_dialog//value_price"));
        EXPECT_EQ(Narrow(CTorvelString(c.itemId == 11   ? "Speed boost"
                                       : c.itemId == 12 ? "Plasma fill"
                                                        : "Hat")),
                  TextAt("//confirm_buy_dialog//item-name"));
        const size_t bought = Mark();
        Action("ok_buy_confirm", nullptr);
        // The pending purchase and its options are dropped as soon as the confirmation is sent,
        // not when the answer comes. That is what makes a second press harmless.
        EXPECT_EQ(nullptr, Menu()->Purchases().GetPendingBuy());
        EXPECT_EQ(0, Menu()->Purchases().GetBuyOptions().Count());
        // A second press has nothing left to send.
        Action("ok_buy_confirm", nullptr);
        // The message that switches the item on is sent after the server's answer, so by then a
        // purchase sent by the second press would be in the log too, and the count of 1 below
        // would catch it.
        ASSERT_TRUE(Run([&] { return !Sent(98, bought).empty(); }));
        std::vector<Read> buys = Sent(104, bought);
        ASSERT_EQ(1u, buys.size());
        EXPECT_EQ(c.itemId, buys[0].Int(0));
        EXPECT_EQ(c.kind, buys[0].Int(1));
        // An empty result from Ints could also mean an empty list, so the test also checks that
        // the element is left out when nothing was selected.
        EXPECT_EQ(!c.sentSelection.empty(), buys[0].Has(2));
        EXPECT_EQ(c.sentSelection, buys[0].Ints(2));
        // The answer switches the bought item on.
        std::vector<Read> on = Sent(98, bought);
        EXPECT_EQ(c.itemId, on[0].Int(0));
        EXPECT_EQ(1, on[0].Int(1));
        // The next case looks up its item in the shop list, so the test returns there and waits
        // for the entries again.
        Menu()->GetPageView()->Navigate(CTorvelString("shop_root"));
        ASSERT_NO_FATAL_FAILURE(OpenList("shop_root", false, 3));
    }
}

TEST_F(ShopDisplay, ErrorsOpenTheirDialogAndTooFewCoinsAsksForTheShopAgain)
{
    ShopOfThree();
    ASSERT_NO_FATAL_FAILURE(OpenList("shop_root", false, 3));
    // The text carries a colour code on purpose. The dialog must show the code as letters, which
    // is why the flag that turns codes off is checked as well as the text.
    server.shop.buyOptionsError = "$COLOR=0xFFFF0000Sold out";
    Action("buy_item", In(ItemWidget(11), "buy-button"));
    ASSERT_TRUE(Run([&] { return Page() == "generic_error_dialog"; })) << Page();
    CTextWidget* text = CTextWidget::Cast(Find("//generic_error_dialog//error-text"));
    EXPECT_EQ("$COLOR=0xFFFF0000Sold out", Narrow(text->GetText()));
    EXPECT_TRUE(text->GetTextFlags() & TE_TEXT_NO_COLOR_CODES) << "a server text shows as sent";
    EXPECT_EQ(nullptr, Menu()->Purchases().GetPendingBuy());

    // A negative code is the lack of coins: its own dialog, and the shop asked again.
    const size_t mark = Mark();
    // A negative value in the gift's answer leads to the dialog about coins, where the error above
    // opened the general one.
    server.shop.giftValue = -3;
    server.shop.giftError = "You need 20 more coins";
    CQuorPlayerListItem player;
    player.id = 77;
    player.name = CTorvelString("Ann");
    // Stands in for a row of a player list: the action reads the player through the row's user
    // data. That is a bare pointer, so the player must live as long as the widget is used.
    CExpandable playerItem;
    playerItem.SetUserData(reinterpret_cast<TorvelContext>(&player));
    Action("buy_player_gift", &playerItem);
    ASSERT_TRUE(Run([&] { return Page() == "generic_error_dialog_more_coins"; })) << Page();
    EXPECT_EQ("You need 20 more coins", TextAt("//generic_error_dialog_more_coins//error-text"));
    EXPECT_EQ(77, Sent(113, mark).at(0).Int(0));
    // The mark was taken before the gift was tried, so the one request counted here is the reload
    // that the error caused, not the one from opening the page.
    ASSERT_TRUE(Run([&] { return Sent(90, mark).size() == 1; }));
    EXPECT_EQ(nullptr, Menu()->Purchases().GetPendingGift());
    Capture("shop_error_more_coins.png");
}

TEST_F(ShopDisplay, APlayerGiftSendsTheChosenItemsForTheirTotal)
{
    ShopOfThree();
    // The gift price is set apart from the normal price of 10, so the total can only come out
    // right if the gift prices are used. This item has no display name and is listed under its
    // plain name.
    Server::ShopItem a = Item(21, "Cap", 10, 1);
    a.giftPrice = 15;
    Server::ShopItem b = Item(22, "cape", 10, 1);
    b.displayName = "Red cape";
    b.giftPrice = 40;
    server.shop.giftItems = {a, b};
    // This value is not negative, so the answer opens the selection dialog instead of an error.
    server.shop.giftValue = 77;
    CQuorPlayerListItem player;
    player.id = 77;
    player.name = CTorvelString("Ann");
    CExpandable playerItem;
    playerItem.SetUserData(reinterpret_cast<TorvelContext>(&player));
    Menu()->ShowPage(CTorvelString("startscreen_root"), 1);
    Action("buy_player_gift", &playerItem);
    ASSERT_TRUE(Run([&] { return Page() == "dialog_gift_list_selection"; })) << Page();
    CInfiniteList* list =
        CInfiniteList::Cast(Find("//dialog_gift_list_selection//selection_gift_list_content"));
    ASSERT_TRUE(Run([&] { return list->GetChildren().Count() == 2; }));
    EXPECT_EQ("Cap", TextOf(list->GetChildren().At(0), "item-name"));
    EXPECT_EQ("Red cape", TextOf(list->GetChildren().At(1), "item-name"));
    EXPECT_EQ("40", TextOf(list->GetChildren().At(1), "price-value"));
    // Both entries are selected, for a total of 15 + 40 = 55.
    for (int i = 0; i < list->GetChildren().Count(); ++i)
        Action("select_gift_list_item", In(list->GetChildren().At(i), "select-button"));
    Action("ok_gift_list_selection", nullptr);
    Menu()->GetPageView()->Navigate(CTorvelString("confirm_buy_player_gift_dialog"));
    Frames(2);
    EXPECT_EQ("55", TextAt("//confirm_buy_player_gift_dialog//value_price"));
    EXPECT_EQ("Ann", TextAt("//confirm_buy_player_gift_dialog//player-name"));
    // Taken just before the confirmation, so that only messages from the two presses below are
    // counted.
    const size_t mark = Mark();
    Action("ok_buy_player_gift_confirm", nullptr);
    EXPECT_EQ(nullptr, Menu()->Purchases().GetPendingGift());
    EXPECT_EQ(0, Menu()->Purchases().GetGiftOptions().Count());
    Action("ok_buy_player_gift_confirm", nullptr);
    ASSERT_TRUE(Run([&] { return !Sent(115, mark).empty(); }));
    // The wait above ends at the first message; these frames give a second one, from the repeated
    // press, time to arrive and be noticed.
    Frames(5);
    std::vector<Read> sent = Sent(115, mark);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(77, sent[0].Int(0));
    // All chosen items go out in one message, in the order of the list, with the receiver's id in
    // element 0.
    EXPECT_EQ((std::vector<int>{21, 22}), sent[0].Ints(2));
}

TEST_F(ShopDisplay, OwnItemsShowWhatTheirGroupTypeOffersAndSwitchOn)
{
    // One own item per group type, with an amount of 7200 s or pieces.
    const int types[] = {1, 2, 3, 4, 5, 9};
    // Item 31 + i belongs to group 100 + i, so the item's id tells its group type: 31 has type 1
    // and 36 has type 9. The state alternates, which leaves items 32, 34 and 36 switched on and
    // the others off.
    for (int i = 0; i < 6; ++i) {
        server.shop.mine.groups.push_back({100 + i, "group", types[i], 0, 1});
        Server::ShopItem item = Item(31 + i, "own", 10, 100 + i);
        item.amount = 7200;
        item.state = i % 2;
        item.refillPrice = 5;
        item.shortText = "short " + std::to_string(i);
        item.fullText = "full " + std::to_string(i);
        server.shop.mine.items.push_back(item);
    }
    // Makes the server's answer to a switch name item 32 as one to turn off. That item starts
    // switched on, so the change at the end can be seen.
    server.shop.otherItemOff = 32;
    server.shop.icons[0][33] = SquarePng(0xFFFF8800u);
    Menu()->ShowPage(CTorvelString("shop_my_items_root"), 1);
    // All six entries must be filled before the rows are compared, as the wait for a single one
    // could end too early.
    ASSERT_TRUE(Run([&] {
        int filled = 0;
        for (int i = 0; i < Menu()->Shop().GetMyItemWidgets().Size(); ++i)
            filled += Menu()->Shop().GetMyItemWidgets().GetAt(i).value->GetUserData() != 0;
        return filled >= 6;
    }));
    Frames(5);
    // Own items show their icons as the shop does.
    std::vector<int> asked;
    for (const Read& r : Sent(99))
        for (int id : r.Ints(0)) asked.push_back(id);
    std::sort(asked.begin(), asked.end());
    // All six icons are asked for, although the server only has the one for item 33.
    EXPECT_EQ((std::vector<int>{31, 32, 33, 34, 35, 36}), asked);
    EXPECT_TRUE(Run([&] {
        return CImageWidget::Cast(In(In(ItemWidget(33, true), "list_item_small"), "icon-item"))
            ->GetImage();
    })) << "the own item's icon never came";
    // What the six group types must show for the same amount of 7200: type 3 reads it as seconds
    // and says "2 hours", types 4 and 5 as pieces and say "x7200", and the others show nothing.
    struct Row {
        int id;
        const char* buttons; // e: enable, g: gift, b: buy, r: refill
        bool giftShown;
        const char* pieces;
        const char* info;
    } rows[] = {
        {31, "g", true, "", ""},
        {32, "eg", true, "", ""},
        {33, "gb", true, "", "2 hours"},
        {34, "egb", true, "x7200", "x7200"},
        {35, "egr", true, "x7200", "x7200"},
        {36, "egbr", false, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        CWidget* item = ItemWidget(row.id, true);
        ASSERT_NE(nullptr, item);
        CWidget* grid = In(In(item, "list_item_big"), "button-grid");
        // The letters are added in the fixed order e, g, b, r, so the string can be compared with
        // the table as a whole. A letter stands for a button that exists in the grid, whether it
        // is visible or not.
        std::string present;
        if (In(grid, "enable-item")) present += "e";
        if (In(grid, "gift-button")) present += "g";
        if (In(grid, "buy-button")) present += "b";
        if (In(grid, "refill-button")) present += "r";
        EXPECT_EQ(row.buttons, present);
        // Every row has the gift button, but for item 36 it is hidden, so its presence alone would
        // not be enough to check.
        EXPECT_EQ(row.giftShown, In(grid, "gift-button")->IsVisible());
        // The small row has its own switch, which must exist for the same items as the one in the
        // details panel.
        EXPECT_EQ(present.find('e') != std::string::npos,
                  In(In(item, "list_item_small"), "enable-item") != nullptr);
        EXPECT_EQ(row.pieces, TextOf(In(item, "list_item_small"), "value_pcs"));
        EXPECT_EQ(row.info, TextOf(In(item, "list_item_big"), "info_message"));
        // The opened row tells what the item is, and its switch has a label.
        EXPECT_EQ("short " + std::to_string(row.id - 31),
                  TextOf(In(item, "list_item_big"), "item_descshort"));
        EXPECT_EQ("full " + std::to_string(row.id - 31),
                  TextOf(In(item, "list_item_big"), "info_descfull"));
        CWidget* label = In(In(item, "list_item_big"), "enable_label");
        ASSERT_NE(nullptr, label);
        // The label is there for every item and is hidden where there is no switch for it to
        // describe.
        EXPECT_EQ(present.find('e') != std::string::npos, label->IsVisible());
        if (CToggleButton* toggle = CToggleButton::Cast(In(grid, "enable-item"))) {
            // The states were dealt out by position, so item 31 + i must show i % 2.
            EXPECT_EQ((row.id - 31) % 2, toggle->GetState());
        }
        if (CWidget* refill = In(grid, "refill-button")) {
            EXPECT_EQ("5", TextOf(refill, "refill_price"));
        }
    }
    Capture("shop_my_items.png");

    // Switching item 35 on sends its state; the answer also switches item 32 off.
    CToggleButton* toggle =
        CToggleButton::Cast(In(In(ItemWidget(35, true), "list_item_big"), "enable-item"));
    const size_t mark = Mark();
    // A tap would flip the switch before its action runs. Here the action is run alone, so the new
    // state is set first for the action to send.
    toggle->SetState(1);
    Action("enable_item", toggle);
    // The answer sets this flag, so after the wait the record and both faces can be checked.
    ASSERT_TRUE(Run([&] { return Menu()->GetItemsChanged(); }));
    std::vector<Read> sent = Sent(98, mark);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(35, sent[0].Int(0));
    EXPECT_EQ(1, sent[0].Int(1));
    // The stored record has to change with the widgets, or an entry filled again from it would
    // show the old state.
    EXPECT_EQ(1, Menu()
                     ->Shop()
                     .GetShopItemRecords()
                     .GetAt(Menu()->Shop().GetShopItemRecords().Find(35))
                     .value.state);
    // Each item has two switches, one on each face. The one that was not used must follow, and so
    // must both switches of item 32, which only the server's answer turned off.
    for (const char* part : {"list_item_small", "list_item_big"}) {
        EXPECT_EQ(
            1, CToggleButton::Cast(In(In(ItemWidget(35, true), part), "enable-item"))->GetState())
            << part;
        EXPECT_EQ(
            0, CToggleButton::Cast(In(In(ItemWidget(32, true), part), "enable-item"))->GetState())
            << part;
    }
}

TEST_F(ShopDisplay, TheOwnedItemsChainFetchesEveryBatchAndEndsOnAnEmptyOne)
{
    // The client asks for 100 items at a time. For 250 it asks at 0, 100 and 200 and stops after
    // the last 50. With the second batch empty it stops after asking at 100 and keeps the first
    // 100, although 250 were announced. With nothing owned it still asks once.
    struct Case {
        const char* name;
        int total;
        int emptyAt;
        std::vector<int> offsets;
        int owned;
    } cases[] = {
        {"250 in three batches", 250, -1, {0, 100, 200}, 250},
        {"an empty batch ends it", 250, 100, {0, 100}, 100},
        {"nothing owned", 0, -1, {0}, 0},
    };
    // The login's own chain ends first.
    ASSERT_TRUE(Run([&] { return Sent(94).size() == 1; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.shop.owned = {};
        // The last number is the group's item count and must match the items added below. With
        // nothing owned there is no group at all.
        if (c.total > 0) server.shop.owned.groups = {{5, "Fills", 4, 66, c.total}};
        for (int i = 0; i < c.total; ++i) {
            Server::ShopItem item = Item(1000 + i, "fill", 0, 5);
            item.state = 1;
            item.amount = 3;
            item.packId = 8;
            item.kind = 99;
            server.shop.owned.items.push_back(item);
        }
        server.shop.emptyOwnedBatchAt = c.emptyAt;
        const size_t mark = Mark();
        // This message starts the chain again without a new login.
        Menu()->GetSession()->SendPlayerState(513);
        ASSERT_TRUE(Run([&] { return Sent(94, mark).size() == 1; }));
        // A chain that went on too long, or ended twice, would send more messages in these frames,
        // and the checks on the offsets and the single closing message would find them.
        Frames(10);
        std::vector<int> offsets;
        for (const Read& r : Sent(96, mark)) {
            // A request carries the batch size in element 1 and the offset in element 2.
            EXPECT_EQ(512, r.Int(0));
            EXPECT_EQ(100, r.Int(1));
            offsets.push_back(static_cast<int>(r.Int(2)));
        }
        EXPECT_EQ(c.offsets, offsets);
        EXPECT_EQ(1u, Sent(94, mark).size());
        EXPECT_TRUE(Menu()->DataPacks().GetOwnedItemsComplete());
        CTorvelPtrArray* owned = app->GetOwnedItems();
        ASSERT_NE(nullptr, owned);
        ASSERT_EQ(c.owned, owned->count);
        if (c.owned > 0) {
            // The last item is the one to look at, since it shows that the batches were joined in
            // order: with 250 owned its id is 1000 + 249 = 1249, and with 100 it is 1099.
            const CQuorOwnedItem* last =
                static_cast<const CQuorOwnedItem*>(owned->items[c.owned - 1]);
            EXPECT_EQ(1, last->enabled);
            EXPECT_EQ(1000 + c.owned - 1, last->itemId);
            EXPECT_EQ(3, last->count);
            // The fields change their names on the way: the server's pack id becomes dataId, the
            // item's kind becomes groupType, the group's 66 becomes value and the group's type 4
            // becomes groupValue.
            EXPECT_EQ(8, last->dataId);
            EXPECT_EQ(66, last->value);
            EXPECT_EQ(99, last->groupType);
            EXPECT_EQ(4, last->groupValue);
        }
    }
}

TEST_F(ShopDisplay, DurationsAndRepliesForItemsNotLoaded)
{
    CQuorMenuState* menu = Menu();
    // The cases sit on both sides of the steps, and a duration is cut down to whole units: 7199 s
    // is one second short of two hours and reads "1 hour". A week is 7 * 86400 = 604800 s. A month
    // is a twelfth of 365 days, 31536000 / 12 = 2628000 s, so one second less than a year is still
    // "11 months".
    struct {
        int seconds;
        const char* text;
    } cases[] = {
        {-5, "Ended"},
        {0, "Ended"},
        {59, "Less than a minute"},
        {60, "1 minute"},
        {7199, "1 hour"},
        {7200, "2 hours"},
        {604799, "6 days"},
        {604800, "1 week"},
        {2628000, "1 month"},
        {31535999, "11 months"},
        {31536000, "Over a year"},
    };
    for (const auto& c : cases) {
        CTorvelString out;
        menu->Shop().FormatDuration(c.seconds, out);
        EXPECT_EQ(c.text, Narrow(out)) << c.seconds;
    }
    // Indexes the server names without a loaded entry change and record nothing.
    ShopOfThree();
    ASSERT_NO_FATAL_FAILURE(OpenList("shop_root", false, 3));
    const int recorded = menu->Shop().GetShopItemWidgets().Size();
    CQuorShopItemDataArray items;
    CQuorShopItemData stray;
    stray.id = 99;
    items.SetAt(0, stray);
    // Only three items are loaded, so 5000 lies far past the end. The second call uses the largest
    // int, where adding even 1 would overflow.
    menu->Shop().OnItemList(0, 5000, items);
    menu->Shop().OnItemList(0, 2147483647, items);
    EXPECT_EQ(recorded, menu->Shop().GetShopItemWidgets().Size());
    // The stray item's id must not have landed in any entry either, which the unchanged count
    // alone would not show.
    EXPECT_EQ(nullptr, ItemWidget(99));
}

// An item opened in either list shows its details panel once the change ends, and its row
// again once closed: neither face is left hidden with the other.
TEST_F(ShopDisplay, AnOpenedItemShowsItsDetailsAndAClosedOneItsRow)
{
    ShopOfThree();
    server.shop.mine.groups.push_back({100, "group", 1, 0, 1});
    server.shop.mine.items.push_back(Item(31, "own", 10, 100));
    struct Case {
        const char* page;
        bool mine;
        int id;
    } cases[] = {{"shop_root", false, 11}, {"shop_my_items_root", true, 31}};
    // Both lists use the same action, so each gets one item and the same check. The own item is of
    // group type 1, which has no switch in its row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_NO_FATAL_FAILURE(OpenList(c.page, c.mine, 1));
        CWidget* item = ItemWidget(c.id, c.mine);
        ASSERT_NE(nullptr, item);
        CWidget* big = In(item, "list_item_big");
        CWidget* small = In(item, "list_item_small");
        ASSERT_TRUE(big && small);
        if (!c.mine) {
            // The shop's refill button shows what its confirmation asks: here the price, as
            // the item has no refill price of its own.
            EXPECT_EQ("50", TextOf(In(big, "refill-button"), "refill_price"));
        }
        // The same action opens and closes, so its first run must open the item and the second
        // close it.
        for (bool open : {true, false}) {
            Action("expand_shop_item", item);
            EXPECT_TRUE(Run([&] {
                // Both faces are tested together: a moment when both are visible, or neither is,
                // does not end the wait.
                return big->IsVisible() == open && small->IsVisible() == !open;
            })) << (open ? "opened" : "closed");
        }
    }
}

TEST_F(ShopDisplay, TheLargeIconIsAskedFiveSecondsAfterTheLastSizeChangeAndFadesIn)
{
    ShopOfThree();
    server.shop.icons[1][11] = SquarePng(0xFF30A0F0u);
    ASSERT_NO_FATAL_FAILURE(OpenList("shop_root", false, 3));
    CWidget* item = ItemWidget(11);
    ASSERT_NE(nullptr, item);
    // Opening the list already asked for small icons with the same tag, so only messages whose
    // size element is 1 count as requests for the large one.
    auto largeAsked = [&](size_t from) {
        for (const Read& r : Sent(99, from))
            if (r.Int(1) == 1) return true;
        return false;
    };
    // The shop's delay counts the seconds its per-frame update is given: the test hands it
    // whole seconds at once, and the few frames between add only a little real time.
    const auto pass = [&](float seconds) {
        Menu()->Shop().UpdateShop(seconds);
        Frames(3);
    };
    const size_t mark = Mark();
    Action("shop_item_end_expand", item);
    // Three seconds is less than the delay of five, so nothing may be asked yet.
    pass(3.0f);
    EXPECT_FALSE(largeAsked(mark));
    // Another size change starts the delay again: 7 s after the first, 4 s after it.
    Action("shop_item_end_expand", item);
    pass(4.0f);
    EXPECT_FALSE(largeAsked(mark));
    // This makes 5.5 s since the last size change, so the request must go out now.
    pass(1.5f);
    ASSERT_TRUE(Run([&] { return largeAsked(mark); }));
    CImageWidget* large = CImageWidget::Cast(In(item, "large-icon-item"));
    ASSERT_TRUE(Run([&] { return large->GetImage() != nullptr; }));
    EXPECT_TRUE(large->IsVisible());
    // The top byte of the blend colour is its opacity. It must still be below 0xFF when the
    // picture first appears, or there would be no fade.
    EXPECT_LT(large->GetBlendColour() >> 24, 0xFFu) << "it starts clear";
    // The fade time runs down to 0, and the colour must then be plain opaque white, which leaves
    // the picture's own colours as they are.
    ASSERT_TRUE(Run([&] { return Menu()->Shop().GetIconFadeTime() == 0.0f; }));
    EXPECT_EQ(0xFFFFFFFFu, large->GetBlendColour());
    // Once shown, no second request; a tap on it hides it.
    const size_t shown = Mark();
    Action("shop_item_end_expand", item);
    // This is again past the full delay, so the missing request is due to the picture being loaded
    // and not to waiting too short a time.
    pass(5.5f);
    // A request that was sent after all gets time to reach the server before its absence is
    // checked.
    Frames(10);
    EXPECT_FALSE(largeAsked(shown));
    Action("shop_item_hide_large_icon", large);
    EXPECT_FALSE(large->IsVisible());
}

// Real taps: one opens an item, then the button inside it takes the next tap, which asks for
// the purchase's options, and the item stays open.
TEST_F(ShopDisplay, TheButtonsOfAnOpenedItemTakeTheirTaps)
{
    ShopOfThree();
    // The same item is tried with each button, and the kind in the request shows which button
    // really took the tap.
    const struct {
        const char* button;
        int kind;
    } cases[] = {{"buy-button", 0}, {"gift-button", 1}, {"refill-button", 258}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Opening the list anew in each round gives a closed item to start from, whatever the last
        // round's dialog left behind.
        ASSERT_NO_FATAL_FAILURE(OpenList("shop_root", false, 3));
        CWidget* item = ItemWidget(11);
        ASSERT_NE(nullptr, item);
        CWidget* big = In(item, "list_item_big");
        ASSERT_NO_FATAL_FAILURE(Tap(item));
        ASSERT_TRUE(Run([&] { return big->IsVisible(); })) << "the tap did not open the item";
        // The item is still growing when its panel becomes visible; the buttons must come to rest
        // before one is aimed at.
        Frames(40);
        // A new guest's join hint stands over the pages' lower right until the Quor button
        // opens them; these pages were opened without it.
        if (CBubble* hint = Menu()->GetJoinBubble()) hint->SetVisible(0);
        const size_t mark = Mark();
        ASSERT_NO_FATAL_FAILURE(Tap(In(big, c.button)));
        ASSERT_TRUE(Run([&] { return !Sent(102, mark).empty(); })) << "page " << Page();
        EXPECT_EQ(11, Sent(102, mark)[0].Int(0));
        EXPECT_EQ(c.kind, Sent(102, mark)[0].Int(1));
        // A gift asks the list to reload, which may already have rebuilt the item: look it
        // up again rather than trust the widget the tap was aimed at.
        CWidget* now = ItemWidget(11);
        // The panel pointer belongs to the old widget, so it may only be used if the item was not
        // rebuilt.
        if (now == item) {
            EXPECT_TRUE(big->IsVisible()) << "the item closed";
        }
        // The reply's dialog, before the shop is opened again.
        ASSERT_TRUE(Run([&] { return Page() != "shop_root"; }));
    }
}

// A purchase through its options dialog: the confirmation's buttons lead back to the shop,
// not to the emptied options.
TEST_F(ShopDisplay, TheConfirmationAfterTheOptionsLeadsBackToTheShop)
{
    ShopOfThree();
    // With at least one option the purchase goes through the selection dialog, which is the way
    // that this test is about.
    server.shop.buyOptions = {{7, "Red"}};
    for (const char* button : {"confirm_ok", "confirm_cancel"}) {
        SCOPED_TRACE(button);
        ASSERT_NO_FATAL_FAILURE(OpenList("shop_root", false, 3));
        Action("buy_item", In(ItemWidget(13), "buy-button"));
        ASSERT_TRUE(Run([&] { return Page() == "dialog_list_selection"; })) << Page();
        Frames(30);
        // OK is tapped with nothing picked, and that alone must lead on to the confirmation.
        ASSERT_NO_FATAL_FAILURE(Tap(Find("//dialog_list_selection//selection_ok")));
        ASSERT_TRUE(Run([&] { return Page() == "confirm_buy_dialog"; })) << Page();
        Frames(30);
        ASSERT_NO_FATAL_FAILURE(Tap(Find(std::string("//confirm_buy_dialog//") + button)));
        // This waits only until the dialog is left, so that a wrong destination is reported by
        // name in the check below and not as a wait that ran out.
        ASSERT_TRUE(Run([&] { return Page() != "confirm_buy_dialog"; }));
        Frames(10);
        EXPECT_EQ("shop_root", Page());
    }
}

// A real tap on an own item's check box in its row switches it and tells the lobby.
TEST_F(ShopDisplay, ATapOnAnOwnItemsCheckBoxSwitchesIt)
{
    // The group type lies outside those of the test on group types above; its items have a check
    // box in their row.
    server.shop.mine.groups.push_back({100, "group", 99, 0, 1});
    server.shop.mine.items.push_back(Item(31, "own", 10, 100));
    ASSERT_NO_FATAL_FAILURE(OpenList("shop_my_items_root", true, 1));
    CToggleButton* toggle =
        CToggleButton::Cast(In(In(ItemWidget(31, true), "list_item_small"), "enable-item"));
    ASSERT_NE(nullptr, toggle);
    // The test does not assume how the box starts, only that the tap changes it.
    const int before = toggle->GetState();
    const size_t mark = Mark();
    ASSERT_NO_FATAL_FAILURE(Tap(toggle));
    ASSERT_TRUE(Run([&] { return !Sent(98, mark).empty(); })) << "nothing sent";
    // Only the id is checked in the message; the box itself must have changed in the same step.
    EXPECT_EQ(31, Sent(98, mark)[0].Int(0));
    EXPECT_NE(before, toggle->GetState());
}
