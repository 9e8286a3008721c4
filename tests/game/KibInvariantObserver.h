/*
 * Attached to a simulator as its step observer, it looks for broken limits, rising base health and
 * duplicates, and counts what it finds. Tests read the count afterwards and expect zero. Only base
 * health is carried from one step to the next.
 */
#pragma once
// What no rule may break, checked after every step of a simulator.
#include "game/KibBoard.h"
#include "game/KibLane.h"
#include "game/KibStepObserver.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"

#include <gtest/gtest.h>

#include <set>

class KibInvariantObserver : public IKibStepObserver {
public:
    void OnStep(const CKibBoard& b, uint32_t, int, int first) override
    {
        steps++;
        for (int s = 0; s < 2; s++) {
            if (b.m_energy[s] < 0 || b.m_energy[s] > b.m_maxEnergy[s] || b.m_plasma[s] < 0 ||
                b.m_plasma[s] > b.m_maxPlasma[s])
                Fail("currency out of range");
            // A step flagged as first is not compared with the one seen before it, since the
            // simulator may have gone back to an earlier board with more health.
            if (!first && b.m_baseHealth[s] > lastBase[s]) Fail("base health rose");
            lastBase[s] = b.m_baseHealth[s];
        }
        // Shared by the lanes, so one id in two different lanes is caught too.
        std::set<int> ids;
        std::set<const CKibUnit*> fighting;
        for (int l = 0; l < KIB_LANES; l++) {
            const CKibLane* lane = b.GetLane(l);
            for (int k = 0; k < lane->GetUnitCount(); k++) {
                if (!ids.insert(lane->GetUnit(k)->m_objectId).second) Fail("object id twice");
            }
        }
        for (int p = 0; p < b.GetFightCount(); p++) {
            const CKibUnitPair* pair = b.GetFight(p);
            if (!fighting.insert(pair->m_a).second || !fighting.insert(pair->m_b).second)
                Fail("unit in two pairs");
        }
    }
    void Fail(const char* what)
    {
        // Reports five failures at most, but goes on counting.
        if (failures++ < 5) ADD_FAILURE() << what << " after step " << steps;
    }
    int lastBase[2] = {0, 0};
    long steps = 0;
    int failures = 0;
};
