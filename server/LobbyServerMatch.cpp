// A match's outcome, decided by the server from what its players report: agreeing reports
// count once, disagreeing ones are kept as disputed and count for neither, and a lone report
// counts once the other player is out of the match (left, closed or silent). The outcome is
// kept a while after the room closes, and nothing reported later changes it. Also the lines
// of a match that the end-to-end tests look for in the lobby's output.
#include "server/LobbyServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>

namespace {
// Points a result earns towards the tournament scores.
const int kPointsWin = 3;
const int kPointsTie = 1;
// Linux's bound on a connection's retransmission timeout (from 6.15; older headers lack it).
const int kTcpRtoMaxMs = 44;
const int kResendBoundMs = 1000;
const unsigned kGiveUpMs = static_cast<unsigned>(CLobbyServer::kSilentMs);
} // namespace

int64_t CLobbyServer::SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool CLobbyServer::SameAddress(int fdA, int fdB) const
{
    sockaddr_storage a{}, b{};
    socklen_t la = sizeof a, lb = sizeof b;
    if (fdA < 0 || fdB < 0 || getpeername(fdA, reinterpret_cast<sockaddr*>(&a), &la) != 0 ||
        getpeername(fdB, reinterpret_cast<sockaddr*>(&b), &lb) != 0 || a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET)
        return reinterpret_cast<sockaddr_in*>(&a)->sin_addr.s_addr ==
               reinterpret_cast<sockaddr_in*>(&b)->sin_addr.s_addr;
    if (a.ss_family == AF_INET6)
        return std::memcmp(&reinterpret_cast<sockaddr_in6*>(&a)->sin6_addr,
                           &reinterpret_cast<sockaddr_in6*>(&b)->sin6_addr, sizeof(in6_addr)) == 0;
    return false;
}

CLobbyServer::MatchRecord* CLobbyServer::CurrentMatch(int64_t room)
{
    auto it = m_currentMatch.find(room);
    return it == m_currentMatch.end() ? nullptr : &m_matches[it->second];
}

void CLobbyServer::OpenMatchRecord(const Room& room)
{
    PruneMatches();
    MatchRecord match;
    match.room = room.id;
    match.match = room.match;
    match.players = room.players;
    for (int id : room.players) match.names[id] = PlayerName(id);
    m_matches.push_back(match);
    m_currentMatch[room.id] = m_matches.size() - 1;
    // Game connections that have a seat send their clock requests from here on; the silence
    // of one counts from the match's start, not from its last message of the one before.
    const int64_t now = PassMs();
    for (Client* seated : RoomClients(room.id)) {
        Client& c = *seated;
        if (c.fd < 0 || !c.game || c.room != room.id) continue;
        c.heardAt = std::max(c.heardAt, now);
        // A lost segment of game data is resent at least every second, not after a timeout
        // doubled at each try: else after a partition of a few seconds the relay resumes
        // seconds after the link. The connection still lasts as long as the silence limit.
        setsockopt(c.fd, IPPROTO_TCP, kTcpRtoMaxMs, &kResendBoundMs, sizeof kResendBoundMs);
        setsockopt(c.fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &kGiveUpMs, sizeof kGiveUpMs);
    }
}

void CLobbyServer::PruneMatches()
{
    const int64_t now = PassMs();
    const size_t before = m_matches.size();
    m_matches.erase(std::remove_if(m_matches.begin(), m_matches.end(),
                                   [&](const MatchRecord& m) {
                                       return m.endedAt != 0 && now - m.endedAt > kKeptMatchMs;
                                   }),
                    m_matches.end());
    if (m_matches.size() >= kKeptMatches)
        m_matches.erase(m_matches.begin(),
                        m_matches.begin() +
                            static_cast<std::ptrdiff_t>(m_matches.size() - kKeptMatches + 1));
    if (m_matches.size() != before) IndexMatches();
}

void CLobbyServer::IndexMatches()
{
    // Each room's last record; the records are oldest first.
    m_currentMatch.clear();
    for (size_t i = 0; i < m_matches.size(); ++i) m_currentMatch[m_matches[i].room] = i;
}

void CLobbyServer::PlayerGone(int64_t room, int player)
{
    MatchRecord* match = CurrentMatch(room);
    if (!match || !std::count(match->players.begin(), match->players.end(), player)) return;
    match->gone.insert(player);
    if (match->state == MATCH_OPEN) Decide(*match);
}

void CLobbyServer::Decide(MatchRecord& match)
{
    if (match.state != MATCH_OPEN || match.reports.empty()) return;
    if (match.reports.size() == match.players.size()) {
        const int first = match.reports.begin()->second;
        const bool agree = std::all_of(match.reports.begin(), match.reports.end(),
                                       [&](const auto& r) { return r.second == first; });
        if (agree) return KeepOutcome(match, first);
        match.state = MATCH_DISPUTED;
        match.endedAt = PassMs();
        return Log("match " + std::to_string(match.match) + " in room " +
                   std::to_string(match.room) + " disputed: counted for neither");
    }
    // A report waits for the other's unless the other can no longer send one.
    for (int id : match.players)
        if (!match.reports.count(id) && !match.gone.count(id)) return;
    KeepOutcome(match, match.reports.begin()->second);
}

void CLobbyServer::KeepOutcome(MatchRecord& match, int winner)
{
    match.state = MATCH_DECIDED;
    match.winner = winner;
    match.endedAt = PassMs();
    Log("match " + std::to_string(match.match) + " in room " + std::to_string(match.room) +
        (winner ? " won by player " + std::to_string(winner) : std::string(" tied")));
    for (int player : match.players) {
        CLobbyStore::Result result;
        result.room = (match.room << kRoomMatchBits) | static_cast<uint32_t>(match.match);
        for (int other : match.players)
            if (other != player) result.opponent = other;
        result.opponentName = match.names[result.opponent];
        if (result.opponentName.empty()) result.opponentName = PlayerName(result.opponent);
        result.outcome = winner == 0 ? 0 : winner == player ? 1 : -1;
        result.points = result.outcome > 0 ? kPointsWin : result.outcome == 0 ? kPointsTie : 0;
        KeepResult(player, result);
    }
}

void CLobbyServer::CheckSilentPlayers(const Client& from)
{
    MatchRecord* match = CurrentMatch(from.room);
    if (!match || match->state != MATCH_OPEN) return;
    const int64_t now = PassMs();
    for (Client* seated : RoomClients(from.room)) {
        Client& c = *seated;
        if (&c != &from && c.fd >= 0 && !c.closing && c.game && c.ready && c.room == from.room &&
            now - c.heardAt > m_matchSilentMs) {
            // Closing it takes the player out of the room: the other hears that it left.
            Log("player " + std::to_string(c.playerId) + " silent in room " +
                std::to_string(c.room) + ": taken as gone");
            c.closing = true;
        }
    }
}

void CLobbyServer::CountRelay(Client& from, const Client& to, size_t bytes)
{
    // One line when a match's game data first goes through, one with the count when the
    // match or the connection ends: never one for each message.
    if (from.relayedMessages == 0)
        Log("game data relayed from player " + std::to_string(from.playerId) + " to player " +
            std::to_string(to.playerId) + " in room " + std::to_string(from.room));
    ++from.relayedMessages;
    from.relayedBytes += bytes;
}

void CLobbyServer::LogRelayed(Client& client)
{
    if (client.relayedMessages == 0) return;
    Log("player " + std::to_string(client.playerId) + " sent " +
        std::to_string(client.relayedMessages) + " game data messages (" +
        std::to_string(client.relayedBytes) + " bytes) in room " + std::to_string(client.room));
    client.relayedMessages = 0;
    client.relayedBytes = 0;
}

void CLobbyServer::LogMatchResult(const Client& from, const std::vector<int>& players,
                                  const std::vector<int>& ranks)
{
    std::string line = "match result from player " + std::to_string(from.playerId) + ":";
    for (size_t i = 0; i < players.size(); ++i)
        line += " player " + std::to_string(players[i]) + " rank " +
                (i < ranks.size() ? std::to_string(ranks[i]) : std::string("?"));
    Log(line);
}
