#pragma once
// The whole state of one match: five lanes with their ends and units, the fight pairs, each
// side's currencies and base, and the result. Simulated, snapshot and display boards share
// this layout.
#include "engine/runtime/TorvelPtrArray.h"

#include <cstdint>

class CKibCamera;
class CKibEffectList;
class CKibLane;
class CKibTower;
class CKibUnit;
class CKibUnitPair;
class IKibGameContext;

// The match rules' amounts and times (ms); the order costs are CKibBoard::OrderCost's table
// and the unit statistics CKibBoard::CreateUnit's.
enum : int {
    KIB_START_ENERGY = 900, // each side starts full
    KIB_MAX_ENERGY = 900,
    KIB_MAX_PLASMA = 900, // each side starts with none
    KIB_BASE_HEALTH = 1000,
    KIB_SHIELD = 500,     // each lane end's, full at the start
    KIB_DROP_PLASMA = 50, // what a collected drop gives
    // A paid unit order keeps its lane end building this long ...
    KIB_UNIT_BUILD_TIME = 5100,
    // ... and its unit is made this long after the order.
    KIB_UNIT_ORDER_DELAY = 5000,
    // A base down this long loses the match (both: a tie).
    KIB_BASE_DOWN_TIME = 3000,
};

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

    // Display: sets a side's base bar to the colour, which eases back to the base's health.
    void FlashSide(int side, uint32_t colour);
    // Display: one copy of the simulated board at the match time; a forced copy, or one long
    // after the last, puts every unit exactly where it is simulated.
    void SyncFrom(const CKibBoard& sim, uint32_t now, int forced);
    void CreateEffects(int snap);
    void ClearUnitFlags();
    // Display: once per frame, animations and the easing of the base bars.
    void Interpolate(float dt);
    void Render();
    // The lane end under a screen point, null when none.
    CKibTower* FindTowerAt(int x, int y) const;

    CKibBoard* m_peerBoard = nullptr;
    CKibEffectList* m_effectList = nullptr;
    CTorvelPtrArrayOf<CKibLane> m_lanes;
    CTorvelPtrArrayOf<CKibUnitPair> m_fightPairs;
    CKibCamera* m_camera = nullptr;
    int m_gameOver = 0;
    int m_noResult = 0;
    uint32_t m_lastSyncTime = 0;
    IKibGameContext* m_game = nullptr;
    float m_pulsePhase = 0.0f;
    int m_maxPlasma[2] = {0, 0};
    int m_plasma[2] = {0, 0};
    int m_maxEnergy[2] = {0, 0};
    int m_energy[2] = {0, 0};
    int m_baseHealth[2] = {0, 0};
    int m_baseMaximum[2] = {0, 0};
    uint32_t m_hudColour[2] = {0, 0};
    int m_baseDownTime[2] = {0, 0};
    int m_result = 0;
    // Whether the step being run lies within the time both sides have confirmed. A step past
    // it is a guess that the next re-simulation may revise, so it must not end the match.
    int m_confirmedStep = 1;
    // Display: whether each side's base was under attack at the previous copy.
    int m_baseAttacked[2] = {0, 0};
};
