// Arbitrary octets to the raw Ber readers, the field classes and the lists.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/network/ASN1_Sequence.h"
#include "platform/network/Ber.h"
#include "platform/network/ListDecoders.h"
#include "platform/network/Utf8Text.h"

namespace {

// Results are not looked at: a fuzz run looks only for reads out of bounds and other faults.
void Exercise(int result) { (void)result; }

// Decodes the octets into a fresh array, so nothing carries over between list types. The array is
// declared first because the list keeps its address and must be destroyed before it.
template <class List, class Array>
void DecodeList(const char* in, int n)
{
    Array items;
    List list(&items);
    Exercise(list.Decode(in, n));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so reading one octet too far is seen.
    std::vector<char> copy(data, data + size);
    // An empty input becomes a null pointer with length 0, so the readers are tried with that pair
    // as well.
    const char* in = copy.empty() ? nullptr : copy.data();
    int n = static_cast<int>(size);

    int length = 0, value = 0, six[6] = {}, used = 0;
    int64_t wide = 0;
    Exercise(BerTagSize(in, n));
    Exercise(BerReadTag(in, n));
    Exercise(BerReadLength(in, &length, n));
    Exercise(BerTotalLength(in, n));
    Exercise(BerReadInt(in, n, &value));
    Exercise(BerReadInt64(in, n, &wide));
    Exercise(BerReadKeepAlive(in, n, &value));
    Exercise(BerReadDateTime(in, n, six, &used));
    if (n > 0) {
        // One unit for each octet is enough for UTF-8: three octets make one unit, and four make a
        // surrogate pair of two.
        std::vector<char16_t> units(size);
        Utf8ToUnits(in, n, units.data());
    }

    int number = 0;
    CTorvelString text;
    // Starts as null, so the delete[] below does nothing if the decoder stored no buffer;
    // otherwise it frees the one the decoder allocated.
    char* bytes = nullptr;
    int bytesLength = 0;
    Exercise(CASN1_TagField(&number, 0xFF).Decode(in, n));
    Exercise(CASN1_TagField(&number, 0xA0).Decode(in, n));
    Exercise(CASN1_IntField(&value).Decode(in, n));
    Exercise(CASN1_LongIntField(&wide).Decode(in, n));
    Exercise(CASN1_StringField(&text).Decode(in, n));
    Exercise(CASN1_ByteArrayField(&bytes, &bytesLength).Decode(in, n));
    delete[] bytes;
    char fixed[8];
    char* fixedPtr = fixed;
    // Here the field gets a caller's buffer, and the length going in is its capacity of 8. It is
    // set again because the decode above may have changed it. This buffer is on the stack and must
    // not be deleted.
    bytesLength = sizeof fixed;
    Exercise(CASN1_ByteArrayField(&fixedPtr, &bytesLength).Decode(in, n));

    // A message of every field kind at once, under the tag the input starts with.
    int tag = BerReadTag(in, n);
    // A negative tag, the reader's failure result, is replaced by 0, so the message is built and
    // decoded even when the input has no readable tag.
    CASN1_Message message(tag < 0 ? 0 : tag);
    int i0 = 0;
    int64_t l1 = 0;
    CTorvelString s2;
    char* b3 = nullptr;
    int b3Length = 0;
    CTorvelIntArray ints;
    CTorvelStringArray strings;
    // The fields are handed over to the message and not deleted here; their targets stay with this
    // function, which is why b3 is freed below.
    message.AddField(new CASN1_IntField(&i0));
    message.AddField(new CASN1_LongIntField(&l1));
    message.AddField(new CASN1_StringField(&s2));
    message.AddField(new CASN1_ByteArrayField(&b3, &b3Length));
    message.AddField(new CASN1_IntSequenceOf(&ints));
    message.AddField(new CASN1_StringSequenceOf(&strings));
    Exercise(message.Decode(in, n));
    delete[] b3;

    DecodeList<CASN1_IntSequenceOf, CTorvelIntArray>(in, n);
    DecodeList<CASN1_StringSequenceOf, CTorvelStringArray>(in, n);
    DecodeList<CASN1_PlayerListItemList, CQuorPlayerListItemArray>(in, n);
    DecodeList<CASN1_GroupListItemList, CQuorGroupListItemArray>(in, n);
    DecodeList<CASN1_ShopItemDataList, CQuorShopItemDataArray>(in, n);
    DecodeList<CASN1_ShopGroupDataList, CQuorShopGroupArray>(in, n);
    DecodeList<CASN1_ItemDataList, CQuorItemDataArray>(in, n);
    DecodeList<CASN1_BuyItemPlayerInfoList, CQuorBuyItemPlayerInfoArray>(in, n);
    DecodeList<CASN1_LanguageInfoList, CQuorLanguageInfoArray>(in, n);
    DecodeList<CASN1_AchievementInfoList, CQuorAchievementInfoArray>(in, n);
    CQuorTournamentScoresArray scores;
    // Not done through DecodeList, which would drop the array without freeing the score lists its
    // entries point to.
    Exercise(CASN1_TournamentScoresList(&scores).Decode(in, n));
    FreeTournamentScores(scores);
    return 0;
}
