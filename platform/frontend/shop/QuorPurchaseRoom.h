#pragma once
// The shop's purchases: the buy options of an item, refills, gifts for chosen recipients or
// for a player of the lists, and the confirm dialogs that send them.
#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/TorvelString.h"
#include "platform/frontend/QuorMenuRoom.h"
#include "platform/frontend/QuorPurchaseOption.h"
#include "platform/network/QuorListItems.h"

#include <memory>

class CQuorPurchaseRoom : public CQuorMenuRoom {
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

    explicit CQuorPurchaseRoom(CQuorMenuState& menu) : CQuorMenuRoom(menu) {}

    // The menu state's events of the purchases, handed on.
    void OnBuyItemOptions(int itemId, int kind, const CTorvelString& error,
                          const CQuorBuyItemPlayerInfoArray& options);
    void OnConfirmBuyItemResponse(int itemId, int kind, const CTorvelString& error);
    void OnPlayerGiftItems(int value, const CTorvelString& error,
                           const CQuorShopItemDataArray& items);
    void OnConfirmBuyPlayerItemsResponse(int code, int value, const CTorvelString& error);
    // Drops the options and pending records, as the room's end and the shop's release do.
    void Release();
    void ClearGiftOptions() { m_giftOptions.SetSize(0); }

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

    CQuorBuyOptionArray m_buyOptions;
    CQuorGiftOptionArray m_giftOptions;
    std::unique_ptr<PendingBuy> m_pendingBuy;
    std::unique_ptr<PendingGift> m_pendingGift;
    CTorvelString m_giftPlayerName;
};
