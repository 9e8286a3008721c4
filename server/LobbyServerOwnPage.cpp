// The lobby's answer to the own page's own-record request: the group answer, then the
// asking player's record with the own-record bit, and the own avatar when one is set.
#include "server/LobbyMessage.h"
#include "platform/network/QuorMessageTags.h"
#include "server/LobbyServer.h"

namespace {
enum : int {
    kOwnRecordKind = 32,
    kOwnRecordBit = 0x20,
};
using Enc = CLobbyMessage;
} // namespace

void CLobbyServer::SendOwnRecord(Client& client, int first)
{
    if (client.playerId < 0) return;
    ListedPlayer own = ownRecord;
    own.id = client.playerId;
    own.name = client.name;
    own.flags |= kOwnRecordBit;
    const CLobbyStore::Record record = m_store.RecordOf(client.playerId);
    own.wins += record.wins;
    own.ties += record.ties;
    own.losses += record.losses;
    own.followers += record.followers;
    const std::string records = first < 0 ? "" : PlayerRecord(client, own);
    Send(client, Enc()
                     .Int(0, 1)
                     .Int(1, first)
                     .Int(2, kOwnRecordKind)
                     .List(3, records)
                     .List(4, "")
                     .Message(QUOR_MSG_PLAYER_LIST));
    if (first >= 0) SendAvatars(client, {own});
}
