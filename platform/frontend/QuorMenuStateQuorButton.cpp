// The Quor button: opening and closing the overlay, its bubbles, the shake that draws a
// guest's eye, and the signed web links it and "buy_coins" open in the browser.
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorDevice.h"
#include "platform/application/QuorStats.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/frontend/QuorWebLinks.h"
#include "platform/ui/UIWebServices.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/Bubble.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/ImageWidget.h"

namespace {
constexpr const char* kReturnGameKey = "__Quor_TimesReturnGame";
// Two chances in five that one shake follows another at once.
constexpr int kShakeAgainMax = 4;
constexpr int kShakeAgainBelow = 2;
} // namespace

void CQuorMenuState::RunQuorButtonAction()
{
    if (!m_pages) {
        OpenGameLink();
        return;
    }
    if (m_login->GetLoginState() == CLoginController::kIdle) {
        SetMenuOpen(1);
        return;
    }
    if (m_chatNotifier) m_chatNotifier->SetVisible(0);
    if (m_rematchAsked) return;
    if (m_login->IsGuest() && m_inRoom) {
        // A guest in a room has only the chat to go to.
        if (IsOverlayVisible())
            SetMenuOpen(0);
        else
            ShowPage(CTorvelString("chat_root"), 1);
        return;
    }
    SetMenuOpen(!IsOverlayVisible());
}

namespace {
// What both signed links are made of: the web services, the device that opens the link, and
// the session's token and check; false without the services or a device.
struct SignedLink {
    IUIWebServices* web = nullptr;
    CQuorDevice* device = nullptr;
    CTorvelString token;
    CTorvelString check;
    bool Gather(CQuorApplication* application)
    {
        web = UIWebServicesOf(application ? application->GetUIApplication() : nullptr);
        device = application ? application->GetDevice() : nullptr;
        if (!web || !device) return false;
        web->GetSessionToken(token);
        web->GetSessionLinkCheck(check);
        return true;
    }
};
} // namespace

void CQuorMenuState::OpenGameLink()
{
    SignedLink link;
    if (!link.Gather(m_application)) return;
    IUIWebServices* web = link.web;
    const CTorvelString query =
        CQuorWebLinks::Query(web->GetGameId(), web->GetRelease(), web->GetStoreName());
    link.device->OpenUrl(CQuorWebLinks::GameLink(CQuorWebLinks::ForwardPage(web->GetWebHost()),
                                                 link.token, link.check, query));
}

void CQuorMenuState::OpenAddCoinsLink()
{
    SignedLink link;
    if (!link.Gather(m_application)) return;
    IUIWebServices* web = link.web;
    link.device->OpenUrl(CQuorWebLinks::AddCoinsLink(
        CQuorWebLinks::ForwardPage(web->GetWebHost()), link.token, link.check, web->GetGameId(),
        web->GetRelease(), web->GetStoreName(), web->GetLanguageCode()));
}

void CQuorMenuState::ShakeQuorButton(float seconds)
{
    if (!m_quorButton) return;
    auto fadeIn = [this] {
        CWidget* parent = m_quorButton->GetParent();
        if (CImageWidget* image = CImageWidget::Cast(
                parent ? parent->FindChild(CTorvelString("quor-image"), -1) : nullptr))
            image->StartFadeIn();
    };
    if (m_shakeState == kShakeWaiting) {
        if (m_quorButton->GetClickCount() != 0 || !m_login->IsGuest()) return;
        m_shakeWaitClock += seconds;
        if (m_shakeWaitClock <= kShakeWait) return;
        m_shakeWaitClock = 0.0f;
        fadeIn();
        m_shakeState = kShakeRunning;
        m_shakeClock = 0.0f;
        m_shakeRect = m_quorButton->GetRect();
        if (m_application) m_application->ResetIdleTimer();
        return;
    }
    // A layout built anew meanwhile (the window resized) placed a new button of another
    // size: the shake goes on about where that one was laid out, not the old rectangle.
    const CRect& now = m_quorButton->GetRect();
    if (now.Width() != m_shakeRect.Width() ||
        now.bottom - now.top != m_shakeRect.bottom - m_shakeRect.top)
        m_shakeRect = now;
    m_shakeClock += seconds * kShakeSpeed;
    if (m_shakeClock > kShakeLength) {
        m_shakeClock = 0.0f;
        m_quorButton->SetRect(m_shakeRect);
        const int again = m_application ? m_application->RandomInt(0, kShakeAgainMax) : 0;
        if (again < kShakeAgainBelow && m_quorButton->GetClickCount() == 0 && m_login->IsGuest())
            fadeIn();
        else
            m_shakeState = kShakeWaiting;
        return;
    }
    const float triangle = m_shakeClock <= 1.0f ? m_shakeClock : 2.0f - m_shakeClock;
    const int amplitude = (int)((float)(m_shakeRect.Width() / kShakeDivisor) * triangle);
    const int dx = m_application ? m_application->RandomInt(-amplitude, amplitude) : 0;
    const int dy = m_application ? m_application->RandomInt(-amplitude, amplitude) : 0;
    CRect moved = m_shakeRect;
    moved.Offset(dx, dy);
    m_quorButton->SetRect(moved);
}

int CQuorMenuState::OnToggleQuorMenu(CWidget*)
{
    RunQuorButtonAction();
    int hintDue = 0;
    CQuorStats* stats = m_application ? m_application->GetStats() : nullptr;
    if (m_pages && m_pages->IsVisible() && stats) {
        const CTorvelString key(kReturnGameKey);
        CQuorStats::Value* times = stats->Find(key);
        if (times) {
            times->SetInt(times->intValue + 1);
        } else if ((times = stats->Add(key)) != nullptr) {
            times->SetInt(1);
        }
        stats->Save();
        hintDue = times && times->intValue < kReturnGameHints;
    }
    if (m_bubbleJoin) {
        m_bubbleJoin->SetVisible(0);
        m_joinSuppressed = 1;
    }
    if (m_bubbleReturn) m_bubbleReturn->SetVisible(hintDue && m_inRoom);
    return UI_HANDLED;
}

int CQuorMenuState::OnBuyCoins(CWidget*)
{
    OpenAddCoinsLink();
    return UI_HANDLED;
}
