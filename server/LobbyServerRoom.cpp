// Game rooms: the room message that sends both players to the game port, the game
// connection's ready, relay and chat, the results each player reports (weighed in Match.cpp),
// and the match end: both asking for a rematch start the next match in the same room, a
// player leaving tells the other that the room closed.
#include "server/LobbyFields.h"
#include "platform/network/QuorMessageTags.h"
#include "server/LobbyMessage.h"
#include "server/LobbyServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <sys/socket.h>

#include "engine/runtime/TorvelTypes.h"

namespace {
using Enc = CLobbyMessage;
using LobbyFields::IntOf;
using LobbyFields::IntsOf;
} // namespace

std::string CLobbyServer::GameAddress(const Client& client) const
{
    // The address the player reached this server at also reaches its game port.
    sockaddr_in local{};
    socklen_t length = sizeof local;
    char text[INET_ADDRSTRLEN] = "127.0.0.1";
    if (client.fd >= 0 && getsockname(client.fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
        inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(m_gamePort);
}

std::string CLobbyServer::RoomMessage(const Room& room, const Client& to)
{
    std::string items;
    for (int id : room.players) items += Enc::Record(Enc().Int(0, id).Str(1, PlayerName(id)));
    // Positional: room id, players, server flag, second flag, game server address, value.
    return Enc()
        .Int(0, room.id)
        .List(1, items)
        .Int(2, 0)
        .Int(3, 0)
        .Str(4, GameAddress(to))
        .Int(5, 0)
        .Message(QUOR_MSG_ROOM);
}

CLobbyServer::Room* CLobbyServer::FindRoom(int64_t id)
{
    auto it = m_rooms.find(id);
    return it == m_rooms.end() ? nullptr : &it->second;
}

void CLobbyServer::OpenRoom(const std::vector<int>& players)
{
    Room room;
    room.id = m_nextRoom++;
    room.players = players;
    m_rooms.emplace(room.id, room);
    for (int id : players) m_roomsOf[id].insert(room.id);
    for (int id : players)
        if (Client* c = LobbyClient(id)) Send(*c, RoomMessage(room, *c));
    Log("room " + std::to_string(room.id) + " opened");
}

void CLobbyServer::ForgetRoom(int player, int64_t room)
{
    auto it = m_roomsOf.find(player);
    if (it == m_roomsOf.end()) return;
    it->second.erase(room);
    if (it->second.empty()) m_roomsOf.erase(it);
}

void CLobbyServer::StartMatch(Room& room)
{
    // The match before, if any, is told with its counts.
    for (Client* c : RoomClients(room.id)) LogRelayed(*c);
    room.rematch.clear();
    ++room.match;
    OpenMatchRecord(room);
    for (Client* c : RoomClients(room.id))
        if (c->fd >= 0 && c->game && c->room == room.id) Send(*c, RoomMessage(room, *c));
    Log("match in room " + std::to_string(room.id) + " started");
}

void CLobbyServer::GameReady(Client& client, const std::map<int, std::string>& e)
{
    const int64_t roomId = IntOf(e, 1);
    const int player = static_cast<int>(IntOf(e, 4, -1));
    Room* room = FindRoom(roomId);
    // Only a member of the room who is logged in on the lobby joins it, once, and only from
    // where that login came: the seat is named by the message, which anyone may send.
    const bool member = room && std::count(room->players.begin(), room->players.end(), player);
    bool taken = false;
    for (const Client* c : RoomClients(roomId))
        taken |=
            c != &client && c->fd >= 0 && c->game && c->room == roomId && c->playerId == player;
    const Client* lobby = LobbyClient(player);
    if (!member || taken || !lobby || !SameAddress(lobby->fd, client.fd)) {
        Log("game ready of player " + std::to_string(player) + " for room " +
            std::to_string(roomId) + " refused");
        client.closing = true;
        return;
    }
    client.room = roomId;
    client.playerId = player;
    client.ready = true;
    int ready = 0;
    for (const Client* c : RoomClients(roomId))
        ready += c->fd >= 0 && c->game && c->ready && c->room == roomId;
    if (ready == static_cast<int>(room->players.size())) StartMatch(*room);
}

void CLobbyServer::Relay(Client& client, int tag, const std::string& message)
{
    if (client.room == 0 || !client.ready) return;
    if (tag == QUOR_MSG_RELAY_DATA && message.size() > kMaxRelay + 8) {
        Log("game data of " + std::to_string(message.size()) + " bytes from player " +
            std::to_string(client.playerId) + " dropped");
        return;
    }
    for (Client* other : RoomClients(client.room))
        if (other != &client && other->fd >= 0 && other->game && other->room == client.room) {
            Send(*other, message);
            if (tag == QUOR_MSG_RELAY_DATA) CountRelay(client, *other, message.size());
        }
}

void CLobbyServer::ReportedResult(Client& client, const Elements& elements)
{
    auto players = elements.find(3), ranks = elements.find(4);
    const std::vector<int> ids =
        players == elements.end() ? std::vector<int>() : IntsOf(players->second.content);
    const std::vector<int> order =
        ranks == elements.end() ? std::vector<int>() : IntsOf(ranks->second.content);
    LogMatchResult(client, ids, order);
    MatchRecord* match = client.ready ? CurrentMatch(client.room) : nullptr;
    if (!match || ids.size() != order.size()) return;
    if (!std::count(match->players.begin(), match->players.end(), client.playerId)) return;
    // The report names a winner among the match's players (the best rank), or a tie.
    int best = -1, winner = 0, ranked = 0;
    bool tie = false;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!std::count(match->players.begin(), match->players.end(), ids[i])) continue;
        ++ranked;
        if (best < 0 || order[i] < best) {
            best = order[i];
            winner = ids[i];
            tie = false;
        } else if (order[i] == best) {
            tie = true;
        }
    }
    if (ranked != static_cast<int>(match->players.size()))
        return Log("match result without both players: ignored");
    if (match->state != MATCH_OPEN) return Log("a result for a decided match: ignored");
    // A player's first report stands: the forfeit its client sends on leaving comes after it.
    if (!match->reports.emplace(client.playerId, tie ? 0 : winner).second)
        return Log("a second result for one match: ignored");
    Decide(*match);
}

void CLobbyServer::KeepResult(int player, const CLobbyStore::Result& result)
{
    const int status = m_store.AddResult(player, result);
    if (status == TE_ERR_ARGUMENT) return Log("a second result for one match: ignored");
    if (status != TE_OK) return Log("result not kept: " + m_store.LastError());
    if (m_store.AddScore(player, kTournamentPoints, result.points) != TE_OK)
        Log("score not kept: " + m_store.LastError());
    GrantAchievements(player);
}

void CLobbyServer::GrantAchievements(int player)
{
    const CLobbyStore::Record record = m_store.RecordOf(player);
    const int played = record.wins + record.ties + record.losses;
    for (const Achievement& a : shop.achievementRules)
        if (played >= a.matches && record.wins >= a.wins && m_store.Grant(player, a.key) == TE_OK)
            Log("player " + std::to_string(player) + " earned " + a.key);
}

void CLobbyServer::MatchEnd(Client& client, const std::map<int, std::string>& e)
{
    Room* room = FindRoom(client.room);
    if (!room || !client.ready) return;
    if (IntOf(e, 1) != 0) {
        room->rematch.insert(client.playerId);
        if (room->rematch.size() == room->players.size()) StartMatch(*room);
        return;
    }
    LeaveRoom(client);
}

void CLobbyServer::LeaveRoom(Client& client)
{
    Room* room = FindRoom(client.room);
    if (!room) return;
    const int64_t id = room->id;
    room->players.erase(std::remove(room->players.begin(), room->players.end(), client.playerId),
                        room->players.end());
    room->rematch.clear();
    ForgetRoom(client.playerId, id);
    LogRelayed(client);
    client.room = 0;
    client.ready = false;
    PlayerGone(id, client.playerId);
    // The others of the room hear that this player left.
    for (Client* other : RoomClients(id))
        if (other->fd >= 0 && other->game && other->room == id)
            Send(*other, Enc().Int(0, id).Int(1, client.playerId).Message(QUOR_MSG_PLAYER_LEFT));
    // The ones still there can neither play on nor ask for a rematch.
    for (int other : room->players)
        if (Client* lobby = LobbyClient(other))
            Send(*lobby, Enc().Int(0, 0).Message(QUOR_MSG_ROOM_CLOSED));
    if (room->players.size() <= 1) {
        if (MatchRecord* match = CurrentMatch(id); match && match->endedAt == 0)
            match->endedAt = PassMs();
        for (int player : room->players) ForgetRoom(player, id);
        m_rooms.erase(id);
    }
    Log("player " + std::to_string(client.playerId) + " left room " + std::to_string(id));
}

void CLobbyServer::HandleGame(Client& client, int tag, const Elements& elements,
                              const std::string& message)
{
    std::map<int, std::string> e;
    for (auto& [n, el] : elements) e[n] = el.content;
    if (client.ready) CheckSilentPlayers(client);
    switch (tag) {
    case QUOR_MSG_GAME_READY: GameReady(client, e); return;
    case QUOR_MSG_RELAY_DATA: Relay(client, tag, message); return;
    case QUOR_MSG_CHAT: RelayChat(client, elements); return;
    case QUOR_MSG_MATCH_RESULT: ReportedResult(client, elements); return;
    case QUOR_MSG_MATCH_END: MatchEnd(client, e); return;
    case QUOR_MSG_KEEP_ALIVE:
        if (IntOf(e, 0, 0) < 0) Send(client, Enc().Int(0, 0).Message(QUOR_MSG_KEEP_ALIVE));
        return;
    default: return;
    }
}
