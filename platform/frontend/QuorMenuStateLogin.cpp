// The login controller's pages: the menu state shows the login's results, errors, the
// name check and the outside login's pages.
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorMenuHost.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorStats.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/frontend/QuorMenuTexts.h"
#include "platform/frontend/QuorMenuWidgets.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/Bubble.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/PageButton.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/ToggleButton.h"
#include "platform/ui/widgets/WebButton.h"

#include <cstdio>

namespace {
constexpr float kWelcomeSeconds = 6.0f;

using quor_menu::SetShown;
using quor_menu::T;

// Returns null when the start widget is null, so callers can chain lookups on a page and need to
// test just the result before setting a text.
CTextWidget* TextAt(CWidget* from, const char* path)
{
    return from ? CTextWidget::Cast(from->FindByPath(T(path))) : nullptr;
}
} // namespace

// Picks at most one page to open over the root page, restores the music, greets the player and
// then tells the session the player is online. Without a page view it returns before any of this,
// the online notice included.
void CQuorMenuState::OnLoginSucceeded(const CTorvelString& playerName, const CTorvelString&,
                                      int justRegistered)
{
    if (!m_pages) return;
    ShowRootPage();
    int shown = 0;
    // The name conflict is tested before the registration, so a freshly registered player whose
    // name differs from the confirmed one gets the conflict page and not the thank-you page. Own
    // accounts skip this test, as does an empty confirmed name.
    if (GetLoginType() != kOwnAccount && !GetConfirmedName().IsEmpty() &&
        GetConfirmedName().Compare(playerName) != 0) {
        m_pages->Navigate(T("loginscreen_nameconflict"));
        SetMenuOpen(1);
        shown = 1;
    } else if (justRegistered) {
        m_pages->Navigate(T("loginscreen_thank"));
        SetMenuOpen(1);
        shown = 1;
    }
    CQuorStats* stats = m_application ? m_application->GetStats() : nullptr;
    CQuorStats::Value* mute = stats ? stats->Find(T("__Quor_Music_Mute")) : nullptr;
    // Music is switched on unless the saved value exists and is set in either of its two forms,
    // boolean or integer. Missing statistics or a missing entry therefore count as not muted.
    if (m_application && !(mute && (mute->boolValue || mute->intValue)))
        m_application->SetMusicMute(0);
    CQuorLanguage* language = m_application ? m_application->GetLanguage() : nullptr;
    IQuorMenuHost* host = Host();
    // The pack's text is a pattern checked against the one name it is given.
    if (language && host)
        host->ShowStatusMessage(language->Format(kTextLoginWelcome, {playerName}), kWelcomeSeconds,
                                0);
    ShowLoadingDialog(Text(kTextLoadingTitle), Text(kTextLoadingConnecting));
    // Holds 1 when the conflict or thank-you page was opened above and 0 when just the root page
    // was shown.
    m_savedOpen = shown;
    if (CQuorNetworkSession* session = GetSession()) {
        session->SendPlayerState(kPlayerStateOnline);
        session->RequestImageAndLink(T("moregames"), CTorvelString());
        session->RequestImageAndLink(T("tournaments"), CTorvelString());
    }
    m_rematchAsked = 0;
    m_itemsChanged = 0;
}

// Two low bits of flags steer the page: 1 shows the recover button, 2 labels the retry button "try
// again" instead of "OK". With flags 3 and no link, both effects apply; with a link the second bit
// has no effect, because the retry button is hidden.
void CQuorMenuState::ShowLoginError(const CTorvelString& title, const CTorvelString& text,
                                    int flags, const CTorvelString& link)
{
    SetShown(m_bubbleJoin, 0);
    // A name check that cannot be answered stops its waiting sign.
    SetShown(m_pages ? m_pages->FindChild(T("username_loading"), -1) : nullptr, 0);
    CWidget* page = m_pages ? m_pages->FindChild(T("loginscreen_error"), -1) : nullptr;
    if (!page) return;
    if (CTextWidget* t = TextAt(page, "//loginerror_title")) t->SetText(title);
    if (CTextWidget* t = TextAt(page, "//loginerror_message")) t->SetText(text);
    SetShown(page->FindByPath(T("//button_recover")), flags & 1);
    CWidget* update = page->FindByPath(T("//button_update"));
    CWidget* again = page->FindByPath(T("//button_tryagain"));
    // The update and retry buttons exclude each other: a link turns the page into an update
    // prompt, an empty link leaves the player a button to dismiss or retry.
    if (!link.IsEmpty()) {
        if (CWebButton* web = CWebButton::Cast(update)) web->SetURL(link);
        SetShown(update, 1);
        SetShown(again, 0);
    } else {
        SetShown(update, 0);
        SetShown(again, 1);
        if (CTextWidget* label = TextAt(page, "//label_tryagain"))
            label->SetText(Text(flags & 2 ? kTextTryAgain : kTextOk));
    }
    HideLoadingDialog();
    m_pages->Navigate(T("loginscreen_error"));
    SetMenuOpen(1);
}

// The server's text goes in as the link, not as the message. A non-empty text thus becomes the
// update button's address, while an empty one leads to the retry button, labelled "OK" since flags
// is 0.
void CQuorMenuState::ShowDefaultLoginError(const CTorvelString& serverText)
{
    ShowLoginError(Text(kTextLoginTitle), Text(kTextUpdate), 0, serverText);
}

void CQuorMenuState::ShowLoginRoot()
{
    HideLoadingDialog();
    if (m_pages) m_pages->Navigate(T("loginscreen_root"));
}

void CQuorMenuState::ShowLoginForm()
{
    m_login.FillLoginForm();
    if (m_pages) m_pages->Navigate(T("loginscreen_root"));
    SetShown(m_quorRoot, 0);
    SetMenuOpen(1);
    m_inRoom = 0;
    // The suppression mark is set only when there is a join bubble to hide; otherwise it keeps its
    // former value.
    if (m_bubbleJoin) {
        m_bubbleJoin->SetVisible(0);
        m_joinSuppressed = 1;
    }
}

// There are three outcomes: an accepted name with a status other than "new" goes to the confirm
// page, an accepted name with status "new" registers the account at once, and a refused name keeps
// the current page and shows the reason there.
void CQuorMenuState::OnNameCheckResult(int accepted, const CTorvelString& text)
{
    if (accepted && m_login.GetExternalStatus().Compare(T("new")) != 0) {
        if (m_pages) m_pages->Navigate(T("loginscreen_confirm"));
        return;
    }
    if (accepted) {
        CTextWidget* name = CTextWidget::Cast(Find("//loginscreen_playername//input_playername"));
        if (!name) {
            ShowLoginError(Text(kTextProblem), Text(kTextProblemText), kErrorConnection,
                           CTorvelString());
            return;
        }
        // The id and token are read from the login data here, so they may be cleared only after
        // this call.
        RegisterExternalAccount(name->GetText(), m_login.GetExternalId(),
                                m_login.GetExternalToken());
        m_login.ClearExternal();
        return;
    }
    if (!m_pages) return;
    SetShown(m_pages->FindChild(T("username_loading"), -1), 0);
    CTextWidget* taken = CTextWidget::Cast(m_pages->FindChild(T("text_usernametaken"), -1));
    if (taken) {
        taken->SetText(text);
        taken->SetVisible(1);
    }
}

// The dialog is hidden and shown again so that it carries the logging-in title instead of the one
// from an earlier step.
void CQuorMenuState::OnReloginStarted()
{
    m_inRoom = 0;
    m_dataPacks.StopCheck();
    UpdateStartScreen();
    HideLoadingDialog();
    ShowLoadingDialog(Text(kTextLoggingIn), Text(kTextLoadingConnecting));
}

// The "new" mark is made before the page opens, ahead of any name the player can enter on it.
void CQuorMenuState::ShowPlayerNamePage()
{
    m_login.MarkExternalNew();
    if (m_pages) m_pages->Navigate(T("loginscreen_playername"));
}

void CQuorMenuState::ShowGoogleLogin() { ShowPage(T("loginscreen_google"), 1); }
