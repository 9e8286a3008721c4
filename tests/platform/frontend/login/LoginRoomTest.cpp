// The login room on a fake host and a fake frame, without a menu state, a session or a
// window: the form's checks and what its button starts, the error page, the pages a login
// that went through shows, the relogin's dialog and the guest button's key value.
#include "platform/frontend/QuorMenuTexts.h"
#include "platform/frontend/login/QuorLoginRoom.h"
#include "platform/ui/actions/UIActionRegistry.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/ToggleButton.h"
#include "platform/ui/widgets/WebButton.h"
#include "tests/platform/frontend/FakeRoomHost.h"
#include "tests/platform/ui/ProbeWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using Log = std::vector<std::string>;

// The form in which these tests expect a numbered language text, so that 12 reads "text 12". Page
// texts and the logged dialog lines are both compared with it, which checks the number chosen and
// needs no language pack.
std::string TextNumber(int number) { return "text " + std::to_string(number); }

// The menu's frame as the login room sees it, writing what it is asked into the host's log.
class CFakeLoginFrame : public IQuorLoginFrame {
public:
    explicit CFakeLoginFrame(Log& log) : m_log(log) {}
    void ShowRootPage() override { m_log.push_back("frame root page"); }
    void OnLoggedIn(int open) override
    {
        // The flag is part of the line, so a login that leaves the overlay open ("frame logged in
        // 1") cannot pass for one that leaves it closed.
        m_log.push_back("frame logged in " + std::to_string(open));
    }
    void OnLoginFormShown() override { m_log.push_back("frame form shown"); }
    void OnReloginStarted() override { m_log.push_back("frame relogin"); }
    void HideJoinBubble() override { m_log.push_back("frame join bubble hidden"); }
    void AllowJoinBubble() override { m_log.push_back("frame join bubble allowed"); }
    // Only the call is recorded; the session pointer is ignored, as no test here has a session.
    void OnSessionObserved(CQuorNetworkSession*) override { m_log.push_back("frame session"); }

private:
    // Held by reference, so that the host's and the frame's calls land in one list and their order
    // against each other can be compared. The log must outlive the frame.
    Log& m_log;
};

// The login pages the room fills, in a page view of their own.
struct LoginPages {
    // Members are initialised in the order they are declared, so each parent has to stand above
    // the widgets made under it. Moving a child above its parent would pass an uninitialised
    // pointer.
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 320, 480));
    TreeOwner owner{root};
    CPageView* view = Make<CPageView>(root, "menu_root", R(0, 0, 320, 480));
    CWidget* form = Make<CWidget>(view, "loginscreen_root", R(0, 0, 320, 480));
    CTextWidget* login = Make<CTextWidget>(form, "user_login", R(0, 0, 100, 20));
    CTextWidget* password = Make<CTextWidget>(form, "user_password", R(0, 20, 100, 40));
    CToggleButton* autoLogin = Make<CToggleButton>(form, "user_autologin", R(0, 40, 20, 60));
    CWidget* choices = Make<CWidget>(view, "loginscreen_choices", R(0, 0, 320, 480));
    CWidget* guestButton = Make<CWidget>(choices, "guest_login_button", R(0, 60, 100, 80));
    CWidget* error = Make<CWidget>(view, "loginscreen_error", R(0, 0, 320, 480));
    CTextWidget* title = Make<CTextWidget>(error, "loginerror_title", R(0, 0, 100, 20));
    CTextWidget* message = Make<CTextWidget>(error, "loginerror_message", R(0, 20, 100, 40));
    CWidget* recover = Make<CWidget>(error, "button_recover", R(0, 40, 100, 60));
    CWebButton* update = Make<CWebButton>(error, "button_update", R(0, 60, 100, 80));
    CWidget* again = Make<CWidget>(error, "button_tryagain", R(0, 80, 100, 100));
    CTextWidget* againLabel = Make<CTextWidget>(again, "label_tryagain", R(0, 0, 100, 20));
    CWidget* thanks = Make<CWidget>(view, "loginscreen_thank", R(0, 0, 320, 480));
    CWidget* conflict = Make<CWidget>(view, "loginscreen_nameconflict", R(0, 0, 320, 480));
    CWidget* start = Make<CWidget>(view, "startscreen_root", R(0, 0, 320, 480));

    // With no current page this gives an empty string, so a comparison with a page name fails with
    // a readable message instead of following a null pointer.
    std::string Current()
    {
        CWidget* page = view->GetCurrentPage();
        return page ? Narrow(page->GetName()) : "";
    }
};

class LoginRoom : public ::testing::Test {
protected:
    // The room is a member and is already constructed when this runs, so the host gets its tree
    // and page view only after the room's constructor has finished.
    void SetUp() override
    {
        host.tree = pages.root;
        host.pages = pages.view;
    }
    // Looks the action up by name, as registered by the room, and passes back the handler's own
    // answer for the test to compare. The check is an EXPECT because gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    static int Fire(UIActionRegistry& registry, const char* action)
    {
        const UICallback callback = registry.Lookup(CTorvelString(action));
        EXPECT_TRUE(callback.IsSet()) << action;
        return callback.Call(nullptr);
    }
    // Matches whole lines anywhere in the log, without regard to order: "open 1" is not found in
    // "frame logged in 1". Tests that care about order compare the log itself.
    bool Logged(const std::string& line) const
    {
        for (const std::string& l : host.log)
            if (l == line) return true;
        return false;
    }

    // The order of these four matters: the frame takes the host's log and the room takes both host
    // and frame. Destruction runs backwards, so the room goes before everything it refers to.
    LoginPages pages;
    CFakeRoomHost host;
    CFakeLoginFrame frame{host.log};
    CQuorLoginRoom room{host, frame};
};
} // namespace

TEST_F(LoginRoom, TheFormsButtonStartsTheLoginOnlyForANameOrAddressThatPassesItsCheck)
{
    const std::string loggingIn =
        "loading " + TextNumber(kTextLoggingIn) + ", " + TextNumber(kTextLoadingConnecting);
    // The two three-character entries are told apart by the @: "abc" gets the name's length text
    // and "a@b" the address's. "guest" is as long as "alice", so its refusal comes from the word
    // and not from its length.
    struct Case {
        const char* typed;
        int refusal; // the text the error page shows, 0 when the login starts
    } cases[] = {
        {"alice", 0},
        {"a@b.cd", 0},
        {"abc", kTextNameLength},
        {"guest", kTextNameReserved},
        {"a@b", kTextEmailLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new room for each case starts idle; with a shared one, the kLoggingIn left by "alice"
        // would carry over into the cases that expect kIdle.
        CQuorLoginRoom fresh(host, frame);
        UIActionRegistry freshActions;
        fresh.RegisterActions(freshActions);
        host.log.clear();
        // A refused case leaves the error page current, so the form is brought back before the
        // next one.
        pages.view->Navigate(CTorvelString("loginscreen_root"));
        pages.login->SetText(CTorvelString(c.typed));
        pages.password->SetText(CTorvelString("secret"));
        const int answer = Fire(freshActions, "login_quorhallix");
        if (c.refusal == 0) {
            EXPECT_EQ(UI_HANDLED, answer);
            EXPECT_EQ(CLoginController::kLoggingIn, fresh.GetLoginState());
            EXPECT_EQ(c.typed, Narrow(fresh.GetUserName()));
            ASSERT_FALSE(host.log.empty());
            EXPECT_EQ(loggingIn, host.log.back());
            EXPECT_EQ("loginscreen_root", pages.Current());
        } else {
            EXPECT_EQ(UI_NOT_HANDLED, answer);
            EXPECT_EQ(CLoginController::kIdle, fresh.GetLoginState());
            EXPECT_EQ("loginscreen_error", pages.Current());
            EXPECT_EQ(TextNumber(c.refusal), Narrow(pages.message->GetText()));
            EXPECT_TRUE(Logged("open 1"));
            EXPECT_FALSE(Logged(loggingIn));
        }
    }
}

TEST_F(LoginRoom, TheErrorPageOffersAnUpdateLinkOrATryAgainNamedForAConnectionProblem)
{
    struct Case {
        int flags;
        const char* link;
        bool recover, update, again;
        // 0 stands for no check of the label, used where the link hides the button that carries
        // it.
        int againText;
    } cases[] = {
        {CLoginController::kErrorRefused, "", true, false, true, kTextTryAgain},
        {CLoginController::kErrorConnection, "", false, false, true, kTextTryAgain},
        {0, "", false, false, true, kTextOk},
        {0, "https://update.example/get", false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        SCOPED_TRACE(c.flags);
        host.log.clear();
        // Emptied because the first two cases expect the same label: the second would otherwise
        // pass on the text left by the first.
        pages.againLabel->SetText(CTorvelString());
        room.ShowLoginError(CTorvelString("Title"), CTorvelString("Message"), c.flags,
                            CTorvelString(c.link));
        EXPECT_EQ("loginscreen_error", pages.Current());
        EXPECT_EQ("Title", Narrow(pages.title->GetText()));
        EXPECT_EQ("Message", Narrow(pages.message->GetText()));
        EXPECT_EQ(c.recover, pages.recover->IsVisible() != 0);
        EXPECT_EQ(c.update, pages.update->IsVisible() != 0);
        EXPECT_EQ(c.again, pages.again->IsVisible() != 0);
        if (c.update) {
            EXPECT_EQ(c.link, Narrow(pages.update->GetURL()));
        }
        if (c.againText) {
            EXPECT_EQ(TextNumber(c.againText), Narrow(pages.againLabel->GetText()));
        }
        // The join bubble goes and the loading dialog closes before the page opens.
        const Log order = {"frame join bubble hidden", "loading hidden", "open 1"};
        EXPECT_EQ(order, host.log);
    }
}

TEST_F(LoginRoom, ALoginThatWentThroughThanksANewPlayerAndWarnsOfAnotherName)
{
    struct Case {
        const char* name;
        int justRegistered;
        bool outside;
        const char* page; // where the room leaves the page view after the root page
        // Expected both as the flag handed to the frame and as whether the host was asked to open
        // the overlay.
        int open;
    } cases[] = {
        {"alice", 0, false, "startscreen_root", 0},
        {"alice", 1, false, "loginscreen_thank", 1},
        {"someone", 0, true, "loginscreen_nameconflict", 1},
        {"chosen", 0, true, "startscreen_root", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        CQuorLoginRoom fresh(host, frame);
        if (c.outside) {
            // The player name chosen for the outside account, confirmed by the lobby.
            fresh.CheckUserName(CTorvelString("chosen"));
            // The confirmed name is "chosen", so a login that comes back as "someone" gets the
            // warning, while one that comes back as "chosen" stays on the start page.
            fresh.OnUserNameConfirmed(nullptr, 0, CTorvelString("salt"));
            fresh.SetLoginType(CLoginController::kGoogle);
        }
        // The fake frame only logs the request for the root page and does not navigate, so the
        // test puts the start page there itself. If it is still current afterwards, the room
        // opened nothing over it.
        pages.view->Navigate(CTorvelString("startscreen_root"));
        // Cleared after the preparation, so that the first line in the log is the first thing
        // OnLoginSucceeded asked for.
        host.log.clear();
        fresh.OnLoginSucceeded(CTorvelString(c.name), CTorvelString("token"), c.justRegistered);
        EXPECT_EQ(c.page, pages.Current());
        ASSERT_FALSE(host.log.empty());
        EXPECT_EQ("frame root page", host.log.front());
        EXPECT_EQ(c.open == 1, Logged("open 1"));
        // The overlay the loading dialog leaves is the one the thanks or the warning needs.
        const Log tail = {"loading " + TextNumber(kTextLoadingTitle) + ", " +
                              TextNumber(kTextLoadingConnecting),
                          "frame logged in " + std::to_string(c.open)};
        // Stepping back two from the end is valid only with at least two lines, so a shorter log
        // has to stop the test here.
        ASSERT_GE(host.log.size(), tail.size());
        EXPECT_EQ(tail, Log(host.log.end() - 2, host.log.end()));
    }
}

TEST_F(LoginRoom, AReloginClearsTheRoomThenShowsTheLoggingInDialog)
{
    room.OnReloginStarted();
    // The hiding has to come before the new dialog: the menu's loading dialog keeps its first
    // texts while it is open, so one already showing would not change to the logging-in text.
    const Log expected = {"frame relogin", "loading hidden",
                          "loading " + TextNumber(kTextLoggingIn) + ", " +
                              TextNumber(kTextLoadingConnecting)};
    EXPECT_EQ(expected, host.log);
}

TEST_F(LoginRoom, TheGuestButtonFollowsTheKeyValueAndAPlayerWithoutStoredLoginMayGoOn)
{
    // "1" shows the button, "null" leaves it as it was, and the other values hide it. Each
    // deciding value starts from the opposite state so that its effect can be seen, and "null"
    // runs from both states.
    struct Case {
        const char* value;
        bool shownBefore, shownAfter;
    } cases[] = {
        {"1", false, true},   {"0", true, false},     {"2", true, false},
        {"null", true, true}, {"null", false, false}, {"x", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        host.log.clear();
        pages.guestButton->SetVisible(c.shownBefore);
        room.OnGuestLoginKeyValue(CTorvelString(c.value));
        EXPECT_EQ(c.shownAfter, pages.guestButton->IsVisible() != 0);
        // The same two calls are expected for every value, "null" included: the answer's arrival
        // ends the wait, whatever it says about the button.
        const Log expected = {"loading hidden", "frame join bubble allowed"};
        EXPECT_EQ(expected, host.log);
    }
}
