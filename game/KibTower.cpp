/*
 * Refills a tower's shield, drops its pending build and booster, and counts the build timer down
 * without going below zero.
 */
#include "game/KibTower.h"

#include "game/KibBoard.h"

CKibTower::CKibTower() { m_position.Set(0.0f, 0.0f); }

CKibTower::~CKibTower() = default;

void CKibTower::Reset()
{
    m_shield = KIB_SHIELD;
    m_maxShield = KIB_SHIELD;
    m_buildTimer = 0;
    m_buildingType = 0;
    m_pendingBooster = 0;
}

void CKibTower::CountDown(int dt)
{
    if (m_buildTimer > 0) {
        m_buildTimer -= dt;
        if (m_buildTimer < 0) m_buildTimer = 0;
    }
}
