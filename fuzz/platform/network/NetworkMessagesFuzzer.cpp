// Arbitrary octets to every message reader of the client: the catalogued classes, the
// loose-field and fixed-order readers and the hand-built readers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/network/Asn1LooseMessages.h"
#include "platform/network/HandBuiltMessages.h"
#include "tests/platform/network/CatalogueCases.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> copy(data, data + size);
    const char* in = copy.empty() ? nullptr : copy.data();
    int n = static_cast<int>(size);

    for (const CatalogueCase& c : kCatalogue) {
        CatalogueVars v(0);
        CASN1_Message* message = c.make(v);
        message->Decode(in, n);
        delete message;
        delete[] v.bytes;
    }

    int tag = 0, a = 0, b = 0, c = 0, d = 0;
    int64_t wide = 0;
    Asn1ReadEmptyMessage({&tag}, in, n);
    Asn1ReadIntMessage({&tag, &a}, in, n);
    Asn1ReadTwoIntMessage({&tag, &a, &b}, in, n);
    Asn1ReadThreeIntMessage({&tag, &a, &b, &c}, in, n);
    Asn1ReadInt64Message({&tag, &wide}, in, n);
    CQuorItemDataArray packs;
    Asn1ReadDataFileList({&packs}, in, n);
    char* block = nullptr;
    int blockLength = 0;
    Asn1ReadDataFileChunk({&a, &b, &block, &blockLength, &c}, in, n);
    delete[] block;
    CQuorShopGroupArray groups;
    Asn1ReadShopGroups({&a, &groups}, in, n);
    CQuorShopItemDataArray items;
    Asn1ReadShopItems({&a, &b, &items}, in, n);
    block = nullptr;
    Asn1ReadShopItemIcon({&a, &b, &block, &blockLength}, in, n);
    delete[] block;
    CTorvelString error;
    CQuorBuyItemPlayerInfoArray options;
    Asn1ReadBuyItemOptions(CAsn1BuyItemOptionsBinding(&a, &b, &error, &options), in, n);

    CTorvelString s[6];
    CQuorLobbyPlayerItemArray players;
    BerReadLoginReply(in, n, &a, &s[0], &s[1], &s[2], &b, &s[3]);
    BerReadLobbyPlayers(in, n, &players, &a, &b, &c);
    players.SetSize(0);
    BerReadRoom(in, n, &wide, &players, &a, &b, &s[0], &c);
    char relay[64];
    BerReadRelayData(in, n, relay, sizeof relay, &a);
    BerReadFollow(in, n, &a, &b, &c, &d, &s[0], &s[1]);
    BerReadChallengeAnswer(in, n, &a, &b, &c, &d, &s[0], &s[1]);
    BerReadLoginChallenge(in, n, &s[0], &s[1]);
    BerReadPlayerLeft(in, n, &wide, &a);
    CQuorMatchResultArray results;
    BerReadMatchResults(in, n, &results);
    block = nullptr;
    BerReadImage(in, n, &a, &b, &block, &blockLength);
    delete[] block;
    players.SetSize(0);
    BerReadPlayerList(in, n, &players);
    BerReadWideString(in, n, &s[4]);
    int six[6];
    BerReadDateText(in, n, six);
    return 0;
}
