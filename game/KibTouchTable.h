#pragma once
// The game's touch table: where each pointer is, whether it is down, and what changed in the
// last update. The game object writes it from pointer events and advances it once per update;
// screens and their buttons read point 0 and the pinch flag.
#include "engine/runtime/TorvelVector.h"

enum : int {
    KIB_TOUCH_POINTS = 16, // pointer ids 0..15; higher ids are not recorded
};

struct CKibTouchPoint {
    CTorvelVector2 position{0, 0}; // last reported, screen pixels
    CTorvelVector2 previous{0, 0}; // as of the last update
    CTorvelVector2 delta{0, 0};    // movement during the last update
    int down = 0;                  // set by pointer down and move, cleared by pointer up
    int wasDown = 0;               // down as of the last update
    int pressed = 0;               // 1 for the one update in which down rose
    int released = 0;              // 1 for the one update in which down fell
    int upPending = 0;             // lifted before an update saw the press: lifts after it
};

class CKibTouchTable {
public:
    void Clear();
    // Each records the event and answers true, or false for an id outside the table.
    bool PointerDown(int id, float x, float y);
    bool PointerMove(int id, float x, float y);
    bool PointerUp(int id);
    // The pass of one update: pressed and released marks, deltas, the pinch flag.
    void Update();

    int m_pinch = 0; // points 0 and 1 both down
    CKibTouchPoint m_points[KIB_TOUCH_POINTS];
};

extern CKibTouchTable g_TouchPoints;
