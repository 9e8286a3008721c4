#pragma once
// The effects over one board, drawn in the order they were added; each is deleted in the
// update in which it finishes.
#include "engine/runtime/TorvelPtrArray.h"

class CKibBoard;
class CKibEffect;
class IKibGameContext;

class CKibEffectList {
public:
    CKibEffectList() = default;
    ~CKibEffectList() { Clear(); }
    CKibEffectList(const CKibEffectList&) = delete;
    CKibEffectList& operator=(const CKibEffectList&) = delete;

    void Init(IKibGameContext* game, CKibBoard* board);
    // Takes ownership; a null effect is ignored.
    void Add(CKibEffect* effect);
    void Update(float seconds);
    void Render();
    void Clear();
    int GetCount() const { return m_effects.Count(); }

    CKibBoard* m_board = nullptr;
    IKibGameContext* m_game = nullptr;
    CTorvelPtrArrayOf<CKibEffect> m_effects;
};
