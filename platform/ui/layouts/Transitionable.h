#pragma once
// The transitions a widget owns, keyed by type: "in" for switching forward, "out" for
// switching back. At most one of each type is kept.
#include "engine/runtime/TorvelPtrArray.h"

class CTransition;
class CWidget;

class CTransitionable {
public:
    CTransitionable() = default;
    CTransitionable(const CTransitionable&) = delete;
    CTransitionable& operator=(const CTransitionable&) = delete;
    // Frees the list only: Shutdown deletes the transitions.
    virtual ~CTransitionable();

    // Empties the list without deleting anything.
    [[nodiscard]] virtual int Init();
    // Releases and deletes every transition.
    virtual void Shutdown();
    virtual void Update(float seconds);

    // Takes ownership; a transition of the same type already held is deleted.
    void AddTransition(CTransition* transition);
    void Start(int type, CWidget* outgoing, CWidget* incoming);
    void FinishAll();
    // Stops every running transition where it would end.
    void StopAll() { FinishAll(); }
    void FinishType(int type);
    bool IsRunning() const;
    float GetOffset() const;
    CTransition* FindTransition(int type) const;
    int GetTransitionCount() const { return m_transitions.Count(); }
    CTransition* GetTransition(int index) const;

private:
    CTorvelPtrArrayOf<CTransition> m_transitions;
};
