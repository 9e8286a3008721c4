/*
 * Owns the effects of one board, and steps, draws and frees them through plain pointers.
 */
#include "game/KibEffectList.h"

#include "game/KibEffect.h"
#include "engine/runtime/TorvelPtrArray.h"

void CKibEffectList::Init(IKibGameContext* game, CKibBoard* board)
{
    m_game = game;
    m_board = board;
}

void CKibEffectList::Add(CKibEffect* effect)
{
    if (effect) m_effects.Add(effect);
}

void CKibEffectList::Update(float seconds)
{
    for (int i = 0; i < m_effects.Count(); ++i) m_effects.At(i)->Update(seconds);
    // Removal waits until every effect has been stepped, and runs backwards so that taking one out
    // shifts no index still to be visited.
    for (int i = m_effects.Count() - 1; i >= 0; --i) {
        CKibEffect* e = m_effects.At(i);
        if (!e->m_finished) continue;
        m_effects.RemoveAt(i);
        delete e;
    }
}

void CKibEffectList::Render()
{
    for (int i = 0; i < m_effects.Count(); ++i) m_effects.At(i)->Render();
}

void CKibEffectList::Clear()
{
    for (int i = 0; i < m_effects.Count(); ++i) delete m_effects.At(i);
    m_effects.Clear();
}
