// The players page as a guest meets it, under an Xvfb of its own, with the built packs, the
// real session and the loopback test server: the lists' groups and batches while scrolling,
// searches, follows, blocks, the items' figures and report links. Frames go to PNG files in
// the test's scratch folder.
#include "tests/platform/frontend/players/PlayersDisplayFixture.h"

using namespace menu_fixture;
using namespace players_display;

// Opens the page through the real session, compares the requests the server received with what the
// list shows, then scrolls so that items are reused and checks each loaded one against its own
// record.
TEST_F(PlayersDisplay, TheGlobalListShowsItsGroupsAndLoadsBatchesWhileScrolling)
{
    // The avatar is handed to the server before the page opens, so it is already there when the
    // first item asks for it.
    const std::string avatar = SquarePng(0xff20c040);
    ASSERT_FALSE(avatar.empty());
    server.SetAvatar(kFirstListedId, avatar);
    ASSERT_NO_FATAL_FAILURE(OpenPlayers());
    CQuorMenuState* menu = Menu();
    EXPECT_EQ(CQuorPlayersRoom::kModeGlobal, menu->Players().GetListMode());
    // The server keeps the requests in order of arrival, so the first two can be told apart by
    // field 1: -1 asks for the groups, 0 or more is the list position a batch starts at.
    const std::vector<std::string> requests = server.ReceivedOf(kTagPlayerList);
    ASSERT_GE(requests.size(), 2u);
    // The group request first, then the batch the list asked for.
    EXPECT_EQ(-1, IntOf(CLobbyServer::FieldsOf(requests[0]), 1));
    EXPECT_EQ(0, IntOf(CLobbyServer::FieldsOf(requests[1]), 1));
    CInfiniteList* list = List(0);
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->GetDrawEnabled());
    // The count is 80 + 1 = 81 although later batches are still to be requested: the list is sized
    // for the full group at once. The fixture puts its players in group 1, "Everyone", so only
    // that header is counted.
    EXPECT_EQ(kListedPlayers + 1, list->GetItemCount()) << "one header and the players";
    CWidget* header = list->FindChild(CTorvelString("group"), 1);
    EXPECT_EQ("Everyone", TextIn(header, "label"));
    CWidget* page = menu->Find("//players_root//global_page");
    EXPECT_FALSE(In(page, "loading")->IsVisible());
    EXPECT_FALSE(In(page, "no_results")->IsVisible());

    // The first player's figures and avatar.
    CWidget* first = Item(0, 0);
    // The small and the big part of an item both hold a "player_name", so the part is looked up
    // first and the name within it.
    EXPECT_EQ("Player0", TextIn(In(first, "list_item_small"), "player_name"));
    // The two figures are followers and followers2. Player i has i and 7, which gives "0/7" for
    // Player0.
    EXPECT_EQ("0/7", TextIn(first, "player_followers"));
    EXPECT_EQ("Town0", TextIn(first, "player_location"));
    CImageWidget* picture = CImageWidget::Cast(In(first, "player_avatar"));
    ASSERT_NE(nullptr, picture);
    // The cache name ends in the player's id, here 5000. Both pictures of the item must show this
    // one surface and not a copy each, which is why pointers are compared.
    CTorvelSurface* cached =
        app->GetResourceManager().FindSurface(CTorvelString("player_avatar_icon_5000"));
    ASSERT_NE(nullptr, cached) << "the avatar was decoded and cached";
    EXPECT_EQ(cached, picture->GetImage());
    EXPECT_EQ(cached, CImageWidget::Cast(In(first, "player_avatar_small"))->GetImage());
    // Gives back the surface obtained by the lookup above. It comes last because the pointer is
    // still compared in the lines before.
    app->GetResourceManager().ReleaseSurface(&cached);
    Capture("players_global.png");

    // Scrolling far down recycles items; every item then reports its own player.
    const size_t before = server.ReceivedOf(kTagPlayerList).size();
    // Twelve steps of one view height each, with frames between them so that the list can drop and
    // load items on the way instead of jumping straight to the end.
    for (int step = 0; step < 12; ++step) {
        list->ScrollTo(0, list->GetScrollY() + list->GetHeight(), 0.0f);
        Frames(5);
    }
    Settle();
    const std::vector<std::string> later = server.ReceivedOf(kTagPlayerList);
    ASSERT_GT(later.size(), before) << "batches were asked for while scrolling";
    EXPECT_GT(IntOf(CLobbyServer::FieldsOf(later.back()), 1), 0);
    CQuorItemWidgetMap& items = menu->Players().GetPlayerItems(0);
    ASSERT_GT(items.Size(), 0);
    EXPECT_GT(items.GetAt(0).key, 0) << "the first players were dropped";
    CWebButton* pattern = CWebButton::Cast(In(list->GetItemTemplate(), "button-report"));
    ASSERT_NE(nullptr, pattern);
    int checked = 0;
    // The map's key is the player's position in the list and the ids run on from 5000, so the item
    // under key 40 must hold the record with id 5040. A reused item that kept its old record would
    // fail here.
    for (int i = 0; i < items.Size(); ++i) {
        CWidget* item = items.GetAt(i).value;
        const CQuorPlayerListItem* record = Record(item);
        // An item may be loaded before its record has arrived. Such items are skipped, and the
        // count after the loop makes sure that enough others were really compared.
        if (!record) continue;
        EXPECT_EQ(kFirstListedId + items.GetAt(i).key, record->id);
        // The item template keeps the text PLAYER_ID, nine characters long, in its address. The
        // expected address is made from it with the record's id, so a reused item that still
        // carries its former player's link is found. The template must hold the placeholder, as
        // replace throws when find returns npos.
        std::string url = Narrow(pattern->GetURL());
        url.replace(url.find("PLAYER_ID"), 9, std::to_string(record->id));
        EXPECT_EQ(url, Narrow(CWebButton::Cast(In(item, "button-report"))->GetURL()));
        ++checked;
    }
    EXPECT_GT(checked, 10);
    Capture("players_scrolled.png");
}

// A resize builds the widget tree anew, while the list mode belongs to the players room and has to
// outlive it. Widgets are therefore looked up again after the resize and no earlier pointer is
// used.
TEST_F(PlayersDisplay, AResizeOnThePlayersPageKeepsTheFollowListMode)
{
    ASSERT_NO_FATAL_FAILURE(OpenPlayers());
    CQuorMenuState* menu = Menu();
    // Two steps are needed to reach the follow list: the page view moves to its page, and the
    // action after it switches the list mode.
    CPageView::Cast(menu->Find("//players_root//players_content_root"))
        ->Navigate(CTorvelString("follow_page"));
    Handlers("show_follow_items", nullptr);
    ASSERT_EQ(CQuorPlayersRoom::kModeFollow, menu->Players().GetListMode());
    EXPECT_EQ(1, menu->OnResize(800, 480));
    Settle();
    EXPECT_EQ("players_root", Page());
    EXPECT_EQ(CQuorPlayersRoom::kModeFollow, menu->Players().GetListMode());
    EXPECT_NE(nullptr, menu->Find("//players_root//global_page")) << "the new tree is built";
}

// Each resize rebuilds the shown page. The test makes sure that this adds nothing to the way back:
// after two rebuilds a single tap on the back button must still lead to the start page, with the
// login kept.
TEST_F(PlayersDisplay, BackAfterTwoResizesReturnsToThePageBeforeAndNotToTheLogin)
{
    // The way a player comes: the Quor button's start page, then the players.
    Menu()->ShowPage(CTorvelString("startscreen_root"), 1);
    Settle();
    // Remembered and checked before the players page opens, so that the comparison at the end
    // cannot pass merely because the start page was not shown in the first place.
    const std::string before = Page();
    ASSERT_EQ("startscreen_root", before);
    ASSERT_NO_FATAL_FAILURE(OpenPlayers());
    CQuorMenuState* menu = Menu();
    EXPECT_EQ(1, menu->OnResize(480, 800));
    Settle();
    EXPECT_EQ(1, menu->OnResize(800, 480));
    Settle();
    ASSERT_EQ("players_root", Page());
    ASSERT_NO_FATAL_FAILURE(Tap(menu->Find("//players_root//players_back")));
    Settle();
    EXPECT_EQ(before, Page());
    EXPECT_TRUE(menu->Login().IsLoggedIn());
}

// Writes figures straight into a loaded item's record and refills the item, so the percentages are
// tested without a reply from the server.
TEST_F(PlayersDisplay, ResultFiguresAreCutPercentagesOfAllGames)
{
    ASSERT_NO_FATAL_FAILURE(OpenPlayers());
    CWidget* item = Item(0, 0);
    ASSERT_NE(nullptr, Record(item));
    // Percentages are cut, not rounded, and need not add up to 100: 2 wins of 3 games are 66.6,
    // shown as 66, and 1 tie is 33. No games at all give 0 and must not divide by zero. In the
    // last case the total is 4294967295, more than a signed 32-bit int holds, so the sum and the
    // product with 100 need a wider type; 49.99 is cut to 49.
    const struct {
        int wins, ties, losses;
        const char* percents[3];
    } cases[] = {
        {2, 1, 0, {"66", "33", "0"}},
        {0, 0, 0, {"0", "0", "0"}},
        {1, 1, 1, {"33", "33", "33"}},
        {2147483647, 2147483647, 1, {"49", "49", "0"}},
    };
    for (const auto& c : cases) {
        // The item's user data points at the record that FillPlayerItem reads, so a change made
        // here shows up once the item is filled again.
        CQuorPlayerListItem* record = reinterpret_cast<CQuorPlayerListItem*>(item->GetUserData());
        record->wins = c.wins;
        record->ties = c.ties;
        record->losses = c.losses;
        Menu()->Players().FillPlayerItem(item);
        EXPECT_EQ(std::to_string(c.wins), TextIn(item, "player_wins"));
        EXPECT_EQ(c.percents[0], TextIn(item, "player_wins_percent")) << c.wins;
        EXPECT_EQ(c.percents[1], TextIn(item, "my_ties_percent")) << c.wins;
        EXPECT_EQ(c.percents[2], TextIn(item, "my_losses_percent")) << c.wins;
    }
}

// Goes through one session in order: an empty search, a search with hits, follows from the global
// list, then unfollow and block from the follow list. Each part starts from the state the one
// before it left.
TEST_F(PlayersDisplay, ASearchWithoutPlayersShowsNoResultsAndTheFollowListOnlyFollowed)
{
    ASSERT_NO_FATAL_FAILURE(OpenPlayers());
    CQuorMenuState* menu = Menu();
    CTextWidget* field = CTextWidget::Cast(menu->Find("//players_root//search_text"));
    ASSERT_NE(nullptr, field);
    field->SetText(CTorvelString("nobody"));
    Handlers("filter_players", nullptr);
    CWidget* page = menu->Find("//players_root//global_page");
    // Checked right after the action and before a frame runs, so this is the state while the reply
    // is still awaited. The wait below then sees "loading" give way to "no_results".
    EXPECT_TRUE(In(page, "loading")->IsVisible());
    EXPECT_FALSE(List(0)->GetDrawEnabled()) << "a new search hides the old list";
    ASSERT_TRUE(Run([&] { return In(page, "no_results")->IsVisible(); }));
    EXPECT_FALSE(In(page, "loading")->IsVisible());
    EXPECT_EQ("nobody", Narrow(menu->Players().GetPlayerSearch()));
    Capture("players_no_results.png");

    // A search text finds the names holding it.
    field->SetText(CTorvelString("player7"));
    Handlers("filter_players", nullptr);
    ASSERT_TRUE(Run([&] { return Record(Item(0, 0)) != nullptr; }));
    // The search text is in lower case and still finds "Player7", so case is ignored.
    EXPECT_EQ("Player7", Narrow(Record(Item(0, 0))->name));
    // Player7 and Player70 to Player79 are 11 players, and the header makes 12. Names such as
    // Player17 do not hold the text.
    EXPECT_EQ(12, List(0)->GetItemCount()) << "Player7 and Player70-79 under one header";

    // Follow two players from the global list, then the follow list shows just them.
    Handlers("show_playerlist_items", nullptr);
    EXPECT_TRUE(Narrow(field->GetText()).empty()) << "switching lists empties the search";
    // Waits for index 3, the higher of the two positions used below, so that both items have their
    // records.
    ASSERT_TRUE(Run([&] { return Record(Item(0, 3)) != nullptr; }));
    Settle();
    // Empties the toast queue, so that the count of two further down covers just the two follows.
    Toasts();
    for (int index : {1, 3}) {
        CWidget* item = Item(0, index);
        EXPECT_TRUE(In(item, "button_follow")->IsVisible());
        Handlers("follow", In(item, "button_follow"));
        // The buttons change with the action itself, before a frame has run. What the server made
        // of it is checked after Settle.
        EXPECT_FALSE(In(item, "button_follow")->IsVisible());
        EXPECT_TRUE(In(item, "button_unfollow")->IsVisible());
        EXPECT_TRUE(In(item, "button_gift")->IsVisible());
    }
    Settle();
    EXPECT_TRUE(server.Follows(Session()->GetOwnPlayerId(), kFirstListedId + 1));
    EXPECT_TRUE(server.Follows(Session()->GetOwnPlayerId(), kFirstListedId + 3));
    const std::vector<CQuorToastNotification::Entry> toasts = Toasts();
    ASSERT_EQ(2u, toasts.size());
    EXPECT_EQ(Formatted(38, "Player1"), Narrow(toasts[0].text));
    EXPECT_EQ(Formatted(38, "Player3"), Narrow(toasts[1].text));

    // As the follow tab does: its page, then its list.
    CPageView::Cast(menu->Find("//players_root//players_content_root"))
        ->Navigate(CTorvelString("follow_page"));
    Handlers("show_follow_items", nullptr);
    EXPECT_EQ(CQuorPlayersRoom::kModeFollow, menu->Players().GetListMode());
    // The follow list counts its positions from 0 on its own: the players at 1 and 3 of the global
    // list are at 0 and 1 here. Index 1 is awaited because it is the last one needed.
    ASSERT_TRUE(Run([&] { return Record(Item(1, 1)) != nullptr; }));
    // One header and the two followed players.
    EXPECT_EQ(3, List(1)->GetItemCount());
    EXPECT_EQ(kFirstListedId + 1, Record(Item(1, 0))->id);
    EXPECT_EQ(kFirstListedId + 3, Record(Item(1, 1))->id);
    EXPECT_EQ(0, List(0)->GetItemCount()) << "the global list stays reset";
    EXPECT_TRUE(In(Item(1, 0), "button_unfollow")->IsVisible());

    // Unfollow and block from the follow list.
    CWidget* item = Item(1, 0);
    // The unfollowed player's item stays loaded with its record, so the block below can act on the
    // same item and still name Player1 in its toast.
    Handlers("unfollow", In(item, "button_unfollow"));
    CToggleButton* block = CToggleButton::Cast(In(item, "button_block"));
    ASSERT_NE(nullptr, block);
    // The toggle is set before the action runs, so the handler meets it already switched on.
    block->SetState(1);
    EXPECT_EQ(1, Handlers("block", block));
    Settle();
    EXPECT_FALSE(server.Follows(Session()->GetOwnPlayerId(), kFirstListedId + 1));
    EXPECT_TRUE(server.Blocks(Session()->GetOwnPlayerId(), kFirstListedId + 1));
    const std::vector<CQuorToastNotification::Entry> more = Toasts();
    ASSERT_EQ(2u, more.size());
    EXPECT_EQ(Formatted(39, "Player1"), Narrow(more[0].text));
    EXPECT_EQ(Formatted(40, "Player1"), Narrow(more[1].text));
    // The action returns 1 when it was carried out and 0 when it was refused. This sender sits in
    // a valid item but is no toggle button.
    EXPECT_EQ(0, Handlers("block", In(item, "button_unfollow"))) << "not a toggle";

    // A dropped follow item keeps its state.
    Handlers("unload_follow_item", item);
    EXPECT_EQ(nullptr, Record(item));
    EXPECT_TRUE(item->IsEnabled());
    // The sender is a proper toggle this time; the action is refused because its item no longer
    // has a record to tell which player is meant.
    EXPECT_EQ(0, Handlers("block", block)) << "an item without a record";
}

// Calls the reply handler directly with values the test server would not send, then compares the
// item map, the item count and the surface cache with their state before.
TEST_F(PlayersDisplay, RepliesForItemsNotLoadedAndTheOwnPlayerChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(OpenPlayers());
    CQuorMenuState* menu = Menu();
    const int loaded = menu->Players().GetPlayerItems(0).Size();
    CQuorPlayerListItem stranger;
    stranger.id = 77;
    stranger.name = CTorvelString("Stranger");
    // With a record, the second argument is a position in the list: one far past the end and one
    // below zero, neither with a loaded item.
    menu->Players().OnPlayerListReply(0, 100000, 80, nullptr, &stranger, nullptr, 0);
    menu->Players().OnPlayerListReply(0, -5, 80, nullptr, &stranger, nullptr, 0);
    const std::string bytes = SquarePng(0xffff0000);
    // With picture bytes, the second argument is a player's id instead. Player 77 has no item, so
    // the picture must not be cached either. The next call names a listed player but brings no
    // bytes.
    menu->Players().OnPlayerListReply(0, 77, 0, nullptr, nullptr, bytes.data(), (int)bytes.size());
    menu->Players().OnPlayerListReply(0, kFirstListedId + 2, 0, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(loaded, menu->Players().GetPlayerItems(0).Size()) << "no entry was made";
    EXPECT_EQ(kListedPlayers + 1, List(0)->GetItemCount()) << "an empty avatar empties nothing";
    CTorvelSurface* none =
        app->GetResourceManager().FindSurface(CTorvelString("player_avatar_icon_77"));
    EXPECT_EQ(nullptr, none);

    // Hostile texts from the server are shown as typed.
    CQuorPlayerListItem hostile = *Record(Item(0, 0));
    hostile.name = CTorvelString("$COLOR=0xff0000%s%d%n");
    // Position 0 is loaded, so this reply does replace the record and fills the item again, which
    // the stray replies above must not do.
    menu->Players().OnPlayerListReply(0, 0, 80, nullptr, &hostile, nullptr, 0);
    CTextWidget* name = CTextWidget::Cast(In(In(Item(0, 0), "list_item_big"), "player_name"));
    // The colour code and the percent signs must come through letter by letter. The flag checked
    // next is what keeps the widget from reading the colour code.
    EXPECT_EQ("$COLOR=0xff0000%s%d%n", Narrow(name->GetText()));
    EXPECT_TRUE(name->GetTextFlags() & TE_TEXT_NO_COLOR_CODES);
    Toasts();
    Handlers("follow", In(Item(0, 0), "button_follow"));
    const std::vector<CQuorToastNotification::Entry> toasts = Toasts();
    ASSERT_EQ(1u, toasts.size());
    // The name goes into the message as an argument and not as the pattern, so its percent signs
    // stand for nothing.
    EXPECT_EQ(Formatted(38, "$COLOR=0xff0000%s%d%n"), Narrow(toasts[0].text));

    // Following oneself sends nothing.
    Settle();
    const int follows = server.Received(kTagFollow);
    // The player's own id is written into a listed item's record, so the ordinary follow button
    // can be used to follow oneself.
    CQuorPlayerListItem* own = reinterpret_cast<CQuorPlayerListItem*>(Item(0, 1)->GetUserData());
    own->id = Session()->GetOwnPlayerId();
    Handlers("follow", In(Item(0, 1), "button_follow"));
    Settle();
    EXPECT_EQ(follows, server.Received(kTagFollow));
}

// Only one item is open at a time. Opening one below it closes the upper one, which moves the
// lower item up while the list is scrolling, so the scroll target must already allow for the
// height that goes away.
TEST_F(PlayersDisplay, ExpandingBelowAnOpenItemScrollsByTheHeightTheUpperOneLost)
{
    ASSERT_NO_FATAL_FAILURE(OpenPlayers());
    CQuorMenuState* menu = Menu();
    CInfiniteList* list = List(0);
    CExpandable* upper = CExpandable::Cast(Item(0, 1));
    ASSERT_NE(nullptr, upper);
    Handlers("expand_list_item", upper);
    EXPECT_EQ(upper, menu->Players().GetExpandedItem());
    EXPECT_EQ(1, upper->GetState());
    // One second of menu time lets the change of height finish, so that the parts and the heights
    // are read in their final state.
    menu->Update(1.0f);
    EXPECT_TRUE(In(upper, "list_item_big")->IsVisible());
    EXPECT_FALSE(In(upper, "list_item_small")->IsVisible());

    // An item below the view: the upper one closes and the scroll target is corrected.
    CExpandable* lower = nullptr;
    // Looks for a loaded item whose top lies below the visible part, since only then does the list
    // have to scroll to show it. Positions that are not loaded give null and are passed over.
    for (int i = 2; i < 40 && !lower; ++i) {
        CExpandable* item = CExpandable::Cast(Item(0, i));
        if (item && item->GetRect().top > list->GetScrollY() + list->GetHeight()) lower = item;
    }
    ASSERT_NE(nullptr, lower);
    // Taken before the action, while the upper item is still open: its closed height minus its
    // present one is negative. With heights of 60 and 200, for instance, everything below moves by
    // -140.
    const int shift = upper->GetStateHeight(0) - upper->GetCurrentHeight();
    const int y = lower->GetRect().top;
    const int h = lower->GetStateHeight(1);
    Handlers("expand_list_item", lower);
    EXPECT_EQ(0, upper->GetState());
    EXPECT_EQ(lower, menu->Players().GetExpandedItem());
    menu->Update(1.0f);
    // The opened lower item ends at the bottom of the view. With a shift of -140, a top of 1000,
    // an open height of 200, a view of 600 and no border, the target is -140 + 1000 + 200 - 600 =
    // 460. Without the shift the list would stop 140 too far down.
    EXPECT_EQ(shift + y + h - list->GetHeight() - list->GetBorder(3), list->GetScrollY());
    EXPECT_TRUE(In(lower, "list_item_big")->IsVisible());
    EXPECT_TRUE(In(upper, "list_item_small")->IsVisible());

    // Details go 1 -> 2 -> 1; the extra buttons show in state 2 only.
    Handlers("player_details", In(lower, "button_more"));
    EXPECT_EQ(2, lower->GetState());
    menu->Update(1.0f);
    Handlers("player_details", In(lower, "button_more"));
    EXPECT_EQ(1, lower->GetState());
    // No sender is given, so the action works on the item that is open at the moment, and moves it
    // from state 1 to 2 as the details button does.
    EXPECT_EQ(1, Handlers("expand_nastybuttons", nullptr));
    EXPECT_EQ(2, lower->GetState());
    EXPECT_TRUE(In(lower, "playerlist-item-nasty-buttons")->IsVisible());
    menu->Update(1.0f);
    Capture("players_expanded.png");
    Handlers("expand_nastybuttons", nullptr);
    // The extra buttons show as soon as the item opens to state 2, but their hiding is checked
    // only after the closing has had time to run.
    menu->Update(1.0f);
    EXPECT_FALSE(In(lower, "playerlist-item-nasty-buttons")->IsVisible());

    // A dropped global item is forgotten, loses its record and is disabled.
    Handlers("unload_playerlist_item", lower);
    EXPECT_EQ(nullptr, menu->Players().GetExpandedItem());
    EXPECT_EQ(nullptr, Record(lower));
    EXPECT_FALSE(lower->IsEnabled());
    for (int i = 0; i < menu->Players().GetPlayerItems(0).Size(); ++i)
        EXPECT_NE(lower, menu->Players().GetPlayerItems(0).GetAt(i).value);
}

// Runs a table of views against one login: each row gives the server its scores, opens a view, and
// compares the texts shown there with the expected ones.
TEST_F(PlayersWithPeer, TheServersScoresReachEveryViewThatAskedForThem)
{
    CQuorMenuState* menu = Menu();
    auto itemOf = [&](int follow, int id) -> CWidget* {
        // Searches the loaded items by id and not by position, and returns null for a player whose
        // item is not loaded.
        CQuorItemWidgetMap& items = menu->Players().GetPlayerItems(follow);
        for (int i = 0; i < items.Size(); ++i)
            if (Record(items.GetAt(i).value) && Record(items.GetAt(i).value)->id == id)
                return items.GetAt(i).value;
        return nullptr;
    };
    // A player's score in both parts of its item, then its results and their percentages.
    auto figures = [&](int follow, int id) {
        CWidget* item = itemOf(follow, id);
        std::vector<std::string> out;
        // Gives eight texts in a fixed order: the score from the small and the big part, then
        // wins, ties and losses, then their percentages. The expected lists in the table follow
        // the same order.
        for (const char* part : {"list_item_small", "list_item_big"})
            out.push_back(TextIn(In(item, part), "player_score"));
        for (const char* name : {"player_wins", "my_ties", "my_losses", "player_wins_percent",
                                 "my_ties_percent", "my_losses_percent"})
            out.push_back(TextIn(item, name));
        return out;
    };
    // A challenge of score 1250 arrives while the page is shown.
    auto challengeOn = [&](const char* page) {
        menu->ShowPage(CTorvelString(page), 1);
        // Field 1 is the challenger's id, 4242, the same id the table gives a score of 4321, and
        // field 5 is the score sent along with the challenge. The two differ so that the text
        // shown tells which one was used.
        server.SendRaw(CLobbyMessage()
                           .Int(0, 0)
                           .Int(1, 4242)
                           .Str(2, "Carol")
                           .Str(3, "")
                           .Int(4, 3)
                           .Int(5, 1250)
                           .Message(kTagChallenge));
        Settle();
    };
    auto challengeScore = [&] {
        return std::vector<std::string>{TextIn(menu->Find("//challenge_received"), "player_score")};
    };
    auto enterRoomWithPeer = [&] {
        ASSERT_NO_FATAL_FAILURE(OpenPlayers());
        // The peer saw the server's earlier challenges too.
        const int challenges = peer->rec.Count("challenge ");
        // The challenge is sent from the front end's list and answered by the peer. The wait is
        // for more challenges than were counted just before, since the earlier ones would satisfy
        // a plain check at once.
        Handlers("send_challenge", In(itemOf(0, peerId), "button_challenge"));
        // Pump and not Run, because the peer's connection is served only there; with Run alone the
        // challenge would not reach it.
        ASSERT_TRUE(Pump([&] { return peer->rec.Count("challenge ") > challenges; }))
            << peer->rec.All();
        peer->session->AnswerChallenge(Session()->GetOwnPlayerId(), 1, CTorvelString());
        ASSERT_TRUE(Pump([&] { return menu->IsInRoom() && Page() == "chat_root"; })) << Page();
        menu->SetMenuOpen(1);
        Settle();
    };
    // The chat card as it opens on the peer's avatar.
    auto card = [&] {
        CWidget* list = menu->Find("//chat_root//chat_avatars_root//avatar_list");
        CWidget* avatar = nullptr;
        for (int i = 0; list && i < list->GetChildren().Count(); ++i)
            if (const CQuorPlayerListItem* r = Record(list->GetChildren().At(i)))
                if (r->id == peerId) avatar = In(list->GetChildren().At(i), "avatar_button");
        // A missing avatar is returned as a text, so that it turns up in the comparison instead of
        // leading to a null sender.
        if (!avatar) return std::vector<std::string>{"no avatar"};
        Handlers("expand_chat_item", avatar);
        CWidget* expanded = menu->Find("//chat_root//chat_expand_item");
        return std::vector<std::string>{TextIn(expanded, "player_score"),
                                        TextIn(expanded, "player_rank")};
    };
    using Scores = std::vector<CLobbyServer::PlayerScores>;
    // Where a player has several scores the first is shown: 42 of {42, 9}. Percentages are cut as
    // before: player 5003 has 3 wins, 1 tie and 2 losses, so 50, 16 and 33 of 6 games. A player
    // without scores must show an empty text.
    const struct {
        const char* what;
        Scores scores;
        std::function<void()> show;
        std::function<std::vector<std::string>()> shown;
        std::vector<std::string> expected;
    } rows[] = {
        {"a global item",
         {{kFirstListedId + 3, {42, 9}}, {kFirstListedId + 4, {}}},
         [&] { ASSERT_NO_FATAL_FAILURE(OpenPlayers()); },
         [&] { return figures(0, kFirstListedId + 3); },
         {"42", "42", "3", "1", "2", "50", "16", "33"}},
        {"a global item without scores",
         {{kFirstListedId + 4, {}}},
         [&] { ASSERT_NO_FATAL_FAILURE(OpenPlayers()); },
         [&] { return figures(0, kFirstListedId + 4); },
         {"", "", "4", "1", "2", "57", "14", "28"}},
        {"recycled items",
         {{kFirstListedId, {11}}, {kFirstListedId + 1, {12}}},
         [&] {
             ASSERT_NO_FATAL_FAILURE(OpenPlayers());
             // Scrolls the two players with scores out of the view, so that their items are reused
             // for players who have none.
             for (int step = 0; step < 12; ++step) {
                 List(0)->ScrollTo(0, List(0)->GetScrollY() + List(0)->GetHeight(), 0.0f);
                 Frames(5);
             }
             Settle();
         },
         // Every loaded item's score that is not its own player's.
         [&] {
             std::vector<std::string> wrong;
             CQuorItemWidgetMap& items = menu->Players().GetPlayerItems(0);
             for (int i = 0; i < items.Size(); ++i) {
                 CWidget* item = items.GetAt(i).value;
                 const std::string score = TextIn(In(item, "list_item_small"), "player_score");
                 // Only 5000 and 5001 have scores in this row, so a text in an item with a higher
                 // id was left over from its former player. The id is listed with it to make a
                 // failure readable, and an empty list is the expected result.
                 if (Record(item) && Record(item)->id > kFirstListedId + 1 && !score.empty())
                     wrong.push_back(std::to_string(Record(item)->id) + ":" + score);
             }
             return wrong;
         },
         {}},
        {"a follow item",
         {{kFirstListedId + 5, {77}}},
         [&] {
             ASSERT_NO_FATAL_FAILURE(OpenPlayers());
             Handlers("follow", In(itemOf(0, kFirstListedId + 5), "button_follow"));
             Settle();
             CPageView::Cast(menu->Find("//players_root//players_content_root"))
                 ->Navigate(CTorvelString("follow_page"));
             Handlers("show_follow_items", nullptr);
             // The follow list loads on its own, so the wait is for the player's item there and
             // not for the one in the global list.
             ASSERT_TRUE(Run([&] { return itemOf(1, kFirstListedId + 5) != nullptr; }));
             Settle();
         },
         [&] { return figures(1, kFirstListedId + 5); },
         {"77", "77", "5", "1", "2", "62", "12", "25"}},
        {"the received challenge's page",
         {{4242, {4321}}},
         [&] { challengeOn("challenge_received"); },
         challengeScore,
         {"4321"}},
        {"a received challenge while its page is not shown",
         {{4242, {4321}}},
         [&] { challengeOn("players_root"); },
         challengeScore,
         {"1250"}},
        {"the chat's player card", {{peerId, {555}}}, enterRoomWithPeer, card, {"555", "2"}},
    };
    server.shop.scoreNames = {"Spring Cup", "Summer Cup"};
    // The rows share one session and run in order. The chat row comes last because it takes both
    // players into a room and away from the players page.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Set before the view opens, since the view asks for the scores while it loads.
        server.shop.scores = row.scores;
        row.show();
        // A failed ASSERT inside a lambda leaves only that lambda, so the test has to stop here
        // itself before it reads a view that did not open.
        if (HasFatalFailure()) return;
        EXPECT_EQ(row.expected, row.shown());
    }
    Frames(60); // the card has opened
    Capture("players_chat_card_score.png");
}
