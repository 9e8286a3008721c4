#pragma once
// A unit walking a lane, or the plasma drop a dead unit leaves.
#include "engine/runtime/Rect.h"

#include <cstdint>

enum : int {
    KIB_UNIT_SMALL = 1,
    KIB_UNIT_MEDIUM = 2,
    KIB_UNIT_LARGE = 3,
    KIB_UNIT_DROP = 4,
};

// The booster a unit was born with.
enum : int {
    KIB_BOOSTER_NONE = 0,
    KIB_BOOSTER_SPEED = 1,
    KIB_BOOSTER_HEALTH = 2,
    KIB_BOOSTER_ATTACK = 3,
};

enum : int {
    KIB_STATE_WALKING = 0,
    KIB_STATE_FIGHTING = 1,
    KIB_STATE_QUEUED = 2,
    KIB_STATE_AT_SHIELD = 3,
    KIB_STATE_AT_BASE = 4,
};

class CKibUnit {
public:
    CKibUnit();
    virtual ~CKibUnit();

    // Walks one step; 1 when the unit has arrived at the far end.
    int Advance();
    void Update(int dt);
    void SetLastHit(int damage);
    void CopyTo(CKibUnit& other) const;
    CTorvelVector2 GetRadiusVector() const;
    // Display: the sprite animation and the cell it shows, in texture units.
    void NextFrame(float dt);
    CRectF SpriteRect();

    int m_type = 0;
    int m_booster = 0;
    int m_objectId = 0;
    int m_side = 0;
    int m_lane = 0;
    float m_speed = 0.0f;
    int m_health = 0;
    int m_maxHealth = 0;
    int m_attack = 0;
    int m_charge = 0;
    int m_lastHit = 0;
    int m_value = 0;
    uint32_t m_birthTime = 0;
    int m_hitDisplayTime = 0;
    int m_state = 0;
    CTorvelVector2 m_position;
    CTorvelVector2 m_direction;
    CTorvelVector2 m_lookAhead;
    float m_radius = 0.0f;
    float m_contactRadius = 0.0f;
    float m_progress = 0.0f;
    float m_displayProgress = 0.0f;
    float m_displayStep = 0.0f;
    int m_attackInterval = 0;
    int m_actionTimer = 0;
    int m_inField = 1;
    int m_removed = 0;
    int m_contactId = 0;
    int m_collectorId = 0;
    int m_present = 0;
    int m_deathShown = 0;
    int m_spriteBaseRow = 0;
    int m_frame = 0;
    float m_frameTimer = 0.0f;
    CRectF m_spriteRect{};
};
