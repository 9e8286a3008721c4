/*
 * Takes a player's credentials, stored, typed or from an outside account, to a logged-in lobby
 * session and keeps them for the next start. Init reads them from the application's stats and must
 * come first; Release undoes it. Each login sets the credentials and passes a send function to
 * RunWhenConnected, which runs it at once or parks it in m_pending until OnStatusChanged reports
 * the lobby accepted. The session answers through the On... callbacks, which store the result,
 * show an error or log in again. One timer repeats the login after a lost connection.
 */
#include "platform/frontend/login/LoginController.h"

#include "engine/runtime/TorvelRunnableHost.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorSettings.h"
#include "platform/frontend/QuorMenuTexts.h"
#include "platform/frontend/QuorMenuWidgets.h"

// Used for membership only, by CheckUserName; the order of the characters has no meaning.
const char* const CLoginController::kNameCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890-_";

namespace {
using quor_menu::Decimal;

constexpr const char* kDefaultHost = "127.0.0.1";
// Also the mark by which LoginExternal recognises credentials left over from a guest.
constexpr const char* kGuestName = "guest";
// Server ports whose web pages live under the test path.
constexpr int kTestWebPorts[] = {7000, 8000};

// An empty text passes, so CheckUserName tests the length first.
bool AllIn(const CTorvelString& text, const CTorvelString& allowed)
{
    for (int i = 0; i < text.Length(); ++i)
        if (allowed.FindChar(text.Data()[i]) < 0) return false;
    return true;
}

} // namespace

// Restarts the countdown with a new action. A delay of zero or less only cancels, which is how the
// controller stops a waiting relogin.
void CLoginController::ReloginTimer::Start(float delay, int action)
{
    // Removed before it is added again, so the host holds the timer once however often it is
    // restarted.
    if (m_host) m_host->RemoveRunnable(this);
    m_action = action;
    m_remaining = delay;
    if (delay > 0.0f && m_host) m_host->AddRunnable(this);
}

// Counts down by the time of each frame: a delay of 2.0 with frames of 0.5 seconds fires on the
// fourth call.
void CLoginController::ReloginTimer::Run(float seconds)
{
    if (m_remaining <= 0.0f) return;
    m_remaining -= seconds;
    if (m_remaining > 0.0f) return;
    m_remaining = 0.0f;
    // Must precede the action, which may start this timer again; removing it afterwards would drop
    // the new countdown.
    if (m_host) m_host->RemoveRunnable(this);
    switch (m_action) {
    case kActionConnect: m_controller->Connect(); break;
    case kActionDisconnect: m_controller->Disconnect(); break;
    case kActionRelogin:
        m_controller->OnReloginStarted();
        m_controller->Relogin();
        break;
    default: break;
    }
    m_controller->GetReloginPolicy().OnTimerFired();
}

// Without a policy from outside the controller uses its own, so m_relogin is not null. A policy
// passed in is not owned and must outlive the controller.
CLoginController::CLoginController(CReloginPolicy* relogin)
    : m_serverHost(kDefaultHost), m_relogin(relogin ? relogin : &m_ownRelogin)
{}

CLoginController::~CLoginController() { delete m_timer; }

CTorvelString CLoginController::Text(int number)
{
    CQuorLanguage* language = m_application ? m_application->GetLanguage() : nullptr;
    return language ? language->GetString(number) : CTorvelString();
}

void CLoginController::Save()
{
    CQuorStats* stats = m_application ? m_application->GetStats() : nullptr;
    if (stats) stats->Save();
}

// Without stats it returns an error after the application and server are already set, but before
// the timer exists; StartReloginTimer then does nothing.
int CLoginController::Init(CQuorApplication* application)
{
    m_application = application;
    CQuorSettings* settings = application ? application->GetSettings() : nullptr;
    if (settings) {
        CTorvelString host;
        settings->GetString(&host, CTorvelString("NETWORK"), CTorvelString("server"),
                            CTorvelString(kDefaultHost));
        m_serverHost = host;
        m_serverPort =
            settings->GetInt(CTorvelString("NETWORK"), CTorvelString("port"), kDefaultPort);
    }
    CQuorStats* stats = application ? application->GetStats() : nullptr;
    if (!stats) return TE_ERR_NOTHING;
    int autoOff = 0;
    // Finds a stored value or adds it with its type. `created` is also set when adding fails, so
    // the callers test the pointer as well.
    auto value = [&](const char* name, int type, bool* created) {
        CQuorStats::Value* v = stats->Find(CTorvelString(name));
        *created = v == nullptr;
        if (!v) {
            v = stats->Add(CTorvelString(name));
            if (v) v->type = type;
        }
        return v;
    };
    bool created = false;
    m_autoLogin = value("__Quor_AutoLogin", CQuorStats::kBool, &created);
    // Counts as off when the value is new, missing or false; autoOff later forces the login to
    // begin with the name alone.
    if (created || !m_autoLogin || !m_autoLogin->boolValue) autoOff = 1;
    m_storedName = value("__Quor_UserName", CQuorStats::kString, &created);
    if (created)
        autoOff = 1;
    else if (m_storedName)
        m_userName = m_storedName->stringValue;
    m_storedPassword = value("__Quor_Password", CQuorStats::kString, &created);
    if (created) {
        autoOff = 1;
        m_nameOnly = 1;
    } else if (m_storedPassword) {
        m_password = m_storedPassword->stringValue;
        // OnLoggedIn stores the password in the form last sent, after a challenge the joined hash,
        // so it can go out without a new challenge.
        m_nameOnly = 0;
    }
    m_firstRun = value("__Quor_FirstRun", CQuorStats::kBool, &created);
    if (created && m_firstRun) m_firstRun->SetBool(1);
    m_guestCounter = value("__Quor_GuestCounter", CQuorStats::kInt, &created);
    m_lastLoginType = value("__Quor_LastLoginType", CQuorStats::kInt, &created);
    if (!created && m_lastLoginType) m_loginType = m_lastLoginType->intValue;
    // An own account needs both name and password to log in by itself; an outside account needs
    // neither. A stored name with an empty password therefore ends in the else branch, where
    // SetAutoLogin(0) erases the name too.
    if ((!m_userName.IsEmpty() && !m_password.IsEmpty()) || m_loginType != kOwnAccount) {
        Save();
        if (autoOff) m_nameOnly = 1;
    } else {
        SetAutoLogin(0);
        Save();
        m_nameOnly = 1;
    }
    m_guest = 0;
    delete m_timer;
    m_timer = new ReloginTimer(application, this);
    m_loginState = kIdle;
    m_confirmedName.Clear();
    return TE_OK;
}

// A second call returns at once, since the first one clears the application.
void CLoginController::Release()
{
    if (!m_application) return;
    if (m_timer) {
        // Taken off the application before it is deleted, or the next frame would run a deleted
        // timer.
        m_application->RemoveRunnable(m_timer);
        delete m_timer;
        m_timer = nullptr;
    }
    CQuorNetworkSession* session = GetSession();
    // The serial shows whether the present session is the one observed; a replacement that was not
    // observed has nothing to remove.
    if (session && session->GetSerial() == m_observedSerial) session->RemoveStatusObserver(this);
    m_observedSerial = 0;
    // These point into the application's stats, which own them, so they are dropped and not
    // deleted.
    m_autoLogin = m_storedName = m_storedPassword = m_firstRun = m_guestCounter = m_lastLoginType =
        nullptr;
    m_application = nullptr;
    m_pending = nullptr;
}

// Also forgets the text of the last name check, which CreateAccount joins to the password: a name
// has to be confirmed again before the next registration.
void CLoginController::ClearTexts()
{
    m_registerName.Clear();
    m_accountText.Clear();
    m_nameCheckText.Clear();
    m_email.Clear();
    m_confirmedName.Clear();
}

void CLoginController::StartReloginTimer(float delay, int action)
{
    if (m_timer) m_timer->Start(delay, action);
}

void CLoginController::ConnectSession(Action action, int withAction)
{
    // The old session may be the one calling us; after the replacement only the new one
    // is touched. A replacement that failed leaves no session, which is told below.
    (void)ReplaceSession();
    CQuorNetworkSession* session = GetSession();
    if (!session) {
        ShowLoginError(Text(kTextProblem), Text(kTextNoConnection), kErrorConnection,
                       CTorvelString());
        return;
    }
    // Observes each session once. Without the comparison a session that is still the same would
    // get this observer a second time.
    if (session->GetSerial() != m_observedSerial) {
        session->AddStatusObserver(this);
        m_observedSerial = session->GetSerial();
        OnSessionObserved(session);
    }
    // Parked before connecting, so that a status change arriving during Connect already finds it.
    // Without an action, one left from an earlier attempt is dropped.
    m_pending = withAction ? action : nullptr;
    // A redirect set by ScheduleRelogin replaces host and port together and stays in force until
    // OnLoginFailed ends it.
    const CTorvelString& host = m_redirect ? m_redirectHost : m_serverHost;
    const int port = m_redirect ? m_redirectPort : m_serverPort;
    // A port the connection cannot carry is refused, not cut to another one.
    int result = TE_ERR_NOTHING;
    // Port 0 or a negative one leaves the error result standing and is reported like a connection
    // that failed.
    if (port >= 1 && port <= kMaxPort) result = session->Connect(host, port, this);
    if (result == TE_OK) return;
    // Cleared so that a later connection does not carry out the action of this failed one.
    m_pending = nullptr;
    ShowLoginError(Text(kTextProblem), Text(kTextNoConnection), kErrorConnection, CTorvelString());
}

// Runs the action on the connection already there or opens a new one for it. With no session at
// all it does nothing and shows no error.
void CLoginController::RunWhenConnected(Action action)
{
    CQuorNetworkSession* session = GetSession();
    if (!session) return;
    const int state = LobbyState(session);
    if (state == kLobbyConnectSent || state == kLobbyAccepted) {
        if (action) (this->*action)(session);
        return;
    }
    ConnectSession(action, 1);
}

void CLoginController::Connect()
{
    if (!GetSession()) return;
    // No action is parked, so the accepted lobby waits for a login of the player's choice.
    ConnectSession(nullptr, 0);
}

void CLoginController::Disconnect()
{
    if (CQuorNetworkSession* session = GetSession()) session->Disconnect();
}

// The password is not sent as typed. The name goes first, the server answers with a text, and
// OnLoginChallenge sends the hash of password and text. Logout has to come first because it sets
// the state back to idle.
void CLoginController::Login(const CTorvelString& name, const CTorvelString& password,
                             int autoLogin)
{
    Logout();
    SetLoginType(kOwnAccount);
    m_loginState = kLoggingIn;
    // Off also erases the stored name and password at once; on leaves storing them to OnLoggedIn.
    SetAutoLogin(autoLogin);
    m_userName = name;
    m_password = password;
    m_nameOnly = 1;
    // An own account is never a guest, whatever its name begins with.
    m_guest = 0;
    RunWhenConnected(&CLoginController::SendNameLogin);
}

void CLoginController::LoginAsGuest()
{
    // Ignored while a login runs or stands, unlike Login, which ends the old one.
    if (m_loginState != kIdle) return;
    SetAutoLogin(0);
    m_loginState = kLoggingIn;
    m_userName = CTorvelString(kGuestName);
    // The guest counter serves as the password: at 4 the guest sends "4", and a successful login
    // raises the counter to 5 for the next guest login.
    m_password = Decimal(GetGuestCounter());
    m_guest = 1;
    m_nameOnly = 1;
    RunWhenConnected(&CLoginController::SendLogin);
}

void CLoginController::SendNameLogin(CQuorNetworkSession* s)
{
    if (s) s->SendNameLogin(m_userName, this);
}

void CLoginController::SendLogin(CQuorNetworkSession* s)
{
    if (!s) return;
    // Built anew on each send because the counter may have moved since: a guest who logged in with
    // "4" and lost the connection comes back with "5".
    if (IsGuest()) {
        m_loginState = kLoggingIn;
        m_userName = CTorvelString(kGuestName);
        m_password = Decimal(GetGuestCounter());
        m_nameOnly = 1;
        s->Login(m_userName, m_password, this);
        return;
    }
    if (m_nameOnly)
        s->SendNameLogin(m_userName, this);
    else
        s->Login(m_userName, m_password, this);
}

// Replaces the password by its hash with the server's text and clears m_nameOnly, so a later
// relogin sends the hash directly and is not hashed twice.
int CLoginController::OnLoginChallenge(CQuorNetworkSession* s, const CTorvelString& text)
{
    if (!s) return TE_ERR_ARGUMENT;
    m_password = CQuorNetworkSession::HashJoinedStrings(m_password, text);
    m_nameOnly = 0;
    s->Login(m_userName, m_password, this);
    return TE_OK;
}

int CLoginController::OnLoggedIn(CQuorNetworkSession*, int, const CTorvelString& name,
                                 const CTorvelString& token, const CTorvelString&,
                                 const CTorvelString&, int)
{
    m_loginState = kLoggedIn;
    CQuorStats* stats = m_application ? m_application->GetStats() : nullptr;
    if (stats) {
        // Without auto-login, or for a guest, empty strings overwrite whatever was stored before.
        const int keep = m_autoLogin && m_autoLogin->boolValue && !m_guest;
        if (m_storedName) m_storedName->SetString(keep ? m_userName : CTorvelString());
        if (m_storedPassword) m_storedPassword->SetString(keep ? m_password : CTorvelString());
        CQuorStats::Value* times = stats->Find(CTorvelString("__Quor_TimesLoggedIn"));
        if (times)
            times->SetInt(times->intValue + 1);
        else if ((times = stats->Add(CTorvelString("__Quor_TimesLoggedIn"))))
            times->SetInt(1);
        // Raised only on success; a guest login that failed is repeated with the same number.
        if (m_guest && m_guestCounter) m_guestCounter->SetInt(m_guestCounter->intValue + 1);
        stats->Save();
    }
    const int justRegistered = m_justRegistered;
    // Cleared before the hook runs, so a registration is reported with one login only, even if the
    // hook starts another.
    m_justRegistered = 0;
    OnLoginSucceeded(name, token, justRegistered);
    return TE_OK;
}

int CLoginController::OnLoginFailed(CQuorNetworkSession*, const CTorvelString& text)
{
    m_loginState = kIdle;
    // The next attempt goes to the configured server again.
    m_redirect = 0;
    // A lobby that could not be reached refused nothing: no account recovery for it.
    const int unreachable = text.Compare(Text(kTextNoConnection)) == 0;
    ShowLoginError(Text(kTextLoginTitle), text, unreachable ? kErrorConnection : kErrorRefused,
                   CTorvelString());
    return TE_OK;
}

int CLoginController::OnServerMessage(CQuorNetworkSession*, const CTorvelString& text)
{
    ShowDefaultLoginError(text);
    return TE_OK;
}

// Logs in with the credentials held now. Logout cancels a waiting timer and resets the state, so
// the state is set after it.
void CLoginController::Relogin()
{
    Logout();
    m_loginState = kLoggingIn;
    if (m_loginType == kFacebook || m_loginType == kGoogle)
        RunWhenConnected(&CLoginController::SendExternalLogin);
    else
        RunWhenConnected(&CLoginController::SendLogin);
}

void CLoginController::Logout()
{
    CQuorNetworkSession* session = GetSession();
    if (m_loginState != kIdle && session) {
        ShowLoginForm();
        // The logout message needs the connection, so it goes out before the disconnect.
        session->SendLogout();
        session->Disconnect();
        m_loginState = kIdle;
    }
    // Kept last and outside the condition: the disconnect may report a closed lobby while the
    // state is not yet idle, and OnStatusChanged would then have started a relogin.
    StartReloginTimer(0.0f, kActionRelogin);
}

// Bad names are answered on the spot through OnNameCheckResult, without asking the server.
void CLoginController::CheckUserName(const CTorvelString& playerName)
{
    if (playerName.Length() < kMinNameLength || playerName.Length() > kMaxNameLength) {
        OnNameCheckResult(0, Text(kTextNameLength));
        return;
    }
    if (!AllIn(playerName, CTorvelString(kNameCharacters))) {
        OnNameCheckResult(0, Text(kTextNameCharacters));
        return;
    }
    m_confirmedName.Clear();
    m_registerName = playerName;
    // A logout drops the lobby connection, and the account pages follow it: the check opens
    // a connection of its own then, or waits for the one being made, instead of failing.
    CQuorNetworkSession* session = GetSession();
    const int state = LobbyState(session);
    // A closed lobby gets a new connection with the check parked on it.
    if (session && state == kLobbyClosed) {
        ConnectSession(&CLoginController::SendConfirmUserName, 1);
        return;
    }
    // Relies on the state values rising towards acceptance. An action already waiting, such as a
    // login, is not displaced; the check then falls through and reports that there is no
    // connection.
    if (session && state < kLobbyAccepted && !m_pending) {
        m_pending = &CLoginController::SendConfirmUserName;
        return;
    }
    SendConfirmUserName(session);
}

void CLoginController::SendConfirmUserName(CQuorNetworkSession* s)
{
    // Sent while the lobby is down the request would wait unanswered for ever.
    if (!s || LobbyState(s) < kLobbyAccepted) {
        ShowLoginError(Text(kTextProblem), Text(kTextNoConnection), kErrorConnection,
                       CTorvelString());
        return;
    }
    s->ConfirmUserName(m_registerName, this);
}

int CLoginController::OnUserNameConfirmed(CQuorNetworkSession*, int code, const CTorvelString& text)
{
    if (code != 0) {
        OnNameCheckResult(0, Text(kTextNameTaken));
        return TE_OK;
    }
    // The confirmed name is kept with the server's text, which CreateAccount joins to the password
    // and SendRegisterExternal sends as it is.
    m_confirmedName = m_registerName;
    m_accountText = text;
    m_nameCheckText = text;
    OnNameCheckResult(1, CTorvelString());
    return TE_OK;
}

// Expects a name check to have succeeded before. TE_OK means only that a session was there; the
// outcome arrives in OnEmailConfirmed or as an error dialog.
int CLoginController::CreateAccount(const CTorvelString& playerName, const CTorvelString& password,
                                    const CTorvelString& email)
{
    CQuorNetworkSession* session = GetSession();
    if (!session) return TE_ERR_NOTHING;
    SetLoginType(kOwnAccount);
    m_registerName = playerName;
    m_email = email;
    // Hashes with m_nameCheckText, not with m_accountText, which this line overwrites: a second
    // attempt after a refused email would otherwise join the password to the old hash.
    m_accountText = CQuorNetworkSession::HashJoinedStrings(password, m_nameCheckText);
    m_nameOnly = 0;
    SendCreateAccount(session);
    return TE_OK;
}

void CLoginController::SendCreateAccount(CQuorNetworkSession* s)
{
    if (!s || LobbyState(s) < kLobbyAccepted) {
        ShowLoginError(Text(kTextProblem), Text(kTextNoConnection), kErrorConnection,
                       CTorvelString());
        return;
    }
    s->ConfirmEmail(m_registerName, m_email, m_accountText, kOwnAccount, CTorvelString(),
                    CTorvelString(), this);
}

// On success the new account is logged in at once; a refusal erases any stored login and shows its
// reason. Codes other than -1, -2 and -3 get the general text.
int CLoginController::OnEmailConfirmed(CQuorNetworkSession*, int code, const CTorvelString& name)
{
    if (code != 0) {
        SetAutoLogin(0);
        int text = kTextRegisterOther;
        if (code == -1)
            text = kTextRegisterTaken;
        else if (code == -2)
            text = kTextRegisterEmailUsed;
        else if (code == -3)
            text = kTextRegisterEmailRefused;
        // The dialog is the fallback for when the registration page did not take the message.
        if (!ShowRegisterError(text))
            ShowLoginError(Text(kTextRegisterTitle), Text(text), kErrorRefused, CTorvelString());
        return TE_OK;
    }
    m_userName = name;
    // Already the joined hash, so m_nameOnly is cleared and Relogin sends it without a challenge.
    // All of these fields must be set before Relogin, which may send immediately.
    m_password = m_accountText;
    m_nameOnly = 0;
    if (m_autoLogin) m_autoLogin->SetBool(m_loginType == kOwnAccount ? 1 : 0);
    m_guest = 0;
    m_justRegistered = 1;
    Relogin();
    return TE_OK;
}

void CLoginController::LoginExternal(const CTorvelString& id, const CTorvelString& token, int type)
{
    if (id.IsEmpty() || token.IsEmpty()) {
        ShowLoginError(Text(kTextLoginTitle), Text(kTextExternalIncomplete), kErrorConnection,
                       CTorvelString());
        return;
    }
    Logout();
    m_loginState = kLoggingIn;
    SetLoginType(type);
    m_externalId = id;
    m_externalToken = token;
    // A guest's name and counter must not be taken for an account's credentials later.
    if (m_userName.Compare(CTorvelString(kGuestName)) == 0) {
        m_userName.Clear();
        m_password.Clear();
    }
    // Both calls are needed: off erases the stored name and password of an earlier account, on
    // then sets the flag by which CanAutoLogin accepts the outside account.
    SetAutoLogin(0);
    SetAutoLogin(1);
    RunWhenConnected(&CLoginController::SendExternalLogin);
}

void CLoginController::SendExternalLogin(CQuorNetworkSession* s)
{
    m_guest = 0;
    if (!s) return;
    // Init does not restore id and token, so a Google relogin after a restart arrives here with
    // both empty and asks for the sign-in first.
    if (m_loginType == kGoogle && (m_externalId.IsEmpty() || m_externalToken.IsEmpty())) {
        ShowGoogleLogin();
        return;
    }
    s->ExternalLogin(m_loginType, m_externalId, m_externalToken, CTorvelString(), m_email, this);
}

void CLoginController::RegisterExternalAccount(const CTorvelString& playerName,
                                               const CTorvelString& id, const CTorvelString& token)
{
    if (!(m_loginType == kFacebook ||
          (!playerName.IsEmpty() && !id.IsEmpty() && !token.IsEmpty()))) {
        ShowLoginError(Text(kTextLoginTitle), Text(kTextExternalIncomplete), kErrorConnection,
                       CTorvelString());
        return;
    }
    CQuorNetworkSession* session = GetSession();
    if (!session) {
        ShowLoginError(Text(kTextLoginTitle), Text(kTextNotConnected), kErrorConnection,
                       CTorvelString());
        return;
    }
    m_registerName = playerName;
    m_externalId = id;
    m_externalToken = token;
    m_loginType = kGoogle;
    SendRegisterExternal(session);
    // Id and token serve this one request; a later Google login finds them empty and opens the
    // sign-in.
    m_externalId.Clear();
    m_externalToken.Clear();
}

void CLoginController::SendRegisterExternal(CQuorNetworkSession* s)
{
    if (s)
        s->ConfirmEmail(m_registerName, CTorvelString(), m_accountText, m_loginType,
                        m_externalToken, m_externalId, this);
}

void CLoginController::OnExternalLoginSucceeded()
{
    // A relogin still waiting would log out and interrupt the login started here.
    StartReloginTimer(0.0f, kActionRelogin);
    RunWhenConnected(&CLoginController::SendExternalLogin);
}

// A cancelled sign-in is no error: the player returns to the login's first page without a message.
void CLoginController::OnExternalLoginFailed(int cancelled, const CTorvelString& title,
                                             const CTorvelString& text, int flags)
{
    if (cancelled)
        ShowLoginRoot();
    else
        ShowLoginError(title, text, flags, CTorvelString());
}

CTorvelString CLoginController::GetDisplayName()
{
    // The own account's name is the user name; an outside account shows its id.
    return m_loginType == kOwnAccount ? m_userName : m_externalId;
}

CTorvelString CLoginController::GetStoredUserName()
{
    return m_storedName ? m_storedName->stringValue : CTorvelString();
}

CTorvelString CLoginController::GetStoredPassword()
{
    return m_storedPassword ? m_storedPassword->stringValue : CTorvelString();
}

bool CLoginController::CanAutoLogin()
{
    if (!m_autoLogin || !m_autoLogin->boolValue) return false;
    if (!GetStoredUserName().IsEmpty() && !GetStoredPassword().IsEmpty()) return true;
    // Reached when name or password is missing, which only an outside account can do without.
    return m_loginType == kFacebook || m_loginType == kGoogle;
}

// The two directions differ: on sets the flag and leaves saving to a later step, off erases the
// stored credentials and saves at once.
void CLoginController::SetAutoLogin(int on)
{
    if (m_autoLogin) m_autoLogin->SetBool(on ? 1 : 0);
    if (on) return;
    if (m_storedName) m_storedName->SetString(CTorvelString());
    if (m_storedPassword) m_storedPassword->SetString(CTorvelString());
    Save();
}

int CLoginController::GetGuestCounter() { return m_guestCounter ? m_guestCounter->intValue : 0; }

void CLoginController::SetLoginType(int type)
{
    m_loginType = type;
    if (m_lastLoginType) m_lastLoginType->SetInt(type);
}

// Turns the lobby's changes into timer and login steps. States between closed and accepted are
// ignored.
void CLoginController::OnStatusChanged(CQuorNetworkSession* s, int lobbyState)
{
    if (lobbyState == kLobbyClosed) {
        // A login under way or standing is repeated after the policy's delay; a lobby closed while
        // idle was not wanted any more, so a waiting timer is cancelled.
        if (m_loginState != kIdle)
            StartReloginTimer(m_relogin->GetDelay(), kActionRelogin);
        else
            StartReloginTimer(0.0f, kActionRelogin);
        return;
    }
    if (lobbyState != kLobbyAccepted) return;
    StartReloginTimer(0.0f, kActionRelogin);
    m_relogin->OnAccepted();
    Action pending = m_pending;
    // Cleared before the call, so the action runs once and whatever it parks itself is not wiped
    // afterwards.
    m_pending = nullptr;
    if (pending) (this->*pending)(s);
}

// Stores the new server for ConnectSession and waits out the policy's delay. A player who is not
// logging in is only connected there; otherwise the login is repeated on it.
void CLoginController::ScheduleRelogin(const CTorvelString& host, int port)
{
    m_redirectHost = host;
    m_redirectPort = port;
    m_redirect = 1;
    StartReloginTimer(m_relogin->GetDelay(),
                      m_loginState == kIdle ? kActionConnect : kActionRelogin);
}

CTorvelString CLoginController::GetExternalLoginUrl()
{
    CTorvelString url("https://");
    url.Append(GetWebHost());
    bool test = false;
    // The configured port decides, even during a redirect: 8000 gives the path
    // /api/innodbtest/ext_auth/google, 8001 gives /ext_auth/google.
    for (int port : kTestWebPorts) test = test || m_serverPort == port;
    url.Append(CTorvelString(test ? "/api/innodbtest/ext_auth/google" : "/ext_auth/google"));
    return url;
}
