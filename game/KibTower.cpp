#include "game/KibTower.h"

CKibTower::CKibTower() { m_Position.Set(0.0f, 0.0f); }

CKibTower::~CKibTower() = default;

void CKibTower::Reset()
{
    m_Shield = 500;
    m_MaxShield = 500;
    m_BuildTimer = 0;
    m_BuildingType = 0;
    m_PendingBooster = 0;
}

void CKibTower::CountDown(int dt)
{
    if (m_BuildTimer > 0) {
        m_BuildTimer -= dt;
        if (m_BuildTimer < 0) m_BuildTimer = 0;
    }
}
