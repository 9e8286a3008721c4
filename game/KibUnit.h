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

    int m_Type = 0;
    int m_Booster = 0;
    int m_ObjectId = 0;
    int m_Side = 0;
    int m_Lane = 0;
    float m_Speed = 0.0f;
    int m_Health = 0;
    int m_MaxHealth = 0;
    int m_Attack = 0;
    int m_Charge = 0;
    int m_LastHit = 0;
    int m_Value = 0;
    uint32_t m_BirthTime = 0;
    int m_HitDisplayTime = 0;
    int m_State = 0;
    CTorvelVector2 m_Position;
    CTorvelVector2 m_Direction;
    CTorvelVector2 m_LookAhead;
    float m_Radius = 0.0f;
    float m_ContactRadius = 0.0f;
    float m_Progress = 0.0f;
    float m_DisplayProgress = 0.0f;
    float m_DisplayStep = 0.0f;
    int m_AttackInterval = 0;
    int m_ActionTimer = 0;
    int m_InField = 1;
    int m_Removed = 0;
    int m_ContactId = 0;
    int m_CollectorId = 0;
    int m_Present = 0;
    int m_DeathShown = 0;
    int m_SpriteBaseRow = 0;
    int m_Frame = 0;
    float m_FrameTimer = 0.0f;
    CRectF m_SpriteRect{};
};
