#include "game/KibButtonPage.h"

#include "game/KibButton.h"
#include "game/KibPtrList.h"

namespace {
void RemoveFrom(CTorvelPtrArray& list, int id)
{
    for (int i = KibCount(list) - 1; i >= 0; --i)
        if (KibAt<CKibButton>(list, i)->m_id == id) list.RemoveAt(i);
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
    for (int i = 0; i < KibCount(m_members); ++i) KibAt<CKibButton>(m_members, i)->Show();
}

void CKibButtonPage::HideAll()
{
    for (int i = 0; i < KibCount(m_members); ++i) KibAt<CKibButton>(m_members, i)->Hide();
}

int CKibButtonPage::AreAllHidden() const
{
    for (int i = 0; i < KibCount(m_members); ++i) {
        const CKibButton* b = KibAt<CKibButton>(m_members, i);
        if (b->m_inTransitions && !b->m_hidden) return 0;
    }
    return 1;
}

void CKibButtonPage::RemoveId(int id)
{
    RemoveFrom(m_members, id);
    RemoveFrom(m_touchOrder, id);
    RemoveFrom(m_drawOrder, id);
}

void CKibButtonPage::Order(CTorvelPtrArray& list, const CTorvelPtrArray& from, const int* ids,
                           int count)
{
    list.Clear();
    for (int n = 0; n < count; ++n)
        for (int i = 0; i < KibCount(from); ++i)
            if (KibAt<CKibButton>(from, i)->m_id == ids[n]) {
                list.Add(from.items[i]);
                break;
            }
}
