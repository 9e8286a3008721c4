#pragma once
// The shop's purchases: the buy options of an item, refills, gifts for chosen recipients or
// for a player of the lists, and the confirm dialogs that send them.
#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/TorvelString.h"
#include "platform/application/QuorLobbyEvents.h"
#include "platform/frontend/QuorMenuRoom.h"
#include "platform/frontend/QuorRoomLinks.h"
#include "platform/frontend/QuorPurchaseOption.h"
#include "platform/network/QuorListItems.h"

#include <memory>

class UIActionRegistry;

class CQuorPurchaseRoom final : public CQuorMenuBoundRoom,
                                public IQuorLobbyEvents,
                                public IQuorPurchases {
public:
    struct PendingBuy {
        int itemId = 0;
        int kind = 0;
        CTorvelIntArray selection;
    };
    struct PendingGift {
        int playerId = 0;
        CTorvelIntArray items;
        int total = 0;
    };

    // The buys and gifts read the item records of `shop` and show their errors there.
    CQuorPurchaseRoom(IQuorRoomHost& host, CQuorMenuState& menu, IQuorShopItems& shop)
        : CQuorMenuBoundRoom(host, menu), m_shop(shop)
    {}
    // Registers the room's actions with the room as their context.
    void RegisterActions(UIActionRegistry& registry);

    // The lobby's events of the purchases, from the lobby router.
    void OnBuyItemOptions(int itemId, int kind, const CTorvelString& error,
                          const CQuorBuyItemPlayerInfoArray& options) override;
    void OnConfirmBuyItemResponse(int itemId, int kind, const CTorvelString& error) override;
    void OnPlayerGiftItems(int value, const CTorvelString& error,
                           const CQuorShopItemDataArray& items) override;
    void OnConfirmBuyPlayerItemsResponse(int code, int value, const CTorvelString& error) override;
    // Drops the options and pending records, as the room's end and the shop's release do.
    void Release() override;
    void ClearGiftOptions() override { m_giftOptions.SetSize(0); }

    const CQuorBuyOptionArray& GetBuyOptions() const { return m_buyOptions; }
    const CQuorGiftOptionArray& GetGiftOptions() const { return m_giftOptions; }
    const PendingBuy* GetPendingBuy() const { return m_pendingBuy.get(); }
    const PendingGift* GetPendingGift() const { return m_pendingGift.get(); }

    static Handler OnBuyItem, OnRefillItem, OnBuyGift, OnShowSelectionList, OnLoadSelectionListItem,
        OnUnloadSelectionListItem, OnUnloadSelectionGiftListItem, OnSelectListItem,
        OnOkListSelection, OnCancelListSelection, OnShowConfirmBuyDialog, OnOkBuyConfirm,
        OnCancelBuyConfirm, OnBuyPlayerGift, OnShowSelectionGiftList, OnLoadSelectionGiftListItem,
        OnSelectGiftListItem, OnOkGiftListSelection, OnCancelGiftListSelection,
        OnShowConfirmBuyPlayerGiftDialog, OnOkBuyPlayerGiftConfirm, OnCancelBuyPlayerGiftConfirm;

private:
    static CQuorPurchaseRoom* Room(TorvelContext context);
    void ShowErrorDialog(int code, const CTorvelString& text);

    IQuorShopItems& m_shop;
    CQuorBuyOptionArray m_buyOptions;
    CQuorGiftOptionArray m_giftOptions;
    std::unique_ptr<PendingBuy> m_pendingBuy;
    std::unique_ptr<PendingGift> m_pendingGift;
    CTorvelString m_giftPlayerName;
};
