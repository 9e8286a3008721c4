#pragma once
// One page of a screen's buttons: the members shown and hidden together, the order in which
// touches test them and the order in which they are drawn (later ones on top). A button may
// be on several pages; a page never owns its buttons.
#include "engine/runtime/TorvelPtrArray.h"

class CKibButton;

class CKibButtonPage {
public:
    void Append(CKibButton* button);
    void ShowAll();
    void HideAll();
    // 1 unless some member that takes part in transitions is not yet hidden.
    int AreAllHidden() const;
    // Takes every button with the id out of the three lists.
    void RemoveId(int id);
    // Sets a list to the page's buttons of these ids, in this order.
    static void Order(CTorvelPtrArrayOf<CKibButton>& list,
                      const CTorvelPtrArrayOf<CKibButton>& from, const int* ids, int count);

    int m_id = -1;
    CTorvelPtrArrayOf<CKibButton> m_members;
    CTorvelPtrArrayOf<CKibButton> m_touchOrder;
    CTorvelPtrArrayOf<CKibButton> m_drawOrder;
    int m_allHidden = 0;
};
