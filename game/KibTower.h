#pragma once
// One lane end: the shield in front of a side's base on one lane.
#include "engine/runtime/Rect.h"

#include <cstdint>

class CKibBoard;

enum : uint32_t {
    KIB_TOWER_FREE = 1,
    KIB_TOWER_OCCUPIED = 2,
    KIB_TOWER_BUILDING = 4,
    KIB_TOWER_BASE_ATTACKED = 8,
    KIB_TOWER_SHIELD_DOWN = 0x10,
};

class CKibTower {
public:
    CKibTower();
    virtual ~CKibTower();

    void Reset();
    void CountDown(int dt);

    CKibBoard* m_Board = nullptr;
    CTorvelVector2 m_Position;
    float m_Radius = 0.0f;
    int m_Side = 0;
    int m_Lane = 0;
    int m_Shield = 0;
    int m_MaxShield = 0;
    int m_BuildTimer = 0;
    uint32_t m_State = 0;
    int m_SpriteRow = 0;
    float m_FrameTimer = 0.0f;
    int m_Frame = 0;
    CRectF m_SpriteRect{};
    int m_BuildingType = 0;
    int m_PendingBooster = 0;
};
