#pragma once
// Private to the folder.
// What the rooms ask of each other. The menu hands each room the few operations of another
// that it needs when it makes the rooms, so no room reaches another through the menu.
#include "engine/runtime/TorvelString.h"
#include "platform/frontend/QuorItemMaps.h"

class CImageWidget;
class CWidget;

// The players page: the avatars it draws and the list item it keeps expanded.
class IQuorPlayerCards {
public:
    // Shows an avatar's bytes in the image; true when shown.
    virtual bool ShowAvatar(CImageWidget* image, int playerId, const char* bytes, int size) = 0;
    // The item goes from its list: it is no longer the expanded one; null forgets any.
    virtual void ForgetExpandedItem(const CWidget* item) = 0;

protected:
    virtual ~IQuorPlayerCards() = default;
};

// The challenge: the players chosen for it and its pages.
class IQuorChallengeTargets {
public:
    virtual void ClearTargets() = 0;
    virtual const CQuorIdValueMap& GetChallengeTargets() const = 0;
    // A game room opens: the challenge's pages go.
    virtual void LeaveChallengePages() = 0;

protected:
    virtual ~IQuorChallengeTargets() = default;
};

// The purchases: the gift candidates and the pending records.
class IQuorPurchases {
public:
    virtual void ClearGiftOptions() = 0;
    // Drops the options and pending records.
    virtual void Release() = 0;

protected:
    virtual ~IQuorPurchases() = default;
};

// The shop: its error dialog, its item records and the owned-items table.
class IQuorShopItems {
public:
    virtual void ShowErrorDialog(int code, const CTorvelString& text) = 0;
    virtual const CQuorShopItemMap& GetShopItemRecords() const = 0;
    // A closed room empties the owned-items table.
    virtual void ClearOwnedItems() = 0;

protected:
    virtual ~IQuorShopItems() = default;
};

// The data-pack check, told once the player's own items have all arrived.
class IQuorDataPackCheck {
public:
    virtual void SetOwnedItemsComplete(int complete) = 0;

protected:
    virtual ~IQuorDataPackCheck() = default;
};
