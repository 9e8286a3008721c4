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
    // Display: the sprite animation and the cell it shows, in texture units.
    void NextFrame(float dt);
    CRectF SpriteRect();

    CKibBoard* m_board = nullptr;
    CTorvelVector2 m_position;
    float m_radius = 0.0f;
    int m_side = 0;
    int m_lane = 0;
    int m_shield = 0;
    int m_maxShield = 0;
    int m_buildTimer = 0;
    uint32_t m_state = 0;
    int m_spriteRow = 0;
    float m_frameTimer = 0.0f;
    int m_frame = 0;
    CRectF m_spriteRect{};
    int m_buildingType = 0;
    int m_pendingBooster = 0;
};
