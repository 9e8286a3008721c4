#pragma once
// The application's lobby observer: each lobby event of the session goes to the parts of the
// menu state that take the lobby's events (its rooms), unless the notification filter keeps
// challenges out, the player list is another game's, or there is no menu state yet (the
// session can report before the menu exists).
#include "platform/network/QuorNetworkSession.h"

class CQuorHallixApplication;
class IQuorMenu;

class CQuorLobbyRouter : public CQuorNetworkSession::LobbyObserver {
public:
    explicit CQuorLobbyRouter(CQuorHallixApplication* application) : m_application(application) {}
    virtual ~CQuorLobbyRouter() = default;
    CQuorLobbyRouter(const CQuorLobbyRouter&) = delete;
    CQuorLobbyRouter& operator=(const CQuorLobbyRouter&) = delete;

    void OnPlayerList(CQuorNetworkSession* s, int value1, int gameId, int value3) override;
    void OnFollowChanged(CQuorNetworkSession* s, int playerId, int kind, int value,
                         const CTorvelString& text, const CTorvelString& text2) override;
    void OnMatchResult(CQuorNetworkSession* s, int index, const CQuorMatchResult& result) override;
    void OnChallengeReceived(CQuorNetworkSession* s, int challengerId, const CTorvelString& name,
                             const CTorvelString& text, int rank, int score) override;
    void OnChallengeAnswer(CQuorNetworkSession* s, int playerId, const CTorvelString& name,
                           const CTorvelString& text, int answer) override;
    void OnChallengerImage(CQuorNetworkSession* s, int playerId, const char* bytes,
                           int size) override;
    void OnRoomClosed(int flags) override;
    void OnDataFileList(const CQuorItemDataArray& packs) override;
    void OnDataFileChunk(int packId, int offset, const char* bytes, int size,
                         int remaining) override;
    void OnCoinsChanged(int coins) override;
    void OnShopGroups(int kind, const CQuorShopGroupArray& groups) override;
    void OnShopItems(int kind, int first, const CQuorShopItemDataArray& items) override;
    void OnShopItemIcon(int itemId, int kind, const char* bytes, int size) override;
    void OnBuyItemOptions(int value0, int value1, const CTorvelString& error,
                          const CQuorBuyItemPlayerInfoArray& options) override;
    void OnConfirmBuyItemResponse(int itemId, int listKind, const CTorvelString& error) override;
    void OnUpdateItemStateResponse(int itemId, int state, const CTorvelString& error,
                                   int clearedId) override;
    void OnPlayerGiftItems(int value, const CTorvelString& error,
                           const CQuorShopItemDataArray& items) override;
    void OnConfirmBuyPlayerItemsResponse(int value0, int value1,
                                         const CTorvelString& error) override;
    void OnAchievementList(int value0, int value1, int value2,
                           const CQuorAchievementInfoArray& achievements, int value4) override;
    void OnTournamentScores(const CTorvelStringArray& names,
                            const CQuorTournamentScoresArray& scores, int mode) override;
    void OnImageAndLink(const CTorvelString& key, int size, const char* bytes,
                        const CTorvelString& link, const CTorvelString& label,
                        const CTorvelString& text) override;

private:
    IQuorMenu* Menu() const;
    // 1 unless the notification filter keeps challenges out.
    int ChallengesAllowed() const;
    // Hands an event to every part of the menu state that takes the lobby's events.
    template <class Event>
    void Hand(Event&& event) const;

    CQuorHallixApplication* m_application;
};
