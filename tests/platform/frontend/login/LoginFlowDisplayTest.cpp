// The login flows end to end as a player drives them, on the real pages with the real
// session against the loopback test server, which checks the password responses itself: a
// name login and the next start's automatic login, the server's refusals, a connection
// refused with an update link or not made at all, and making an account.
#include "tests/platform/frontend/login/LoginDisplayFixture.h"

#include "platform/ui/widgets/ToggleButton.h"
#include "platform/ui/widgets/WebButton.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

using namespace login_display;

namespace {
enum Tag { kLogin = 5, kNameLogin = 57, kConfirmUserName = 107, kConfirmEmail = 109 };
enum Texts {
    kTextNoConnection = 3,
    kTextLoginTitle = 12,
    kTextUpdate = 13,
    kTextConnectionTitle = 14,
    kTextBadAccount = 18,
    kTextLocked = 31,
    kTextBanned = 32,
    kTextTerms = 26,
    kTextPasswordShort = 27,
    kTextEmailRefused = 24,
    kTextNameTaken = 57,
};

// The preference store the application kept in the scratch HOME, read as the next start
// reads it.
struct Store {
    std::string bytes;
    CQuorStats values;
    bool Holds(const std::string& text)
    {
        for (int i = 0; i < values.Count(); ++i)
            if (Narrow(values.At(i)->stringValue).find(text) != std::string::npos) return true;
        return false;
    }
    std::string Text(const char* name)
    {
        CQuorStats::Value* v = values.Find(CTorvelString(name));
        return v ? Narrow(v->stringValue) : "(none)";
    }
};

void ReadStore(Store* store)
{
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(Scratch()) / ".Thornet"))
        if (entry.path().filename() == "stats.dat") {
            std::ifstream in(entry.path(), std::ios::binary);
            store->bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
    ASSERT_FALSE(store->bytes.empty());
    ASSERT_EQ(TE_OK, store->values.Parse(reinterpret_cast<const uint8_t*>(store->bytes.data()),
                                         static_cast<int>(store->bytes.size())));
}

// A loopback port nothing listens on.
int ClosedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Where a tag first arrived at or after a point of the server's record, or -1.
int FirstAt(const std::vector<int>& tags, int tag, size_t from = 0)
{
    for (size_t i = from; i < tags.size(); ++i)
        if (tags[i] == tag) return static_cast<int>(i);
    return -1;
}

class LoginFlow : public LoginDisplay {
protected:
    void FillForm(const std::string& name, const std::string& password, int autoLogin)
    {
        ASSERT_NO_FATAL_FAILURE(Type("//loginscreen_root//user_login", name));
        ASSERT_NO_FATAL_FAILURE(Type("//loginscreen_root//user_password", password));
        CToggleButton* toggle = CToggleButton::Cast(Widget("//loginscreen_root//user_autologin"));
        ASSERT_NE(nullptr, toggle);
        if (toggle->GetState() != autoLogin) {
            ASSERT_NO_FATAL_FAILURE(Tap(toggle));
        }
        ASSERT_EQ(autoLogin, toggle->GetState());
    }
    bool LoggedInAndSettled()
    {
        return Run([&] { return Menu() && Menu()->Login().IsLoggedIn() && !Menu()->IsLoading(); });
    }
    bool ErrorShown()
    {
        return Run([&] { return Page() == "loginscreen_error" && !Menu()->IsLoading(); });
    }
};
} // namespace

TEST_F(LoginFlow, ANameLoginAnswersTheChallengeAndTheNextStartLogsInAtOnce)
{
    server.AddAccount("alice", "secret1", 7, "tok7");
    ASSERT_TRUE(AtLoginPage()) << Page();
    ASSERT_NO_FATAL_FAILURE(FillForm("alice", "secret1", 1));
    Frames(20);
    Capture("login_form_filled.png");
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_root//login_button"));
    ASSERT_TRUE(LoggedInAndSettled()) << "page " << Page();

    // The name alone first; the login follows the server's challenge, and the server took
    // the response it computed itself from the password and that challenge.
    const std::vector<int> first = server.ReceivedTags();
    const int nameLogin = FirstAt(first, kNameLogin);
    ASSERT_GE(nameLogin, 0);
    EXPECT_GT(FirstAt(first, kLogin, nameLogin), nameLogin);
    EXPECT_EQ(1, server.Received(kLogin));
    EXPECT_FALSE(Menu()->Login().IsGuest());
    EXPECT_EQ("startscreen_root", Page()) << "an own account's root page";
    EXPECT_FALSE(Menu()->GetPageView()->IsVisible());
    ASSERT_TRUE(Run([&] { return Menu()->GetQuorButtonRoot()->IsVisible(); }));
    EXPECT_EQ("alice", Narrow(Menu()->Login().GetDisplayName()));
    Menu()->SetMenuOpen(1);
    Frames(40);
    EXPECT_EQ("alice", TextOf("//startscreen_root//startscreen_name"));
    EXPECT_GT(DistinctColours(Capture("start_page_alice.png")), 8);

    // The store keeps the response for the next start, never the typed password.
    StopApp();
    Store store;
    ASSERT_NO_FATAL_FAILURE(ReadStore(&store));
    EXPECT_FALSE(store.Holds("secret1"));
    EXPECT_EQ(std::string::npos, store.bytes.find("secret1"));
    EXPECT_TRUE(server.AcceptsResponse("alice", store.Text("__Quor_Password")));
    EXPECT_EQ("alice", store.Text("__Quor_UserName"));

    const size_t before = server.ReceivedTags().size();
    ASSERT_NO_FATAL_FAILURE(StartApp(server.LobbyPort()));
    ASSERT_TRUE(LoggedInAndSettled()) << "page " << Page();
    const std::vector<int>& second = server.ReceivedTags();
    EXPECT_GE(FirstAt(second, kLogin, before), 0);
    EXPECT_EQ(-1, FirstAt(second, kNameLogin, before)) << "no name-only request at the start";
    EXPECT_EQ(2, server.Received(kLogin));
    EXPECT_EQ("startscreen_root", Page());
    // The form shows the kept name, and the kept response only as stars.
    EXPECT_EQ("", TextOf("//loginscreen_root//user_password"));
    CTextWidget* shown = CTextWidget::Cast(Widget("//loginscreen_root//user_password"));
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ("*****", Narrow(shown->GetDisplayText()));
}

// The page history after a login starts at the page the player is on, so that a page
// opened from there leads Back to it and never to the first page of the view, the login.
TEST_F(LoginFlow, AfterEachLoginBackFromAPageLeadsToTheStartPage)
{
    server.AddAccount("bruno", "secret2", 8, "tok8");
    ASSERT_TRUE(AtLoginPage()) << Page();
    ASSERT_NO_FATAL_FAILURE(FillForm("bruno", "secret2", 1));
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_root//login_button"));
    ASSERT_TRUE(LoggedInAndSettled()) << "page " << Page();
    auto backFromSettings = [&](const char* when) {
        SCOPED_TRACE(when);
        CPageView* pages = Menu()->GetPageView();
        ASSERT_EQ("startscreen_root", Page());
        CTorvelArray<CTorvelString> history;
        pages->SavePages(&history);
        ASSERT_EQ(1, history.Count()) << "the history after the login";
        EXPECT_EQ("startscreen_root", Narrow(history.At(0)));
        Menu()->SetMenuOpen(1);
        Frames(20);
        ASSERT_NO_FATAL_FAILURE(Tap("//startscreen_root//startscreen_settings"));
        ASSERT_TRUE(Run([&] { return Page() == "settings_root" && !pages->IsRunning(); }));
        ASSERT_NO_FATAL_FAILURE(Tap("//settings_root//settings_back"));
        ASSERT_TRUE(Run([&] { return !pages->IsRunning(); }));
        EXPECT_EQ("startscreen_root", Page());
        EXPECT_TRUE(Menu()->Login().IsLoggedIn());
    };
    backFromSettings("a login from the form");
    // A login that comes while the start page is already shown, as a login again after a
    // lost connection does: the history still holds the page shown.
    Menu()->Login().OnLoginSucceeded(CTorvelString("bruno"), CTorvelString("tok8"), 0);
    ASSERT_TRUE(LoggedInAndSettled()) << "page " << Page();
    backFromSettings("a login over the start page");
    StopApp();
    ASSERT_NO_FATAL_FAILURE(StartApp(server.LobbyPort()));
    ASSERT_TRUE(LoggedInAndSettled()) << "page " << Page();
    backFromSettings("the next start's login");
}

TEST_F(LoginFlow, TheServersRefusalsShowTheLoginTitleAndTheirTexts)
{
    ASSERT_TRUE(AtLoginPage()) << Page();
    const std::string said = "Closed for the night";
    const struct {
        int id;
        int text; // 0: the server's own text
    } cases[] = {{-8, 0},
                 {-1, 0},
                 {-7, kTextBanned},
                 {-4, kTextLocked},
                 {-3, kTextBadAccount},
                 {-2, kTextBadAccount},
                 {-5, kTextLoginTitle}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        server.SetLoginRefusal(c.id, said);
        ASSERT_NO_FATAL_FAILURE(FillForm("alice", "secret1", 0));
        ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_root//login_button"));
        ASSERT_TRUE(ErrorShown()) << "page " << Page();
        EXPECT_EQ(LanguageText(kTextLoginTitle), TextOf("//loginerror_title"));
        EXPECT_EQ(c.text ? LanguageText(c.text) : said, TextOf("//loginerror_message"));
        EXPECT_TRUE(Shown("//loginscreen_error//button_tryagain"));
        EXPECT_FALSE(Shown("//loginscreen_error//button_update"));
        EXPECT_EQ(CLoginController::kIdle, Menu()->Login().GetLoginState());
        if (c.id == -8) {
            Frames(40);
            Capture("login_refused.png");
        }
        // Trying again leads back to the form.
        ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_error//button_tryagain"));
        ASSERT_TRUE(Run([&] { return Page() == "loginscreen_root"; })) << "page " << Page();
    }
}

TEST_F(LoginFlow, AConnectionRefusedWithALinkOffersTheUpdate)
{
    const std::string link = "https://127.0.0.1/update/thornet";
    server.SetConnectReply(CLobbyServer::CONNECT_SERVER_MESSAGE, link);
    // The first start's connection was made once its language was chosen: a second start
    // connects at once and meets the reply.
    StopApp();
    ASSERT_NO_FATAL_FAILURE(StartApp(server.LobbyPort()));
    ASSERT_TRUE(ErrorShown()) << "page " << Page();
    EXPECT_EQ(LanguageText(kTextLoginTitle), TextOf("//loginerror_title"));
    EXPECT_EQ(LanguageText(kTextUpdate), TextOf("//loginerror_message"));
    EXPECT_TRUE(Shown("//loginscreen_error//button_update"));
    EXPECT_FALSE(Shown("//loginscreen_error//button_tryagain"));
    CWebButton* update = CWebButton::Cast(Widget("//loginscreen_error//button_update"));
    ASSERT_NE(nullptr, update);
    EXPECT_EQ(link, Narrow(update->GetURL()));
    Frames(40);
    EXPECT_GT(DistinctColours(Capture("login_update.png")), 8);
}

TEST_F(LoginFlow, AServerThatDoesNotAnswerGivesTheConnectionText)
{
    StopApp();
    ASSERT_NO_FATAL_FAILURE(StartApp(ClosedPort()));
    ASSERT_TRUE(ErrorShown()) << "page " << Page();
    EXPECT_EQ(LanguageText(kTextConnectionTitle), TextOf("//loginerror_title"));
    EXPECT_EQ(LanguageText(kTextNoConnection), TextOf("//loginerror_message"));
    EXPECT_TRUE(Shown("//loginscreen_error//button_tryagain"));
}

TEST_F(LoginFlow, MakingAnAccountChecksTheNameThenRegistersAndLogsIn)
{
    server.AddAccount("alice", "secret1", 7, "tok7");
    ASSERT_TRUE(AtLoginPage()) << Page();
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_root//register_button"));
    ASSERT_TRUE(Run([&] { return Page() == "loginscreen_playername"; })) << "page " << Page();
    EXPECT_FALSE(Shown("//loginscreen_playername//tos_elements")) << "only for an outside account";

    // A name the server knows is refused on the page itself.
    ASSERT_NO_FATAL_FAILURE(Type("//loginscreen_playername//input_playername", "alice"));
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_playername//playername_next"));
    ASSERT_TRUE(Run([&] { return Shown("//loginscreen_playername//text_usernametaken"); }));
    EXPECT_EQ(LanguageText(kTextNameTaken), TextOf("//loginscreen_playername//text_usernametaken"));
    EXPECT_FALSE(Shown("//loginscreen_playername//username_loading"));
    EXPECT_EQ("loginscreen_playername", Page());
    Frames(40);
    Capture("login_name_taken.png");

    ASSERT_NO_FATAL_FAILURE(Type("//loginscreen_playername//input_playername", "Newbie"));
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_playername//playername_next"));
    ASSERT_TRUE(Run([&] { return Page() == "loginscreen_confirm"; })) << "page " << Page();
    EXPECT_EQ(2, server.Received(kConfirmUserName));
    // The terms must be accepted before a way of making the account is chosen; the page
    // says so itself and stays.
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_confirm//button_email"));
    Frames(10);
    EXPECT_EQ("loginscreen_confirm", Page());
    EXPECT_TRUE(Shown("//loginscreen_confirm//text_inputerror"));
    EXPECT_EQ(LanguageText(kTextTerms), TextOf("//loginscreen_confirm//text_inputerror"));
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_confirm//button_agree"));
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_confirm//button_email"));
    ASSERT_TRUE(Run([&] { return Page() == "loginscreen_email"; })) << "page " << Page();
    EXPECT_EQ("Newbie", TextOf("//loginscreen_email//email_name"));
    EXPECT_FALSE(Shown("//loginscreen_email//text_inputerror"));

    // Mistakes on the e-mail page, the checks here and the server's: each keeps the page
    // with its reason and empties the refused field.
    const struct {
        const char* email;
        const char* password;
        int text;
        const char* emptied;
    } mistakes[] = {
        {"newbie@example.org", "abc", kTextPasswordShort, "//loginscreen_email//input_password"},
        {"newbie.example.org", "pass1234", kTextEmailRefused, "//loginscreen_email//input_email"},
    };
    for (const auto& m : mistakes) {
        SCOPED_TRACE(m.email);
        ASSERT_NO_FATAL_FAILURE(Type("//loginscreen_email//input_email", m.email));
        ASSERT_NO_FATAL_FAILURE(Type("//loginscreen_email//input_password", m.password));
        ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_email//email_create"));
        ASSERT_TRUE(Run([&] {
            return TextOf("//loginscreen_email//text_inputerror") == LanguageText(m.text);
        })) << TextOf("//loginscreen_email//text_inputerror");
        EXPECT_TRUE(Shown("//loginscreen_email//text_inputerror"));
        EXPECT_EQ("loginscreen_email", Page());
        EXPECT_EQ("", TextOf(m.emptied));
    }
    EXPECT_EQ(1, server.Received(kConfirmEmail)) << "the short password is not sent";
    ASSERT_NO_FATAL_FAILURE(Type("//loginscreen_email//input_email", "newbie@example.org"));
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_email//email_create"));

    // Registered, logged in again with the new account's response, thanked.
    ASSERT_TRUE(LoggedInAndSettled()) << "page " << Page();
    EXPECT_EQ(2, server.Received(kConfirmEmail));
    EXPECT_TRUE(server.HasAccount("Newbie"));
    ASSERT_TRUE(Run([&] { return Page() == "loginscreen_thank"; })) << "page " << Page();
    EXPECT_TRUE(Menu()->GetPageView()->IsVisible());
    EXPECT_EQ("Newbie", TextOf("//loginscreen_thank//thank_name"));
    Frames(40);
    EXPECT_GT(DistinctColours(Capture("login_thank.png")), 8);
    Store store;
    ASSERT_NO_FATAL_FAILURE(ReadStore(&store));
    EXPECT_FALSE(store.Holds("pass1234"));
    EXPECT_TRUE(server.AcceptsResponse("Newbie", store.Text("__Quor_Password")));

    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_thank//thank_close"));
    EXPECT_FALSE(Menu()->GetPageView()->IsVisible());
    // The Quor button (under the welcome toast here) opens the start page with its players
    // and shop, not the thanks again.
    Menu()->RunQuorButtonAction();
    EXPECT_TRUE(Menu()->GetPageView()->IsVisible());
    EXPECT_EQ("startscreen_root", Page());
}

// The game's exit (its main menu's X) logs out and drops the lobby connection; the name
// check of an account made after it must still reach the server.
TEST_F(LoginFlow, AnAccountMadeAfterTheGamesExitHasItsNameCheckedByTheServer)
{
    server.AddAccount("alice", "secret1", 7, "tok7");
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    app->ReturnToMenu(1);
    ASSERT_TRUE(AtLoginPage()) << Page();
    ASSERT_FALSE(Menu()->Login().IsLoggedIn());
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_root//register_button"));
    ASSERT_TRUE(Run([&] { return Page() == "loginscreen_playername"; })) << "page " << Page();
    // A taken name and a free one: each answered by the server on the page itself.
    ASSERT_NO_FATAL_FAILURE(Type("//loginscreen_playername//input_playername", "alice"));
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_playername//playername_next"));
    ASSERT_TRUE(Run([&] { return Shown("//loginscreen_playername//text_usernametaken"); }))
        << "page " << Page() << ", " << server.Received(kConfirmUserName) << " name checks";
    EXPECT_EQ(LanguageText(kTextNameTaken), TextOf("//loginscreen_playername//text_usernametaken"));
    ASSERT_NO_FATAL_FAILURE(Type("//loginscreen_playername//input_playername", "Newbie"));
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_playername//playername_next"));
    ASSERT_TRUE(Run([&] { return Page() == "loginscreen_confirm"; })) << "page " << Page();
    EXPECT_EQ(2, server.Received(kConfirmUserName));
    // The connection the check opened carries the registration too.
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_confirm//button_agree"));
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_confirm//button_email"));
    ASSERT_TRUE(Run([&] { return Page() == "loginscreen_email"; })) << "page " << Page();
    ASSERT_NO_FATAL_FAILURE(Type("//loginscreen_email//input_email", "newbie@example.org"));
    ASSERT_NO_FATAL_FAILURE(Type("//loginscreen_email//input_password", "pass1234"));
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_email//email_create"));
    ASSERT_TRUE(LoggedInAndSettled()) << "page " << Page();
    EXPECT_TRUE(server.HasAccount("Newbie"));
    EXPECT_EQ("Newbie", Narrow(Menu()->Login().GetDisplayName()));
}

TEST_F(LoginFlow, ClosingTheOverlayWithChangedItemsKeepsTheGamePausedUnderTheDialog)
{
    ASSERT_TRUE(AtLoginPage()) << Page();
    CQuorMenuState* menu = Menu();
    menu->SetMenuOpen(0);
    EXPECT_EQ(0, game->m_paused);
    menu->SetMenuOpen(1);
    EXPECT_EQ(1, game->m_paused);
    const int states = server.Received(92);
    menu->SetItemsChanged(1);
    menu->SetMenuOpen(0);
    EXPECT_EQ("loading_dialog", Page());
    EXPECT_TRUE(menu->GetPageView()->IsVisible());
    EXPECT_EQ(1, game->m_paused) << "the game stays paused under the dialog";
    EXPECT_EQ(0, menu->GetItemsChanged());
    ASSERT_TRUE(Run([&] { return server.Received(92) == states + 1; }));
}

TEST_F(LoginFlow, ItemsChangedInAGameRoomAreReloadedWhenTheRoomIsLeftNotOnClosingTheOverlay)
{
    ASSERT_TRUE(AtLoginPage()) << Page();
    CQuorMenuState* menu = Menu();
    menu->SetInRoom(1);
    menu->SetMenuOpen(1);
    const int states = server.Received(92);
    menu->SetItemsChanged(1);
    menu->SetMenuOpen(0);
    EXPECT_NE("loading_dialog", Page());
    EXPECT_FALSE(menu->IsLoading()) << "no dialog waits for a check the room skips";
    EXPECT_FALSE(menu->GetPageView()->IsVisible());
    EXPECT_EQ(1, menu->GetItemsChanged()) << "the change is kept for the room's end";
    Frames(10);
    EXPECT_EQ(states, server.Received(92));
    menu->Chat().OnRoomLeft();
    EXPECT_EQ("loading_dialog", Page());
    EXPECT_EQ(0, menu->GetItemsChanged());
    ASSERT_TRUE(Run([&] { return server.Received(92) == states + 1; }));
}

TEST_F(LoginFlow, EveryLoginPageIsDrawnAndNoTwoAreAlike)
{
    ASSERT_TRUE(AtLoginPage()) << Page();
    const char* pages[] = {"loginscreen_root",  "loginscreen_playername",   "loginscreen_confirm",
                           "loginscreen_email", "loginscreen_facebook",     "loginscreen_google",
                           "loginscreen_thank", "loginscreen_nameconflict", "loginscreen_error",
                           "loading_dialog"};
    std::vector<std::vector<uint32_t>> frames;
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        Menu()->GetPageView()->Navigate(CTorvelString(page));
        ASSERT_TRUE(Run([&] { return Page() == page && !Menu()->GetPageView()->IsRunning(); }));
        Frames(5);
        frames.push_back(Capture(std::string("page_") + page + ".png"));
        EXPECT_GT(DistinctColours(frames.back()), 8) << "looks blank";
        for (size_t i = 0; i + 1 < frames.size(); ++i)
            EXPECT_NE(frames[i], frames.back()) << "drawn as " << pages[i];
    }
}

// A start while the server is down keeps the remembered login: once the server is back,
// the login from the form and the next start use it.
TEST_F(LoginFlow, AStartWithTheServerDownKeepsTheRememberedLogin)
{
    server.AddAccount("alice", "secret1", 7, "tok7");
    ASSERT_TRUE(AtLoginPage()) << Page();
    ASSERT_NO_FATAL_FAILURE(FillForm("alice", "secret1", 1));
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_root//login_button"));
    ASSERT_TRUE(LoggedInAndSettled()) << "page " << Page();
    StopApp();

    const int port = server.LobbyPort();
    server.Stop();
    ASSERT_NO_FATAL_FAILURE(StartApp(port));
    ASSERT_TRUE(ErrorShown()) << "page " << Page();
    ASSERT_TRUE(server.Start(port)) << server.LastError();
    server.AddAccount("alice", "secret1", 7, "tok7");
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_error//button_tryagain"));
    ASSERT_TRUE(Run([&] { return Page() == "loginscreen_root"; })) << "page " << Page();
    ASSERT_NO_FATAL_FAILURE(Tap("//loginscreen_root//login_button"));
    ASSERT_TRUE(LoggedInAndSettled()) << "page " << Page();
    EXPECT_EQ("alice", Narrow(Menu()->Login().GetDisplayName()));
    StopApp();
    Store store;
    ASSERT_NO_FATAL_FAILURE(ReadStore(&store));
    EXPECT_EQ("alice", store.Text("__Quor_UserName"));
    EXPECT_TRUE(server.AcceptsResponse("alice", store.Text("__Quor_Password")));
}
