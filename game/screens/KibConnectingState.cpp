/*
 * Runs the wait for a match on timers driven by Update: one looks whether other players are
 * listed, one starts rings, and each ring carries a phase from which Render works out its size and
 * opacity. The exit button, a failed request and an empty lobby all go through Leave; Update then
 * cancels the request and finishes the screen once the buttons are gone. The phases are heap
 * floats owned by the list, so whatever takes one out must also delete it.
 */
#include "game/screens/KibConnectingState.h"

#include "engine/graphics/TorvelBitmapFont.h"
#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/Rect.h"
#include "game/GameTables.h"
#include "game/KibButton.h"
#include "game/KibButtonManager.h"
#include "game/KibCamera.h"
#include "game/screens/GameState.h"
#include "game/screens/KibMenuLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
// The picture's half size and the largest ring's, as shares of the screen height.
constexpr float kPictureShare = 0.15f;
constexpr float kRingShare = 0.8f * 0.5f;
// A player alone in the lobby has nobody to be matched with.
constexpr int kLonePlayers = 1;
// The platform's text for a player waiting for an opponent, and the band of the screen
// height it is centred in, between the picture and the exit button.
constexpr int kPlatformTextWaiting = 241;
constexpr float kTextTop = 0.67f;
constexpr float kTextBottom = 0.79f;
constexpr const char* kTextFont = "main-b.fnt";
constexpr uint32_t kTextColour = 0xFFFFFFFFu;
} // namespace

CKibConnectingState::~CKibConnectingState() { DeleteRings(); }

void CKibConnectingState::Detach()
{
    CKibButtonScreen::Detach();
    // The destructor deletes the rings as well; the list is empty by then, so nothing is freed
    // twice.
    DeleteRings();
}

void CKibConnectingState::DeleteRings()
{
    for (int i = 0; i < m_rings.Count(); ++i) delete m_rings.At(i);
    m_rings.Clear();
}

void CKibConnectingState::BuildButtons()
{
    if (!m_buttons || !m_game) return;
    m_buttons->Clear();
    const CKibMenuLayout l(static_cast<float>(m_game->GetScreenWidth()),
                           static_cast<float>(m_game->GetScreenHeight()));
    m_buttons->AddButton(l.corner, {l.cornerHalf, l.cornerHalf}, KIB_IMAGE_EXIT,
                         KIB_CONNECTING_EXIT, 0);
    const float half = kPictureShare * l.h;
    m_buttons->AddButton({0.5f * l.w, 0.5f * l.h}, {half, half}, KIB_IMAGE_CONNECTING,
                         KIB_CONNECTING_PICTURE, 0);
    m_buttons->SwitchPage(0);
}

void CKibConnectingState::AddRing() { m_rings.Add(new float(kRingStartPhase)); }

void CKibConnectingState::GrowRings(float seconds)
{
    // Walks backwards, so RemoveAt shifts only rings already handled. A ring goes from 0.1 past 1
    // at 0.25 a second, about 3.6 seconds, so two or three from the timer exist at once.
    for (int i = m_rings.Count() - 1; i >= 0; --i) {
        float* phase = m_rings.At(i);
        *phase += kRingGrowth * seconds;
        if (*phase <= 1.0f) continue;
        m_rings.RemoveAt(i);
        delete phase;
    }
}

int CKibConnectingState::Update(float seconds)
{
    if (!m_matchRequested && m_game) {
        // Set before the call, so a request that fails inside it cannot lead to a second one.
        m_matchRequested = 1;
        m_game->Platform().RequestMatch();
    }
    if (m_buttons) m_buttons->Update(seconds);
    // Comes after the buttons' update, so a Leave called from there cancels the request in this
    // same update; the cancel repeats until HasLeft is true.
    if (m_leaving && m_game) {
        m_nextType = KIB_STATE_MAIN_MENU;
        m_game->Platform().CancelMatchRequest();
        if (HasLeft()) Finish();
    }
    m_checkTimer += seconds;
    if (m_checkTimer > kCheckSeconds) {
        m_checkTimer = 0.0f;
        // This runs after the leaving block, so the cancel follows in the next update.
        if (m_game && m_game->GetPlayerCount() <= kLonePlayers) Leave();
    }
    m_ringTimer += seconds;
    if (m_ringTimer > kRingSeconds) {
        m_ringTimer = 0.0f;
        AddRing();
    }
    GrowRings(seconds);
    return TE_OK;
}

void CKibConnectingState::Render()
{
    if (!m_game) return;
    m_game->DrawMenuBackground();
    ITorvelGraphicsContext* gc = m_game->GetGraphicsContext();
    CTorvelSurface* ring = m_game->GetImage(KIB_IMAGE_USER_SELECTION);
    CKibCamera* camera = m_game->GetCamera();
    if (gc && ring && camera && gc->GetWidth() > 0 && gc->GetHeight() > 0) {
        const float w = static_cast<float>(gc->GetWidth());
        const float h = static_cast<float>(gc->GetHeight());
        const CTorvelVector2 c = camera->m_screenCentre;
        for (int i = 0; i < m_rings.Count(); ++i) {
            const float t = GetRingPhase(i);
            // Phase 0.1 gives a half size of 0.12 of the height at alpha 242; phase 0.5 gives the
            // full 0.4 but alpha 0. Beyond that the cosine is negative, so the ring stays
            // invisible while it shrinks, until GrowRings deletes it.
            const float half = kRingShare * std::sin(kPi * t) * h;
            const float alpha = std::max(std::cos(kPi * t), 0.0f) * 255.0f;
            const uint32_t colour = (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
            const CRectF dest{(c.x - half) / w, (c.y - half) / h, (c.x + half) / w,
                              (c.y + half) / h};
            // A draw that fails leaves this frame without it; the next frame draws again.
            (void)gc->StretchBlitTintedNormalized(&dest, ring, nullptr, colour, TE_BLT_ALPHA);
        }
    }
    if (m_buttons) m_buttons->Render();
    if (gc) DrawWaitingText(gc);
}

void CKibConnectingState::DrawWaitingText(ITorvelGraphicsContext* gc)
{
    // A platform pack made before the text existed has nothing to say here.
    const CTorvelString text = m_game->Platform().GetPlatformText(kPlatformTextWaiting);
    if (text.IsEmpty()) return;
    CTorvelBitmapFont* font = m_game->Platform().GetFont(CTorvelString(kTextFont));
    if (!font) return;
    const int h = gc->GetHeight();
    CRect band;
    // On a screen 720 high the band runs from 482 to 568.
    band.Set(0, static_cast<int>(kTextTop * h), gc->GetWidth(), static_cast<int>(kTextBottom * h));
    font->DrawText(&band, gc, text, kTextColour, TE_BLT_CENTER_X | TE_BLT_CENTER_Y | TE_BLT_ALPHA,
                   nullptr);
    // The font is fetched anew for each draw, so each fetch is paired with this release.
    m_game->Platform().ReleaseFont(&font);
}

void CKibConnectingState::OnButtonClicked(CKibButton* button)
{
    if (!button) return;
    if (button->m_id == KIB_CONNECTING_EXIT) Leave();
    if (button->m_id == KIB_CONNECTING_PICTURE) AddRing();
}
