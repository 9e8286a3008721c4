#pragma once
// The sequences of a screen's layouts, owned here and advanced once a frame.
#include "engine/runtime/TorvelPtrArray.h"

class UIActionSequence;

class UIActionList {
public:
    UIActionList() = default;
    ~UIActionList() { FreeAll(); }

    void Add(UIActionSequence* sequence);
    void AdvanceAll(float seconds);
    void FreeAll();
    int Count() const { return m_sequences.Count(); }
    UIActionSequence* Get(int index) const { return m_sequences.At(index); }

private:
    CTorvelPtrArrayOf<UIActionSequence> m_sequences;
};
