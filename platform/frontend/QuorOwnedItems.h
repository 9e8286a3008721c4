#pragma once
// Private to the folder.
// The player's own items as the shop room keeps them, for the rooms that read them.
class CTorvelPtrArray;

class IQuorOwnedItems {
public:
    // The owned-items table, of CQuorOwnedItem.
    virtual CTorvelPtrArray* GetOwnedItems() = 0;

protected:
    virtual ~IQuorOwnedItems() = default;
};
