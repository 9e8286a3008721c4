#pragma once
// The player's login: the lobby address, the login flows (own account, guest, external
// account, registration and player-name check), the login state, the credentials kept for
// automatic login and the automatic relogin after a drop. Every page it needs it asks of
// the class that derives from it (the login room) through the pure operations below; the
// application asks it for the login through the menu's login interface.
#include "engine/runtime/TorvelRunnable.h"
#include "engine/runtime/TorvelString.h"
#include "platform/network/QuorNetworkSession.h"

#include "platform/application/QuorMenu.h"
#include "platform/application/QuorStats.h"
#include "platform/frontend/login/ReloginPolicy.h"

class CQuorApplication;

class CLoginController : public CQuorNetworkSession::StatusObserver,
                         public CQuorNetworkSession::LoginObserver,
                         public IQuorMenuLogin {
public:
    enum LoginState { kIdle = 0, kLoggingIn = 1, kLoggedIn = 2 };
    enum LoginType { kOwnAccount = 0, kFacebook = 1, kGoogle = 2 };
    enum TimerAction { kActionRelogin = 1, kActionConnect = 2, kActionDisconnect = 3 };
    // ShowLoginError flags: bit 0 offers account recovery, bit 1 marks a connection problem.
    enum ErrorFlags { kErrorConnection = 2, kErrorRefused = 3 };
    // The session's lobby states the controller looks at, by the session's own names.
    enum SessionState {
        kLobbyClosed = CQuorNetworkSession::LOBBY_CLOSED,
        kLobbyConnectSent = CQuorNetworkSession::LOBBY_CONNECT_SENT,
        kLobbyAccepted = CQuorNetworkSession::LOBBY_ACCEPTED,
        kLobbyLoggedIn = CQuorNetworkSession::LOBBY_LOGGED_IN
    };
    static constexpr int kDefaultPort = 5000;
    static constexpr int kMaxPort = 65535;
    static constexpr int kMinNameLength = 4;
    static constexpr int kMaxNameLength = 15;
    static constexpr float kMaxReloginDelay = CReloginPolicy::kMaxDelay;
    static const char* const kNameCharacters;

    // Runs the controller's action once its time is up, from the application's runnables.
    class ReloginTimer : public ITorvelRunnable {
    public:
        ReloginTimer(ITorvelRunnableHost* host, CLoginController* controller)
            : m_host(host), m_controller(controller)
        {}
        // A running timer leaves its host's list as it dies: the next timer is often made at
        // its address and would be taken for it.
        ~ReloginTimer() override
        {
            if (m_host && IsActive()) m_host->RemoveRunnable(this);
        }
        ReloginTimer(const ReloginTimer&) = delete;
        ReloginTimer& operator=(const ReloginTimer&) = delete;
        void Start(float delay, int action);
        void Run(float seconds) override;
        float GetRemaining() const { return m_remaining; }
        int GetAction() const { return m_action; }

    private:
        ITorvelRunnableHost* m_host;
        CLoginController* m_controller;
        float m_remaining = 0.0f;
        int m_action = kActionRelogin;
    };

    // The relogin waits follow the given policy, or the controller's own without one.
    explicit CLoginController(CReloginPolicy* relogin = nullptr);
    virtual ~CLoginController();

    // StatusObserver.
    void OnStatusChanged(CQuorNetworkSession* s, int lobbyState) override;
    void OnGameStatusChanged(CQuorNetworkSession*, int) override {}
    void OnNotification(CQuorNetworkSession*, int, int, const CTorvelString&) override {}

    // TE_OK; TE_ERR_NOTHING without the application's preference store.
    [[nodiscard]] virtual int Init(CQuorApplication* application);
    virtual void Release();
    virtual void ClearTexts();
    virtual void StartReloginTimer(float delay, int action);
    virtual void LoginAsGuest();
    virtual void Login(const CTorvelString& name, const CTorvelString& password, int autoLogin);
    // TE_OK once the request is on its way; TE_ERR_NOTHING without a session.
    [[nodiscard]] virtual int CreateAccount(const CTorvelString& playerName,
                                            const CTorvelString& password,
                                            const CTorvelString& email);
    virtual void LoginExternal(const CTorvelString& id, const CTorvelString& token, int type);
    virtual void RegisterExternalAccount(const CTorvelString& playerName, const CTorvelString& id,
                                         const CTorvelString& token);
    virtual void CheckUserName(const CTorvelString& playerName);
    void Relogin() override;
    void Logout() override;
    virtual void Connect();
    virtual void Disconnect();
    virtual int IsExternalLogin() { return m_loginType != kOwnAccount; }
    CTorvelString GetDisplayName() override;
    int IsGuest() override { return m_guest; }
    int IsLoggedIn() override { return m_loginState == kLoggedIn; }

    virtual void OnLoginSucceeded(const CTorvelString& playerName, const CTorvelString& token,
                                  int justRegistered) = 0;
    virtual void ShowLoginError(const CTorvelString& title, const CTorvelString& text, int flags,
                                const CTorvelString& link) = 0;
    virtual void ShowLoginRoot() = 0;
    virtual void ShowDefaultLoginError(const CTorvelString& serverText) = 0;
    virtual void ShowLoginForm() = 0;
    virtual void OnNameCheckResult(int accepted, const CTorvelString& text) = 0;
    virtual void OnReloginStarted() = 0;
    virtual void ShowGoogleLogin() = 0;
    // A refused registration where the account's page can say it; false leaves it to
    // ShowLoginError.
    virtual bool ShowRegisterError(int) { return false; }

    virtual CTorvelString GetStoredUserName();
    virtual CTorvelString GetStoredPassword();
    virtual bool CanAutoLogin();
    virtual void SetAutoLogin(int on);
    virtual int GetGuestCounter();
    virtual CTorvelString& GetRegisterName() { return m_registerName; }
    virtual CTorvelString& GetAccountText() { return m_accountText; }
    virtual CTorvelString& GetEmail() { return m_email; }
    virtual CTorvelString& GetConfirmedName() { return m_confirmedName; }

    // LoginObserver.
    int OnServerMessage(CQuorNetworkSession* s, const CTorvelString& text) override;
    int OnLoginFailed(CQuorNetworkSession* s, const CTorvelString& text) override;
    int OnLoginChallenge(CQuorNetworkSession* s, const CTorvelString& text) override;
    int OnLoggedIn(CQuorNetworkSession* s, int playerId, const CTorvelString& name,
                   const CTorvelString& token, const CTorvelString& text2,
                   const CTorvelString& text5, int value4) override;
    int OnUserNameConfirmed(CQuorNetworkSession* s, int code, const CTorvelString& text) override;
    int OnEmailConfirmed(CQuorNetworkSession* s, int code, const CTorvelString& name) override;

    // The outside-login listener's two calls.
    virtual void OnExternalLoginSucceeded();
    virtual void OnExternalLoginFailed(int cancelled, const CTorvelString& title,
                                       const CTorvelString& text, int flags);

    using Action = void (CLoginController::*)(CQuorNetworkSession*);
    virtual void SendNameLogin(CQuorNetworkSession* s);
    virtual void SendLogin(CQuorNetworkSession* s);
    virtual void SendConfirmUserName(CQuorNetworkSession* s);
    virtual void SendCreateAccount(CQuorNetworkSession* s);
    virtual void SendExternalLogin(CQuorNetworkSession* s);
    virtual void SendRegisterExternal(CQuorNetworkSession* s);
    virtual void DoNothing() {}
    virtual void RunWhenConnected(Action action);

    int GetLoginState() const { return m_loginState; }
    int GetLoginType() const { return m_loginType; }
    void SetLoginType(int type);
    void ScheduleRelogin(const CTorvelString& host, int port) override;
    CTorvelString GetExternalLoginUrl();

    // The session and its replacement, which the login room asks of the menu's host.
    virtual CQuorNetworkSession* GetSession() = 0;
    // The application's status of making the new session.
    [[nodiscard]] virtual int ReplaceSession() = 0;
    virtual CTorvelString GetWebHost() { return CTorvelString(); }
    // The controller now hears this session; the owner may listen to it too.
    virtual void OnSessionObserved(CQuorNetworkSession*) {}

    const CTorvelString& GetServerHost() const { return m_serverHost; }
    int GetServerPort() const { return m_serverPort; }
    int HasRedirect() const { return m_redirect; }
    ReloginTimer* GetReloginTimer() const { return m_timer; }
    CReloginPolicy& GetReloginPolicy() const { return *m_relogin; }
    const CTorvelString& GetUserName() const { return m_userName; }
    int IsNameOnly() const { return m_nameOnly; }

protected:
    // Language text by number.
    virtual CTorvelString Text(int number);
    static int LobbyState(CQuorNetworkSession* s) { return s ? (s->GetStatusWord() & 0xFF) : 0; }
    void Save();
    void ConnectSession(Action action, int withAction);

    CQuorApplication* m_application = nullptr;
    CTorvelString m_userName;
    CTorvelString m_password;
    int m_nameOnly = 1;
    CTorvelString m_registerName;
    CTorvelString m_accountText;
    // The name check's text, kept apart: a second try after a refusal answers it again
    // instead of the first try's response.
    CTorvelString m_nameCheckText;
    CTorvelString m_email;
    CTorvelString m_externalId;
    CTorvelString m_externalToken;
    CTorvelString m_confirmedName;
    CQuorStats::Value* m_autoLogin = nullptr;
    CQuorStats::Value* m_storedName = nullptr;
    CQuorStats::Value* m_storedPassword = nullptr;
    CQuorStats::Value* m_firstRun = nullptr;
    CQuorStats::Value* m_guestCounter = nullptr;
    CQuorStats::Value* m_lastLoginType = nullptr;
    Action m_pending = nullptr;
    CTorvelString m_serverHost;
    int m_serverPort = kDefaultPort;
    int m_loginState = kIdle;
    int m_loginType = kOwnAccount;
    CTorvelString m_redirectHost;
    int m_redirectPort = 0;
    int m_redirect = 0;
    ReloginTimer* m_timer = nullptr;
    int m_guest = 0;
    int m_justRegistered = 0;
    // The serial of the session heard, 0 for none: a replacement may reuse the address.
    unsigned m_observedSerial = 0;

private:
    CReloginPolicy m_ownRelogin;
    CReloginPolicy* m_relogin;
};
