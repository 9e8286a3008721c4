// The login pages: the form, its checks, the login controller's pages and their handlers.
#include "platform/application/QuorHallixApplication.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorStats.h"
#include "platform/frontend/QuorMenuHandlers.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/frontend/QuorMenuTexts.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/Bubble.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/PageButton.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/ToggleButton.h"
#include "platform/ui/widgets/WebButton.h"

#include <cstdio>

namespace {
constexpr int kMinEmail = 6;
constexpr int kMaxEmail = 256;
constexpr int kMinPassword = 4;
constexpr float kWelcomeSeconds = 6.0f;
constexpr float kRefusedCooldown = 0.1f;
constexpr const char* kEmailCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890-_@.";
constexpr const char* kHiddenPassword = "*****";
using H = CQuorMenuState::Handlers;

CTorvelString T(const char* text) { return CTorvelString(text); }

int AllIn(const CTorvelString& text, const char* allowed)
{
    const CTorvelString set(allowed);
    for (int i = 0; i < text.Length(); ++i)
        if (set.FindChar(text.Data()[i]) < 0) return 0;
    return 1;
}

CTextWidget* TextAt(CWidget* from, const char* path)
{
    return from ? CTextWidget::Cast(from->FindByPath(T(path))) : nullptr;
}

void SetShown(CWidget* widget, int shown)
{
    if (widget) widget->SetVisible(shown);
}
} // namespace

int CQuorMenuState::ValidatePlayerName(const CTorvelString& text)
{
    int error = 0;
    if (text.Length() < kMinNameLength || text.Length() > kMaxNameLength)
        error = kTextNameLength;
    else if (!AllIn(text, kNameCharacters))
        error = kTextNameCharacters;
    else if (text.Compare(T("guest")) == 0)
        error = kTextNameReserved;
    if (!error) return 1;
    ShowLoginError(Text(kTextLoginTitle), Text(error), kErrorConnection, CTorvelString());
    return 0;
}

int CQuorMenuState::ValidateEmailInput(const CTorvelString& text)
{
    int error = 0;
    if (text.Length() < kMinEmail || text.Length() > kMaxEmail)
        error = kTextEmailLength;
    else if (!AllIn(text, kEmailCharacters))
        error = kTextEmailCharacters;
    if (!error) return 1;
    ShowLoginError(Text(kTextLoginTitle), Text(error), kErrorConnection, CTorvelString());
    return 0;
}

void CQuorMenuState::FillLoginForm()
{
    CTextWidget* login = CTextWidget::Cast(Find("//loginscreen_root//user_login"));
    CTextWidget* password = CTextWidget::Cast(Find("//loginscreen_root//user_password"));
    CToggleButton* toggle = CToggleButton::Cast(Find("//loginscreen_root//user_autologin"));
    if (!login || !password || !toggle) return;
    login->SetText(CTorvelString());
    password->SetText(CTorvelString());
    if (CanAutoLogin()) {
        // Stored credentials show as display texts only; the password never shows.
        if (GetStoredUserName().Compare(T("guest")) != 0 && GetLoginType() == kOwnAccount) {
            login->SetDisplayText(GetStoredUserName());
            password->SetDisplayText(GetStoredPassword().IsEmpty() ? CTorvelString()
                                                                   : T(kHiddenPassword));
        } else {
            login->SetDisplayText(CTorvelString());
            password->SetDisplayText(CTorvelString());
        }
        toggle->SetState(1);
    } else {
        login->SetDisplayText(CTorvelString());
        password->SetDisplayText(CTorvelString());
        toggle->SetState(0);
    }
    m_cookieStatus.Clear();
    m_cookieId.Clear();
    m_cookieToken.Clear();
    Handlers::ResetItemTables(this);
}

void CQuorMenuState::OnGuestLoginKeyValue(const CTorvelString& value)
{
    if (value.Compare(T("null")) != 0) {
        char narrow[32] = {};
        value.ToNarrow(narrow, sizeof narrow);
        int number = 0;
        const int shown = std::sscanf(narrow, "%d", &number) == 1 && number == 1;
        SetShown(FindInPages("//loginscreen_choices//guest_login_button"), shown);
    }
    if (!CanAutoLogin()) {
        HideLoadingDialog();
        m_joinSuppressed = 0;
    }
}

void CQuorMenuState::OnLoginSucceeded(const CTorvelString& playerName, const CTorvelString&,
                                      int justRegistered)
{
    if (!m_pages) return;
    ShowRootPage();
    int shown = 0;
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
    if (m_application && !(mute && (mute->boolValue || mute->intValue)))
        m_application->SetMusicMute(0);
    CQuorLanguage* language = m_application ? m_application->GetLanguage() : nullptr;
    CQuorHallixApplication* hallix = Hallix();
    // The pack's text is a pattern checked against the one name it is given.
    if (language && hallix)
        hallix->ShowStatusMessage(language->Format(kTextLoginWelcome, {playerName}),
                                  kWelcomeSeconds, 0);
    ShowLoadingDialog(Text(kTextLoadingTitle), Text(kTextLoadingConnecting));
    m_savedOpen = shown;
    if (CQuorNetworkSession* session = GetSession()) {
        session->SendPlayerState(kPlayerStateOnline);
        session->RequestImageAndLink(T("moregames"), CTorvelString());
        session->RequestImageAndLink(T("tournaments"), CTorvelString());
    }
    m_rematchAsked = 0;
    m_itemsChanged = 0;
}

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
    FillLoginForm();
    if (m_pages) m_pages->Navigate(T("loginscreen_root"));
    SetShown(m_quorRoot, 0);
    SetMenuOpen(1);
    m_inRoom = 0;
    if (m_bubbleJoin) {
        m_bubbleJoin->SetVisible(0);
        m_joinSuppressed = 1;
    }
}

void CQuorMenuState::OnNameCheckResult(int accepted, const CTorvelString& text)
{
    if (accepted && m_cookieStatus.Compare(T("new")) != 0) {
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
        RegisterExternalAccount(name->GetText(), m_cookieId, m_cookieToken);
        m_cookieStatus.Clear();
        m_cookieId.Clear();
        m_cookieToken.Clear();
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

void CQuorMenuState::OnReloginStarted()
{
    m_inRoom = 0;
    m_dataPackCheck = 0;
    UpdateStartScreen();
    HideLoadingDialog();
    ShowLoadingDialog(Text(kTextLoggingIn), Text(kTextLoadingConnecting));
}

void CQuorMenuState::ShowPlayerNamePage()
{
    m_cookieStatus = T("new");
    if (m_pages) m_pages->Navigate(T("loginscreen_playername"));
}

void CQuorMenuState::ShowGoogleLogin() { ShowPage(T("loginscreen_google"), 1); }

int H::LoginQuorHallix(CWidget*, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    CTextWidget* login = CTextWidget::Cast(menu->Find("//loginscreen_root//user_login"));
    CTextWidget* password = CTextWidget::Cast(menu->Find("//loginscreen_root//user_password"));
    CToggleButton* toggle = CToggleButton::Cast(menu->Find("//loginscreen_root//user_autologin"));
    if (!login || !password || !toggle) return 0;
    const int autoLogin = toggle->GetState() ? 1 : 0;
    CTorvelString name = login->GetText();
    const CTorvelString typed = password->GetText();
    if (menu->CanAutoLogin() && !menu->GetStoredUserName().IsEmpty() &&
        !menu->GetStoredPassword().IsEmpty() && name.IsEmpty() && typed.IsEmpty() &&
        !login->GetDisplayText().IsEmpty() && !password->GetDisplayText().IsEmpty()) {
        menu->SetAutoLogin(autoLogin);
        menu->SetLoginType(kOwnAccount);
        menu->CLoginController::Relogin();
    } else {
        if (name.IsEmpty()) name = login->GetDisplayText();
        const int ok = name.FindChar(u'@') >= 0 ? menu->ValidateEmailInput(name)
                                                : menu->ValidatePlayerName(name);
        if (!ok) return 0;
        menu->Login(name, typed, autoLogin);
    }
    menu->ShowLoadingDialog(menu->Text(kTextLoggingIn), menu->Text(kTextLoadingConnecting));
    return 1;
}

int H::GuestLogin(CWidget*, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    if (!menu) return 1;
    CQuorNetworkSession* session = menu->GetSession();
    if (session && LobbyState(session) == kLobbyLoggedIn) {
        menu->SetMenuOpen(0);
        return 1;
    }
    menu->ShowLoadingDialog(menu->Text(kTextLoadingTitle), menu->Text(kTextLoadingConnecting));
    menu->LoginAsGuest();
    return 1;
}

int H::AutoLoginToggled(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    CToggleButton* toggle = CToggleButton::Cast(sender);
    if (!toggle) toggle = CToggleButton::Cast(menu->Find("//loginscreen_root//user_autologin"));
    if (!toggle) return 1;
    menu->SetAutoLogin(toggle->GetState());
    if (!toggle->GetState())
        if (CTextWidget* p = CTextWidget::Cast(menu->Find("//loginscreen_root//user_password"))) {
            p->SetText(CTorvelString());
            p->SetDisplayText(CTorvelString());
        }
    return 1;
}

int H::LoginShow(CWidget*, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    menu->ClearTexts();
    if (CTextWidget* t =
            CTextWidget::Cast(menu->Find("//loginscreen_playername//input_playername")))
        t->SetText(CTorvelString());
    CQuorStats* stats = menu->m_application ? menu->m_application->GetStats() : nullptr;
    if (menu->IsGuest() && stats) {
        CQuorStats::Value* times = stats->Find(T("__Quor_TimesNewPlayer"));
        if (times)
            times->SetInt(times->intValue + 1);
        else if ((times = stats->Add(T("__Quor_TimesNewPlayer"))))
            times->SetInt(1);
        stats->Save();
    }
    return 1;
}

int H::CancelAutoRelogin(CWidget*, TorvelContext context)
{
    Menu(context)->StartReloginTimer(0.0f, kActionRelogin);
    return 1;
}

int H::ThankYouClose(CWidget*, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    // The page was shown over the root page: leaving it there, the Quor button would open
    // the thanks again instead of the start page, and no other page could be reached.
    CWidget* page = menu->m_pages ? menu->m_pages->GetCurrentPage() : nullptr;
    if (page && (page->GetName().Compare(T("loginscreen_thank")) == 0 ||
                 page->GetName().Compare(T("loginscreen_nameconflict")) == 0))
        menu->m_pages->Navigate(T(":back"));
    menu->SetMenuOpen(0);
    return 1;
}

int H::InitLoginName(CWidget* sender, TorvelContext context)
{
    if (CTextWidget* t = CTextWidget::Cast(sender)) t->SetText(Menu(context)->GetDisplayName());
    return 1;
}

int H::InitRegisterName(CWidget* sender, TorvelContext context)
{
    if (CTextWidget* t = CTextWidget::Cast(sender)) t->SetText(Menu(context)->GetRegisterName());
    return 1;
}

int H::PlayerNameShow(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    CWidget* from = sender ? sender : menu->FindInPages("//loginscreen_playername");
    if (!from) return 1;
    SetShown(from->FindByPath(T("<page_root//tos_elements")),
             menu->m_cookieStatus.Compare(T("new")) == 0);
    SetShown(from->FindByPath(T("<page_root//username_loading")), 0);
    SetShown(from->FindByPath(T("<page_root//text_usernametaken")), 0);
    return 1;
}

int H::ValidateUser(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    CWidget* from = sender ? sender : menu->FindInPages("//loginscreen_playername");
    CWidget* tos = from ? from->FindByPath(T("<page_root//tos_elements")) : nullptr;
    if (tos && tos->IsVisible()) {
        CToggleButton* agree = CToggleButton::Cast(tos->FindChild(T("button_agree"), -1));
        if (agree && !agree->GetState()) {
            menu->ShowLoginError(menu->Text(kTextLoginTitle), menu->Text(kTextTerms),
                                 kErrorConnection, CTorvelString());
            return 0;
        }
    }
    CTextWidget* name = CTextWidget::Cast(menu->Find("//loginscreen_playername//input_playername"));
    if (!name || !menu->ValidatePlayerName(name->GetText())) return 0;
    if (from) {
        SetShown(from->FindByPath(T("<page_root//text_usernametaken")), 0);
        SetShown(from->FindByPath(T("<page_root//username_loading")), 1);
    }
    menu->CheckUserName(name->GetText());
    return 1;
}

int H::ConfirmShow(CWidget* sender, TorvelContext context)
{
    CWidget* from = sender ? sender : Menu(context)->FindInPages("//loginscreen_confirm");
    if (CToggleButton* agree =
            CToggleButton::Cast(from ? from->FindChild(T("button_agree"), -1) : nullptr))
        agree->SetState(0);
    return 1;
}

int H::CheckTos(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    CPageButton* button = CPageButton::Cast(sender);
    const CTorvelString target = button ? button->GetPage() : CTorvelString();
    menu->m_loginChoice = target.Compare(T("loginscreen_facebook")) == 0 ? 1
                          : target.Compare(T("loginscreen_google")) == 0 ? 2
                                                                         : 0;
    if (!button) return 1;
    CToggleButton* agree = CToggleButton::Cast(button->FindByPath(T("<page_root//button_agree")));
    if (agree && !agree->GetState()) {
        button->SetCooldown(kRefusedCooldown);
        button->SetPageView(nullptr);
        menu->ShowLoginError(menu->Text(kTextLoginTitle), menu->Text(kTextTerms), kErrorConnection,
                             CTorvelString());
    }
    // No web view exists here to start.
    return 1;
}

int H::ValidateEmail(CWidget*, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    CTextWidget* name = CTextWidget::Cast(menu->Find("//loginscreen_playername//input_playername"));
    CTextWidget* email = CTextWidget::Cast(menu->Find("//loginscreen_email//input_email"));
    CTextWidget* password = CTextWidget::Cast(menu->Find("//loginscreen_email//input_password"));
    if (!name || !email || !password || !menu->ValidateEmailInput(email->GetText())) return 0;
    if (password->GetText().Length() < kMinPassword) {
        menu->ShowLoginError(menu->Text(kTextLoginTitle), menu->Text(kTextPasswordShort),
                             kErrorConnection, CTorvelString());
        return 0;
    }
    if (!menu->CreateAccount(name->GetText(), password->GetText(), email->GetText()))
        menu->ShowLoginError(menu->Text(kTextProblem), menu->Text(kTextNoConnection),
                             kErrorConnection, CTorvelString());
    return 1;
}

int H::UserNameChanged(CWidget*, TorvelContext context)
{
    if (CTextWidget* p =
            CTextWidget::Cast(Menu(context)->Find("//loginscreen_email//input_password")))
        p->SetText(CTorvelString());
    return 1;
}

// The outside login needs a web view, which this toolkit has not: these stop at once.
int H::GoogleShow(CWidget*, TorvelContext) { return 1; }
int H::GoogleCookie(CWidget*, TorvelContext) { return 1; }
int H::GoogleLoaded(CWidget*, TorvelContext) { return 1; }
