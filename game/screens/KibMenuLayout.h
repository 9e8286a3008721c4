#pragma once
// Where the menu and connecting screens put their buttons: pixels of the graphics context,
// y downwards, half extents.
#include "engine/runtime/TorvelVector.h"

struct CKibMenuLayout {
    CKibMenuLayout(float width, float height);

    float w;
    float h;
    CTorvelVector2 anchor; // the middle of the menu's buttons
    CTorvelVector2 corner; // the exit or back button
    float cornerHalf;      // its half size
};
