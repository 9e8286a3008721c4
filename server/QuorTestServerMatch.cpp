// The lines of a match that the end-to-end tests look for in the lobby's output.
#include "server/QuorTestServer.h"

#include <string>

void CQuorTestServer::LogRelay(const Client& from, const Client& to)
{
    Log("game data relayed from player " + std::to_string(from.playerId) + " to player " +
        std::to_string(to.playerId));
}

void CQuorTestServer::LogMatchResult(const Client& from, const std::vector<int>& players,
                                     const std::vector<int>& ranks)
{
    std::string line = "match result from player " + std::to_string(from.playerId) + ":";
    for (size_t i = 0; i < players.size(); ++i)
        line += " player " + std::to_string(players[i]) + " rank " +
                (i < ranks.size() ? std::to_string(ranks[i]) : std::string("?"));
    Log(line);
}
