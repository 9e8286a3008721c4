#pragma once
// Private to the folder.
// The room chat's player cards by index, as the chat room keeps them, for the rooms that
// update what a card shows.
#include "platform/frontend/QuorItemMaps.h"

class IQuorChatAvatars {
public:
    virtual CQuorItemWidgetMap& GetAvatarItems() = 0;

protected:
    virtual ~IQuorChatAvatars() = default;
};
