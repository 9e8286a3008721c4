// The login controller without a screen: its checks, flags, relogin delays and the refusals
// it shows when the lobby cannot be reached, with its pages recorded.
#include "engine/runtime/TorvelRunnableHost.h"
#include "platform/frontend/login/LoginController.h"
#include "platform/frontend/QuorMenuState.h"
#include "tests/support/TestText.h"
#include "tests/support/session/FakeSessionHost.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {
// A host that only keeps the registered runnables in the order they came and never runs them. The
// tests call Run on an entry themselves, so a timer's clock moves only by the seconds they pass.
class CRecordingHost : public ITorvelRunnableHost {
public:
    // The result is the list's size after the append, so it is 1 for a runnable added to an empty
    // list and never 0.
    int AddRunnable(ITorvelRunnable* r) override
    {
        r->SetActive(1);
        list.push_back(r);
        return (int)list.size();
    }
    // Takes out the first match only, so a runnable added twice needs two removals. One that is
    // not listed is left as it was, its active flag included.
    void RemoveRunnable(ITorvelRunnable* r) override
    {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == r) {
                // The erase invalidates the iterator, so the loop has to be left before its next
                // step. The runnable itself stays valid because the list holds plain pointers.
                list.erase(it);
                r->SetActive(0);
                return;
            }
    }
    // Not owned. A timer still waiting takes itself off this list when its controller goes, so a
    // test declares the host before the controller to have it destroyed after.
    std::vector<ITorvelRunnable*> list;
};

// Records every page the controller asks for; the session is one the test may give.
class CRecordingController : public CLoginController {
public:
    // With no policy given, the waits are the controller's own: 1 second, then 10 and 10, as the
    // relogin test below expects.
    explicit CRecordingController(CReloginPolicy* relogin = nullptr) : CLoginController(relogin) {}
    void OnLoginSucceeded(const CTorvelString& name, const CTorvelString&, int just) override
    {
        log.push_back("succeeded " + Narrow(name) + " " + std::to_string(just));
    }
    // Title, text and flags go into one line, so title 14, text 3 and flags 2 read "error text 14
    // text 3 2". The last argument is left out of the record.
    void ShowLoginError(const CTorvelString& title, const CTorvelString& text, int flags,
                        const CTorvelString&) override
    {
        log.push_back("error " + Narrow(title) + " " + Narrow(text) + " " + std::to_string(flags));
    }
    void ShowLoginRoot() override { log.push_back("root"); }
    void ShowDefaultLoginError(const CTorvelString& text) override
    {
        log.push_back("default " + Narrow(text));
    }
    void ShowLoginForm() override { log.push_back("form"); }
    void OnNameCheckResult(int accepted, const CTorvelString& text) override
    {
        log.push_back("name " + std::to_string(accepted) + " " + Narrow(text));
    }
    void OnReloginStarted() override { log.push_back("relogin started"); }
    void ShowGoogleLogin() override { log.push_back("google"); }
    // Null until a test sets the field, and a null session is one way these tests have a lobby
    // that cannot be reached.
    CQuorNetworkSession* GetSession() override { return session; }
    // Records the request and reports 1 without making anything, so a session the test gave stays
    // in place and can be examined after Connect.
    int ReplaceSession() override
    {
        log.push_back("replace");
        return 1;
    }
    // Turns a text's number into its own name, so the expected strings show which text was chosen
    // and depend on no language pack.
    CTorvelString Text(int number) override
    {
        return CTorvelString(("text " + std::to_string(number)).c_str());
    }
    void SetPort(int port) { m_serverPort = port; }
    // Binds the timer to the test's host and to this controller. Tests that let a relogin wait run
    // call it before they report the lobby closed.
    void UseTimer(ITorvelRunnableHost* host) { m_timer = new ReloginTimer(host, this); }
    void SetState(int state) { m_loginState = state; }

    // Not owned here. A test that makes the session clears this field and releases the session
    // itself.
    CQuorNetworkSession* session = nullptr;
    std::vector<std::string> log;
};

TEST(LoginController, PlayerNameChecksByLengthAndCharacters)
{
    // A name needs 4 to 15 characters: 3 and 16 give text 16, as does the empty name. "ab cd" and
    // "ab.cd" are 5 long, so it is the space or the dot that brings text 17.
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"abc", "name 0 text 16"},
        {"abcd", "error text 14 text 3 2"}, // sent, but the lobby is down
        {"abcdefghijklmno", "error text 14 text 3 2"},
        {"abcdefghijklmnop", "name 0 text 16"},
        {"ab cd", "name 0 text 17"},
        {"ab.cd", "name 0 text 17"},
        {"", "name 0 text 16"},
    };
    for (const Case& c : cases) {
        // A new controller for each name keeps the log to that name's single answer.
        CRecordingController controller;
        controller.CheckUserName(CTorvelString(c.name));
        ASSERT_EQ(1u, controller.log.size()) << c.name;
        EXPECT_EQ(c.expected, controller.log[0]) << c.name;
    }
}

TEST(LoginController, OnlyAGuestLoginSetsTheGuestFlag)
{
    CRecordingController controller;
    // The name begins with "guest" but comes through Login, so the flag has to follow the call
    // that was made and not the text of the name.
    controller.Login(CTorvelString("guestly"), CTorvelString("pw12"), 0);
    EXPECT_EQ(0, controller.IsGuest()) << "an own account whose name begins with guest";
    EXPECT_EQ(CLoginController::kLoggingIn, controller.GetLoginState());
    // Login left the state at kLoggingIn, and a guest login does not replace a running one, so the
    // state goes back to idle first.
    controller.SetState(CLoginController::kIdle);
    controller.LoginAsGuest();
    EXPECT_EQ(1, controller.IsGuest());
    EXPECT_EQ("guest", Narrow(controller.GetUserName()));
    // A running login is not replaced by a guest one.
    controller.Login(CTorvelString("player"), CTorvelString("pw12"), 0);
    controller.LoginAsGuest();
    EXPECT_EQ(0, controller.IsGuest());
    EXPECT_EQ("player", Narrow(controller.GetUserName()));
}

TEST(LoginController, TheDisplayNameOfAnOwnAccountIsItsUserName)
{
    CRecordingController controller;
    controller.Login(CTorvelString("Player1"), CTorvelString("pw12"), 0);
    EXPECT_EQ("Player1", Narrow(controller.GetDisplayName()));
}

TEST(LoginController, RelogsInAfter1Then10Then10SecondsAndAnAcceptedConnectionResetsTheDelay)
{
    CRecordingHost host;
    CRecordingController controller;
    controller.UseTimer(&host);
    // The first wait is 1 second, the firing raises it to 10, and further firings keep it there.
    const float expected[] = {1.0f, 10.0f, 10.0f};
    for (float delay : expected) {
        // Set again in each round, because a closed lobby starts the timer only for a player who
        // was logged in; the idle case at the end shows the other side.
        controller.SetState(CLoginController::kLoggedIn);
        controller.OnStatusChanged(nullptr, CLoginController::kLobbyClosed);
        ASSERT_EQ(1u, host.list.size());
        EXPECT_FLOAT_EQ(delay, controller.GetReloginTimer()->GetRemaining());
        // Drops whatever the status change recorded, so the check for an early firing sees only
        // what Run causes.
        controller.log.clear();
        // For the 10 second wait this runs 9.95 seconds and leaves 0.05, which the 0.1 second step
        // below then passes.
        host.list[0]->Run(delay - 0.05f);
        EXPECT_TRUE(controller.log.empty()) << "fired early";
        // The entry is read before the call, so the timer can take itself off the list while it
        // runs. The list must be empty afterwards, or the next round would find the wrong count.
        host.list[0]->Run(0.1f);
        ASSERT_FALSE(controller.log.empty());
        EXPECT_EQ("relogin started", controller.log[0]);
        EXPECT_TRUE(host.list.empty());
    }
    controller.OnStatusChanged(nullptr, CLoginController::kLobbyAccepted);
    // Read from the policy and not from the timer, since no wait is running after the firing; the
    // next drop would wait 1 second again.
    EXPECT_FLOAT_EQ(1.0f, controller.GetReloginPolicy().GetDelay());
    // A drop while idle schedules nothing.
    controller.SetState(CLoginController::kIdle);
    controller.OnStatusChanged(nullptr, CLoginController::kLobbyClosed);
    EXPECT_TRUE(host.list.empty());
}

// A policy handed in decides the waits; the controller tells it each firing and each accepted
// connection.
TEST(LoginController, AGivenReloginPolicyDecidesTheWaitsAndHearsFiringsAndAcceptance)
{
    class CFixedPolicy : public CReloginPolicy {
    public:
        // The same value before and after a firing, and unlike the default waits of 1 and 10, so a
        // remaining time of 0.25 can only come from this policy.
        float GetDelay() const override { return 0.25f; }
        void OnTimerFired() override { ++fired; }
        void OnAccepted() override { ++accepted; }
        int fired = 0;
        int accepted = 0;
    } policy;
    CRecordingHost host;
    // The policy is a local object declared before the controller, so it outlives the controller,
    // which must not delete it.
    CRecordingController controller(&policy);
    controller.UseTimer(&host);
    controller.SetState(CLoginController::kLoggedIn);
    controller.OnStatusChanged(nullptr, CLoginController::kLobbyClosed);
    ASSERT_EQ(1u, host.list.size());
    EXPECT_FLOAT_EQ(0.25f, controller.GetReloginTimer()->GetRemaining());
    // One step longer than the whole wait still counts as a single firing.
    host.list[0]->Run(0.3f);
    EXPECT_EQ(1, policy.fired);
    controller.OnStatusChanged(nullptr, CLoginController::kLobbyAccepted);
    EXPECT_EQ(1, policy.accepted);
}

TEST(LoginController, ARunningReloginTimerLeavesItsHostWithTheController)
{
    CRecordingHost host;
    {
        CRecordingController controller;
        controller.UseTimer(&host);
        controller.SetState(CLoginController::kLoggedIn);
        // Starts a wait that is still running when the block ends, so the controller's destruction
        // is what has to take the timer off the list.
        controller.OnStatusChanged(nullptr, CLoginController::kLobbyClosed);
        ASSERT_EQ(1u, host.list.size());
    }
    EXPECT_TRUE(host.list.empty()) << "the host would run a freed timer";
}

TEST(LoginController, APortOutsideOneTo65535GivesTheConnectionErrorAndNoConnect)
{
    // The range check must see the whole int. 5000 + 65536 is 70536, which cut to 16 bits would be
    // 5000, a port in range; 70000 would become 4464 in the same way.
    for (int port : {0, -1, 65536, 70000, 5000 + 65536}) {
        CQuorNetworkSession* session = new CQuorNetworkSession;
        CRecordingController controller;
        controller.session = session;
        controller.SetPort(port);
        controller.Connect();
        ASSERT_EQ(2u, controller.log.size()) << port;
        // The session is replaced before the port is refused, so a bad port still gives two
        // entries, in this order.
        EXPECT_EQ("replace", controller.log[0]);
        EXPECT_EQ("error text 14 text 3 2", controller.log[1]) << port;
        EXPECT_EQ(0, session->GetStatusWord() & 0xFF) << "nothing was connected for " << port;
        // The controller lives to the end of the loop body, so its pointer is cleared before the
        // session it names is released.
        controller.session = nullptr;
        CQuorNetworkSession::Release(session);
    }
}

// Each replacement is made where the one before it was freed, as the allocator of an
// optimised build often does; the lobby states the controller hears are recorded.
class CAddressReusingController : public CRecordingController {
public:
    ~CAddressReusingController() override
    {
        // The session lies in m_storage, so only its destructor may run; a delete would hand part
        // of this object to the heap. It has to happen here, while m_host and m_storage still
        // exist.
        if (session) session->~CQuorNetworkSession();
    }
    int ReplaceSession() override
    {
        // The old session must end before a new one is built over it. On the first call there is
        // none.
        if (session) session->~CQuorNetworkSession();
        // Each session gets the same address, so comparing pointers cannot tell a new session from
        // the one before it.
        session = new (m_storage) CQuorNetworkSession;
        // An ASSERT would not compile here, because it returns no value from a function that must
        // return an int.
        EXPECT_EQ(TE_OK, session->Init(&m_host, nullptr));
        return 1;
    }
    void OnStatusChanged(CQuorNetworkSession* s, int lobbyState) override
    {
        // Recorded before the base class acts, so states that follow from its handling come later
        // in the list.
        heard.push_back(lobbyState);
        CRecordingController::OnStatusChanged(s, lobbyState);
    }
    void UseServer(const char* host, int port)
    {
        m_serverHost = CTorvelString(host);
        m_serverPort = port;
    }

    std::vector<int> heard;

private:
    CFakeSessionHost m_host;
    alignas(CQuorNetworkSession) unsigned char m_storage[sizeof(CQuorNetworkSession)];
};

TEST(LoginController, ASessionMadeAtTheAddressOfTheFreedOneIsHeardToo)
{
    CAddressReusingController controller;
    controller.UseServer("127.0.0.1", 9);
    // Puts a session at the address before the first Connect, which replaces it again, so even
    // attempt 1 meets a reused address.
    controller.ReplaceSession();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        controller.heard.clear();
        controller.Connect();
        const std::vector<int> connecting = {CQuorNetworkSession::LOBBY_CONNECTING};
        // Exactly one entry is wanted: none would mean the new session was taken for the old one,
        // two that the controller listens twice.
        EXPECT_EQ(connecting, controller.heard) << "connection " << attempt;
    }
}

// A name check without a lobby connection (after a logout) opens one for itself.
TEST(LoginController, ANameCheckWithoutAConnectionConnectsFirst)
{
    CAddressReusingController controller;
    controller.UseServer("127.0.0.1", 9);
    controller.ReplaceSession();
    controller.CheckUserName(CTorvelString("Player1"));
    const std::vector<int> connecting = {CQuorNetworkSession::LOBBY_CONNECTING};
    EXPECT_EQ(connecting, controller.heard);
}

TEST(LoginController, ANameCheckOrRegistrationWhileTheLobbyIsDownShowsTheConnectionError)
{
    CQuorNetworkSession* session = new CQuorNetworkSession;
    CRecordingController controller;
    controller.session = session;
    controller.CheckUserName(CTorvelString("Player1"));
    // The return value is 1 here, and the player is shown the same connection error as for a name
    // check.
    EXPECT_EQ(1, controller.CreateAccount(CTorvelString("Player1"), CTorvelString("pw12"),
                                          CTorvelString("a@b.cd")));
    const std::vector<std::string> expected = {"replace", "error text 14 text 3 2",
                                               "error text 14 text 3 2"};
    EXPECT_EQ(expected, controller.log);
    controller.session = nullptr;
    CQuorNetworkSession::Release(session);
}

// The server keeps the first response it accepts and answers later logins against the name
// check's text: a try after a refusal must answer that text again, not the last response.
TEST(LoginController, EachTryToRegisterAnswersTheNameCheckText)
{
    CQuorNetworkSession* session = new CQuorNetworkSession;
    CRecordingController controller;
    controller.session = session;
    // Gives the controller "s1234" as the name check's text, which the account texts below are
    // built from.
    controller.OnUserNameConfirmed(nullptr, 0, CTorvelString("s1234"));
    // The order matters: the password comes first, then the check's text. The same value is wanted
    // for both tries, so the first result must not take the place of "s1234".
    const CTorvelString want =
        CQuorNetworkSession::HashJoinedStrings(CTorvelString("pw12"), CTorvelString("s1234"));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_EQ(TE_OK, controller.CreateAccount(CTorvelString("Player1"), CTorvelString("pw12"),
                                                  CTorvelString("a@b.cd")));
        EXPECT_EQ(Narrow(want), Narrow(controller.GetAccountText())) << "try " << attempt;
    }
    controller.session = nullptr;
    CQuorNetworkSession::Release(session);
}

TEST(LoginController, RefusedRegistrationsNameTheirReason)
{
    // The codes -1, -2 and -3 give texts 22, 23 and 24, and -9 gives 25, all under title 21 with
    // flags 3. The "x" passed along with the refusal is not shown.
    const std::pair<int, const char*> cases[] = {{-1, "error text 21 text 22 3"},
                                                 {-2, "error text 21 text 23 3"},
                                                 {-3, "error text 21 text 24 3"},
                                                 {-9, "error text 21 text 25 3"}};
    for (const auto& c : cases) {
        CRecordingController controller;
        controller.OnEmailConfirmed(nullptr, c.first, CTorvelString("x"));
        ASSERT_EQ(1u, controller.log.size());
        EXPECT_EQ(c.second, controller.log[0]) << c.first;
    }
}

TEST(MenuActions, AllNamesAreRegisteredOnceInTheirOrder)
{
    // Valid indexes run from 0 to 130, and 131 gives null. The names at fixed places below pin the
    // order, so one inserted ahead of them shifts their numbers and fails here.
    ASSERT_EQ(131, CQuorMenuState::GetActionCount());
    EXPECT_STREQ("login_quorhallix", CQuorMenuState::GetActionName(0));
    EXPECT_STREQ("start_change_page_chat", CQuorMenuState::GetActionName(18));
    EXPECT_STREQ("toggle_quor_menu", CQuorMenuState::GetActionName(48));
    EXPECT_STREQ("buy_coins", CQuorMenuState::GetActionName(104));
    EXPECT_STREQ("update_settings_language_label", CQuorMenuState::GetActionName(121));
    EXPECT_STREQ("guest_login", CQuorMenuState::GetActionName(128));
    EXPECT_STREQ("exit_app", CQuorMenuState::GetActionName(130));
    EXPECT_EQ(nullptr, CQuorMenuState::GetActionName(131));
    // Starting j after i compares each pair once, 131 * 130 / 2 = 8515 pairs, by their characters
    // and not by their pointers.
    for (int i = 0; i < 131; ++i)
        for (int j = i + 1; j < 131; ++j)
            EXPECT_STRNE(CQuorMenuState::GetActionName(i), CQuorMenuState::GetActionName(j));
}

TEST(MenuChecks, NamesAndAddressesOfTheLoginForm)
{
    CQuorMenuState menu;
    struct Case {
        const char* text;
        int name, email;
    } cases[] = {
        {"abc", 0, 0},      {"abcd", 1, 0},  {"abcdefghijklmno", 1, 1}, {"abcdefghijklmnop", 0, 1},
        {"ab cd", 0, 0},    {"guest", 0, 0}, {"a@b.c", 0, 0},           {"a@b.cd", 0, 1},
        {"a b@c.de", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.name, menu.Login().ValidatePlayerName(CTorvelString(c.text))) << c.text;
        EXPECT_EQ(c.email, menu.Login().ValidateEmailInput(CTorvelString(c.text))) << c.text;
    }
}
TEST(MenuChecks, TheMenuListensToASessionMadeAtTheAddressOfTheFreedOne)
{
    CFakeSessionHost host;
    CQuorMenuState menu;
    alignas(CQuorNetworkSession) unsigned char storage[sizeof(CQuorNetworkSession)];
    for (int made = 1; made <= 3; ++made) {
        CQuorNetworkSession* session = new (storage) CQuorNetworkSession;
        ASSERT_EQ(TE_OK, session->Init(&host, nullptr));
        menu.OnSessionObserved(session);
        // The second call with the same session must add nothing, while the first must notice a
        // new session at an old address. A count of 1 proves both: 2 would be a repeat, 0 a missed
        // session.
        menu.OnSessionObserved(session);
        EXPECT_EQ(1, session->GetLobbyObserverCount()) << "session " << made;
        // Ends the session but keeps the storage, so the next round builds at the same address.
        session->~CQuorNetworkSession();
    }
}
} // namespace

// Account recovery is offered for a login the lobby refused, not for a lobby out of reach.
TEST(LoginController, OnlyARefusedLoginOffersRecovery)
{
    // The failure text decides the flags: the one equal to text 3 gives 2, the others 3. "text 12"
    // equals the title and still gives 3, so only a match with text 3 counts.
    const std::pair<const char*, const char*> cases[] = {
        {"text 3", "error text 12 text 3 2"},
        {"Wrong password", "error text 12 Wrong password 3"},
        {"text 12", "error text 12 text 12 3"}};
    for (const auto& c : cases) {
        CRecordingController controller;
        controller.SetState(2);
        controller.OnLoginFailed(nullptr, CTorvelString(c.first));
        ASSERT_EQ(1u, controller.log.size()) << c.first;
        EXPECT_EQ(c.second, controller.log[0]);
    }
}
