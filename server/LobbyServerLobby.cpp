// The game's lobby: the online button's match requests, paired first come first served,
// and the lobby's player list each waiting player is sent. The client's waiting screen
// gives up when that list holds nobody but the player, so the list is sent again to the
// waiting players whenever someone logs in or leaves.
#include "server/LobbyFields.h"
#include "platform/network/QuorMessageTags.h"
#include "server/LobbyMessage.h"
#include "server/LobbyServer.h"

#include <algorithm>

namespace {
// The players a match request may name; the client asks for two.
const int kMaxMatchPlayers = 8;
// The lobby list's status: listed, or the asker is not logged in (the client logs in
// again).
const int kLobbyListed = 0;
const int kLobbyNotLoggedIn = -1;

using Enc = CLobbyMessage;
using LobbyFields::IntOf;
} // namespace

bool CLobbyServer::InLobby(const Client& c)
{
    return c.fd >= 0 && !c.game && !c.closing && c.playerId >= 0;
}

void CLobbyServer::SendLobbyPlayers(Client& client)
{
    if (!InLobby(client)) {
        Send(client, Enc()
                         .List(0, "")
                         .Int(1, client.matchPlayers)
                         .Int(2, client.matchGame)
                         .Int(3, kLobbyNotLoggedIn)
                         .Message(QUOR_MSG_LOBBY_PLAYERS));
        return;
    }
    // The asker first, then the others: the client keeps only as many as a match holds.
    std::string items = Enc::Record(Enc().Int(0, client.playerId).Str(1, client.name));
    int listed = 1;
    for (const Client* other : Online()) {
        if (listed >= client.matchPlayers) break;
        if (other != &client && InLobby(*other)) {
            items += Enc::Record(Enc().Int(0, other->playerId).Str(1, other->name));
            ++listed;
        }
    }
    Send(client, Enc()
                     .List(0, items)
                     .Int(1, client.matchPlayers)
                     .Int(2, client.matchGame)
                     .Int(3, kLobbyListed)
                     .Message(QUOR_MSG_LOBBY_PLAYERS));
}

void CLobbyServer::TellWaitingPlayers()
{
    // A copy: sending to one may close it.
    const std::vector<Client*> waiting = m_waiting;
    for (Client* c : waiting)
        if (c->matchWanted && InLobby(*c)) SendLobbyPlayers(*c);
}

void CLobbyServer::MatchRequest(Client& client, const std::map<int, std::string>& e)
{
    client.matchGame = static_cast<int>(IntOf(e, 0));
    client.matchPlayers =
        static_cast<int>(std::clamp<int64_t>(IntOf(e, 2, 2), 2, kMaxMatchPlayers));
    SendLobbyPlayers(client);
    if (!InLobby(client)) return;
    // The one waiting longest by connection, as a walk over the connections would find.
    Client* partner = nullptr;
    for (Client* other : m_waiting)
        if (other != &client && InLobby(*other) && other->matchGame == client.matchGame &&
            (!partner || other->seq < partner->seq))
            partner = other;
    if (!partner) return SetMatchWanted(client, true);
    SetMatchWanted(*partner, false);
    SetMatchWanted(client, false);
    OpenRoom({partner->playerId, client.playerId});
}
