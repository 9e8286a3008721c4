/*
 * Keeps a list of transitions, owns them and passes calls on to those that match a type or to the
 * whole list. Start hands over the two widgets and sets the transition going, Update moves it on,
 * and the Finish methods bring it to its end early. Shutdown has to run before destruction, since
 * only it deletes what the list still holds.
 */
#include "platform/ui/layouts/Transitionable.h"

#include "engine/runtime/TorvelTypes.h"
#include "platform/ui/layouts/Transition.h"

CTransitionable::~CTransitionable() { m_transitions.Clear(); }

CTransition* CTransitionable::GetTransition(int index) const
{
    if (index < 0 || index >= m_transitions.Count()) return nullptr;
    return m_transitions.At(index);
}

int CTransitionable::Init()
{
    m_transitions.Clear();
    return TE_OK;
}

void CTransitionable::Shutdown()
{
    for (int i = 0; i < m_transitions.Count(); ++i) {
        CTransition* t = GetTransition(i);
        if (!t) continue;
        // Release deletes the curves, which the transition's destructor leaves alone, so it must
        // come before the delete.
        t->Release();
        delete t;
    }
    m_transitions.Clear();
}

void CTransitionable::Update(float seconds)
{
    for (int i = 0; i < m_transitions.Count(); ++i)
        if (CTransition* t = GetTransition(i)) t->Step(seconds);
}

void CTransitionable::AddTransition(CTransition* transition)
{
    if (!transition) return;
    for (int i = 0; i < m_transitions.Count(); ++i) {
        CTransition* t = GetTransition(i);
        if (!t || t == transition || t->GetType() != transition->GetType()) continue;
        m_transitions.RemoveAt(i);
        t->Release();
        delete t;
        // One match is enough, as no more than one of a type is held; stopping also avoids walking
        // on with indexes the removal has shifted.
        break;
    }
    m_transitions.Add(transition);
}

void CTransitionable::Start(int type, CWidget* outgoing, CWidget* incoming)
{
    for (int i = 0; i < m_transitions.Count(); ++i) {
        CTransition* t = GetTransition(i);
        if (!t || t->GetType() != type) continue;
        // Set on every start, because a transition drops its widgets when it stops.
        t->SetWidgets(outgoing, incoming);
        t->Start();
    }
}

void CTransitionable::FinishAll()
{
    for (int i = 0; i < m_transitions.Count(); ++i)
        if (CTransition* t = GetTransition(i)) t->Finish();
}

void CTransitionable::FinishType(int type)
{
    for (int i = 0; i < m_transitions.Count(); ++i) {
        CTransition* t = GetTransition(i);
        if (t && t->GetType() == type) t->Finish();
    }
}

bool CTransitionable::IsRunning() const
{
    for (int i = 0; i < m_transitions.Count(); ++i) {
        CTransition* t = GetTransition(i);
        if (t && t->IsActive()) return true;
    }
    return false;
}

// Reads the first transition in the list, whatever its type; an empty list or a stopped transition
// gives 0.
float CTransitionable::GetOffset() const
{
    CTransition* first = GetTransition(0);
    return first ? first->GetOffset() : 0.0f;
}

CTransition* CTransitionable::FindTransition(int type) const
{
    for (int i = 0; i < m_transitions.Count(); ++i) {
        CTransition* t = GetTransition(i);
        if (t && t->GetType() == type) return t;
    }
    return nullptr;
}
