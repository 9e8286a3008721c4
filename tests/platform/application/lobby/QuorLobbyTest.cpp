// The lobby player list as the session fills it.
#include <gtest/gtest.h>

#include "platform/application/lobby/QuorLobby.h"

namespace {

// The second and third texts and the flag are the same for every item;
// SetCopiesTheItemAndKeepsTheRest compares against these values.
CQuorLobbyPlayerItem Item(int id, const char16_t* name, int value)
{
    CQuorLobbyPlayerItem item;
    item.id = id;
    item.name = name;
    item.secondText = u"second";
    item.value = value;
    item.thirdText = u"third";
    item.flag = 1;
    return item;
}

// The session's way of rebuilding the list from a received player list.
void Fill(CQuorLobby& lobby, const CQuorLobbyPlayerItem* items, int count)
{
    lobby.DeleteAll();
    for (int i = 0; i < count; ++i) {
        // Looking the id up first makes a repeated id reuse its player, so it takes no second
        // place in the lobby.
        CQuorPlayer* player = lobby.FindPlayer(items[i].id);
        if (!player) {
            player = new CQuorPlayer;
            // A full lobby refuses the player, which then still belongs to the caller and is
            // deleted here. The loop goes on, since a later item may repeat an id that is already
            // listed.
            if (!lobby.AddPlayer(player)) {
                delete player;
                continue;
            }
        }
        player->Set(items[i]);
        // The index is the place in the received list, not in the lobby: for ids 1, 2, 1 player 1
        // ends with index 2 while the lobby holds two players. Set does not touch it, so it is
        // assigned separately.
        player->index = i;
    }
}

TEST(QuorLobby, CapacityAndRepeatedIds)
{
    struct Case {
        int capacity;
        int ids[3];
        int count;
        int lastValue;
        int lastIndex;
    };
    // Each row gives the capacity, the ids, the expected count, and the value and index of the
    // player filled last. Capacity 0 is valid for Init, but every player is then refused.
    const Case cases[] = {
        {2, {1, 2, 3}, 2, 20, 1}, // the third player does not fit
        {5, {1, 2, 1}, 2, 30, 2}, // the repeated id carries the later item's values and index
        {0, {1, 2, 3}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CQuorLobby lobby;
        EXPECT_EQ(lobby.Init(4, c.capacity), 1);
        CQuorLobbyPlayerItem items[3] = {Item(c.ids[0], u"a", 10), Item(c.ids[1], u"b", 20),
                                         Item(c.ids[2], u"c", 30)};
        Fill(lobby, items, 3);
        ASSERT_EQ(lobby.Count(), c.count);
        if (c.count) {
            CQuorPlayer* first = lobby.FindPlayer(1);
            ASSERT_NE(first, nullptr);
            // When the third id repeats the first, the last item went into the first player. At(1)
            // would then give player 2, with value 20 and index 1, instead of the expected 30 and
            // 2.
            CQuorPlayer* last = c.ids[2] == 1 ? first : lobby.At(c.count - 1);
            EXPECT_EQ(last->value, c.lastValue);
            EXPECT_EQ(last->index, c.lastIndex);
        }
        lobby.DeleteAll();
    }
}

TEST(QuorLobby, SetCopiesTheItemAndKeepsTheRest)
{
    CQuorPlayer player;
    EXPECT_EQ(player.id, 0);
    EXPECT_EQ(player.name.Length(), 0);
    // A value other than the default, so that a Set that reset the index would be noticed.
    player.index = 7;
    player.Set(Item(9, u"Nine", 99));
    EXPECT_EQ(player.id, 9);
    EXPECT_EQ(player.name.Compare(CTorvelString(u"Nine")), 0);
    EXPECT_EQ(player.secondText.Compare(CTorvelString(u"second")), 0);
    EXPECT_EQ(player.thirdText.Compare(CTorvelString(u"third")), 0);
    EXPECT_EQ(player.value, 99);
    EXPECT_EQ(player.flag, 1);
    EXPECT_EQ(player.index, 7);
    EXPECT_EQ(player.reserved, 0);
}

// An empty lobby answers both lookups with null. "Ann" and "ann" are two different players, and
// "AN" finds neither.
TEST(QuorLobby, LookupsAreExactAndCaseSensitive)
{
    CQuorLobby lobby;
    EXPECT_EQ(TE_OK, lobby.Init(4, 4));
    EXPECT_EQ(lobby.Count(), 0);
    EXPECT_EQ(lobby.FindPlayer(1), nullptr);
    EXPECT_EQ(lobby.FindPlayerByName(CTorvelString(u"Ann")), nullptr);
    CQuorLobbyPlayerItem items[2] = {Item(1, u"Ann", 1), Item(2, u"ann", 2)};
    Fill(lobby, items, 2);
    EXPECT_EQ(lobby.FindPlayerByName(CTorvelString(u"ann"))->id, 2);
    EXPECT_EQ(lobby.FindPlayerByName(CTorvelString(u"Ann"))->id, 1);
    EXPECT_EQ(lobby.FindPlayerByName(CTorvelString(u"AN")), nullptr);
    lobby.DeleteAll();
    EXPECT_EQ(lobby.Count(), 0);
}

} // namespace
