#pragma once
// The sequences of a screen's layouts, owned here and advanced once a frame.
#include "engine/runtime/TorvelPtrArray.h"

class UIActionSequence;

class UIActionList : public CTorvelPtrArray {
public:
    UIActionList() = default;
    ~UIActionList() { FreeAll(); }

    void Add(UIActionSequence* sequence);
    void AdvanceAll(float seconds);
    void FreeAll();
    UIActionSequence* Get(int index) const { return static_cast<UIActionSequence*>(items[index]); }
};
