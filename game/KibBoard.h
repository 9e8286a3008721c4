#pragma once
// The whole state of one match: five lanes with their ends and units, the fight pairs, each
// side's currencies and base, and the result. Simulated, snapshot and display boards share
// this layout.
#include "engine/runtime/TorvelPtrArray.h"

#include <cstdint>

class CKibCamera;
class CKibEffectList;
class CKibLane;
class CKibUnit;
class CKibUnitPair;
class IKibGameContext;

enum : int {
    KIB_LANES = 5,
    KIB_RESULT_NONE = 0,
    KIB_RESULT_SIDE0 = 1,
    KIB_RESULT_SIDE1 = 2,
    KIB_RESULT_TIE = 3,
};

class CKibBoard {
public:
    CKibBoard();
    ~CKibBoard();
    CKibBoard(const CKibBoard&) = delete;
    CKibBoard& operator=(const CKibBoard&) = delete;

    void Init(IKibGameContext* game);
    void Reset();
    void MirrorForSecondSide();

    CKibLane* GetLane(int index) const;
    CKibUnit* FindUnitById(int id) const;
    CKibUnit* FindUnit(int side, int type, int lane) const;
    CKibUnit* CreateUnit(int type, int side, int lane, uint32_t birthTime) const;
    static int OrderCost(int kind);
    static int UnitValue(int type);

    CKibUnitPair* AddFightPair(CKibUnit* a, CKibUnit* b);
    CKibUnitPair* AddFightPairByIds(int idA, int idB);
    CKibUnitPair* FindFight(const CKibUnit* unit) const;
    int GetFightCount() const;
    CKibUnitPair* GetFight(int index) const;
    void RemoveFightsOf(const CKibUnit* unit);
    void RemoveDeadUnits();
    void RemoveUnitsById(int id);
    void MarkAllUnits();

    // One step of the match rules.
    void Step(int dt);
    void StepRules(int dt);
    void ApplyFights(int dt);
    void ApplyHealing(int dt);
    void ApplyTowerAttacks(int dt);
    void ApplyBaseAttacks();
    void CheckResult();

    CKibBoard* m_PeerBoard = nullptr;
    CKibEffectList* m_EffectList = nullptr;
    CTorvelPtrArray m_Lanes;
    CTorvelPtrArray m_FightPairs;
    CKibCamera* m_Camera = nullptr;
    int m_GameOver = 0;
    int m_NoResult = 0;
    uint32_t m_LastSyncTime = 0;
    IKibGameContext* m_Game = nullptr;
    float m_PulsePhase = 0.0f;
    int m_MaxPlasma[2] = {0, 0};
    int m_Plasma[2] = {0, 0};
    int m_MaxEnergy[2] = {0, 0};
    int m_Energy[2] = {0, 0};
    int m_BaseHealth[2] = {0, 0};
    int m_BaseMaximum[2] = {0, 0};
    uint32_t m_HudColour[2] = {0, 0};
    int m_BaseDownTime[2] = {0, 0};
    int m_Result = 0;
    // Whether the step being run lies within the time both sides have confirmed. A step past
    // it is a guess that the next re-simulation may revise, so it must not end the match.
    int m_ConfirmedStep = 1;
};
