#include "platform/ui/actions/UIActionList.h"

#include "platform/ui/actions/UIActionSequence.h"

void UIActionList::Add(UIActionSequence* sequence)
{
    if (sequence) CTorvelPtrArray::Add(sequence);
}

void UIActionList::AdvanceAll(float seconds)
{
    for (int i = 0; i < count; ++i) Get(i)->Advance(seconds);
}

void UIActionList::FreeAll()
{
    for (int i = 0; i < count; ++i) {
        UIActionSequence* sequence = Get(i);
        sequence->FreeEntries();
        delete sequence;
    }
    Clear();
}
