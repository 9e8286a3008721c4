#include "game/KibUnit.h"

CKibUnit::CKibUnit()
{
    m_Position.Set(0.0f, 0.0f);
    m_Direction.Set(0.0f, 0.0f);
    m_LookAhead.Set(0.0f, 0.0f);
}

CKibUnit::~CKibUnit() = default;

int CKibUnit::Advance()
{
    m_Progress += m_Speed;
    if (m_Progress < 0.0f) {
        m_Progress = 0.0f;
        return 0;
    }
    if (m_Progress > 1.0f) {
        m_Progress = 1.0f;
        return 1;
    }
    return 0;
}

void CKibUnit::Update(int dt)
{
    m_HitDisplayTime += dt;
    if (m_HitDisplayTime > 2000) {
        m_HitDisplayTime = 0;
        m_LastHit = 0;
    }
    m_DisplayStep = (m_Progress - m_DisplayProgress) * 0.5f;
    m_DisplayProgress += m_DisplayStep;
}

void CKibUnit::SetLastHit(int damage)
{
    m_LastHit = damage;
    m_HitDisplayTime = 0;
}

void CKibUnit::CopyTo(CKibUnit& o) const
{
    o.m_Type = m_Type;
    o.m_Booster = m_Booster;
    o.m_ObjectId = m_ObjectId;
    o.m_Side = m_Side;
    o.m_Lane = m_Lane;
    o.m_Speed = m_Speed;
    o.m_Health = m_Health;
    o.m_MaxHealth = m_MaxHealth;
    o.m_Attack = m_Attack;
    o.m_Charge = m_Charge;
    o.m_LastHit = m_LastHit;
    o.m_Value = m_Value;
    o.m_BirthTime = m_BirthTime;
    o.m_HitDisplayTime = m_HitDisplayTime;
    o.m_State = m_State;
    o.m_Position = m_Position;
    o.m_Direction = m_Direction;
    o.m_LookAhead = m_LookAhead;
    o.m_Radius = m_Radius;
    o.m_ContactRadius = m_ContactRadius;
    o.m_Progress = m_Progress;
    o.m_DisplayProgress = m_DisplayProgress;
    o.m_DisplayStep = m_DisplayStep;
    o.m_AttackInterval = m_AttackInterval;
    o.m_ActionTimer = m_ActionTimer;
    o.m_InField = m_InField;
    o.m_Removed = m_Removed;
    o.m_ContactId = m_ContactId;
    o.m_SpriteBaseRow = m_SpriteBaseRow;
}

CTorvelVector2 CKibUnit::GetRadiusVector() const
{
    CTorvelVector2 v;
    v.Set(m_Radius, m_Radius);
    return v;
}
