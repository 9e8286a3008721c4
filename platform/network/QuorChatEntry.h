#pragma once
// One room chat entry as it travels between the session, the application and the chat
// page: its kind (0 join notice, 1 leave notice, 2 text message, 3 info line, 4 rematch
// offer, 5 player left the room), its text and the sender's player id.
#include "engine/runtime/TorvelString.h"

struct CQuorChatEntry {
    enum Kind : int {
        KIND_JOIN = 0,
        KIND_LEAVE = 1,
        KIND_TEXT = 2,
        KIND_INFO = 3,
        KIND_REMATCH = 4,
        KIND_PLAYER_LEFT = 5,
    };

    int kind = KIND_TEXT;
    CTorvelString text;
    int playerId = 0;
};
