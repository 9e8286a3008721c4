/*
 * Holds the sequences passed to Add, ignoring null, advances them in list order, and deletes them
 * in FreeAll, which leaves an empty list that can be filled again.
 */
#include "platform/ui/actions/UIActionList.h"

#include "platform/ui/actions/UIActionSequence.h"

void UIActionList::Add(UIActionSequence* sequence)
{
    if (sequence) m_sequences.Add(sequence);
}

void UIActionList::AdvanceAll(float seconds)
{
    for (int i = 0; i < Count(); ++i) Get(i)->Advance(seconds);
}

void UIActionList::FreeAll()
{
    for (int i = 0; i < Count(); ++i) {
        UIActionSequence* sequence = Get(i);
        sequence->FreeEntries();
        delete sequence;
    }
    m_sequences.Clear();
}
