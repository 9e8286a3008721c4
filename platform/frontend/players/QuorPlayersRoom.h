#pragma once
// The players page: the global and the follow list filled in batches from the lobby, the
// expandable player items (shared with the shop's lists) with their follow, block and
// report controls, the search, and the avatars.
#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelString.h"
#include "platform/frontend/QuorItemMaps.h"
#include "platform/application/QuorLobbyEvents.h"
#include "platform/application/QuorMenu.h"
#include "platform/frontend/QuorMenuRoom.h"
#include "platform/frontend/QuorRoomLinks.h"
#include "platform/network/QuorListItems.h"

class CExpandable;
class CImageWidget;
class CInfiniteList;

class UIActionRegistry;

class CQuorPlayersRoom final : public CQuorMenuBoundRoom,
                               public IQuorLobbyEvents,
                               public IQuorPlayerCards {
public:
    // The list kind of every player-list request: 0 the global list, 64 the follow list.
    static constexpr int kModeGlobal = 0;
    static constexpr int kModeFollow = 64;
    static constexpr int kModeFollowBits = 0xC0;

    // The list marks the players chosen in `challenges`; a refused list logs out or in again
    // through `login`.
    CQuorPlayersRoom(IQuorRoomHost& host, CQuorMenuState& menu, IQuorChallengeTargets& challenges,
                     IQuorMenuLogin& login)
        : CQuorMenuBoundRoom(host, menu), m_challenges(challenges), m_login(login)
    {}
    // Registers the room's actions with the room as their context.
    void RegisterActions(UIActionRegistry& registry);

    void OnPlayerListReply(int kind, int index, int count, const CQuorGroupListItemArray* groups,
                           const CQuorPlayerListItem* player, const char* image, int imageSize);
    void FillPlayerItem(CWidget* item);
    void SendFollow(CWidget* sender, int kind, int value);
    // The lobby's player-list events, from the lobby router: a refused list logs out or in
    // again, a follow change updates the item.
    void OnPlayerListStatus(int value1, int gameId, int code) override;
    void UpdatePlayerItem(int playerId, int kind, int value, const CTorvelString& name,
                          const CTorvelString& text) override;
    void ResetPlayerLists();
    // The lists emptied with their item and group tables, as a new layout needs them.
    void ResetPlayerTables();
    void ClearSearchText();
    // The "filter_players" search; 0 without the page view.
    void NewPlayerSearch();
    // Scrolls the item's list so that the item's new state is in view.
    void KeepItemInView(CExpandable* item, int shift, int details);
    // Closes the expanded item unless it is `except`; the height change when it lay above.
    int CloseExpandedItem(CExpandable* except);
    // Shows player id's avatar in the image: the cached surface, else one decoded from the
    // bytes and cached; 0 when there is neither.
    bool ShowAvatar(CImageWidget* image, int playerId, const char* bytes, int size) override;
    CInfiniteList* GetPlayerList(int follow);
    CQuorItemWidgetMap& GetPlayerItems(int follow)
    {
        return follow ? m_followItems : m_globalItems;
    }
    CExpandable* GetExpandedItem() const { return m_expandedItem; }
    // The shop's lists open their items through the same handler: an item they drop, or all
    // of them when a list reloads (null), is forgotten here before it is deleted.
    void ForgetExpandedItem(const CWidget* item) override;
    const CTorvelString& GetPlayerSearch() const { return m_playerSearch; }
    void ForgetPlayerSearch() { m_playerSearch.Clear(); }
    int GetListMode() const { return m_listMode; }
    void SetListMode(int mode) { m_listMode = mode; }
    int IsFollowMode() const { return (m_listMode & kModeFollowBits) != 0; }

    static Handler OnShowPlayersRoot, OnShowPlayerlistItems, OnShowFollowItems, OnFilterPlayers,
        OnLoadPlayerlistGroup, OnLoadFollowGroup, OnLoadPlayerlistItem, OnLoadFollowItem,
        OnLoadPlayerlistItemBatch, OnLoadFollowItemBatch, OnUnloadPlayerlistItem,
        OnUnloadFollowItem, OnExpandListItem, OnEndExpandListItem, OnPlayerDetails,
        OnExpandNastybuttons, OnFollow, OnUnfollow, OnBlock;
    // The buddy and rival actions do nothing.
    static int OnActionPlayerBuddy(CWidget*, TorvelContext) { return UI_HANDLED; }
    static int OnActionPlayerRival(CWidget*, TorvelContext) { return UI_HANDLED; }
    static int OnActionAcceptBuddy(CWidget*, TorvelContext) { return UI_HANDLED; }
    static int OnActionRejectBuddy(CWidget*, TorvelContext) { return UI_HANDLED; }

private:
    IQuorChallengeTargets& m_challenges;
    IQuorMenuLogin& m_login;

    static CQuorPlayersRoom* Room(TorvelContext context);

    int m_listMode = kModeFollow;
    // The list items by index, the group names, and the one expanded item.
    CTorvelString m_playerSearch;
    CQuorItemWidgetMap m_globalItems;
    CQuorItemWidgetMap m_followItems;
    CTorvelStringArray m_globalGroups;
    CTorvelStringArray m_followGroups;
    CExpandable* m_expandedItem = nullptr;
};
