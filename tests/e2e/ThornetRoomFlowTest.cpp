// The game room after an online match of the executable as built: the room chat opens on
// both screens, a message typed on one shows on the other, both asking for a rematch start a
// second match, whose chat the Quor button opens with both players' pictures, and the
// opponent leaving the room is said in the chat that stays.
#include "tests/e2e/ThornetE2eOnline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace thornet_e2e;

// The room chat: its send button's face and its exit button, both labelled.
bool ChatShown(const Shot& s)
{
    for (const char* b : {"chat_root/chat_send_button", "chat_root/chat_exit_button"}) {
        const Box box = BoxOf(b);
        double m[3];
        s.Mean(ThornetBoxAround({box.x0 + (box.x1 - box.x0) / 10, (box.y0 + box.y1) / 2}, 2), m);
        if (m[2] < 120) return false;
    }
    return true;
}

TEST(ThornetRoom, AfterAnOnlineMatchTheRoomChatCarriesAMessageAndARematchStartsASecondMatch)
{
    SKIP_WITHOUT_PRIVATE_TMP();
    const Layout l = ReadLayout();
    OnlinePair pair;
    Shot menus[2], boards[2];
    ASSERT_TRUE(pair.Start(l, menus, "room"));
    ASSERT_TRUE(pair.Meet(l, boards, "room"));
    Player* players[2] = {&pair.a, &pair.b};
    const std::vector<MatchEnd> ends = PlayByTaps({&pair.a, &pair.b}, l, {boards[0], boards[1]},
                                                  {"room_a_", "room_b_"}, {1, kSlowerOrders});
    ASSERT_TRUE(ends[0].result && ends[1].result) << "no result picture on both within the time\n"
                                                  << pair.lobby.Log();
    // Five seconds after the result the room chat opens on both.
    for (int i = 0; i < 2; ++i) {
        players[i]->Until("", 30s, ChatShown);
        ASSERT_TRUE(players[i]->Passed()) << "no room chat on player " << i;
        const Shot chat = WaitStill(*players[i], BoxOf("chat_root/chat_send_button"));
        SavePage(chat, i == 0 ? "room_chat" : "room_chat_other");
        EXPECT_GT(chat.Colours(BoxOf("chat_root/chat_title")), 4) << "the chat has no title";
        EXPECT_GT(chat.Colours(BoxOf("chat_root/send_text")), 4) << "Send is unlabelled";
        EXPECT_GT(chat.Colours(BoxOf("chat_root/exit_text")), 4) << "Exit is unlabelled";
    }
    // A's message reaches B's backlog.
    const Box backlog = BoxOf("chat_root/chat_backlog_panel");
    const Shot quiet = pair.b.Take();
    pair.a.Tap(At("chat_root/chat_textfield"));
    pair.a.Type("good match");
    WaitStill(pair.a, BoxOf("chat_root/chat_field"));
    pair.a.Tap(At("chat_root/chat_send_button"));
    EXPECT_TRUE(WaitChange(pair.b, quiet, backlog, 0.002, 20s)) << "B's backlog stayed empty";
    SavePage(WaitStill(pair.b, backlog), "room_chat_message");
    // Both ask for a rematch: its button is shown and labelled, and a second match starts.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Shot chat = players[i]->Take();
        const Box rematch = BoxOf("chat_root/rematch-button");
        EXPECT_GT(chat.Colours(rematch), 8) << "no labelled rematch button";
        players[i]->Tap(At("chat_root/rematch-button"));
        EXPECT_TRUE(WaitChange(*players[i], chat, rematch, 0.05))
            << "the rematch button did not show it was pressed";
        if (i == 0) SavePage(players[i]->Take(), "room_chat_rematch_asked");
    }
    Shot again[2];
    ASSERT_TRUE(pair.BothInMatch(l, again, "room_rematch")) << pair.lobby.Log();
    // The lobby started the room's match a second time.
    EXPECT_TRUE(WaitLines(pair.lobby, "match in room", 2)) << pair.lobby.Log();
    SavePage(again[0], "rematch_match");
    // A guest's Quor button in the room opens its chat over the second match: both pictures
    // in the column.
    const Box avatars = BoxOf("chat_root/chat_avatars_root");
    const int itemHeight = (avatars.y1 - avatars.y0) * 20 / 84;
    for (Player* p : players) {
        const Box first = {avatars.x0, avatars.y0, avatars.x1, avatars.y0 + itemHeight};
        const Box second = {avatars.x0, first.y1, avatars.x1, first.y1 + itemHeight};
        p->Tap(At("quor_button_root/quor_button"));
        const Shot chat = p->Until("", 20s, [&](const Shot& s) {
            return ChatShown(s) && s.Colours(first) > 8 && s.Colours(second) > 8;
        });
        EXPECT_TRUE(p->Passed()) << "no chat with both pictures over the second match";
        if (p == &pair.a) SavePage(WaitStill(*p, backlog), "room_chat_second_match");
    }
    // B leaves the room; A's chat says so and stays.
    const Shot before = WaitStill(pair.a, backlog);
    pair.b.Tap(At("chat_root/chat_exit_button"));
    EXPECT_TRUE(WaitChange(pair.a, before, backlog, 0.002, 20s)) << "A was not told B left";
    const Shot left = WaitStill(pair.a, backlog);
    SavePage(left, "room_chat_opponent_left");
    EXPECT_TRUE(ChatShown(left)) << "A's chat closed when B left";
    EXPECT_TRUE(pair.a.Running() && pair.b.Running());
}
} // namespace
