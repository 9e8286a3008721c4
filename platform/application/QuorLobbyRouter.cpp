#include "platform/application/QuorLobbyRouter.h"

#include "platform/application/QuorHallixApplication.h"
#include "platform/application/QuorMenu.h"

IQuorMenu* CQuorLobbyRouter::Menu() const
{
    return m_application ? m_application->GetMenuState() : nullptr;
}

IQuorMenu* CQuorLobbyRouter::ChallengeMenu() const
{
    if (!m_application ||
        (m_application->GetNotificationFilter() & CQuorHallixApplication::kFilterChallenges))
        return nullptr;
    return Menu();
}

void CQuorLobbyRouter::OnPlayerList(CQuorNetworkSession*, int value1, int gameId, int value3)
{
    IQuorMenu* menu = Menu();
    if (menu && gameId == m_application->GetGameId())
        menu->OnPlayerListStatus(value1, gameId, value3);
}

void CQuorLobbyRouter::OnFollowChanged(CQuorNetworkSession*, int playerId, int kind, int value,
                                       const CTorvelString& text, const CTorvelString& text2)
{
    if (IQuorMenu* menu = Menu()) menu->UpdatePlayerItem(playerId, kind, value, text, text2);
}

void CQuorLobbyRouter::OnMatchResult(CQuorNetworkSession*, int index,
                                     const CQuorMatchResult& result)
{
    if (IQuorMenu* menu = Menu()) menu->SetResult(index, result);
}

void CQuorLobbyRouter::OnChallengeReceived(CQuorNetworkSession*, int challengerId,
                                           const CTorvelString& name, const CTorvelString& text,
                                           int rank, int score)
{
    if (IQuorMenu* menu = ChallengeMenu())
        menu->OnChallengeReceived(challengerId, name, text, rank, score);
}

void CQuorLobbyRouter::OnChallengeAnswer(CQuorNetworkSession*, int playerId,
                                         const CTorvelString& name, const CTorvelString& text,
                                         int answer)
{
    if (IQuorMenu* menu = ChallengeMenu()) menu->OnChallengeAnswer(playerId, name, text, answer);
}

void CQuorLobbyRouter::OnChallengerImage(CQuorNetworkSession*, int playerId, const char* bytes,
                                         int size)
{
    if (IQuorMenu* menu = ChallengeMenu()) menu->OnChallengerAvatar(playerId, bytes, size);
}

void CQuorLobbyRouter::OnRoomClosed(int flags)
{
    if (IQuorMenu* menu = Menu()) menu->OnRoomClosed(flags);
}

void CQuorLobbyRouter::OnDataFileList(const CQuorItemDataArray& packs)
{
    if (IQuorMenu* menu = Menu()) menu->OnDataFileList(packs);
}

void CQuorLobbyRouter::OnDataFileChunk(int packId, int offset, const char* bytes, int size,
                                       int remaining)
{
    if (IQuorMenu* menu = Menu()) menu->OnDataFileChunk(packId, offset, bytes, size, remaining);
}

void CQuorLobbyRouter::OnCoinsChanged(int coins)
{
    if (IQuorMenu* menu = Menu()) menu->OnCoinsChanged(coins);
}

void CQuorLobbyRouter::OnShopGroups(int kind, const CQuorShopGroupArray& groups)
{
    if (IQuorMenu* menu = Menu()) menu->OnShopGroups(kind, groups);
}

void CQuorLobbyRouter::OnShopItems(int kind, int first, const CQuorShopItemDataArray& items)
{
    if (IQuorMenu* menu = Menu()) menu->OnItemList(kind, first, items);
}

void CQuorLobbyRouter::OnShopItemIcon(int itemId, int kind, const char* bytes, int size)
{
    if (IQuorMenu* menu = Menu()) menu->OnShopItemIcon(itemId, kind, bytes, size);
}

void CQuorLobbyRouter::OnBuyItemOptions(int value0, int value1, const CTorvelString& error,
                                        const CQuorBuyItemPlayerInfoArray& options)
{
    if (IQuorMenu* menu = Menu()) menu->OnBuyItemOptions(value0, value1, error, options);
}

void CQuorLobbyRouter::OnConfirmBuyItemResponse(int itemId, int listKind,
                                                const CTorvelString& error)
{
    if (IQuorMenu* menu = Menu()) menu->OnConfirmBuyItemResponse(itemId, listKind, error);
}

void CQuorLobbyRouter::OnUpdateItemStateResponse(int itemId, int state, const CTorvelString& error,
                                                 int clearedId)
{
    if (IQuorMenu* menu = Menu()) menu->OnUpdateItemStateResponse(itemId, state, error, clearedId);
}

void CQuorLobbyRouter::OnPlayerGiftItems(int value, const CTorvelString& error,
                                         const CQuorShopItemDataArray& items)
{
    if (IQuorMenu* menu = Menu()) menu->OnPlayerGiftItems(value, error, items);
}

void CQuorLobbyRouter::OnConfirmBuyPlayerItemsResponse(int value0, int value1,
                                                       const CTorvelString& error)
{
    if (IQuorMenu* menu = Menu()) menu->OnConfirmBuyPlayerItemsResponse(value0, value1, error);
}

void CQuorLobbyRouter::OnAchievementList(int value0, int value1, int value2,
                                         const CQuorAchievementInfoArray& achievements, int value4)
{
    if (IQuorMenu* menu = Menu())
        menu->OnAchievementList(value0, value1, value2, achievements, value4);
}

void CQuorLobbyRouter::OnTournamentScores(const CTorvelStringArray& names,
                                          const CQuorTournamentScoresArray& scores, int mode)
{
    if (IQuorMenu* menu = Menu()) menu->OnTournamentScores(names, scores, mode);
}

void CQuorLobbyRouter::OnImageAndLink(const CTorvelString& key, int size, const char* bytes,
                                      const CTorvelString& link, const CTorvelString& label,
                                      const CTorvelString& text)
{
    if (IQuorMenu* menu = Menu()) menu->OnImageAndLink(key, size, bytes, link, label, text);
}
