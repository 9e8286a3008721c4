// The state stack, the per-frame pass, input routing, graphics release and restore, and
// the broadcast of a language change.
#include "platform/application/QuorHallixApplication.h"

#include "engine/runtime/TorvelTypes.h"
#include "engine/runtime/shell/TorvelKeys.h"
#include "platform/application/QuorDevice.h"
#include "platform/application/gameinterface/QuorGameState.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorMenu.h"
#include "platform/application/QuorNotification.h"
#include "platform/application/QuorSessionLink.h"
#include "platform/application/QuorToastNotification.h"

namespace {
// Outside a graphics reload m_reloadPhase is 0. The two phases take one frame each: the first only
// draws the loading screen and returns, so the image can be on display before the next frame does
// the long restore.
constexpr int kReloadDraw = 1;
constexpr int kReloadRestore = 2;
} // namespace

// The old close request is cleared before Enter, because a state that was asked to close earlier
// would otherwise be removed by the next Render. A request made inside Enter itself survives. An
// empty stack is left alone.
void CQuorHallixApplication::EnterTop()
{
    if (m_states.Count() == 0) return;
    IQuorState* top = GetStateAt(0);
    top->ClearCloseRequest();
    top->Enter();
}

// Takes ownership even on failure: a state whose Init fails is deleted here, so the caller must
// not touch it afterwards. The new state goes to the bottom of the stack and is entered only when
// it is the sole one; otherwise it waits until it is raised or the states above it go.
int CQuorHallixApplication::PushState(IQuorState* state)
{
    if (!state) return TE_ERR_ARGUMENT;
    const int result = state->Init(this);
    if (result != TE_OK) {
        delete state;
        return result;
    }
    m_states.Add(state);
    if (m_states.Count() == 1) EnterTop();
    return TE_OK;
}

// Only the top state is told to Leave, and its successor is entered after the old one has been
// deleted. A state further down goes without either call, since the top does not change.
int CQuorHallixApplication::RemoveState(IQuorState* state)
{
    if (m_states.Count() == 0) return 0;
    if (GetStateAt(0) == state) {
        state->Leave();
        m_states.RemoveAt(0);
        ForgetState(state);
        state->Release();
        delete state;
        EnterTop();
        return TE_OK;
    }
    for (int i = 1; i < m_states.Count(); ++i) {
        if (GetStateAt(i) != state) continue;
        m_states.RemoveAt(i);
        ForgetState(state);
        state->Release();
        delete state;
        return TE_OK;
    }
    return 0;
}

// With A, B, C on the stack, raising C calls Leave on A, reorders to C, A, B and enters C. Raising
// the state already on top does nothing, so it is not entered twice. The pointer is only compared
// until it is found in the stack.
int CQuorHallixApplication::BringToFront(IQuorState* state)
{
    int index = -1;
    for (int i = 0; i < m_states.Count() && index < 0; ++i)
        if (GetStateAt(i) == state) index = i;
    if (index < 0) return 0;
    if (index == 0) return TE_OK;
    if (m_states.Count() > 1) GetStateAt(0)->Leave();
    m_states.RemoveAt(index);
    m_states.InsertAt(0, state);
    EnterTop();
    return TE_OK;
}

void CQuorHallixApplication::ForgetState(IQuorState* state)
{
    // With m_menu cleared, the calls into the menu's parts fall back to their no-menu results
    // instead of using a deleted state.
    if (state == m_menu) m_menu = nullptr;
    // Runs backwards because RemoveAt shifts the later entries down, and goes through the whole
    // queue because the same state may have been queued more than once.
    for (int i = m_bringToFront.Count() - 1; i >= 0; --i)
        if (m_bringToFront.At(i) == state) m_bringToFront.RemoveAt(i);
}

// The reordering waits for the next Render, so a state can ask for it from its own input or update
// handler without the stack changing under the loop that called it. Writing at index Count
// appends.
int CQuorHallixApplication::QueueBringToFront(IQuorState* state)
{
    m_bringToFront.SetAt(m_bringToFront.Count(), state);
    return TE_OK;
}

// Takes ownership. Later overlays wait behind the first, which alone is updated, drawn and given
// input; Render deletes it once it has closed, and the next one moves up.
void CQuorHallixApplication::AddOverlay(CQuorNotification* notification)
{
    if (!notification) return;
    m_overlays.Add(notification);
    if (m_device) m_device->Vibrate(0);
}

void CQuorHallixApplication::Render()
{
    // While a reload is pending, nothing is updated and no state is drawn, because their graphics
    // may not exist yet. The phase is reset before the result is checked, so a failed restore is
    // not tried again but closes the application.
    if (m_reloadPhase != 0) {
        if (m_reloadPhase == kReloadDraw) {
            DrawLoadingScreen();
            m_reloadPhase = kReloadRestore;
        } else {
            const int restored = RestoreGraphics();
            m_reloadPhase = 0;
            if (restored != TE_OK) {
                Close();
                return;
            }
        }
        ResetIdleTimer();
        return;
    }
    const float seconds = GetFrameDelta();
    // The session goes first, so that toasts, overlays or raise requests arising from its update
    // are handled by the steps below in the same frame.
    if (m_session) m_session->Update(seconds);
    if (m_overlays.Count() > 0) {
        CQuorNotification* overlay = m_overlays.At(0);
        overlay->Update(seconds);
        if (overlay->IsClosed()) {
            m_overlays.RemoveAt(0);
            overlay->Release();
            delete overlay;
        }
    }
    if (m_toast) m_toast->Update(seconds);
    TellSaveFailureOnce();
    UpdateAdvertisement(seconds);

    // A state removed since it was queued is no longer there to raise.
    for (int i = 0; i < m_bringToFront.Count(); ++i) (void)BringToFront(m_bringToFront.At(i));
    m_bringToFront.Free();

    // Close requests first, then send-to-back requests, in stack order; the states set
    // aside go to the end. A state that comes to the top is entered only when it has not
    // asked to go itself: its own request is carried out, not cleared.
    CTorvelPtrArrayOf<IQuorState> aside;
    // Tells whether the state now at index 0 has been entered, and so whether it is owed a Leave.
    // If A and B both ask to close above C, A gets Leave, B reaches the top without Enter and goes
    // without Leave, and then C is entered.
    bool topEntered = true;
    for (int i = 0; i < m_states.Count();) {
        IQuorState* state = GetStateAt(i);
        const bool closing = state->IsCloseRequested() != 0;
        if (closing || state->IsSendToBackRequested()) {
            if (i == 0) {
                if (topEntered) state->Leave();
                topEntered = false;
            }
            m_states.RemoveAt(i);
            if (closing) {
                ForgetState(state);
                state->Release();
                delete state;
            } else {
                // Clearing the request makes it count once. The state is kept out of the stack
                // until the loop ends, so the loop does not meet it again.
                state->ClearSendToBack();
                aside.Add(state);
            }
            // The index stays, because the removal moved the next state into this slot.
            continue;
        }
        if (i == 0 && !topEntered) {
            EnterTop();
            topEntered = true;
        }
        ++i;
    }
    // If A and B of A, B, C ask to go to the back, the result is C, A, B: they keep their order.
    for (int i = 0; i < aside.Count(); ++i) m_states.Add(aside.At(i));

    // A state that returns nonzero from Update holds back the ones below it. Only the top state is
    // drawn, followed by overlay, advertisement and toast, so the later ones lie over the earlier.
    // Pointer input is offered in the reverse order.
    for (int i = 0; i < m_states.Count(); ++i)
        if (GetStateAt(i)->Update(seconds)) break;
    if (m_states.Count() > 0) GetStateAt(0)->Render();
    if (m_overlays.Count() > 0) m_overlays.At(0)->Render();
    RenderAdvertisement();
    if (m_toast) m_toast->Render();
    GetResourceManager().Update();
    // An empty stack ends the program. RequestQuit only sets m_quit, so the test after it closes
    // within this same frame.
    if (m_states.Count() == 0) RequestQuit();
    if (m_quit) Close();
}

// --- input ----------------------------------------------------------------------------------

void CQuorHallixApplication::OnMouseDown(int button, int x, int y)
{
    // The toast lies on top and is asked first. A press it takes goes no further, and on a
    // received challenge it also opens the menu's page for it.
    if (m_toast && m_toast->IsShowing() && m_toast->OnPointerDown(button, x, y)) {
        if (m_toast->GetShownKind() == CQuorToastNotification::kChallengeReceived && m_menu)
            m_menu->ShowPage(CTorvelString("challenge_received"), 1);
        return;
    }
    if (AdvertisementTakesPointer(kPointerDown, button, x, y)) return;
    if (m_overlays.Count() > 0 && m_overlays.At(0)->OnPointerDown(button, x, y)) return;
    for (int i = 0; i < m_states.Count(); ++i)
        if (GetStateAt(i)->OnPointerDown(button, x, y)) return;
}

void CQuorHallixApplication::OnMouseMove(int button, int x, int y)
{
    if (m_toast && m_toast->IsShowing() && m_toast->OnPointerMove(button, x, y)) return;
    if (AdvertisementTakesPointer(kPointerMove, button, x, y)) return;
    if (m_overlays.Count() > 0 && m_overlays.At(0)->OnPointerMove(button, x, y)) return;
    for (int i = 0; i < m_states.Count(); ++i)
        if (GetStateAt(i)->OnPointerMove(button, x, y)) return;
}

void CQuorHallixApplication::OnMouseUp(int button, int x, int y)
{
    if (m_toast && m_toast->IsShowing() && m_toast->OnPointerUp(button, x, y)) return;
    if (AdvertisementTakesPointer(kPointerUp, button, x, y)) return;
    if (m_overlays.Count() > 0 && m_overlays.At(0)->OnPointerUp(button, x, y)) return;
    for (int i = 0; i < m_states.Count(); ++i)
        if (GetStateAt(i)->OnPointerUp(button, x, y)) return;
}

// The wheel goes straight to the states, from the top down, until one takes it; toast,
// advertisement and overlay are not asked.
void CQuorHallixApplication::OnMouseWheel(int delta, int x, int y)
{
    for (int i = 0; i < m_states.Count(); ++i)
        if (GetStateAt(i)->OnWheel(delta, x, y)) return;
}

void CQuorHallixApplication::OnKeyDown(int key)
{
    // A visible advertisement swallows the back key, so that it does not act on the state hidden
    // behind it. Other keys pass through.
    if (IsAdvertisementVisible() && key == TE_KEY_BACK) return;
    for (int i = 0; i < m_states.Count(); ++i)
        if (GetStateAt(i)->OnKeyDown(key)) return;
}

void CQuorHallixApplication::OnChar(int character)
{
    for (int i = 0; i < m_states.Count(); ++i)
        if (GetStateAt(i)->OnChar(character)) return;
}

void CQuorHallixApplication::OnResize(int width, int height)
{
    ITorvelApplication::OnResize(width, height);
    if (m_overlays.Count() > 0) m_overlays.At(0)->OnResize(width, height);
    if (m_toast) m_toast->OnResize(width, height);
    ResizeAdvertisement(width, height);
    if (m_states.Count() > 0) GetStateAt(0)->OnResize(width, height);
}

// --- graphics and language ------------------------------------------------------------------

int CQuorHallixApplication::ReleaseGraphics()
{
    // The first failure ends the pass, so the game and the states after it keep their resources
    // loaded. RestoreGraphics goes through the same owners in the same order.
    int result = GetResourceManager().ReleaseGraphics();
    if (result != TE_OK) return result;
    if (m_game && (result = m_game->UnloadResources()) != TE_OK) return result;
    for (int i = 0; i < m_states.Count(); ++i)
        if ((result = GetStateAt(i)->UnloadResources()) != TE_OK) return result;
    return TE_OK;
}

int CQuorHallixApplication::RestoreGraphics()
{
    int result = GetResourceManager().RestoreGraphics();
    if (result != TE_OK) return result;
    if (m_game && (result = m_game->ReloadResources()) != TE_OK) return result;
    for (int i = 0; i < m_states.Count(); ++i)
        if ((result = GetStateAt(i)->ReloadResources()) != TE_OK) return result;
    return TE_OK;
}

void CQuorHallixApplication::ChangeLanguage(const CTorvelString& code)
{
    if (!m_session || !m_language) return;
    // A language that did not load is not announced: the server and the states would
    // otherwise believe in a change that did not happen.
    if (m_language->LoadStrings(code) != TE_OK) return;
    // By now the new strings are loaded, so a state can fetch its texts again inside
    // OnLanguageChanged. Every state is told, not just the top one, since the lower ones may come
    // up later.
    m_session->ChangeLanguage(code);
    for (int i = 0; i < m_states.Count(); ++i) GetStateAt(i)->OnLanguageChanged(code);
}
