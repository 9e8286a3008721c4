#pragma once
// The login as one room: the login controller (the flows, the state, the stored credentials,
// the relogin) and its pages: the login form and its checks, the account pages, the errors,
// the name check and the outside login's pages, with the handlers of their actions. It reaches
// the menu's tree and dialogs through its host and the overlay and bubbles through its frame.
#include "engine/runtime/TorvelString.h"
#include "platform/frontend/QuorMenuRoom.h"
#include "platform/frontend/login/LoginController.h"
#include "platform/frontend/login/QuorLoginFrame.h"

class CTextWidget;

class UIActionRegistry;

class CQuorLoginRoom : public CLoginController, public CQuorMenuRoom {
public:
    // The player state a login announces.
    static constexpr int kPlayerStateOnline = 513;

    // The relogin waits follow `relogin`, or the controller's own without one.
    CQuorLoginRoom(IQuorRoomHost& host, IQuorLoginFrame& frame, CReloginPolicy* relogin = nullptr)
        : CLoginController(relogin), CQuorMenuRoom(host), m_frame(frame)
    {}
    // Registers the room's actions with the room as their context.
    void RegisterActions(UIActionRegistry& registry);

    // The controller's pages.
    void OnLoginSucceeded(const CTorvelString& playerName, const CTorvelString& token,
                          int justRegistered) override;
    void ShowLoginError(const CTorvelString& title, const CTorvelString& text, int flags,
                        const CTorvelString& link) override;
    void ShowLoginRoot() override;
    void ShowDefaultLoginError(const CTorvelString& serverText) override;
    void ShowLoginForm() override;
    void OnNameCheckResult(int accepted, const CTorvelString& text) override;
    void OnReloginStarted() override;
    virtual void ShowPlayerNamePage();
    void ShowGoogleLogin() override;
    // The server refused a new account: shown on the e-mail page when it is up, else 0.
    bool ShowRegisterError(int text) override;

    // What the controller asks of the menu: the session through the host, its replacement
    // and the web host through the application's services, the language's texts.
    CQuorNetworkSession* GetSession() override { return m_host.GetSession(); }
    [[nodiscard]] int ReplaceSession() override;
    CTorvelString GetWebHost() override;
    void OnSessionObserved(CQuorNetworkSession* session) override;
    CTorvelString Text(int number) override { return m_host.LanguageText(number); }

    void FillLoginForm();
    bool ValidatePlayerName(const CTorvelString& text);
    bool ValidateEmailInput(const CTorvelString& text);
    // The text number of what is wrong with a player name or an e-mail address, 0 for none.
    static int PlayerNameError(const CTorvelString& text);
    static int EmailError(const CTorvelString& text);
    void OnGuestLoginKeyValue(const CTorvelString& value);
    int GetLoginChoice() const { return m_loginChoice; }
    const CTorvelString& GetExternalStatus() const { return m_cookieStatus; }
    const CTorvelString& GetExternalId() const { return m_cookieId; }
    const CTorvelString& GetExternalToken() const { return m_cookieToken; }
    // A new outside account goes on through the player-name page.
    void MarkExternalNew() { m_cookieStatus = CTorvelString("new"); }
    void ClearExternal()
    {
        m_cookieStatus.Clear();
        m_cookieId.Clear();
        m_cookieToken.Clear();
    }

    static Handler OnLoginQuorHallix, OnValidateUser, OnValidateEmail, OnUserNameChanged,
        OnLoginShow, OnPlayerNameShow, OnConfirmShow, OnAutoLoginToggled, OnCancelAutoRelogin,
        OnGoogleShow, OnGoogleCookie, OnGoogleLoaded, OnCheckTos;
    // The terms open no page here.
    static int OnTosShow(CWidget*, TorvelContext) { return UI_HANDLED; }
    static Handler OnInitRegisterName, OnInitLoginName, OnThankYouClose, OnGuestLogin;

private:
    static CQuorLoginRoom* Room(TorvelContext context);
    // An account page shows a mistake in its own error line and stays; a page without one
    // shows the login error page instead.
    static CTextWidget* ErrorLine(CWidget* from);
    void ShowPageError(CWidget* from, int text);
    static void HidePageError(CWidget* from);
    // A refused field is emptied, so that new typing does not append to the mistake.
    static void Refuse(CTextWidget* field);

    IQuorLoginFrame& m_frame;
    // The outside login's status, id and token, and the account page chosen.
    CTorvelString m_cookieStatus;
    CTorvelString m_cookieId;
    CTorvelString m_cookieToken;
    int m_loginChoice = 0;
};
