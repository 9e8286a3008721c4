// The login room: the controller's pages, the form, its checks, and the pages' handlers.
#include "platform/frontend/login/QuorLoginRoom.h"

#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorMenuHost.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorStats.h"
#include "platform/frontend/QuorActionTable.h"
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
// The form's limits: the lengths of an e-mail address and of a password.
enum FormLimits { kMinEmail = 6, kMaxEmail = 256, kMinPassword = 4 };
constexpr float kRefusedCooldown = 0.1f;
constexpr const char* kEmailCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890-_@.";
// A fixed run of five stars, so the form gives away neither the stored password nor its length.
constexpr const char* kHiddenPassword = "*****";

using quor_menu::SetShown;
using quor_menu::T;

// Looks up each character in the allowed set and stops at the first one missing. An empty text
// passes, so callers test the length first.
bool AllIn(const CTorvelString& text, const char* allowed)
{
    const CTorvelString set(allowed);
    for (int i = 0; i < text.Length(); ++i)
        if (set.FindChar(text.Data()[i]) < 0) return false;
    return true;
}

} // namespace

// The action handlers are static and get only a context. This turns it back into the room that
// RegisterActions passed as owner, and the handlers use the result without a null check.
CQuorLoginRoom* CQuorLoginRoom::Room(TorvelContext context)
{
    return quor_actions::OwnerOf<CQuorLoginRoom>(context);
}

// Returns the number of the text that explains the refusal, or 0 for a usable name. The length is
// tested first, so a three-character name with a forbidden character is reported as a length
// mistake.
int CQuorLoginRoom::PlayerNameError(const CTorvelString& text)
{
    if (text.Length() < CLoginController::kMinNameLength ||
        text.Length() > CLoginController::kMaxNameLength)
        return kTextNameLength;
    if (!AllIn(text, CLoginController::kNameCharacters)) return kTextNameCharacters;
    // The name "guest" has five characters and would pass the length test. It is reserved because
    // FillLoginForm takes a stored name of "guest" as the sign of a guest login.
    if (text.Compare(T("guest")) == 0) return kTextNameReserved;
    return 0;
}

// Works like PlayerNameError: a text number for the first rule broken, 0 for none. The length must
// be 6 to 256, both ends included.
int CQuorLoginRoom::EmailError(const CTorvelString& text)
{
    if (text.Length() < kMinEmail || text.Length() > kMaxEmail) return kTextEmailLength;
    if (!AllIn(text, kEmailCharacters)) return kTextEmailCharacters;
    return 0;
}

// For the login form: a mistake opens the error page, which leaves the form. The registration
// pages call PlayerNameError themselves and show the result in place through ShowPageError.
bool CQuorLoginRoom::ValidatePlayerName(const CTorvelString& text)
{
    const int error = PlayerNameError(text);
    if (!error) return true;
    // The flag is 2: bit 0 is clear, so no recovery button appears, and bit 1 is set, so the
    // remaining button reads as "try again" instead of "OK".
    ShowLoginError(Text(kTextLoginTitle), Text(error), CLoginController::kErrorConnection,
                   CTorvelString());
    return false;
}

bool CQuorLoginRoom::ValidateEmailInput(const CTorvelString& text)
{
    const int error = EmailError(text);
    if (!error) return true;
    ShowLoginError(Text(kTextLoginTitle), Text(error), CLoginController::kErrorConnection,
                   CTorvelString());
    return false;
}

// Finds the message line of the page that holds the given widget, so one handler can serve several
// pages. The result is null when there is no widget or the page has neither line.
CTextWidget* CQuorLoginRoom::ErrorLine(CWidget* from)
{
    if (!from) return nullptr;
    if (CTextWidget* line = CTextWidget::Cast(from->FindByPath(T("<page_root//text_inputerror"))))
        return line;
    // The player-name page says what is wrong with a name where the name check answers.
    return CTextWidget::Cast(from->FindByPath(T("<page_root//text_usernametaken")));
}

// Shows a mistake on the page itself and falls back to the error page when it has no message line.
// A null widget takes the fallback too, so the lookup after it can rely on the widget.
void CQuorLoginRoom::ShowPageError(CWidget* from, int text)
{
    CTextWidget* line = ErrorLine(from);
    if (!line) {
        ShowLoginError(Text(kTextLoginTitle), Text(text), CLoginController::kErrorConnection,
                       CTorvelString());
        return;
    }
    // OnValidateUser turns this waiting sign on. An error ends the wait, so the sign must go
    // before the message appears.
    SetShown(from->FindByPath(T("<page_root//username_loading")), 0);
    line->SetText(Text(text));
    line->SetVisible(1);
}

void CQuorLoginRoom::HidePageError(CWidget* from) { SetShown(ErrorLine(from), 0); }

void CQuorLoginRoom::Refuse(CTextWidget* field)
{
    // Handlers pass the field they have just checked, but a missing one is simply ignored.
    if (!field) return;
    // The refused text is shown faint until the field is touched, and typing starts anew.
    const CTorvelString refused = field->GetText();
    // The text is copied before this line because clearing the field would lose it.
    field->SetText(CTorvelString());
    // A password field is only emptied; what was typed there is not echoed as display text.
    if (!field->IsPassword()) field->SetDisplayText(refused);
}

// Takes the message only while the e-mail page is the current one. In other cases it returns false
// and the controller reports the refusal through ShowLoginError.
bool CQuorLoginRoom::ShowRegisterError(int text)
{
    CWidget* page = Pages() ? Pages()->GetCurrentPage() : nullptr;
    if (!page || page->GetName().Compare(T("loginscreen_email")) != 0) return false;
    CTextWidget* email = CTextWidget::Cast(page->FindByPath(T("//input_email")));
    // ErrorLine returns null for a null widget, so this one test covers both a missing e-mail
    // field and a missing message line.
    if (!ErrorLine(email)) return false;
    ShowPageError(email, text);
    // Only refusals that concern the address empty the field. After another error the address
    // stays, so the player need not type it again.
    if (text == kTextRegisterEmailUsed || text == kTextRegisterEmailRefused) Refuse(email);
    return true;
}

// Prepares the form so that real texts are empty and remembered values exist only as display
// texts. OnLoginQuorHallix depends on this: empty texts with filled display texts mean the stored
// credentials are to be used.
void CQuorLoginRoom::FillLoginForm()
{
    CTextWidget* login = CTextWidget::Cast(Find("//loginscreen_root//user_login"));
    CTextWidget* password = CTextWidget::Cast(Find("//loginscreen_root//user_password"));
    CToggleButton* toggle = CToggleButton::Cast(Find("//loginscreen_root//user_autologin"));
    // The three widgets are filled together or not at all, so the form is never left half updated.
    if (!login || !password || !toggle) return;
    login->SetText(CTorvelString());
    password->SetText(CTorvelString());
    if (CanAutoLogin()) {
        // Stored credentials show as display texts only; the password never shows.
        if (GetStoredUserName().Compare(T("guest")) != 0 &&
            GetLoginType() == CLoginController::kOwnAccount) {
            login->SetDisplayText(GetStoredUserName());
            // The stars appear only when a password is stored. Without them the display text is
            // empty, and OnLoginQuorHallix will not take the stored-credentials path.
            password->SetDisplayText(GetStoredPassword().IsEmpty() ? CTorvelString()
                                                                   : T(kHiddenPassword));
        } else {
            login->SetDisplayText(CTorvelString());
            password->SetDisplayText(CTorvelString());
        }
        // The toggle follows the automatic login setting even when the last login was a guest or
        // an external account and the fields stay blank.
        toggle->SetState(1);
    } else {
        login->SetDisplayText(CTorvelString());
        password->SetDisplayText(CTorvelString());
        toggle->SetState(0);
    }
    ClearExternal();
}

// Shows the guest button for the number 1 and hides it for other values; "null" leaves the button
// as it was. For example "0" hides it, and so does "yes", which holds no number.
void CQuorLoginRoom::OnGuestLoginKeyValue(const CTorvelString& value)
{
    if (value.Compare(T("null")) != 0) {
        char narrow[32] = {};
        value.ToNarrow(narrow, sizeof narrow);
        int number = 0;
        // The count returned by sscanf is tested first, so a text without a number gives 0 here.
        const int shown = std::sscanf(narrow, "%d", &number) == 1 && number == 1;
        SetShown(FindInPages("//loginscreen_choices//guest_login_button"), shown);
    }
    // With automatic login on, the loading dialog and the join bubble are left as they are.
    if (!CanAutoLogin()) {
        m_host.HideLoadingDialog();
        m_frame.AllowJoinBubble();
    }
}

// Logs in either with the stored credentials or with what was typed. The stored ones are used only
// if both fields are untouched and both still show their display texts; typing in either field
// leads to a normal login.
int CQuorLoginRoom::OnLoginQuorHallix(CWidget*, TorvelContext context)
{
    CQuorLoginRoom* room = Room(context);
    CTextWidget* login = CTextWidget::Cast(room->Find("//loginscreen_root//user_login"));
    CTextWidget* password = CTextWidget::Cast(room->Find("//loginscreen_root//user_password"));
    CToggleButton* toggle = CToggleButton::Cast(room->Find("//loginscreen_root//user_autologin"));
    if (!login || !password || !toggle) return UI_NOT_HANDLED;
    const int autoLogin = toggle->GetState() ? 1 : 0;
    CTorvelString name = login->GetText();
    const CTorvelString typed = password->GetText();
    if (room->CanAutoLogin() && !room->GetStoredUserName().IsEmpty() &&
        !room->GetStoredPassword().IsEmpty() && name.IsEmpty() && typed.IsEmpty() &&
        !login->GetDisplayText().IsEmpty() && !password->GetDisplayText().IsEmpty()) {
        // The new toggle state is set before the relogin, so the player's latest choice holds for
        // it.
        room->SetAutoLogin(autoLogin);
        room->SetLoginType(CLoginController::kOwnAccount);
        // The qualified name calls the controller's own version directly and bypasses virtual
        // dispatch.
        room->CLoginController::Relogin();
    } else {
        // The player may type only a password and keep the remembered name. With "Anna" as display
        // text and an empty name field, the login goes out for "Anna".
        if (name.IsEmpty()) name = login->GetDisplayText();
        const int ok = name.FindChar(u'@') >= 0 ? room->ValidateEmailInput(name)
                                                : room->ValidatePlayerName(name);
        // The validation has already opened the error page, so the handler only stops here, before
        // the loading dialog.
        if (!ok) return UI_NOT_HANDLED;
        room->Login(name, typed, autoLogin);
    }
    room->m_host.ShowLoadingDialog(room->Text(kTextLoggingIn), room->Text(kTextLoadingConnecting));
    return UI_HANDLED;
}

int CQuorLoginRoom::OnGuestLogin(CWidget*, TorvelContext context)
{
    CQuorLoginRoom* room = Room(context);
    CQuorNetworkSession* session = room->GetSession();
    // The low byte of the status word is the lobby state. A player who is already logged in needs
    // no second login, so only the menu closes.
    if (session && (session->GetStatusWord() & 0xFF) == CLoginController::kLobbyLoggedIn) {
        room->m_host.SetMenuOpen(0);
        return UI_HANDLED;
    }
    // The dialog opens before the login starts. ShowLoginError closes it, so a failure reported
    // during the call does not end with the dialog on top of the error page.
    room->m_host.ShowLoadingDialog(room->Text(kTextLoadingTitle),
                                   room->Text(kTextLoadingConnecting));
    room->LoginAsGuest();
    return UI_HANDLED;
}

int CQuorLoginRoom::OnAutoLoginToggled(CWidget* sender, TorvelContext context)
{
    CQuorLoginRoom* room = Room(context);
    CToggleButton* toggle = CToggleButton::Cast(sender);
    // The action can also come from a widget that is not the toggle, so the toggle is then looked
    // up on the form.
    if (!toggle) toggle = CToggleButton::Cast(room->Find("//loginscreen_root//user_autologin"));
    if (!toggle) return UI_HANDLED;
    room->SetAutoLogin(toggle->GetState());
    // Switching automatic login off also removes the stars. With an empty display text the form
    // can no longer submit the stored password, and it must be typed.
    if (!toggle->GetState())
        if (CTextWidget* p = CTextWidget::Cast(room->Find("//loginscreen_root//user_password"))) {
            p->SetText(CTorvelString());
            p->SetDisplayText(CTorvelString());
        }
    return UI_HANDLED;
}

// Starts the login page with cleared texts and an empty player name. For a guest it also counts
// the visit in the preferences.
int CQuorLoginRoom::OnLoginShow(CWidget*, TorvelContext context)
{
    CQuorLoginRoom* room = Room(context);
    room->ClearTexts();
    if (CTextWidget* t =
            CTextWidget::Cast(room->Find("//loginscreen_playername//input_playername")))
        t->SetText(CTorvelString());
    CQuorStats* stats = room->App() ? room->App()->GetStats() : nullptr;
    if (room->IsGuest() && stats) {
        CQuorStats::Value* times = stats->Find(T("__Quor_TimesNewPlayer"));
        // The counter is created on first use: a missing value becomes 1, the next visit makes it
        // 2. If it cannot be added, the count is skipped.
        if (times)
            times->SetInt(times->intValue + 1);
        else if ((times = stats->Add(T("__Quor_TimesNewPlayer"))))
            times->SetInt(1);
        stats->Save();
    }
    return UI_HANDLED;
}

int CQuorLoginRoom::OnCancelAutoRelogin(CWidget*, TorvelContext context)
{
    Room(context)->StartReloginTimer(0.0f, CLoginController::kActionRelogin);
    return UI_HANDLED;
}

int CQuorLoginRoom::OnThankYouClose(CWidget*, TorvelContext context)
{
    CQuorLoginRoom* room = Room(context);
    // The page was shown over the root page: leaving it there, the Quor button would open
    // the thanks again instead of the start page, and no other page could be reached.
    CWidget* page = room->Pages() ? room->Pages()->GetCurrentPage() : nullptr;
    // Only the two pages that OnLoginSucceeded opens over the root page are left this way. From
    // another page the handler just closes the menu.
    if (page && (page->GetName().Compare(T("loginscreen_thank")) == 0 ||
                 page->GetName().Compare(T("loginscreen_nameconflict")) == 0))
        room->Pages()->Navigate(T(":back"));
    room->m_host.SetMenuOpen(0);
    return UI_HANDLED;
}

int CQuorLoginRoom::OnInitLoginName(CWidget* sender, TorvelContext context)
{
    if (CTextWidget* t = CTextWidget::Cast(sender)) t->SetText(Room(context)->GetDisplayName());
    return UI_HANDLED;
}

int CQuorLoginRoom::OnInitRegisterName(CWidget* sender, TorvelContext context)
{
    if (CTextWidget* t = CTextWidget::Cast(sender)) t->SetText(Room(context)->GetRegisterName());
    return UI_HANDLED;
}

int CQuorLoginRoom::OnPlayerNameShow(CWidget* sender, TorvelContext context)
{
    CQuorLoginRoom* room = Room(context);
    CWidget* from = sender ? sender : room->FindInPages("//loginscreen_playername");
    if (!from) return UI_HANDLED;
    // The terms appear here only for a new external account. OnValidateUser asks for agreement
    // only while these elements are visible, so this line also decides whether that check applies.
    SetShown(from->FindByPath(T("<page_root//tos_elements")),
             room->m_cookieStatus.Compare(T("new")) == 0);
    SetShown(from->FindByPath(T("<page_root//username_loading")), 0);
    SetShown(from->FindByPath(T("<page_root//text_usernametaken")), 0);
    return UI_HANDLED;
}

// Checks the terms, then the name's form, and only then asks the server. The answer comes later
// through OnNameCheckResult, which picks the next page.
int CQuorLoginRoom::OnValidateUser(CWidget* sender, TorvelContext context)
{
    CQuorLoginRoom* room = Room(context);
    CWidget* from = sender ? sender : room->FindInPages("//loginscreen_playername");
    CWidget* tos = from ? from->FindByPath(T("<page_root//tos_elements")) : nullptr;
    if (tos && tos->IsVisible()) {
        CToggleButton* agree = CToggleButton::Cast(tos->FindChild(T("button_agree"), -1));
        if (agree && !agree->GetState()) {
            room->ShowPageError(from, kTextTerms);
            return UI_NOT_HANDLED;
        }
    }
    CTextWidget* name = CTextWidget::Cast(room->Find("//loginscreen_playername//input_playername"));
    if (!name) return UI_NOT_HANDLED;
    // A mistake keeps the page with what is wrong on it, so nothing typed is lost.
    if (const int error = room->PlayerNameError(name->GetText())) {
        room->ShowPageError(from, error);
        Refuse(name);
        return UI_NOT_HANDLED;
    }
    if (from) {
        room->HidePageError(from);
        // The sign stays on until OnNameCheckResult or an error turns it off.
        SetShown(from->FindByPath(T("<page_root//username_loading")), 1);
    }
    room->CheckUserName(name->GetText());
    return UI_HANDLED;
}

// Each time the page is shown the agreement starts switched off and an earlier message is hidden,
// so the player has to agree anew.
int CQuorLoginRoom::OnConfirmShow(CWidget* sender, TorvelContext context)
{
    CWidget* from = sender ? sender : Room(context)->FindInPages("//loginscreen_confirm");
    if (CToggleButton* agree =
            CToggleButton::Cast(from ? from->FindChild(T("button_agree"), -1) : nullptr))
        agree->SetState(0);
    SetShown(from ? from->FindChild(T("text_inputerror"), -1) : nullptr, 0);
    return UI_HANDLED;
}

int CQuorLoginRoom::OnCheckTos(CWidget* sender, TorvelContext context)
{
    CQuorLoginRoom* room = Room(context);
    CPageButton* button = CPageButton::Cast(sender);
    const CTorvelString target = button ? button->GetPage() : CTorvelString();
    // The numbers match the controller's login types: 1 for Facebook, 2 for Google, 0 for the own
    // account. The choice is set before the terms are checked, so it changes even when the press
    // is refused.
    room->m_loginChoice = target.Compare(T("loginscreen_facebook")) == 0 ? 1
                          : target.Compare(T("loginscreen_google")) == 0 ? 2
                                                                         : 0;
    if (!button) return UI_HANDLED;
    CToggleButton* agree = CToggleButton::Cast(button->FindByPath(T("<page_root//button_agree")));
    if (agree && !agree->GetState()) {
        button->SetCooldown(kRefusedCooldown);
        // Without a page view the button has nowhere to open its target page, so the refused press
        // stays on this page with the message.
        button->SetPageView(nullptr);
        room->ShowPageError(button, kTextTerms);
        return UI_HANDLED;
    }
    room->HidePageError(button);
    // The page it opens starts without the message of an earlier try.
    SetShown(room->FindInPages("//loginscreen_email//text_inputerror"), 0);
    // No web view exists here to start.
    return UI_HANDLED;
}

// Collects the registration from two pages: the name from the player-name page, address and
// password from this one. The address is checked first, and each mistake empties only its own
// field.
int CQuorLoginRoom::OnValidateEmail(CWidget* sender, TorvelContext context)
{
    CQuorLoginRoom* room = Room(context);
    CTextWidget* name = CTextWidget::Cast(room->Find("//loginscreen_playername//input_playername"));
    CTextWidget* email = CTextWidget::Cast(room->Find("//loginscreen_email//input_email"));
    CTextWidget* password = CTextWidget::Cast(room->Find("//loginscreen_email//input_password"));
    if (!name || !email || !password) return UI_NOT_HANDLED;
    CWidget* from = sender ? sender : email;
    if (const int error = room->EmailError(email->GetText())) {
        room->ShowPageError(from, error);
        Refuse(email);
        return UI_NOT_HANDLED;
    }
    if (password->GetText().Length() < kMinPassword) {
        room->ShowPageError(from, kTextPasswordShort);
        Refuse(password);
        return UI_NOT_HANDLED;
    }
    room->HidePageError(from);
    // TE_OK means only that the request is on its way. A refusal by the server arrives later and
    // may come back to this page through ShowRegisterError.
    if (room->CreateAccount(name->GetText(), password->GetText(), email->GetText()) != TE_OK)
        room->ShowLoginError(room->Text(kTextProblem), room->Text(kTextNoConnection),
                             CLoginController::kErrorConnection, CTorvelString());
    return UI_HANDLED;
}

int CQuorLoginRoom::OnUserNameChanged(CWidget*, TorvelContext context)
{
    // A password typed for one name is not carried over to another.
    if (CTextWidget* p =
            CTextWidget::Cast(Room(context)->Find("//loginscreen_email//input_password")))
        p->SetText(CTorvelString());
    return UI_HANDLED;
}

// The outside login needs a web view, which this toolkit has not: these stop at once.
int CQuorLoginRoom::OnGoogleShow(CWidget*, TorvelContext) { return UI_HANDLED; }
int CQuorLoginRoom::OnGoogleCookie(CWidget*, TorvelContext) { return UI_HANDLED; }
int CQuorLoginRoom::OnGoogleLoaded(CWidget*, TorvelContext) { return UI_HANDLED; }

// Binds the action names used by the pages to the static handlers. The room is passed as owner,
// which is how Room finds it again from the context.
void CQuorLoginRoom::RegisterActions(UIActionRegistry& registry)
{
    static const SQuorAction kActions[] = {
        {"login_quorhallix", OnLoginQuorHallix},
        {"validate_user", OnValidateUser},
        {"validate_email", OnValidateEmail},
        {"username_changed", OnUserNameChanged},
        {"login_show", OnLoginShow},
        {"playername_show", OnPlayerNameShow},
        {"confirm_show", OnConfirmShow},
        {"autologin_toggled", OnAutoLoginToggled},
        {"cancel_autorelogin", OnCancelAutoRelogin},
        {"google_show", OnGoogleShow},
        {"google_cookie", OnGoogleCookie},
        {"google_loaded", OnGoogleLoaded},
        {"check_tos", OnCheckTos},
        {"tos_show", OnTosShow},
        {"init_registername", OnInitRegisterName},
        {"init_loginname", OnInitLoginName},
        {"thank_you_close", OnThankYouClose},
        {"guest_login", OnGuestLogin},
    };
    quor_actions::Register(registry, this, kActions);
}

// --- the controller's pages -----------------------------------------------------------------

namespace {
constexpr float kWelcomeSeconds = 6.0f;

// Returns null for a missing start widget, a missing path or a widget of another type, so callers
// can test the result once.
CTextWidget* TextAt(CWidget* from, const char* path)
{
    return from ? CTextWidget::Cast(from->FindByPath(T(path))) : nullptr;
}
} // namespace

// Opens the start page, puts a notice over it if one is due, then greets the player and tells the
// session that the player is online. Without pages none of this happens.
void CQuorLoginRoom::OnLoginSucceeded(const CTorvelString& playerName, const CTorvelString&,
                                      int justRegistered)
{
    CPageView* pages = Pages();
    if (!pages) return;
    // Comes before the notices because it clears the history. The notice is then the only step
    // above the root page, and ":back" in OnThankYouClose leads there.
    m_frame.ShowRootPage();
    int shown = 0;
    // An external account may be logged in under a name other than the confirmed one. If "Anna"
    // was confirmed and the server answers "Anna7", the conflict page opens, and it takes
    // precedence over the thanks for registering.
    if (GetLoginType() != kOwnAccount && !GetConfirmedName().IsEmpty() &&
        GetConfirmedName().Compare(playerName) != 0) {
        pages->Navigate(T("loginscreen_nameconflict"));
        m_host.SetMenuOpen(1);
        shown = 1;
    } else if (justRegistered) {
        pages->Navigate(T("loginscreen_thank"));
        m_host.SetMenuOpen(1);
        shown = 1;
    }
    CQuorApplication* application = App();
    CQuorStats* stats = application ? application->GetStats() : nullptr;
    CQuorStats::Value* mute = stats ? stats->Find(T("__Quor_Music_Mute")) : nullptr;
    // Either form of the stored setting keeps the music muted; a missing setting counts as not
    // muted. This line only ever lifts the mute.
    if (application && !(mute && (mute->boolValue || mute->intValue))) application->SetMusicMute(0);
    CQuorLanguage* language = application ? application->GetLanguage() : nullptr;
    IQuorMenuHost* host = Host();
    // The pack's text is a pattern checked against the one name it is given.
    if (language && host)
        host->ShowStatusMessage(language->Format(kTextLoginWelcome, {playerName}), kWelcomeSeconds,
                                0);
    m_host.ShowLoadingDialog(Text(kTextLoadingTitle), Text(kTextLoadingConnecting));
    // The flag is 1 when a notice page was opened, so the overlay stays open for it once the
    // loading dialog closes; with 0 the player goes on without it.
    m_frame.OnLoggedIn(shown);
    if (CQuorNetworkSession* session = GetSession()) {
        session->SendPlayerState(kPlayerStateOnline);
        session->RequestImageAndLink(T("moregames"), CTorvelString());
        session->RequestImageAndLink(T("tournaments"), CTorvelString());
    }
}

// Fills the shared error page and opens it. The flags choose the buttons: 3 offers recovery and
// "try again", 2 only "try again", 0 only "OK". A link replaces the again button with the update
// button.
void CQuorLoginRoom::ShowLoginError(const CTorvelString& title, const CTorvelString& text,
                                    int flags, const CTorvelString& link)
{
    CPageView* pages = Pages();
    m_frame.HideJoinBubble();
    // A name check that cannot be answered stops its waiting sign.
    SetShown(pages ? pages->FindChild(T("username_loading"), -1) : nullptr, 0);
    CWidget* page = pages ? pages->FindChild(T("loginscreen_error"), -1) : nullptr;
    // Past this point the page view is known to exist as well, since the page was found in it; the
    // navigation at the end relies on that.
    if (!page) return;
    if (CTextWidget* t = TextAt(page, "//loginerror_title")) t->SetText(title);
    if (CTextWidget* t = TextAt(page, "//loginerror_message")) t->SetText(text);
    SetShown(page->FindByPath(T("//button_recover")), flags & 1);
    CWidget* update = page->FindByPath(T("//button_update"));
    CWidget* again = page->FindByPath(T("//button_tryagain"));
    if (!link.IsEmpty()) {
        // The address is set before the button is shown, so the button never appears with the link
        // of an earlier error.
        if (CWebButton* web = CWebButton::Cast(update)) web->SetURL(link);
        SetShown(update, 1);
        SetShown(again, 0);
    } else {
        SetShown(update, 0);
        SetShown(again, 1);
        if (CTextWidget* label = TextAt(page, "//label_tryagain"))
            label->SetText(Text(flags & 2 ? kTextTryAgain : kTextOk));
    }
    // The loading dialog is closed before the error page opens, since the attempt it stood for has
    // ended.
    m_host.HideLoadingDialog();
    pages->Navigate(T("loginscreen_error"));
    m_host.SetMenuOpen(1);
}

void CQuorLoginRoom::ShowDefaultLoginError(const CTorvelString& serverText)
{
    // The server's text is passed as the link. If it is not empty the page shows the update
    // button; if it is empty, the flags of 0 leave a plain "OK" button.
    ShowLoginError(Text(kTextLoginTitle), Text(kTextUpdate), 0, serverText);
}

// Returns to the form without refilling it, so what the player typed is still there. ShowLoginForm
// is the variant that starts afresh.
void CQuorLoginRoom::ShowLoginRoot()
{
    m_host.HideLoadingDialog();
    if (Pages()) Pages()->Navigate(T("loginscreen_root"));
}

void CQuorLoginRoom::ShowLoginForm()
{
    // The fields are filled before the page opens, so texts of an earlier visit do not appear.
    FillLoginForm();
    if (Pages()) Pages()->Navigate(T("loginscreen_root"));
    m_frame.OnLoginFormShown();
}

// An accepted name leads a normal registration to the confirm page, while a new external account
// is registered at once. A refused name stays on its page with the server's text.
void CQuorLoginRoom::OnNameCheckResult(int accepted, const CTorvelString& text)
{
    CPageView* pages = Pages();
    if (accepted && m_cookieStatus.Compare(T("new")) != 0) {
        if (pages) pages->Navigate(T("loginscreen_confirm"));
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
        // Comes after the registration because that call takes the id and token by reference.
        ClearExternal();
        return;
    }
    if (!pages) return;
    SetShown(pages->FindChild(T("username_loading"), -1), 0);
    CTextWidget* taken = CTextWidget::Cast(pages->FindChild(T("text_usernametaken"), -1));
    if (taken) {
        taken->SetText(text);
        taken->SetVisible(1);
    }
}

void CQuorLoginRoom::OnReloginStarted()
{
    m_frame.OnReloginStarted();
    // A dialog left from the dropped login is closed first, so the new one starts with the
    // relogin's own texts.
    m_host.HideLoadingDialog();
    m_host.ShowLoadingDialog(Text(kTextLoggingIn), Text(kTextLoadingConnecting));
}

void CQuorLoginRoom::ShowPlayerNamePage()
{
    // Must come before the navigation: OnPlayerNameShow reads the external account's status as the
    // page appears and decides from it whether to show the terms.
    MarkExternalNew();
    if (Pages()) Pages()->Navigate(T("loginscreen_playername"));
}

void CQuorLoginRoom::ShowGoogleLogin() { m_host.ShowPage(T("loginscreen_google"), 1); }

// Passes on the host's status unchanged. Without a host no session can be made, and the caller
// gets TE_ERR_NOTHING.
int CQuorLoginRoom::ReplaceSession()
{
    IQuorMenuHost* host = Host();
    return host ? host->Reconnect() : TE_ERR_NOTHING;
}

CTorvelString CQuorLoginRoom::GetWebHost()
{
    IQuorMenuHost* host = Host();
    return host ? host->GetWebHost() : CTorvelString();
}

void CQuorLoginRoom::OnSessionObserved(CQuorNetworkSession* session)
{
    m_frame.OnSessionObserved(session);
}
