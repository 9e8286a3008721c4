/*
 * Keeps a page's three lists of borrowed buttons in step: adding and removing touch all three,
 * while showing, hiding and the hidden test walk the members alone.
 */
#include "game/KibButtonPage.h"

#include "game/KibButton.h"
#include "engine/runtime/TorvelPtrArray.h"

namespace {
void RemoveFrom(CTorvelPtrArrayOf<CKibButton>& list, int id)
{
    // Runs from the end, so a removal moves only entries already checked and duplicates of the id
    // all go.
    for (int i = list.Count() - 1; i >= 0; --i)
        if (list.At(i)->m_id == id) list.RemoveAt(i);
}
} // namespace

void CKibButtonPage::Append(CKibButton* button)
{
    m_members.Add(button);
    m_touchOrder.Add(button);
    m_drawOrder.Add(button);
}

void CKibButtonPage::ShowAll()
{
    for (int i = 0; i < m_members.Count(); ++i) m_members.At(i)->Show();
}

void CKibButtonPage::HideAll()
{
    for (int i = 0; i < m_members.Count(); ++i) m_members.At(i)->Hide();
}

int CKibButtonPage::AreAllHidden() const
{
    for (int i = 0; i < m_members.Count(); ++i) {
        const CKibButton* b = m_members.At(i);
        if (b->m_inTransitions && !b->m_hidden) return 0;
    }
    // A page without members also counts as hidden.
    return 1;
}

void CKibButtonPage::RemoveId(int id)
{
    RemoveFrom(m_members, id);
    RemoveFrom(m_touchOrder, id);
    RemoveFrom(m_drawOrder, id);
}

void CKibButtonPage::Order(CTorvelPtrArrayOf<CKibButton>& list,
                           const CTorvelPtrArrayOf<CKibButton>& from, const int* ids, int count)
{
    // The list is emptied before the source is read, so the two must be different arrays. Ids 3,
    // 9, 1 on a page holding 1 and 3 give 3, 1.
    list.Clear();
    for (int n = 0; n < count; ++n)
        for (int i = 0; i < from.Count(); ++i)
            if (from.At(i)->m_id == ids[n]) {
                list.Add(from.At(i));
                break;
            }
}
