/*
 * Ties the button manager's life to Attach and Detach, and splits leaving in two: Leave starts the
 * switch to the empty page, and HasLeft holds only once the manager has made that page current.
 */
#include "game/screens/KibButtonScreen.h"

#include "game/KibButtonManager.h"
#include "game/screens/GameState.h"

CKibButtonScreen::~CKibButtonScreen() { delete m_buttons; }

int CKibButtonScreen::Attach(CGameState* game)
{
    // Attaching the base only keeps the game.
    (void)CKibState::Attach(game);
    m_buttons = new CKibButtonManager;
    m_buttons->Attach(game);
    m_buttons->SetListener(this);
    Build();
    return TE_OK;
}

void CKibButtonScreen::Detach()
{
    delete m_buttons;
    // The destructor deletes this pointer too, so the null keeps the manager from being freed
    // twice.
    m_buttons = nullptr;
}

void CKibButtonScreen::ReloadResources()
{
    if (m_buttons) m_buttons->ReloadResources();
}

void CKibButtonScreen::UnloadResources()
{
    if (m_buttons) m_buttons->UnloadResources();
}

void CKibButtonScreen::Leave()
{
    // Switching again while the buttons hide would start their hiding over.
    if (!m_buttons || m_leaving) return;
    m_buttons->SwitchPage(KIB_PAGE_LEAVE);
    m_leaving = 1;
}

int CKibButtonScreen::HasLeft() const
{
    return m_leaving && m_buttons && m_buttons->GetCurrentPage() == KIB_PAGE_LEAVE;
}
