#pragma once
// One record of the front end's owned-items table, as the shop fills it.
struct CQuorOwnedItem {
    int enabled = 0;
    int itemId = 0;
    int count = 0;
    int dataId = 0;
    int value = 0;
    int groupType = 0;
    int groupValue = 0;
};
