#pragma once
// A player name the simulator keeps with its id.
#include "engine/runtime/TorvelString.h"

class CKibNamedEntry {
public:
    CTorvelString m_name;
    int m_flags = 0; // the player's id
};
