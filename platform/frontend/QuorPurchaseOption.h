#pragma once
// The choices of a purchase: buy options (one per option type the server offers) and gift
// options (one per item that can be gifted), each with its selected flag.
#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/TorvelString.h"

struct CQuorBuyOption {
    int type = 0;
    CTorvelString text;
    int selected = 0;
};

struct CQuorGiftOption {
    int itemId = 0;
    int giftPrice = 0;
    CTorvelString name;
    int selected = 0;
};

using CQuorBuyOptionArray = CTorvelArray<CQuorBuyOption>;
using CQuorGiftOptionArray = CTorvelArray<CQuorGiftOption>;
