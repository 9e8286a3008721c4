// The game object's list of screens: at most one of each type, the top screen first.
#include "game/KibCamera.h"
#include "game/screens/GameState.h"
#include "game/screens/KibConnectingState.h"
#include "game/screens/KibHelpState.h"
#include "game/screens/KibMainMenuState.h"
#include "game/screens/KibPlayState.h"
#include "game/screens/KibState.h"

namespace {
CKibState* MakeState(int type)
{
    switch (type) {
    case KIB_STATE_MAIN_MENU: return new CKibMainMenuState;
    case KIB_STATE_CONNECTING: return new CKibConnectingState;
    case KIB_STATE_HELP: return new CKibHelpState;
    case KIB_STATE_PLAY: return new CKibPlayState;
    default: return nullptr;
    }
}
} // namespace

CKibState* CGameState::CreateState(int type)
{
    CKibState* old = FindState(type);
    if (old) RemoveState(old);
    if (m_camera) m_camera->Reset();
    CKibState* screen = MakeState(type);
    if (!screen) return nullptr;
    // Attaching a screen cannot fail: each one only builds itself.
    (void)screen->Attach(this);
    m_screens.InsertAt(0, screen);
    return screen;
}

void CGameState::RemoveState(CKibState* screen)
{
    for (int i = 0; i < m_screens.Count(); ++i) {
        if (m_screens.At(i) != screen) continue;
        m_screens.RemoveAt(i);
        screen->Detach();
        delete screen;
        return;
    }
}

void CGameState::DeleteAllStates()
{
    // Emptied first, so that a screen's Detach never sees a list holding deleted screens.
    CTorvelPtrArrayOf<CKibState> screens = m_screens;
    m_screens.Clear();
    for (int i = 0; i < screens.Count(); ++i) {
        screens.At(i)->Detach();
        delete screens.At(i);
    }
}

CKibState* CGameState::FindState(int type)
{
    for (int i = 0; i < m_screens.Count(); ++i)
        if (m_screens.At(i)->GetType() == type) return m_screens.At(i);
    return nullptr;
}

CKibState* CGameState::GetTopState() { return m_screens.Count() > 0 ? m_screens.At(0) : nullptr; }

void CGameState::RemoveStatesOfType(int type)
{
    while (CKibState* screen = FindState(type)) RemoveState(screen);
}

void CGameState::SwitchStates()
{
    CKibState* finished = nullptr;
    for (int i = 0; i < m_screens.Count() && !finished; ++i)
        if (m_screens.At(i)->IsFinished()) finished = m_screens.At(i);
    if (!finished) return;
    const int next = finished->GetNextType();
    const int fromMenu = finished->GetType() == KIB_STATE_MAIN_MENU;
    const int difficulty = finished->GetParameter();
    RemoveState(finished);
    if (next == KIB_STATE_LEAVE_GAME) {
        m_quitRequested = 1;
        return;
    }
    // A play screen made from the main menu is a match against the computer at the
    // difficulty the menu kept as its parameter.
    CKibState* screen = CreateState(next);
    if (screen && fromMenu && next == KIB_STATE_PLAY)
        static_cast<CKibPlayState*>(screen)->SetSinglePlayer(1, difficulty);
}

void CGameState::UpdateTopState(float seconds)
{
    CKibState* top = GetTopState();
    if (top) top->Update(seconds);
}

int CGameState::DrawTopState()
{
    CKibState* top = GetTopState();
    if (!top) return 0;
    top->Render();
    return 1;
}
