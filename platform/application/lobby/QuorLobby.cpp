/*
 * Keeps a bounded list of player pointers that is filled through AddPlayer and searched linearly
 * by id or name. Init has to set the capacity before players can be added, and DeleteAll has to
 * run before destruction, because the destructor clears the list without deleting the players.
 */
#include "platform/application/lobby/QuorLobby.h"

void CQuorPlayer::Set(const CQuorLobbyPlayerItem& item)
{
    id = item.id;
    name = item.name;
    secondText = item.secondText;
    value = item.value;
    thirdText = item.thirdText;
    flag = item.flag;
}

CQuorLobby::~CQuorLobby() { m_players.Clear(); }

int CQuorLobby::Init(int lobbyPlayers, int capacity)
{
    m_lobbyPlayers = lobbyPlayers;
    m_capacity = capacity;
    return TE_OK;
}

void CQuorLobby::DeleteAll()
{
    for (int i = 0; i < Count(); ++i) delete At(i);
    m_players.Clear();
}

int CQuorLobby::Count() const { return m_players.Count(); }

CQuorPlayer* CQuorLobby::At(int index) const { return m_players.At(index); }

int CQuorLobby::AddPlayer(CQuorPlayer* player)
{
    // Before Init the capacity is 0, so nothing fits.
    if (!player || Count() >= m_capacity) return 0;
    m_players.Add(player);
    return TE_OK;
}

CQuorPlayer* CQuorLobby::FindPlayer(int id) const
{
    for (int i = 0; i < Count(); ++i)
        if (At(i)->id == id) return At(i);
    return nullptr;
}

CQuorPlayer* CQuorLobby::FindPlayerByName(const CTorvelString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (At(i)->name.Compare(name) == 0) return At(i);
    return nullptr;
}
