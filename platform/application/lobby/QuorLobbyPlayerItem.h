#pragma once
// One player as the lobby and room player lists carry it.
#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/TorvelString.h"

struct CQuorLobbyPlayerItem {
    CTorvelString name;
    CTorvelString secondText;
    int date[6] = {}; // year, month, day, hour, minute, second (from a date text)
    int id = 0;
    int flag = 0; // 0 or 1
    int value = 0;
    CTorvelString thirdText;
    int dateTime[6] = {}; // year, month, day, hour, minute, second
};

using CQuorLobbyPlayerItemArray = CTorvelArray<CQuorLobbyPlayerItem>;
