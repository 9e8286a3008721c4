#pragma once
// One of the five lanes: its two ends and the units walking it, in creation order.
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelPtrArray.h"

class CKibBoard;
class CKibTower;
class CKibUnit;

class CKibLane {
public:
    CKibLane();
    ~CKibLane();
    CKibLane(const CKibLane&) = delete;
    CKibLane& operator=(const CKibLane&) = delete;

    void SetBoard(CKibBoard* board);
    void ResetTowers();
    void ResetUnits();

    CKibTower* GetTower(int side) const;
    CTorvelVector2 GetTowerPosition(int side) const;
    void SetTowerPosition(int side, const CTorvelVector2& position);
    float GetFront(int side) const;
    void SetFront(int side, float value);

    void AddUnit(CKibUnit* unit);
    int GetUnitCount() const;
    CKibUnit* GetUnit(int index) const;
    // Deletes the unit at index and closes the gap.
    void DeleteUnitAt(int index);

    float ProgressOf(int side, const CTorvelVector2& point) const;
    CKibUnit* TestPoint(const CTorvelVector2& point, float radius) const;

    void Update(int dt);
    // The unit's contact this step and its kind (1 fight, 2 queued), null and 0 when none.
    CKibUnit* FindContact(CKibUnit* unit, int* kind);

    CKibBoard* m_board = nullptr;
    CTorvelVector2 m_endPosition[2];
    CKibTower* m_towers[2];
    CTorvelPtrArrayOf<CKibUnit> m_units;
    float m_front[2] = {0.0f, 0.0f};

private:
    void Collect(CKibUnit* collector, CKibUnit* drop);
};
