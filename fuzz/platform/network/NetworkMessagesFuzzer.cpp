// Arbitrary octets to every message reader of the client: the catalogued classes, the
// loose-field and fixed-order readers and the hand-built readers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/network/Asn1LooseMessages.h"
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

    int tag = 0, a = 0, b = 0, c = 0, d = 0;
    int64_t wide = 0;
    Exercise(Asn1ReadEmptyMessage({&tag}, in, n));
    Exercise(Asn1ReadIntMessage({&tag, &a}, in, n));
    Exercise(Asn1ReadTwoIntMessage({&tag, &a, &b}, in, n));
    Exercise(Asn1ReadThreeIntMessage({&tag, &a, &b, &c}, in, n));
    Exercise(Asn1ReadInt64Message({&tag, &wide}, in, n));
    CQuorItemDataArray packs;
    Exercise(Asn1ReadDataFileList({&packs}, in, n));
    char* block = nullptr;
    int blockLength = 0;
    Exercise(Asn1ReadDataFileChunk({&a, &b, &block, &blockLength, &c}, in, n));
    delete[] block;
    CQuorShopGroupArray groups;
    Exercise(Asn1ReadShopGroups({&a, &groups}, in, n));
    CQuorShopItemDataArray items;
    Exercise(Asn1ReadShopItems({&a, &b, &items}, in, n));
    block = nullptr;
    Exercise(Asn1ReadShopItemIcon({&a, &b, &block, &blockLength}, in, n));
    delete[] block;
    CTorvelString error;
    CQuorBuyItemPlayerInfoArray options;
    Exercise(Asn1ReadBuyItemOptions(CAsn1BuyItemOptionsBinding(&a, &b, &error, &options), in, n));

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
