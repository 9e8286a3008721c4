#pragma once
// A screen's buttons grouped into pages, one page shown at a time. It reads point 0 of the
// game's touch table, tells its listener about presses, holds and clicks, plays the click
// sounds and draws through the game's image table.
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelVector.h"

class CKibButton;
class CKibButtonListener;
class CKibButtonPage;
class IKibGameContext;

enum : int {
    // Ids no page has: a new or cleared manager is on neither.
    KIB_PAGE_NO_CURRENT = -666,
    KIB_PAGE_NO_REQUEST = -777,
    // The empty page every screen switches to when it leaves.
    KIB_PAGE_LEAVE = 256,
};

class CKibButtonManager {
public:
    CKibButtonManager() = default;
    virtual ~CKibButtonManager();
    CKibButtonManager(const CKibButtonManager&) = delete;
    CKibButtonManager& operator=(const CKibButtonManager&) = delete;

    void Attach(IKibGameContext* game);
    void SetListener(CKibButtonListener* listener) { m_listener = listener; }
    CKibButton* AddButton(const CTorvelVector2& centre, const CTorvelVector2& halfSize, int image,
                          int id, int page);
    void AddToPage(CKibButton* button, int page);
    CKibButtonPage* FindPage(int id) const;
    CKibButton* FindButton(int id) const;
    void RemoveButton(int id);
    // Sets the order of a page's hit tests and of its drawing (the last drawn on top).
    void SetPageOrders(int page, const int* touchIds, int touchCount, const int* drawIds,
                       int drawCount);
    void SwitchPage(int id);
    void Update(float seconds);
    void Render();
    void Clear();
    void ReloadResources() {}
    void UnloadResources() {}

    void ResetAll();
    void LockAll();
    void UnlockAll();
    void EnableAll();
    void DisableAll();
    void ShowAll();
    void HideAll();

    int GetCurrentPage() const { return m_currentPage; }
    int GetRequestedPage() const { return m_requestedPage; }
    const CTorvelPtrArrayOf<CKibButton>& GetButtons() const { return m_buttons; }

private:
    CKibButtonPage* GetOrCreatePage(int id);
    void StepPageChange();
    void HandleTouch();
    void ReleaseAll();

    IKibGameContext* m_game = nullptr;
    CTorvelPtrArrayOf<CKibButton> m_buttons;
    CKibButtonListener* m_listener = nullptr;
    int m_currentPage = KIB_PAGE_NO_CURRENT;
    int m_requestedPage = KIB_PAGE_NO_REQUEST;
    CTorvelPtrArrayOf<CKibButtonPage> m_pages;
};
