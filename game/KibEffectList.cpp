#include "game/KibEffectList.h"

#include "game/KibEffect.h"
#include "game/KibPtrList.h"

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
    for (int i = 0; i < KibCount(m_effects); ++i) KibAt<CKibEffect>(m_effects, i)->Update(seconds);
    for (int i = KibCount(m_effects) - 1; i >= 0; --i) {
        CKibEffect* e = KibAt<CKibEffect>(m_effects, i);
        if (!e->m_finished) continue;
        m_effects.RemoveAt(i);
        delete e;
    }
}

void CKibEffectList::Render()
{
    for (int i = 0; i < KibCount(m_effects); ++i) KibAt<CKibEffect>(m_effects, i)->Render();
}

void CKibEffectList::Clear()
{
    for (int i = 0; i < KibCount(m_effects); ++i) delete KibAt<CKibEffect>(m_effects, i);
    m_effects.Clear();
}
