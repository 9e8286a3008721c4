// Messages made from loose fields, and the fixed-order readers of the server's lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/network/Asn1LooseMessages.h"
#include "tests/platform/network/Octets.h"

namespace {

using Writer = std::function<int(char*, int)>;

// Each writer is called three times: with a null buffer to get the size, with exactly that size,
// and with one octet less. The last call must return 0, so a caller can tell a short buffer from a
// written message.
TEST(Asn1Loose, Writers)
{
    // A number up to 30 sits in the identifier's low five bits, so 18 gives A0 + 12 = B2. Larger
    // ones take BF and a second octet, so 90 gives BF 5A.
    int tag90 = 90, tag92 = 92, tag98 = 98, tag88 = 88, tag18 = 18;
    // 513 and 0x4000 need two content octets each, 02 01 and 40 00, so the high octet must come
    // first on the wire.
    int state = 513, item = 7, selected = 1, file = 2, offset = 0, size = 0x4000, flag = 0, one = 1;
    int64_t room = 1;
    struct Case {
        // The lambdas capture by reference and pass on pointers, so the variables above must
        // outlive this table.
        Writer write;
        const char* hex;
    };
    const Case cases[] = {
        {[&](char* o, int r) { return Asn1WriteEmptyMessage({&tag90}, o, r); }, "BF 5A 00"},
        {[&](char* o, int r) {
             return Asn1WriteIntMessage({&tag92, &state}, o, r);
         },
         "BF 5C 04 80 02 02 01"},
        {[&](char* o, int r) {
             return Asn1WriteTwoIntMessage({&tag98, &item, &selected}, o, r);
         },
         "BF 62 06 80 01 07 81 01 01"},
        {[&](char* o, int r) {
             return Asn1WriteThreeIntMessage({&tag88, &file, &offset, &size}, o, r);
         },
         "BF 58 0A 80 01 02 81 01 00 82 02 40 00"},
        {[&](char* o, int r) {
             return Asn1WriteInt64Message({&tag18, &room}, o, r);
         },
         "B2 03 80 01 01"},
        {[&](char* o, int r) {
             // The third value is written as element 4 (84), not 2, so numbering here does not
             // simply follow position.
             return Asn1WriteMatchEnd({&room, &flag, &one}, o, r);
         },
         "BF 46 09 80 01 01 81 01 00 84 01 01"},
    };
    for (const Case& c : cases) {
        int need = c.write(nullptr, 0);
        std::string out(static_cast<size_t>(need), '\0');
        EXPECT_EQ(c.write(out.data(), need), need);
        EXPECT_EQ(ToHex(out), c.hex);
        EXPECT_EQ(c.write(out.data(), need - 1), 0);
    }
}

// The first pointer of these readers receives the number found in the identifier, so the caller
// learns which message it got: BF 5B stores 91.
TEST(Asn1Loose, IntReadersStoreTheTag)
{
    std::string coins = Hex("BF 5B 04 80 02 01 F4");
    int tag = -1, value = -1;
    EXPECT_EQ(Asn1ReadIntMessage({&tag, &value}, coins.data(), static_cast<int>(coins.size())), 7);
    EXPECT_EQ(tag, 91);
    EXPECT_EQ(value, 500);
    int a = 0, b = 0, c = 0;
    // The content is three elements of three octets each, 9 in all; with two identifier octets and
    // one length octet the reader returns 12.
    std::string three = Hex("BF 58 09 80 01 02 81 01 03 82 01 04");
    EXPECT_EQ(
        Asn1ReadThreeIntMessage({&tag, &a, &b, &c}, three.data(), static_cast<int>(three.size())),
        12);
    EXPECT_EQ(c, 4);
    // The same message still has 9 octets of content, but this reader takes only the identifier
    // and the length: 2 + 1 = 3.
    EXPECT_EQ(Asn1ReadEmptyMessage({&tag}, three.data(), static_cast<int>(three.size())), 3);
    int64_t big = 0;
    // Five content octets, 01 00 00 00 00, make 2^32, the first value that an unsigned 32-bit
    // number can't hold.
    std::string int64 = Hex("B2 07 80 05 01 00 00 00 00");
    EXPECT_EQ(Asn1ReadInt64Message({&tag, &big}, int64.data(), static_cast<int>(int64.size())), 9);
    EXPECT_EQ(big, 4294967296LL);
    // Cut short: what fits is read, nothing beyond.
    value = -1;
    // Five of the seven octets leave two for a declared content of four. Only the identifier
    // counts as consumed, so a result above 0 doesn't prove that the value was read.
    EXPECT_EQ(Asn1ReadIntMessage({&tag, &value}, coins.data(), 5), 2);
    EXPECT_EQ(value, -1);
}

// The two messages differ in one bit: A2 marks element 2 as constructed, 82 as primitive. Only the
// constructed form is read as a list; the same item octets under 82 add nothing.
TEST(Asn1Loose, ShopItemsNeedAConstructedList)
{
    std::string item = Hex("30 03 80 01 2A");
    // The length 0D covers two integers of 3 octets, the list's 2-octet header and the 5 octets of
    // the item appended here: 3 + 3 + 2 + 5 = 13.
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
        (void)Asn1ReadShopItems({&kind, &value, &items}, c.message->data(),
                                static_cast<int>(c.message->size()));
        // The kind comes before the list, so it is read in both cases, even when the list is
        // refused.
        EXPECT_EQ(kind, 1);
        ASSERT_EQ(items.Count(), c.count);
        if (c.count) {
            EXPECT_EQ(items.At(0).id, 42);
        }
    }
    // A reader given another message reads only its identifier.
    int kind = -1, value = -1;
    CQuorShopItemDataArray items;
    std::string other = Hex("BF 5B 04 80 02 01 F4");
    EXPECT_EQ(
        Asn1ReadShopItems({&kind, &value, &items}, other.data(), static_cast<int>(other.size())),
        2);
    // The message has an element 0 that would fit, 500, yet the kind keeps its -1 because the
    // identifier is 91 and not 97.
    EXPECT_EQ(kind, -1);
}

TEST(Asn1Loose, FixedOrderReadersOfWholeMessages)
{
    std::string chunk = Hex("BF 59 0F 80 01 03 81 02 40 00 82 02 AA BB 83 02 01 00");
    int pack = 0, offset = 0, length = 0, remaining = 0;
    // A null pointer makes the reader allocate the block. It then belongs to the caller, who frees
    // it with delete[].
    char* data = nullptr;
    EXPECT_EQ(Asn1ReadDataFileChunk({&pack, &offset, &data, &length, &remaining}, chunk.data(),
                                    static_cast<int>(chunk.size())),
              static_cast<int>(chunk.size()));
    EXPECT_EQ(pack, 3);
    EXPECT_EQ(offset, 0x4000);
    EXPECT_EQ(ToHex(data, length), "AA BB");
    EXPECT_EQ(remaining, 256);
    delete[] data;

    // The content is 3 + 3 + 4 = 10 octets, and the three header octets bring the result to 13.
    std::string icon = Hex("BF 64 0A 80 01 07 81 01 01 82 02 01 02");
    int item = 0, kind = 0, size = 0;
    char* image = nullptr;
    EXPECT_EQ(Asn1ReadShopItemIcon({&item, &kind, &image, &size}, icon.data(),
                                   static_cast<int>(icon.size())),
              13);
    EXPECT_EQ(size, 2);
    delete[] image;

    // The list item holds elements 0 to 2. The id comes from element 0 (5) and the type from
    // element 2 (3); the octet 41 between them belongs to neither.
    std::string groups = Hex("BF 5D 10 80 01 00 A1 0B 30 09 80 01 05 81 01 41 82 01 03");
    int value = -1;
    CQuorShopGroupArray groupItems;
    EXPECT_EQ(
        Asn1ReadShopGroups({&value, &groupItems}, groups.data(), static_cast<int>(groups.size())),
        static_cast<int>(groups.size()));
    ASSERT_EQ(groupItems.Count(), 1);
    EXPECT_EQ(groupItems.At(0).id, 5);
    EXPECT_EQ(groupItems.At(0).type, 3);

    // Each length nests in the one before: the item has 8 octets, the list 10 with the item's
    // header, the message 12 with the list's. The item's last element is empty, which is still
    // valid.
    std::string packs = Hex("BF 57 0C A0 0A 30 08 80 01 01 81 01 02 82 00");
    CQuorItemDataArray packItems;
    EXPECT_EQ(Asn1ReadDataFileList({&packItems}, packs.data(), static_cast<int>(packs.size())),
              static_cast<int>(packs.size()));
    ASSERT_EQ(packItems.Count(), 1);
    EXPECT_EQ(packItems.At(0).version, 2);

    std::string options = Hex("BF 67 12 80 01 01 81 01 02 82 00 A3 08 30 06 80 01 04 81 01 62");
    int v0 = 0, v1 = 0;
    // Old text is put in first, so that length 0 at the end shows it was removed and not merely
    // never set.
    CTorvelString error(u"stale");
    CQuorBuyItemPlayerInfoArray optionItems;
    optionItems.SetAt(0, CQuorBuyItemPlayerInfo());
    // Constructing the binding already empties the array, before anything is read. A caller who
    // needs the old entries must copy them first.
    CAsn1BuyItemOptionsBinding binding(&v0, &v1, &error, &optionItems);
    EXPECT_EQ(optionItems.Count(), 0);
    EXPECT_EQ(Asn1ReadBuyItemOptions(binding, options.data(), static_cast<int>(options.size())),
              static_cast<int>(options.size()));
    EXPECT_EQ(v1, 2);
    EXPECT_EQ(error.Length(), 0);
    ASSERT_EQ(optionItems.Count(), 1);
    EXPECT_EQ(optionItems.At(0).type, 4);
    EXPECT_EQ(optionItems.At(0).text.Compare(CTorvelString(u"b")), 0);
}

} // namespace
