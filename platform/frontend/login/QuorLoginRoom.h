#pragma once
// The login and account pages: the login form and its checks, the choices of the account
// pages, and the handlers of their actions. The menu state, which is the login controller,
// keeps the controller's page operations and hands the form's to this room.
#include "engine/runtime/TorvelString.h"
#include "platform/frontend/QuorMenuRoom.h"

class CTextWidget;

class UIActionRegistry;

class CQuorLoginRoom : public CQuorMenuBoundRoom {
public:
    CQuorLoginRoom(IQuorRoomHost& host, CQuorMenuState& menu) : CQuorMenuBoundRoom(host, menu) {}
    // Registers the room's actions with the room as their context.
    void RegisterActions(UIActionRegistry& registry);

    void FillLoginForm();
    int ValidatePlayerName(const CTorvelString& text);
    int ValidateEmailInput(const CTorvelString& text);
    // The text number of what is wrong with a player name or an e-mail address, 0 for none.
    static int PlayerNameError(const CTorvelString& text);
    static int EmailError(const CTorvelString& text);
    // The server refused a new account: shown on the e-mail page when it is up, else 0.
    int ShowRegisterError(int text);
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
    static int OnTosShow(CWidget*, TorvelContext) { return 1; }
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

    // The outside login's status, id and token, and the account page chosen.
    CTorvelString m_cookieStatus;
    CTorvelString m_cookieId;
    CTorvelString m_cookieToken;
    int m_loginChoice = 0;
};
