#pragma once
// The column of order buttons over an own lane end: three unit sizes paid with energy, three
// boosters paid with plasma and, when fills are available, the plasma fill. It follows touch
// 0 to highlight and choose an entry. The computer opponent builds selectors of its own that
// read no touches: it sets its choice itself.
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelVector.h"

class CKibBoard;

class CKibSelectorEntry {
public:
    CTorvelVector2 m_offset{0, 0};
    float m_radius = 0.1f;
    int m_id = 0;
    int m_enabled = 0;
    int m_highlighted = 0;
    int m_booster = 0;
    int m_pending = 0;
    int m_plasmaFill = 0;
};

class CKibUnitSelector {
public:
    // The fills a single-player selector offers.
    static constexpr int kSinglePlayerFills = 99;
    static constexpr float kEntryRadius = 0.1f;

    CKibUnitSelector() = default;
    ~CKibUnitSelector();
    CKibUnitSelector(const CKibUnitSelector&) = delete;
    CKibUnitSelector& operator=(const CKibUnitSelector&) = delete;

    void Build(CKibBoard* board, const CTorvelVector2& anchor, int lane, int side,
               int singlePlayer);
    void Refresh();
    void HandleTouch();
    void SetChosen(int flag) { m_confirmed = flag; }
    CKibSelectorEntry* FindEntry(int id) const;
    void Render();

    int GetEntryCount() const { return m_entries.Count(); }
    CKibSelectorEntry* GetEntry(int i) const { return m_entries.At(i); }

    CTorvelVector2 m_anchor{0, 0};
    CKibBoard* m_board = nullptr;
    int m_lane = 0;
    int m_side = 0;
    CTorvelPtrArrayOf<CKibSelectorEntry> m_entries;
    int m_confirmed = 0;
    int m_fresh = 1;
    int m_singlePlayer = 0;
    int m_plasmaFillCount = kSinglePlayerFills;
    int m_chosen = 0;
    // 0 for the computer's selectors: HandleTouch then only refreshes the entries.
    int m_readsTouches = 1;

private:
    void DeleteEntries();
};
