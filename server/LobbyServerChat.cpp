// The room's side of the chat: the list of the room's players that the chat page shows as
// avatars, answered as a player list of the chat kind, and their pictures; and each line
// relayed as the server makes it, so that nobody speaks for another or sends what the
// client cannot show.
#include "server/LobbyNames.h"
#include "platform/network/QuorMessageTags.h"
#include "server/LobbyMessage.h"
#include "server/LobbyServer.h"

namespace {
enum : int {
    // The kind the client gives its request for the room's players.
    kChatAvatarKind = 256,
    // The room's players carry the status and challenge controls.
    kFlagControls = 0x1,
    kFlagFollowed = 0x10,
    kFlagBlocked = 0x100,
};
// The kinds a client sends: notices of joining, leaving, a rematch offer and leaving the
// room (all without text), and text lines. Info lines are never a client's.
enum : int {
    kChatJoin = 0,
    kChatLeave = 1,
    kChatText = 2,
    kChatRematch = 4,
    kChatPlayerLeft = 5,
};
} // namespace

void CLobbyServer::RelayChat(Client& client, const Elements& elements)
{
    const int64_t kind = ElementInt(elements, 0, -1);
    std::string text;
    switch (kind) {
    case kChatText:
        text = CLobbyNames::ChatLine(ElementText(elements, 1));
        if (text.empty()) return;
        break;
    case kChatJoin:
    case kChatLeave:
    case kChatRematch:
    case kChatPlayerLeft: break;
    default: return;
    }
    // The sender is the connection's player, whatever the line named.
    Relay(client, QUOR_MSG_CHAT,
          CLobbyMessage()
              .Int(0, static_cast<int>(kind))
              .Str(1, text)
              .Int(2, client.playerId)
              .Message(QUOR_MSG_CHAT));
}

void CLobbyServer::AnswerChatAvatars(Client& client)
{
    // The newest room that holds the player.
    auto rooms = m_roomsOf.find(client.playerId);
    const Room* room = rooms == m_roomsOf.end() || rooms->second.empty()
                           ? nullptr
                           : FindRoom(*rooms->second.rbegin());
    // Outside a room there is nobody to show.
    if (!room) return;
    std::string records;
    int count = 0;
    for (int id : room->players) {
        // Positional: id, name, two texts, location, flags, comment, (three ints),
        // wins, losses, ties, followers and followed.
        // The location (4) stays empty: nothing is known of where a local player is.
        CLobbyMessage nested;
        nested.Int(0, 0).Int(1, count + 1).Int(2, 1000 + id % 1000);
        // The card offers Follow or Unfollow and shows the figures as the player lists do,
        // from the asker's own relation to the player and the store's counts.
        int flags = kFlagControls;
        if (Follows(client.playerId, id)) flags |= kFlagFollowed;
        if (Blocks(client.playerId, id)) flags |= kFlagBlocked;
        const CLobbyStore::Record figures = m_store.RecordOf(id);
        records +=
            CLobbyMessage::Record(CLobbyMessage()
                                      .Int(0, id)
                                      .Str(1, PlayerName(id))
                                      .Str(2, "")
                                      .Str(3, "")
                                      .Str(4, "")
                                      .Int(5, flags)
                                      .Str(6, "")
                                      .List(7, nested.Content())
                                      .Int(8, figures.wins)
                                      .Int(9, figures.losses)
                                      .Int(10, figures.ties)
                                      .Int(11, m_store.Followers(id))
                                      .Int(12, static_cast<int>(m_store.Following(id).size())));
        ++count;
    }
    Send(client, CLobbyMessage()
                     .Int(0, count)
                     .Int(1, 0)
                     .Int(2, kChatAvatarKind)
                     .List(3, records)
                     .List(4, "")
                     .Message(QUOR_MSG_PLAYER_LIST));
    std::vector<ListedPlayer> pictured;
    for (int id : room->players) pictured.emplace_back().id = id;
    SendAvatars(client, pictured);
}
