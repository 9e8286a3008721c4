/*
 * Gives lobby listeners one overridable method per event, which CQuorLobbyRouter calls on the
 * listeners that the menu state lists. The parameters are unnamed here; the router's matching
 * methods name them and show their order. Texts, arrays and results come by const reference and
 * raw data as a pointer with a size, so a listener that needs them after the call should keep its
 * own copy.
 */
#pragma once
// The lobby's events as the menu state takes them: the application's lobby router passes
// each one on with the session's arguments unchanged. Every operation does nothing by
// default, so a menu state answers only what its pages show.
#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelString.h"
#include "platform/network/QuorListItems.h"

class IQuorLobbyEvents {
public:
    // The second argument is the game id, which the router has already matched to the
    // application's own.
    virtual void OnPlayerListStatus(int, int, int) {}
    virtual void UpdatePlayerItem(int, int, int, const CTorvelString&, const CTorvelString&) {}
    virtual void SetResult(int, const CQuorMatchResult&) {}
    virtual void OnChallengeReceived(int, const CTorvelString&, const CTorvelString&, int, int) {}
    virtual void OnChallengeAnswer(int, const CTorvelString&, const CTorvelString&, int) {}
    virtual void OnChallengerAvatar(int, const char*, int) {}
    virtual void OnRoomClosed(int) {}
    virtual void OnDataFileList(const CQuorItemDataArray&) {}
    // In order: pack id, offset, bytes, size and remaining.
    virtual void OnDataFileChunk(int, int, const char*, int, int) {}
    virtual void OnCoinsChanged(int) {}
    virtual void OnShopGroups(int, const CQuorShopGroupArray&) {}
    virtual void OnItemList(int, int, const CQuorShopItemDataArray&) {}
    virtual void OnShopItemIcon(int, int, const char*, int) {}
    virtual void OnBuyItemOptions(int, int, const CTorvelString&,
                                  const CQuorBuyItemPlayerInfoArray&)
    {}
    virtual void OnConfirmBuyItemResponse(int, int, const CTorvelString&) {}
    virtual void OnUpdateItemStateResponse(int, int, const CTorvelString&, int) {}
    virtual void OnPlayerGiftItems(int, const CTorvelString&, const CQuorShopItemDataArray&) {}
    virtual void OnConfirmBuyPlayerItemsResponse(int, int, const CTorvelString&) {}
    virtual void OnAchievementList(int, int, int, const CQuorAchievementInfoArray&, int) {}
    virtual void OnTournamentScores(const CTorvelStringArray&, const CQuorTournamentScoresArray&,
                                    int)
    {}
    virtual void OnImageAndLink(const CTorvelString&, int, const char*, const CTorvelString&,
                                const CTorvelString&, const CTorvelString&)
    {}

protected:
    // Protected, so code outside the class hierarchy cannot delete a listener through this
    // interface.
    virtual ~IQuorLobbyEvents() = default;
};
