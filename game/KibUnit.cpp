/*
 * Moves a unit along its lane as a progress from 0 to 1, lets a displayed progress trail behind
 * it, and holds the last damage for a while. Advance sets the progress that Update then follows.
 */
#include "game/KibUnit.h"

CKibUnit::CKibUnit()
{
    m_position.Set(0.0f, 0.0f);
    m_direction.Set(0.0f, 0.0f);
    m_lookAhead.Set(0.0f, 0.0f);
}

CKibUnit::~CKibUnit() = default;

// Arrival is reported on the step that would pass 1.0; landing exactly on 1.0 still returns 0.
int CKibUnit::Advance()
{
    m_progress += m_speed;
    if (m_progress < 0.0f) {
        m_progress = 0.0f;
        return 0;
    }
    if (m_progress > 1.0f) {
        m_progress = 1.0f;
        return 1;
    }
    return 0;
}

void CKibUnit::Update(int dt)
{
    m_hitDisplayTime += dt;
    if (m_hitDisplayTime > 2000) {
        m_hitDisplayTime = 0;
        m_lastHit = 0;
    }
    // Closes half the gap per call whatever dt is: from 0.4 towards 0.8 it shows 0.6, then 0.7.
    m_displayStep = (m_progress - m_displayProgress) * 0.5f;
    m_displayProgress += m_displayStep;
}

void CKibUnit::SetLastHit(int damage)
{
    m_lastHit = damage;
    m_hitDisplayTime = 0;
}

// The target keeps its own collector, presence, death and animation frame fields, which are not
// copied.
void CKibUnit::CopyTo(CKibUnit& o) const
{
    o.m_type = m_type;
    o.m_booster = m_booster;
    o.m_objectId = m_objectId;
    o.m_side = m_side;
    o.m_lane = m_lane;
    o.m_speed = m_speed;
    o.m_health = m_health;
    o.m_maxHealth = m_maxHealth;
    o.m_attack = m_attack;
    o.m_charge = m_charge;
    o.m_lastHit = m_lastHit;
    o.m_value = m_value;
    o.m_birthTime = m_birthTime;
    o.m_hitDisplayTime = m_hitDisplayTime;
    o.m_state = m_state;
    o.m_position = m_position;
    o.m_direction = m_direction;
    o.m_lookAhead = m_lookAhead;
    o.m_radius = m_radius;
    o.m_contactRadius = m_contactRadius;
    o.m_progress = m_progress;
    o.m_displayProgress = m_displayProgress;
    o.m_displayStep = m_displayStep;
    o.m_attackInterval = m_attackInterval;
    o.m_actionTimer = m_actionTimer;
    o.m_inField = m_inField;
    o.m_removed = m_removed;
    o.m_contactId = m_contactId;
    o.m_spriteBaseRow = m_spriteBaseRow;
}

CTorvelVector2 CKibUnit::GetRadiusVector() const
{
    CTorvelVector2 v;
    v.Set(m_radius, m_radius);
    return v;
}
