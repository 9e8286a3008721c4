// The small messages of one to three numbers, and the fixed-order readers of the server's
// lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/network/ASN1Messages.h"
#include "platform/network/QuorMessageTags.h"
#include "tests/platform/network/Octets.h"

namespace {

// Encode is called three ways for each message: with no buffer it returns the size needed, with
// exactly that room it writes and returns the same size, and with one octet less it returns 0. Tag
// numbers above 30 do not fit in the first identifier octet, so 90 becomes BF 5A while 18 is the
// single octet B2.
TEST(ASN1FixedOrder, Writers)
{
    // The values cover different integer widths: 513 is written as the two octets 02 01 and 0x4000
    // as 40 00, while zero still takes one octet.
    int state = 513, item = 7, selected = 1, file = 2, offset = 0, size = 0x4000, flag = 0, one = 1;
    int64_t room = 1;
    struct Case {
        std::unique_ptr<CASN1_Message> message;
        const char* hex;
    };
    // The elements are numbered from 80 upwards by position, except in CASN1MatchEnd, whose third
    // element is 84, so its numbering has a gap that must be kept.
    Case cases[] = {
        {std::make_unique<CASN1_Message>(90), "BF 5A 00"},
        {std::make_unique<CASN1IntMessage>(92, &state), "BF 5C 04 80 02 02 01"},
        {std::make_unique<CASN1TwoIntMessage>(98, &item, &selected), "BF 62 06 80 01 07 81 01 01"},
        {std::make_unique<CASN1ThreeIntMessage>(88, &file, &offset, &size),
         "BF 58 0A 80 01 02 81 01 00 82 02 40 00"},
        {std::make_unique<CASN1LongIntMessage>(18, &room), "B2 03 80 01 01"},
        {std::make_unique<CASN1MatchEnd>(&room, &flag, &one),
         "BF 46 09 80 01 01 81 01 00 84 01 01"},
    };
    for (Case& c : cases) {
        int need = c.message->Encode(nullptr, 0);
        std::string out(static_cast<size_t>(need), '\0');
        EXPECT_EQ(c.message->Encode(out.data(), need), need);
        EXPECT_EQ(ToHex(out), c.hex);
        EXPECT_EQ(c.message->Encode(out.data(), need - 1), 0);
    }
}

// The return value tells how far a reader got: the whole message when its tag matches, or just the
// two identifier octets when it does not, in which case the target keeps its old value.
TEST(ASN1FixedOrder, IntReadersReadTheirTag)
{
    // The content 01 F4 is 500, and the total of 7 is two identifier octets, one length octet and
    // four octets of content.
    std::string coins = Hex("BF 5B 04 80 02 01 F4");
    int value = -1;
    CASN1IntMessage coinsReader(QUOR_MSG_COINS, &value);
    EXPECT_EQ(coinsReader.Decode(coins.data(), static_cast<int>(coins.size())), 7);
    EXPECT_EQ(value, 500);
    // Another tag: only the identifier is read.
    int other = -1;
    CASN1IntMessage otherReader(QUOR_MSG_PLAYER_STATE, &other);
    EXPECT_EQ(otherReader.Decode(coins.data(), static_cast<int>(coins.size())), 2);
    EXPECT_EQ(other, -1);
    int a = 0, b = 0, c = 0;
    std::string three = Hex("BF 58 09 80 01 02 81 01 03 82 01 04");
    CASN1ThreeIntMessage threeReader(88, &a, &b, &c);
    EXPECT_EQ(threeReader.Decode(three.data(), static_cast<int>(three.size())), 12);
    EXPECT_EQ(c, 4);
    // A message without fields reads the identifier and the length, so it returns 3 and leaves the
    // nine content octets unread.
    CASN1_Message empty(88, CASN1_Reading::kFixedOrder);
    EXPECT_EQ(empty.Decode(three.data(), static_cast<int>(three.size())), 3);
    int64_t big = 0;
    // Five content octets, 01 00 00 00 00, make 2 to the power 32, which a 32-bit target could not
    // hold.
    std::string int64 = Hex("B2 07 80 05 01 00 00 00 00");
    CASN1LongIntMessage longReader(18, &big);
    EXPECT_EQ(longReader.Decode(int64.data(), static_cast<int>(int64.size())), 9);
    EXPECT_EQ(big, 4294967296LL);
    // Cut short: what fits is read, nothing beyond.
    value = -1;
    // The header promises four content octets but only two are passed, so the result covers the
    // identifier alone.
    EXPECT_EQ(coinsReader.Decode(coins.data(), 5), 2);
    EXPECT_EQ(value, -1);
}

TEST(ASN1FixedOrder, ShopItemsNeedAConstructedList)
{
    // One shop item of five octets, whose id 2A is 42. The two messages around it differ in a
    // single octet: A2 marks the list as constructed, 82 as primitive, and the primitive one
    // yields no items while the elements before it are still read.
    std::string item = Hex("30 03 80 01 2A");
    std::string good = Hex("BF 61 0D 80 01 01 81 01 00 A2 05") + item;
    std::string flat = Hex("BF 61 0D 80 01 01 81 01 00 82 05") + item;
    struct Case {
        const std::string* message;
        int count;
    };
    const Case cases[] = {{&good, 1}, {&flat, 0}};
    for (const Case& c : cases) {
        int kind = -1, value = -1;
        CQuorShopItemDataArray items;
        // What each case reads is what it checks, whatever was consumed.
        CASN1ShopItems reader(&kind, &value, &items);
        (void)reader.Decode(c.message->data(), static_cast<int>(c.message->size()));
        EXPECT_EQ(kind, 1);
        // This has to stop the test on a mismatch, because At(0) below relies on the item being
        // there.
        ASSERT_EQ(items.Count(), c.count);
        if (c.count) {
            EXPECT_EQ(items.At(0).id, 42);
        }
    }
    // A reader given another message reads only its identifier.
    int kind = -1, value = -1;
    CQuorShopItemDataArray items;
    std::string other = Hex("BF 5B 04 80 02 01 F4");
    CASN1ShopItems reader(&kind, &value, &items);
    EXPECT_EQ(reader.Decode(other.data(), static_cast<int>(other.size())), 2);
    EXPECT_EQ(kind, -1);
}

TEST(ASN1FixedOrder, ReadersOfWholeMessages)
{
    // The block AA BB sits between numbers, so reading the remaining count of 256 (01 00)
    // correctly also shows that the block was stepped over by its exact length.
    std::string chunk = Hex("BF 59 0F 80 01 03 81 02 40 00 82 02 AA BB 83 02 01 00");
    int pack = 0, offset = 0, length = 0, remaining = 0;
    // The reader allocates the block and hands it over through this pointer; the caller owns it
    // and releases it with delete[].
    char* data = nullptr;
    CASN1DataChunk chunkReader(&pack, &offset, &data, &length, &remaining);
    EXPECT_EQ(chunkReader.Decode(chunk.data(), static_cast<int>(chunk.size())),
              static_cast<int>(chunk.size()));
    EXPECT_EQ(pack, 3);
    EXPECT_EQ(offset, 0x4000);
    EXPECT_EQ(ToHex(data, length), "AA BB");
    EXPECT_EQ(remaining, 256);
    delete[] data;

    std::string icon = Hex("BF 64 0A 80 01 07 81 01 01 82 02 01 02");
    int item = 0, kind = 0, size = 0;
    char* image = nullptr;
    CASN1ShopItemIcon iconReader(&item, &kind, &image, &size);
    EXPECT_EQ(iconReader.Decode(icon.data(), static_cast<int>(icon.size())), 13);
    EXPECT_EQ(size, 2);
    delete[] image;

    // Lengths nest here: 10 (16) covers the value and the list, 0B (11) the list's content and 09
    // the single group, so adding an element means raising all three.
    std::string groups = Hex("BF 5D 10 80 01 00 A1 0B 30 09 80 01 05 81 01 41 82 01 03");
    int value = -1;
    CQuorShopGroupArray groupItems;
    CASN1ShopGroups groupsReader(&value, &groupItems);
    EXPECT_EQ(groupsReader.Decode(groups.data(), static_cast<int>(groups.size())),
              static_cast<int>(groups.size()));
    ASSERT_EQ(groupItems.Count(), 1);
    EXPECT_EQ(groupItems.At(0).id, 5);
    EXPECT_EQ(groupItems.At(0).type, 3);

    // The third element of the pack is 82 00, an empty string, and it must not stop the item from
    // being read.
    std::string packs = Hex("BF 57 0C A0 0A 30 08 80 01 01 81 01 02 82 00");
    CQuorItemDataArray packItems;
    CASN1DataFileList packsReader(&packItems);
    EXPECT_EQ(packsReader.Decode(packs.data(), static_cast<int>(packs.size())),
              static_cast<int>(packs.size()));
    ASSERT_EQ(packItems.Count(), 1);
    EXPECT_EQ(packItems.At(0).version, 2);

    std::string options = Hex("BF 67 12 80 01 01 81 01 02 82 00 A3 08 30 06 80 01 04 81 01 62");
    int v0 = 0, v1 = 0;
    CTorvelString error(u"stale");
    CQuorBuyItemPlayerInfoArray optionItems;
    // An entry is put in beforehand to show that constructing the reader already empties the
    // array, before Decode is called.
    optionItems.SetAt(0, CQuorBuyItemPlayerInfo());
    CASN1BuyItemOptions optionsReader(&v0, &v1, &error, &optionItems);
    EXPECT_EQ(optionItems.Count(), 0);
    EXPECT_EQ(optionsReader.Decode(options.data(), static_cast<int>(options.size())),
              static_cast<int>(options.size()));
    EXPECT_EQ(v1, 2);
    // The element 82 00 is present but empty, so it replaces the stale text.
    EXPECT_EQ(error.Length(), 0);
    ASSERT_EQ(optionItems.Count(), 1);
    EXPECT_EQ(optionItems.At(0).type, 4);
    EXPECT_EQ(optionItems.At(0).text.Compare(CTorvelString(u"b")), 0);
}

} // namespace
