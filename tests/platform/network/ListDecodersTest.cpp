// Record lists: one fresh record per item, each item bounded by its own length.
#include <gtest/gtest.h>

#include <string>

#include "platform/network/ASN1Messages.h"
#include "platform/network/Ber.h"
#include "tests/platform/network/Octets.h"

namespace {

// Leaves the choice between the short and the long form to BerWriteLength, so the helpers below
// work for content of any size the tests build.
std::string Length(size_t n)
{
    char out[8];
    return std::string(out, static_cast<size_t>(BerWriteLength(out, static_cast<int>(n))));
}

// The identifier 30 opens every item. The player record below has 45 octets, so its item begins 30
// 2D.
std::string Item(const std::string& content) { return "\x30" + Length(content.size()) + content; }

// No identifier is written, since the list readers start at the length. Tests of whole messages
// put the identifier in front themselves.
std::string List(const std::string& items) { return Length(items.size()) + items; }

// Holds elements 0 to 12 in order. Elements 2, 3 and 6 are empty, and 7 nests three integers
// numbered from 0 again. The counters in 8 to 12 all differ, so one filled from the wrong element
// shows.
const std::string kPlayer = Hex("80 01 07 81 01 41 82 00 83 00 84 01 4C 85 02 01 10 86 00"
                                "A7 09 80 01 01 81 01 02 82 01 03"
                                "88 01 0A 89 01 05 8A 01 02 8B 01 0B 8C 01 0C");

TEST(ListDecoders, PlayerItemPutsTiesBeforeLosses)
{
    std::string list = List(Item(kPlayer));
    CQuorPlayerListItemArray players;
    CASN1_PlayerListItemList reader(&players);
    ASSERT_EQ(reader.Decode(list.data(), static_cast<int>(list.size())),
              static_cast<int>(list.size()));
    ASSERT_EQ(players.Count(), 1);
    const CQuorPlayerListItem& p = players.At(0);
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.name.Compare(CTorvelString(u"A")), 0);
    EXPECT_EQ(p.location.Compare(CTorvelString(u"L")), 0);
    EXPECT_EQ(p.flags, 0x110);
    EXPECT_EQ(p.nested[0], 1);
    EXPECT_EQ(p.nested[2], 3);
    // Elements 8, 9 and 10 fill wins, losses and ties, in that order.
    EXPECT_EQ(p.wins, 10);
    EXPECT_EQ(p.losses, 5);
    EXPECT_EQ(p.ties, 2);
    EXPECT_EQ(p.followers, 11);
    EXPECT_EQ(p.followers2, 12);
}

TEST(ListDecoders, GroupItemsAndEmptyLists)
{
    std::string group = Hex("30 06 80 01 41 81 01 03");
    std::string list = List(group + group);
    CQuorGroupListItemArray groups;
    CASN1_GroupListItemList reader(&groups);
    EXPECT_EQ(reader.Decode(list.data(), static_cast<int>(list.size())),
              static_cast<int>(list.size()));
    ASSERT_EQ(groups.Count(), 2);
    EXPECT_EQ(groups.At(1).name.Compare(CTorvelString(u"A")), 0);
    EXPECT_EQ(groups.At(1).players, 3);

    std::string empty = Hex("00");
    // The same reader runs again on an empty list. Its single octet counts as read, and the two
    // groups from before are gone.
    EXPECT_EQ(reader.Decode(empty.data(), 1), 1);
    EXPECT_EQ(groups.Count(), 0);
}

TEST(ListDecoders, EachItemStartsFreshAtItsOwnLength)
{
    // The first item carries an element its record does not read; the second lacks its
    // player count. Neither may leak into the other.
    std::string first = Item(Hex("80 01 41 81 01 03 82 01 09"));
    std::string second = Item(Hex("80 01 42"));
    std::string list = List(first + second);
    CQuorGroupListItemArray groups;
    CASN1_GroupListItemList reader(&groups);
    EXPECT_EQ(reader.Decode(list.data(), static_cast<int>(list.size())),
              static_cast<int>(list.size()));
    ASSERT_EQ(groups.Count(), 2);
    EXPECT_EQ(groups.At(0).players, 3);
    EXPECT_EQ(groups.At(1).name.Compare(CTorvelString(u"B")), 0);
    // Zero comes from the fresh record; the 3 of the item before it is not carried over.
    EXPECT_EQ(groups.At(1).players, 0);

    // An item longer than its list ends the decode.
    std::string cut = List(Hex("30 09 80 01 41"));
    // The item claims 9 octets where the list has 3 left. The decode returns 0 and leaves the
    // array empty, without the two groups read earlier.
    EXPECT_EQ(reader.Decode(cut.data(), static_cast<int>(cut.size())), 0);
    EXPECT_EQ(groups.Count(), 0);
}

TEST(ListDecoders, DigestFillsSixteenOctetsAtMost)
{
    struct Case {
        int digestLength;
        int filled;
    };
    // A shorter digest is copied and the rest stays zero, while a longer one is dropped whole: 17
    // octets leave all sixteen at 0 and not a cut digest.
    const Case cases[] = {{16, 16}, {15, 15}, {17, 0}, {0, 0}};
    for (const Case& c : cases) {
        std::string digest(static_cast<size_t>(c.digestLength), '\x5A');
        std::string record =
            Hex("80 01 04 81 01 02") + "\x82" + Length(digest.size()) + digest + Hex("83 02 10 00");
        std::string list = List(Item(record));
        CQuorItemDataArray packs;
        CASN1_ItemDataList reader(&packs);
        EXPECT_EQ(reader.Decode(list.data(), static_cast<int>(list.size())),
                  static_cast<int>(list.size()));
        ASSERT_EQ(packs.Count(), 1);
        const CQuorItemData& pack = packs.At(0);
        EXPECT_EQ(pack.packId, 4);
        // This element comes after the digest, so reading it shows that a digest of the wrong size
        // is stepped over by its own length.
        EXPECT_EQ(pack.size, 4096) << c.digestLength;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(pack.md5[i], i < c.filled ? 0x5A : 0) << c.digestLength << " " << i;
    }
}

TEST(ListDecoders, EveryScoreRecordOwnsItsArray)
{
    // The second record's score list is cut: it gets an array of its own all the same.
    std::string first = Item(Hex("80 01 01 81 06 02 01 0A 02 01 14"));
    // The score list claims 5 octets where the item has 3 left. The item's own length is right, so
    // reading can go on behind it.
    std::string second = Item(Hex("80 01 02 81 05 02 01 1E"));
    std::string message =
        Hex("B0") + List(Hex("80 00") + "\x81" + List(first + second) + Hex("82 01 02"));
    CTorvelStringArray names;
    CQuorTournamentScoresArray scores;
    int mode = 0;
    CASN1TournamentScores reader(&names, &scores, &mode);
    // A damaged score list inside one record does not fail the message, and the mode that follows
    // the list is still read.
    EXPECT_NE(reader.Decode(message.data(), static_cast<int>(message.size())), 0);
    EXPECT_EQ(mode, 2);
    ASSERT_EQ(scores.Count(), 2);
    ASSERT_NE(scores.At(0).scores, nullptr);
    ASSERT_NE(scores.At(1).scores, nullptr);
    // With one array shared by both records, freeing the list would release it twice.
    EXPECT_NE(scores.At(0).scores, scores.At(1).scores);
    ASSERT_EQ(scores.At(0).scores->Count(), 2);
    EXPECT_EQ(scores.At(0).scores->At(1), 20);
    EXPECT_EQ(scores.At(1).playerId, 2);
    FreeTournamentScores(scores);
    // The list is emptied as well, so no record is left pointing to a freed array.
    EXPECT_EQ(scores.Count(), 0);
}

TEST(ListDecoders, AScoreListReadTwiceKeepsTheLastAndLosesNoArray)
{
    // A message may name a field twice; the second reading replaces the first, whose score
    // arrays must not be left behind (the leak check of the test build sees them).
    std::string first = Item(Hex("80 01 01 81 06 02 01 0A 02 01 14"));
    std::string second = Item(Hex("80 01 02 81 03 02 01 1E"));
    // Element 1 stands here twice, first with two records and then with one.
    std::string message =
        Hex("B0") + List("\x81" + List(first + first) + "\x81" + List(second) + Hex("82 01 02"));
    CTorvelStringArray names;
    CQuorTournamentScoresArray scores;
    int mode = 0;
    CASN1TournamentScores reader(&names, &scores, &mode);
    EXPECT_EQ(reader.Decode(message.data(), static_cast<int>(message.size())),
              static_cast<int>(message.size()));
    // One record and not three: the second reading replaces the first and does not append to it.
    ASSERT_EQ(scores.Count(), 1);
    EXPECT_EQ(scores.At(0).playerId, 2);
    ASSERT_NE(scores.At(0).scores, nullptr);
    ASSERT_EQ(scores.At(0).scores->Count(), 1);
    EXPECT_EQ(scores.At(0).scores->At(0), 30);
    FreeTournamentScores(scores);
}

TEST(ListDecoders, PlayerListMessageCarriesBothLists)
{
    std::string players = List(Item(kPlayer) + Item(kPlayer));
    std::string groups = List(Hex("30 06 80 01 41 81 01 03"));
    // The lists already start with their length, so only A3 and A4 go in front of them. Integers
    // are signed, so FF in element 1 reads as -1.
    std::string content = Hex("80 01 64 81 01 FF 82 01 01") + "\xA3" + players + "\xA4" + groups;
    // List serves here only to put the length in front; the content is made of elements, not
    // items.
    std::string message = Hex("B4") + List(content);
    int total = 0, first = 0, kind = 0;
    CQuorPlayerListItemArray playerItems;
    CQuorGroupListItemArray groupItems;
    CASN1PlayerList reader(&total, &first, &kind, &playerItems, &groupItems);
    EXPECT_EQ(reader.Decode(message.data(), static_cast<int>(message.size())),
              static_cast<int>(message.size()));
    EXPECT_EQ(total, 100);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(playerItems.Count(), 2);
    EXPECT_EQ(groupItems.Count(), 1);
}

} // namespace
