#include "game/KibTouchTable.h"

CKibTouchTable g_TouchPoints;

namespace {
// Negative ids are refused as well as ids past the table.
bool InTable(int id) { return id >= 0 && id < KIB_TOUCH_POINTS; }
} // namespace

void CKibTouchTable::Clear() { *this = CKibTouchTable(); }

bool CKibTouchTable::PointerDown(int id, float x, float y)
{
    if (!InTable(id)) return false;
    m_points[id].down = 1;
    m_points[id].upPending = 0;
    m_points[id].position.Set(x, y);
    return true;
}

bool CKibTouchTable::PointerMove(int id, float x, float y) { return PointerDown(id, x, y); }

bool CKibTouchTable::PointerUp(int id)
{
    if (!InTable(id)) return false;
    CKibTouchPoint& p = m_points[id];
    // A tap whose press and release come before one update (a touchpad's tap, a quick
    // click) stays down for that update and lifts for the next, as a short touch does.
    if (p.down && !p.wasDown)
        p.upPending = 1;
    else
        p.down = 0;
    return true;
}

void CKibTouchTable::Update()
{
    for (CKibTouchPoint& p : m_points) {
        if (p.upPending && p.wasDown) {
            p.down = 0; // the update before saw the press
            p.upPending = 0;
        }
        p.pressed = p.down && !p.wasDown ? 1 : 0;
        if (p.pressed) p.previous = p.position;
        p.released = p.wasDown && !p.down ? 1 : 0;
        p.wasDown = p.down;
        p.delta.Set(p.position.x - p.previous.x, p.position.y - p.previous.y);
        p.previous = p.position;
    }
    m_pinch = m_points[0].down && m_points[1].down ? 1 : 0;
}
