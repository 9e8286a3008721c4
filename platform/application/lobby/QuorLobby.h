#pragma once
// The players of the current lobby or game room, at most the game's match capacity.
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelString.h"
#include "platform/application/lobby/QuorLobbyPlayerItem.h"

class CQuorPlayer {
public:
    CQuorPlayer() = default;
    virtual ~CQuorPlayer() = default;

    // Copies what the list item carries; the index and the reserved ints stay.
    void Set(const CQuorLobbyPlayerItem& item);

    int id = 0;
    CTorvelString name;
    CTorvelString secondText;
    int reserved = 0;
    int value = 0;
    CTorvelString thirdText;
    int flag = 0;
    int index = 0;
    int reserved2 = 0;
};

class CQuorLobby {
public:
    CQuorLobby() = default;
    CQuorLobby(const CQuorLobby&) = delete;
    CQuorLobby& operator=(const CQuorLobby&) = delete;
    // Frees only the list: the owner calls DeleteAll first.
    virtual ~CQuorLobby();

    [[nodiscard]] virtual int Init(int lobbyPlayers, int capacity);
    // Deletes every player and empties the list.
    virtual void DeleteAll();

    int Count() const;
    CQuorPlayer* At(int index) const;
    // 1 when appended; 0 when the list is full (the caller keeps the player).
    [[nodiscard]] int AddPlayer(CQuorPlayer* player);
    CQuorPlayer* FindPlayer(int id) const;
    CQuorPlayer* FindPlayerByName(const CTorvelString& name) const;

    int LobbyPlayers() const { return m_lobbyPlayers; }
    int Capacity() const { return m_capacity; }

private:
    CTorvelPtrArrayOf<CQuorPlayer> m_players;
    int m_lobbyPlayers = 0;
    int m_capacity = 0;
};
