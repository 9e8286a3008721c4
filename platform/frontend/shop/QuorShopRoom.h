#pragma once
// The shop page and the own items: the shop and my-items lists, the item records and icons,
// switching own items on and off, the coins, and the owned-items table the game and the
// data-pack check read.
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelString.h"
#include "platform/frontend/QuorItemMaps.h"
#include "platform/application/QuorLobbyEvents.h"
#include "platform/frontend/QuorMenuRoom.h"
#include "platform/frontend/QuorRoomLinks.h"
#include "platform/application/QuorMenu.h"

#include <cstdint>

class CInfiniteList;

class UIActionRegistry;

class CQuorShopRoom final : public CQuorMenuBoundRoom,
                            public IQuorLobbyEvents,
                            public IQuorOwnedItems,
                            public IQuorShopItems {
public:
    // The group types that decide how an own item shows.
    enum ShopGroupType { kGroupPlain = 1, kGroupSwitch, kGroupTimed, kGroupPieces, kGroupRefill };
    static constexpr float kLargeIconDelay = 5.0f;
    static constexpr float kIconFadeTime = 1.0f;
    static constexpr int kOwnedItemsBatch = 100;
    static constexpr int kIconSmall = 0;
    static constexpr int kIconLarge = 1;
    static constexpr uint32_t kClear = 0x00FFFFFFu;

    // The lists' items are forgotten by the players page (`players`) as they go; the shop's
    // release drops the purchases' records; the owned items' end tells the data-pack check.
    CQuorShopRoom(IQuorRoomHost& host, CQuorMenuState& menu, IQuorPlayerCards& players,
                  IQuorPurchases& purchases, IQuorDataPackCheck& dataPacks)
        : CQuorMenuBoundRoom(host, menu), m_players(players), m_purchases(purchases),
          m_dataPacks(dataPacks)
    {}
    // Registers the room's actions with the room as their context.
    void RegisterActions(UIActionRegistry& registry);
    ~CQuorShopRoom() { ClearOwnedItems(); }

    // The lobby's events of the shop, from the lobby router.
    void OnCoinsChanged(int coins) override;
    void OnShopGroups(int kind, const CQuorShopGroupArray& groups) override;
    void OnItemList(int kind, int first, const CQuorShopItemDataArray& items) override;
    void OnShopItemIcon(int itemId, int sizeKind, const char* bytes, int size) override;
    void OnUpdateItemStateResponse(int itemId, int state, const CTorvelString& error,
                                   int otherId) override;
    CTorvelPtrArray* GetOwnedItems() override { return &m_ownedItems; }

    void FillShopItems(int first, const CQuorShopItemDataArray& items);
    void FillMyItems(int first, const CQuorShopItemDataArray& items);
    void FormatDuration(int seconds, CTorvelString& out);
    void ShowErrorDialog(int code, const CTorvelString& text) override;
    int GetShopGroupType(int groupId) const;
    // The per-frame step: the large icon's delay and fade.
    void UpdateShop(float seconds);
    void ResetShopTables();
    void ReleaseShop();
    // A closed room empties the owned-items table.
    void ClearOwnedItems() override;

    // The name an item shows, its icon's name in the cache, and a cached surface shown in an
    // image (its children hidden; without the surface the children show).
    static const CTorvelString& ShownName(const CQuorShopItemData& item);
    static CTorvelString IconName(int itemId, int sizeKind);
    static void ShowCached(CQuorApplication* application, CWidget* widget,
                           const CTorvelString& name);

    int GetCoins() const { return m_coins; }
    int GetOwnedItemTotal() const { return m_ownedItemTotal; }
    const CQuorShopItemMap& GetShopItemRecords() const override { return m_shopItemRecords; }
    const CQuorItemWidgetMap& GetShopItemWidgets() const { return m_shopItems; }
    const CQuorItemWidgetMap& GetMyItemWidgets() const { return m_myItems; }
    CWidget* GetLargeIconItem() const { return m_largeIconItem; }
    float GetLargeIconDelay() const { return m_largeIconDelay; }
    float GetIconFadeTime() const { return m_iconFade; }

    static Handler OnShowShop, OnShowShopItems, OnShowMyItems, OnLoadShopGroup, OnLoadShopItem,
        OnLoadMyItem, OnLoadShopItemBatch, OnLoadMyItemBatch, OnUnloadShopItem, OnUnloadMyItem,
        OnShopItemEndExpand, OnShopItemShowLargeIcon, OnShopItemHideLargeIcon, OnEnableItem;

private:
    IQuorPlayerCards& m_players;
    IQuorPurchases& m_purchases;
    IQuorDataPackCheck& m_dataPacks;

    void RequestSmallIcon(CWidget* small, int itemId);
    static CQuorShopRoom* Room(TorvelContext context);
    CInfiniteList* ShopList() const;
    CInfiniteList* MyItemsList() const;

    int m_coins = 0;
    CQuorShopGroupArray m_shopGroups;
    CQuorItemGroupMap m_ownedGroups;
    CQuorShopItemMap m_shopItemRecords;
    CQuorItemWidgetMap m_shopItems;
    CQuorItemWidgetMap m_myItems;
    CTorvelPtrArray m_ownedItems; // of CQuorOwnedItem, owned
    int m_ownedItemTotal = 0;
    CWidget* m_largeIconItem = nullptr;
    float m_largeIconDelay = -1.0f;
    float m_iconFade = 0.0f;
};
