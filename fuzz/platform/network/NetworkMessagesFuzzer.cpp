// Arbitrary octets to every message reader of the client: the catalogued classes, the
// small and fixed-order messages and the hand-built readers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/network/ASN1Messages.h"
#include "platform/network/Ber.h"
#include "platform/network/HandBuiltMessages.h"
#include "tests/platform/network/CatalogueCases.h"

namespace {

// Results are not looked at: a fuzz run looks only for reads out of bounds and other faults.
void Exercise(int result) { (void)result; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> copy(data, data + size);
    const char* in = copy.empty() ? nullptr : copy.data();
    int n = static_cast<int>(size);

    for (const CatalogueCase& c : kCatalogue) {
        CatalogueVars v(0);
        CASN1_Message* message = c.make(v);
        Exercise(message->Decode(in, n));
        delete message;
        delete[] v.bytes;
    }

    // The small messages take any tag: the one the octets carry.
    const int tag = BerReadTag(in, n);
    int a = 0, b = 0, c = 0, d = 0;
    int64_t wide = 0;
    {
        CASN1_Message empty(tag);
        Exercise(empty.Decode(in, n));
        CASN1IntMessage one(tag, &a);
        Exercise(one.Decode(in, n));
        CASN1TwoIntMessage two(tag, &a, &b);
        Exercise(two.Decode(in, n));
        CASN1ThreeIntMessage three(tag, &a, &b, &c);
        Exercise(three.Decode(in, n));
        CASN1LongIntMessage longInt(tag, &wide);
        Exercise(longInt.Decode(in, n));
        CASN1MatchEnd end(&wide, &a, &b);
        Exercise(end.Decode(in, n));
    }
    CQuorItemDataArray packs;
    CASN1DataFileList fileList(&packs);
    Exercise(fileList.Decode(in, n));
    char* block = nullptr;
    int blockLength = 0;
    {
        CASN1DataChunk chunk(&a, &b, &block, &blockLength, &c);
        Exercise(chunk.Decode(in, n));
    }
    delete[] block;
    CQuorShopGroupArray groups;
    CASN1ShopGroups shopGroups(&a, &groups);
    Exercise(shopGroups.Decode(in, n));
    CQuorShopItemDataArray items;
    CASN1ShopItems shopItems(&a, &b, &items);
    Exercise(shopItems.Decode(in, n));
    block = nullptr;
    {
        CASN1ShopItemIcon icon(&a, &b, &block, &blockLength);
        Exercise(icon.Decode(in, n));
    }
    delete[] block;
    CTorvelString error;
    CQuorBuyItemPlayerInfoArray options;
    CASN1BuyItemOptions buyOptions(&a, &b, &error, &options);
    Exercise(buyOptions.Decode(in, n));

    CTorvelString s[6];
    CQuorLobbyPlayerItemArray players;
    Exercise(BerReadLoginReply(in, n, &a, &s[0], &s[1], &s[2], &b, &s[3]));
    Exercise(BerReadLobbyPlayers(in, n, &players, &a, &b, &c));
    players.SetSize(0);
    Exercise(BerReadRoom(in, n, &wide, &players, &a, &b, &s[0], &c));
    char relay[64];
    Exercise(BerReadRelayData(in, n, relay, sizeof relay, &a));
    Exercise(BerReadFollow(in, n, &a, &b, &c, &d, &s[0], &s[1]));
    Exercise(BerReadChallengeAnswer(in, n, &a, &b, &c, &d, &s[0], &s[1]));
    Exercise(BerReadLoginChallenge(in, n, &s[0], &s[1]));
    Exercise(BerReadPlayerLeft(in, n, &wide, &a));
    CQuorMatchResultArray results;
    Exercise(BerReadMatchResults(in, n, &results));
    block = nullptr;
    Exercise(BerReadImage(in, n, &a, &b, &block, &blockLength));
    delete[] block;
    players.SetSize(0);
    Exercise(BerReadPlayerList(in, n, &players));
    Exercise(BerReadWideString(in, n, &s[4]));
    int six[6];
    Exercise(BerReadDateText(in, n, six));
    return 0;
}
