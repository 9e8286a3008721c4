/*
 * Turns each lobby call of the session into a call on the listeners of the current menu state. A
 * method wraps its arguments in a lambda and gives it to Hand, which looks up the menu through
 * Menu and runs the lambda on one listener after another. Player lists are first checked against
 * the application's game id, and the three challenge events against the notification filter.
 * Nothing is queued: an event that arrives while there is no menu is dropped, and the listeners
 * have finished when the router's method returns, which is why the lambdas can capture by
 * reference.
 */
#include "platform/application/QuorLobbyRouter.h"

#include "platform/application/QuorHallixApplication.h"
#include "platform/application/QuorMenu.h"

IQuorMenu* CQuorLobbyRouter::Menu() const
{
    return m_application ? m_application->GetMenuState() : nullptr;
}

int CQuorLobbyRouter::ChallengesAllowed() const
{
    // Only the challenge bit counts: with kFilterChallenges at 4, a filter of 3 gives 3 & 4 = 0
    // and lets challenges through, while 5 gives 4 and stops them. Without an application the
    // answer is 0 as well.
    return m_application &&
           !(m_application->GetNotificationFilter() & CQuorHallixApplication::kFilterChallenges);
}

// Calls the event on each listener by index until the index reaches the menu's current count. The
// event is called as a plain object and not forwarded, because the same one has to serve several
// listeners.
template <class Event>
void CQuorLobbyRouter::Hand(Event&& event) const
{
    // The menu is asked again for each listener: an event may leave the menu without it.
    for (int i = 0;; ++i) {
        IQuorMenu* menu = Menu();
        // Both checks must stay inside the loop. If the first of two listeners brings the count
        // down to 1, index 1 ends the loop here instead of asking for a listener that is gone.
        if (!menu || i >= menu->GetLobbyListenerCount()) return;
        // An empty slot is skipped and does not end the round.
        if (IQuorLobbyEvents* listener = menu->GetLobbyListener(i)) event(listener);
    }
}

void CQuorLobbyRouter::OnPlayerList(CQuorNetworkSession*, int value1, int gameId, int value3)
{
    // The null check comes first because the game id is read through the application.
    if (!m_application || gameId != m_application->GetGameId()) return;
    Hand([&](IQuorLobbyEvents* l) { l->OnPlayerListStatus(value1, gameId, value3); });
}

void CQuorLobbyRouter::OnFollowChanged(CQuorNetworkSession*, int playerId, int kind, int value,
                                       const CTorvelString& text, const CTorvelString& text2)
{
    // Listeners know this event as UpdatePlayerItem.
    Hand([&](IQuorLobbyEvents* l) { l->UpdatePlayerItem(playerId, kind, value, text, text2); });
}

void CQuorLobbyRouter::OnMatchResult(CQuorNetworkSession*, int index,
                                     const CQuorMatchResult& result)
{
    Hand([&](IQuorLobbyEvents* l) { l->SetResult(index, result); });
}

void CQuorLobbyRouter::OnChallengeReceived(CQuorNetworkSession*, int challengerId,
                                           const CTorvelString& name, const CTorvelString& text,
                                           int rank, int score)
{
    // The filter is read once per event, so a listener that changes it affects the next challenge
    // and not the rest of this round.
    if (ChallengesAllowed())
        Hand([&](IQuorLobbyEvents* l) {
            l->OnChallengeReceived(challengerId, name, text, rank, score);
        });
}

void CQuorLobbyRouter::OnChallengeAnswer(CQuorNetworkSession*, int playerId,
                                         const CTorvelString& name, const CTorvelString& text,
                                         int answer)
{
    if (ChallengesAllowed())
        Hand([&](IQuorLobbyEvents* l) { l->OnChallengeAnswer(playerId, name, text, answer); });
}

void CQuorLobbyRouter::OnChallengerImage(CQuorNetworkSession*, int playerId, const char* bytes,
                                         int size)
{
    // The picture follows the same filter as the challenge, so listeners are not sent an avatar
    // for a challenge that was held back.
    if (ChallengesAllowed())
        Hand([&](IQuorLobbyEvents* l) { l->OnChallengerAvatar(playerId, bytes, size); });
}

void CQuorLobbyRouter::OnRoomClosed(int flags)
{
    // From here on neither the filter nor the game id is checked; having a menu with listeners is
    // enough.
    Hand([&](IQuorLobbyEvents* l) { l->OnRoomClosed(flags); });
}

void CQuorLobbyRouter::OnDataFileList(const CQuorItemDataArray& packs)
{
    Hand([&](IQuorLobbyEvents* l) { l->OnDataFileList(packs); });
}

void CQuorLobbyRouter::OnDataFileChunk(int packId, int offset, const char* bytes, int size,
                                       int remaining)
{
    Hand([&](IQuorLobbyEvents* l) { l->OnDataFileChunk(packId, offset, bytes, size, remaining); });
}

void CQuorLobbyRouter::OnCoinsChanged(int coins)
{
    Hand([&](IQuorLobbyEvents* l) { l->OnCoinsChanged(coins); });
}

void CQuorLobbyRouter::OnShopGroups(int kind, const CQuorShopGroupArray& groups)
{
    Hand([&](IQuorLobbyEvents* l) { l->OnShopGroups(kind, groups); });
}

void CQuorLobbyRouter::OnShopItems(int kind, int first, const CQuorShopItemDataArray& items)
{
    // Reaches the listeners as OnItemList, with the kind and first index ahead of the items.
    Hand([&](IQuorLobbyEvents* l) { l->OnItemList(kind, first, items); });
}

void CQuorLobbyRouter::OnShopItemIcon(int itemId, int kind, const char* bytes, int size)
{
    Hand([&](IQuorLobbyEvents* l) { l->OnShopItemIcon(itemId, kind, bytes, size); });
}

void CQuorLobbyRouter::OnBuyItemOptions(int value0, int value1, const CTorvelString& error,
                                        const CQuorBuyItemPlayerInfoArray& options)
{
    // The error text is passed on unread, here and in the other shop responses, so telling success
    // from failure is up to the listener.
    Hand([&](IQuorLobbyEvents* l) { l->OnBuyItemOptions(value0, value1, error, options); });
}

void CQuorLobbyRouter::OnConfirmBuyItemResponse(int itemId, int listKind,
                                                const CTorvelString& error)
{
    Hand([&](IQuorLobbyEvents* l) { l->OnConfirmBuyItemResponse(itemId, listKind, error); });
}

void CQuorLobbyRouter::OnUpdateItemStateResponse(int itemId, int state, const CTorvelString& error,
                                                 int clearedId)
{
    Hand([&](IQuorLobbyEvents* l) {
        l->OnUpdateItemStateResponse(itemId, state, error, clearedId);
    });
}

void CQuorLobbyRouter::OnPlayerGiftItems(int value, const CTorvelString& error,
                                         const CQuorShopItemDataArray& items)
{
    Hand([&](IQuorLobbyEvents* l) { l->OnPlayerGiftItems(value, error, items); });
}

void CQuorLobbyRouter::OnConfirmBuyPlayerItemsResponse(int value0, int value1,
                                                       const CTorvelString& error)
{
    Hand([&](IQuorLobbyEvents* l) { l->OnConfirmBuyPlayerItemsResponse(value0, value1, error); });
}

void CQuorLobbyRouter::OnAchievementList(int value0, int value1, int value2,
                                         const CQuorAchievementInfoArray& achievements, int value4)
{
    Hand([&](IQuorLobbyEvents* l) {
        l->OnAchievementList(value0, value1, value2, achievements, value4);
    });
}

void CQuorLobbyRouter::OnTournamentScores(const CTorvelStringArray& names,
                                          const CQuorTournamentScoresArray& scores, int mode)
{
    Hand([&](IQuorLobbyEvents* l) { l->OnTournamentScores(names, scores, mode); });
}

void CQuorLobbyRouter::OnImageAndLink(const CTorvelString& key, int size, const char* bytes,
                                      const CTorvelString& link, const CTorvelString& label,
                                      const CTorvelString& text)
{
    // Here the size comes before the bytes, the reverse of the order in OnChallengerImage and
    // OnShopItemIcon.
    Hand([&](IQuorLobbyEvents* l) { l->OnImageAndLink(key, size, bytes, link, label, text); });
}
