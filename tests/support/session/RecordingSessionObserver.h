/*
 * Gathers the callbacks of a network session into one object that a test can question afterwards.
 * A callback turns its arguments into text and passes it to the private Record, which keeps it in
 * lines and then calls onEvent; the raw game data is kept apart in gameData. Count, Has, Last and
 * All are const, so asking uses nothing up. A test sets onEvent before the session can call back,
 * since a hook set later is not called for lines already recorded.
 */
#pragma once
// Every observer interface of the network session at once, writing each call as one line
// ("status 3", "loggedIn 7 Bob t") and handing it to a hook, so tests can compare what a
// session reported and act inside its callbacks.
#include <functional>
#include <string>
#include <vector>

#include "platform/network/QuorNetworkSession.h"

// The object has a separate base part for each interface, so one pointer to it converts to
// whichever observer type a registration wants. Such a conversion may change the address, so it
// must go through the types and not through a void pointer.
class CRecordingSessionObserver : public CQuorNetworkSession::StatusObserver,
                                  public CQuorNetworkSession::LobbyObserver,
                                  public CQuorNetworkSession::GameObserver,
                                  public CQuorNetworkSession::AdvertisementObserver,
                                  public CQuorNetworkSession::LoginObserver {
public:
    using S = CQuorNetworkSession;

    // Registers as lobby, game and advertisement observer (Init takes the status observer).
    void Attach(CQuorNetworkSession* session);

    // Matching by prefix lets a test leave out trailing values, but a number at the end needs
    // care: "status 1" is also a prefix of "status 12".
    int Count(const std::string& prefix) const;
    // Takes the whole line, arguments included, where Count and Last take only its beginning.
    bool Has(const std::string& line) const;
    std::string Last(const std::string& prefix) const;
    std::string All() const;

    // With override on each callback, a signature changed in an interface stops the build instead
    // of leaving a function here that the session no longer calls.
    void OnStatusChanged(S* s, int lobbyState) override;
    void OnGameStatusChanged(S* s, int gameBits) override;
    void OnNotification(S* s, int kind, int value, const CTorvelString& text) override;

    void OnPlayerList(S* s, int value1, int value2, int value3) override;
    void OnFollowChanged(S* s, int playerId, int kind, int value, const CTorvelString& text,
                         const CTorvelString& text2) override;
    void OnMatchResult(S* s, int index, const CQuorMatchResult& result) override;
    void OnChallengeReceived(S* s, int challengerId, const CTorvelString& name,
                             const CTorvelString& text, int rank, int score) override;
    void OnChallengeAnswer(S* s, int playerId, const CTorvelString& name, const CTorvelString& text,
                           int answer) override;
    void OnChallengerImage(S* s, int playerId, const char* bytes, int size) override;
    // No session comes with this call, unlike OnMatchResult or OnPlayerList, so there is none to
    // hand on to Record.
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
    // The size stands before the bytes here, the other way round from OnShopItemIcon and
    // OnChallengerImage.
    void OnImageAndLink(const CTorvelString& key, int size, const char* bytes,
                        const CTorvelString& link, const CTorvelString& label,
                        const CTorvelString& text) override;

    // The bytes may contain zeros, so their length has to come from size and not from a
    // terminator.
    void OnGameData(S* s, const char* bytes, int size) override;
    void OnMatchStarted(S* s, int ownPlayerId, int gameServerFlag) override;
    void OnPlayerLeft(S* s, int playerId) override;

    void OnAdvertisement(const CTorvelString& title, const CTorvelString& link, int size,
                         const char* image, int time1, int time2, const CTorvelIntArray& frameTimes,
                         const CTorvelString& text6, int flags, const CTorvelString& text8,
                         const CTorvelString& text9) override;

    // The login callbacks return an int to the session, while those of the other interfaces return
    // nothing.
    int OnServerMessage(S* s, const CTorvelString& text) override;
    int OnLoginFailed(S* s, const CTorvelString& text) override;
    int OnLoginChallenge(S* s, const CTorvelString& text) override;
    int OnLoggedIn(S* s, int playerId, const CTorvelString& name, const CTorvelString& token,
                   const CTorvelString& text2, const CTorvelString& text5, int value4) override;
    int OnUserNameConfirmed(S* s, int code, const CTorvelString& text) override;
    int OnEmailConfirmed(S* s, int code, const CTorvelString& text) override;

    // A hook that makes the session call back again can make this vector grow, which may
    // invalidate references and iterators into it; copy a line that is needed afterwards.
    std::vector<std::string> lines;
    // Game data as it arrived, one entry per call.
    std::vector<std::string> gameData;
    // Called with each line after it was recorded; the session is the one that called.
    std::function<void(const std::string&, CQuorNetworkSession*)> onEvent;

private:
    // The null default serves callbacks that are given no session, such as OnCoinsChanged, so a
    // hook must check the pointer before using it.
    void Record(const std::string& line, CQuorNetworkSession* session = nullptr);
};
