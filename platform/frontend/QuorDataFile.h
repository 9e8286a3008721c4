#pragma once
// One announced data pack of the menu's data-pack table: what was announced and how far its
// file is checked or downloaded.
#include "engine/runtime/TorvelArray.h"

#include <cstdint>

struct CQuorDataFile {
    int32_t id = 0;
    int32_t version = 0;
    uint8_t md5[16] = {};
    int32_t size = 0;
    int32_t state = 0;    // 1 when the file is complete and correct
    int32_t result = -1;  // -1 unchecked, 0 downloading, 1 done
    float silence = 0.0f; // seconds since the running download last heard of the server
};

using CQuorDataFileArray = CTorvelArray<CQuorDataFile>;
