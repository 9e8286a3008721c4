// Arbitrary octets to every message reader of the client: the catalogued classes, the
// small and fixed-order messages and the session's messages.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/network/ASN1Messages.h"
#include "platform/network/Ber.h"
#include "platform/network/ASN1SessionMessages.h"
#include "platform/network/QuorMessageTags.h"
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
        // New variables for each catalogue entry, so a buffer left by one message cannot be taken
        // for the next one's. The message writes into v, so v.bytes is freed only after the
        // message is gone.
        CatalogueVars v(0);
        CASN1_Message* message = c.make(v);
        Exercise(message->Decode(in, n));
        delete message;
        delete[] v.bytes;
    }

    // The small messages take any tag: the one the octets carry.
    const int tag = BerReadTag(in, n);
    // Shared as targets by most messages below. Values left by one decode stay for the next, which
    // is harmless because nothing here reads them.
    int a = 0, b = 0, c = 0, d = 0;
    int64_t wide = 0;
    {
        // The same octets meet readers expecting none, one, two and three numbers. An input with
        // two numbers therefore has too many fields for the first two readers and too few for the
        // fourth.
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
    // Null asks the decoder to allocate. The inner scope ends the message before the buffer it
    // points to is freed.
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
    // Needed after the delete[]: the stale pointer would otherwise look like a buffer supplied by
    // the caller, and could be freed twice.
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
    {
        CASN1LoginReply reply(&a, &s[0], &s[1], &s[2], &b, &s[3]);
        Exercise(reply.Decode(in, n));
        CASN1LobbyPlayers lobby(&players, &a, &b, &c);
        Exercise(lobby.Decode(in, n));
    }
    // The room message fills the same array, so the lobby's players are cleared out first.
    players.SetSize(0);
    {
        CASN1Room room(&wide, &players, &a, &b, &s[0], &c);
        Exercise(room.Decode(in, n));
    }
    char relay[64];
    char* relayBuffer = relay;
    // Capacity going in: the relay message gets a 64-octet stack buffer instead of a null pointer,
    // so nothing is freed afterwards.
    int relayLength = sizeof relay;
    CASN1RelayData relayData(&relayBuffer, &relayLength);
    Exercise(relayData.Decode(in, n));
    // One class serves both tags with the same fields, and each decoder is built for a single tag,
    // so an input can match only one of the two passes.
    for (int followTag : {QUOR_MSG_FOLLOW, QUOR_MSG_FOLLOW_BACK}) {
        CASN1Follow follow(followTag, &a, &b, &c, &d, &s[0], &s[1]);
        Exercise(follow.Decode(in, n));
    }
    CASN1ChallengeAnswerReply answer(&a, &b, &c, &d, &s[0], &s[1]);
    Exercise(answer.Decode(in, n));
    CASN1LoginChallenge challenge(&s[0], &s[1]);
    Exercise(challenge.Decode(in, n));
    CASN1PlayerLeft left(&wide, &a);
    Exercise(left.Decode(in, n));
    // Used again by the bare result list near the end without being emptied, so that list starts
    // with whatever this message stored.
    CQuorMatchResultArray results;
    CASN1MatchResults matchResults(&results);
    Exercise(matchResults.Decode(in, n));
    block = nullptr;
    blockLength = 0;
    {
        CASN1Image image(&a, &b, &block, &blockLength);
        Exercise(image.Decode(in, n));
    }
    delete[] block;
    // The session's written messages read back as well.
    CQuorConnectFields connect;
    // The message writes into the connect structure, which therefore has to outlive the decode.
    CASN1Connect connectMessage(&connect);
    Exercise(connectMessage.Decode(in, n));
    CTorvelIntArray ints[2];
    CASN1MatchResult result(&wide, &a, &b, &ints[0], &ints[1], &c);
    Exercise(result.Decode(in, n));
    CASN1ChallengeRequest request(&a, &ints[0], &s[4]);
    Exercise(request.Decode(in, n));
    CASN1PlayerQuery query(&a, &b, &c);
    Exercise(query.Decode(in, n));
    // The lists and fields on their own.
    players.SetSize(0);
    // The element lists are also decoded without a message around them, so octets that no outer
    // tag would let through still reach their readers.
    CASN1_LobbyPlayerList playerList(&players);
    Exercise(playerList.Decode(in, n));
    CASN1_MatchResultList resultList(&results);
    Exercise(resultList.Decode(in, n));
    CASN1_StringField text(&s[4]);
    Exercise(text.Decode(in, n));
    // Left unset because it is only a target for the date field; its values are not used
    // afterwards.
    int six[6];
    CASN1_DateTextField date(six);
    Exercise(date.Decode(in, n));
    CASN1_FlagField flag(&a);
    Exercise(flag.Decode(in, n));
    return 0;
}
