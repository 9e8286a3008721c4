#pragma once
// One formatted line of the room chat, and the table of every line since the last reset.
#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/TorvelString.h"

#include <cstdint>

struct CQuorChatLine {
    CTorvelString text;
    uint32_t colour = 0; // 0xAARRGGBB
};

using CQuorChatLineArray = CTorvelArray<CQuorChatLine>;
