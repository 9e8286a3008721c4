// Two players on one loopback server, each a whole front end with the real game in its own
// process and its own per-user folder: A finds B in the players page's global list and
// challenges from B's item, B opens the challenge from its toast and accepts, the match
// starts on both, they chat, the play screens exchange game data through the server, and
// A leaves.
// The server runs in A's process (the test's own); B runs in a forked child that reports
// through its exit code and what it prints.
#include "game/screens/GameState.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorToastNotification.h"
#include "platform/application/lobby/QuorLobby.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/layouts/RunningList.h"
#include "platform/ui/widgets/TextWidget.h"
#include "tests/platform/frontend/MenuFixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace menu_fixture;

namespace {
constexpr int kTextChallengeReceived = 37;
constexpr int kTextPlayerLeft = 198;
constexpr int kTagLogin = 5;
constexpr int kTagGameData = 13;
constexpr int kTagGameReady = 46;
constexpr int kTagMatchResult = 15;

CTorvelString Wide(const std::string& text) { return CTorvelString(text.c_str()); }

// The real game, counting the game data it is handed.
class CCountingGame : public CGameState {
public:
    void GameDataReceived(const uint8_t* bytes, int length) override
    {
        ++received;
        CGameState::GameDataReceived(bytes, length);
    }
    int received = 0;
};

// The fixture's picture writer, for clients outside a fixture.
struct Pictures : MenuFixture {
    using MenuFixture::SavePng;
};

// One player's front end over the built packs, in this process.
class CClient {
public:
    ~CClient()
    {
        if (!app) return;
        app->Close();
        delete app;
    }
    bool Start(const std::string& exeFolder)
    {
        game = new CCountingGame;
        app = new CCaptureApplication;
        app->SetExeFolder(Wide(exeFolder));
        app->SetMenuMaker(&menus);
        app->SetSessionMaker(&sessions);
        if (app->Start(0, 800, 480, game) != TE_OK) return false;
        KeepGLDriverLoaded();
        return true;
    }
    CQuorMenuState* Menu() { return dynamic_cast<CQuorMenuState*>(app->GetMenuState()); }
    CQuorNetworkSession* Session() { return Menu() ? Menu()->GetSession() : nullptr; }
    std::string Page()
    {
        CWidget* page =
            Menu() && Menu()->GetPageView() ? Menu()->GetPageView()->GetCurrentPage() : nullptr;
        return page ? Narrow(page->GetName()) : std::string();
    }
    // Frames until the condition holds, for up to `seconds`; the server is polled between
    // frames when this process has one.
    bool Run(const std::function<bool()>& done, int seconds = 30)
    {
        for (int i = 0; i < seconds * 100; ++i) {
            Step();
            if (done()) return true;
        }
        return false;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Step();
    }
    void Step()
    {
        app->Tick();
        if (server) server->Poll(0);
        TorvelSleep(10);
    }
    void Tap(CWidget* widget)
    {
        const CRect at = ScreenRectOf(widget);
        const int x = at.CenterX(), y = at.CenterY();
        app->OnMouseDown(0, x, y);
        for (int i = 0; i < 3; ++i) Step();
        app->OnMouseUp(0, x, y);
    }
    std::string LogInAsGuest()
    {
        // A first start asks for the language first; Continue keeps English.
        if (!Run([&] {
                return Page() == "startup_language_chooser" || Page() == "loginscreen_root";
            }))
            return "no language or login page";
        if (Page() == "startup_language_chooser") {
            Frames(40);
            Tap(Menu()->FindInPages("//startup_language_chooser//language_continue"));
        }
        CWidget* guest = nullptr;
        if (!Run([&] {
                guest = Menu() ? Menu()->FindInPages("//loginscreen_choices//guest_login_button")
                               : nullptr;
                return Page() == "loginscreen_root" && guest && guest->IsVisible() &&
                       !Menu()->IsLoading();
            }))
            return "no login page";
        Tap(guest);
        if (!Run([&] {
                return Menu()->Login().IsLoggedIn() && !Menu()->IsLoading() &&
                       !Menu()->DataPacks().IsDataPackCheckPending();
            }))
            return "the guest login did not finish";
        return "";
    }
    // The backlog widget's lines, with their colours.
    std::vector<std::pair<std::string, uint32_t>> Backlog()
    {
        std::vector<std::pair<std::string, uint32_t>> lines;
        CRunningList* list =
            Menu() ? CRunningList::Cast(Menu()->FindInPages("//chat_root//chat_backlog")) : nullptr;
        for (int i = 0; list && i < list->GetChildren().Count(); ++i)
            if (CTextWidget* t = CTextWidget::Cast(list->GetChildren().At(i)))
                lines.emplace_back(Narrow(t->GetText()), t->GetColour());
        return lines;
    }
    int Count(const std::string& text, uint32_t colour)
    {
        int n = 0;
        for (const auto& [line, c] : Backlog()) n += line == text && c == colour;
        return n;
    }
    std::string Text(int number)
    {
        CQuorLanguage* language = app->GetLanguage();
        return language ? Narrow(language->GetString(number)) : std::string();
    }
    void Capture(const std::string& name)
    {
        app->m_capture = 1;
        Step();
        app->m_capture = 0;
        Pictures::SavePng(app->m_frame, name);
    }
    bool InMatch() { return Menu() && Menu()->IsInRoom() && game->IsInGame(); }
    // The loaded item of the global list whose record is this player's, if any.
    CWidget* GlobalItem(int playerId)
    {
        CQuorItemWidgetMap& items = Menu()->Players().GetPlayerItems(0);
        for (int i = 0; i < items.Size(); ++i) {
            CWidget* item = items.GetAt(i).value;
            const auto* record =
                item ? reinterpret_cast<const CQuorPlayerListItem*>(item->GetUserData()) : nullptr;
            if (record && record->id == playerId) return item;
        }
        return nullptr;
    }
    std::string TextOf(const char* path)
    {
        CTextWidget* text = CTextWidget::Cast(Menu()->FindInPages(path));
        return text ? Narrow(text->GetText()) : "(none)";
    }

    CLobbyServer* server = nullptr;
    CQuorSessionBridge sessions;
    CQuorMenuState::Maker menus{&sessions};
    CCaptureApplication* app = nullptr;
    CCountingGame* game = nullptr;
};

// The loopback server's name of a guest.
std::string GuestName(int playerId) { return "Guest" + std::to_string(playerId); }

// The server numbers its guests from 1001 in the order they log in; of the two, whichever
// came first, the other is the one this player is not.
constexpr int kFirstTwoGuests = 1001 + 1002;
int OtherGuest(int playerId) { return kFirstTwoGuests - playerId; }

std::string Fill(const std::string& pattern, const std::string& name)
{
    const size_t at = pattern.find("%s");
    return at == std::string::npos ? pattern
                                   : pattern.substr(0, at) + name + pattern.substr(at + 2);
}

// B's whole part; an empty answer is success.
std::string PlayB(const std::string& exeFolder)
{
    CClient b;
    if (!b.Start(exeFolder)) return "B did not start";
    if (std::string error = b.LogInAsGuest(); !error.empty()) return "B: " + error;
    const int own = b.Session()->GetOwnPlayerId();
    const int challengerId = OtherGuest(own);
    const std::string challenger = GuestName(challengerId);
    // A's challenge comes as a toast naming A; pressing it opens the challenge page.
    CQuorToastNotification* toast = b.app->GetToast();
    if (!toast) return "B has no toast";
    const std::string toastText =
        Narrow(b.app->GetLanguage()->Format(kTextChallengeReceived, {Wide(challenger)}));
    if (!b.Run([&] { return toast->IsShowing() && Narrow(toast->GetCurrent().text) == toastText; },
               90))
        return "B got no toast \"" + toastText + "\"";
    if (toast->GetCurrent().kind != CQuorToastNotification::kChallengeReceived)
        return "B's toast is not a received challenge's";
    if (b.Menu()->Challenges().GetChallengeId() != challengerId) return "B's challenge is not A's";
    b.Frames(60); // the toast has slid in
    b.Tap(toast->GetHitArea());
    if (!b.Run([&] { return b.Page() == "challenge_received"; }, 5))
        return "the toast did not open the challenge page (page " + b.Page() + ")";
    if (b.TextOf("//challenge_received//player_name") != challenger)
        return "the challenge page names " + b.TextOf("//challenge_received//player_name");
    b.Frames(20);
    b.Capture("two_clients_challenge_received.png");
    CWidget* accept = b.Menu()->FindInPages("//challenge_received//accept_button");
    if (!accept) return "the challenge page has no accept button";
    b.Menu()->RunAction("accept_challenge", accept);
    if (!b.Run([&] { return b.InMatch() && b.Page() == "chat_root"; }, 60))
        return "B's match did not start (page " + b.Page() + ")";
    // A's lines: a message in the default colour, and one with a colour code as typed.
    const std::string hello = challenger + ": hello";
    const std::string coded = challenger + ": $COLOR=0xFF00FF00green";
    b.Menu()->SetMenuOpen(1);
    if (!b.Run([&] {
            return b.Count(hello, CQuorChatRoom::kChatDefaultColour) == 1 &&
                   b.Count(coded, CQuorChatRoom::kChatDefaultColour) == 1;
        }))
        return "B's backlog lacks A's lines";
    // The page asked the server for the room's players when it showed.
    CInfiniteList* avatars =
        CInfiniteList::Cast(b.Menu()->FindInPages("//chat_root//chat_avatars_root//avatar_list"));
    if (!avatars || !b.Run([&] { return avatars->GetItemCount() == 2; }, 10))
        return "B's avatar strip does not hold the room's two players";
    b.Frames(20);
    b.Capture("two_clients_chat.png");
    b.Menu()->SetMenuOpen(0);
    if (!b.Run([&] { return b.game->received > 0; })) return "B received no game data";
    const std::string left = Fill(b.Text(kTextPlayerLeft), challenger);
    b.Menu()->SetMenuOpen(1);
    if (!b.Run([&] { return b.Count(left, CQuorChatRoom::kChatInfoColour) >= 1; }, 60))
        return "B never showed \"" + left + "\"";
    b.Frames(100);
    if (b.Count(left, CQuorChatRoom::kChatInfoColour) != 1) return "B showed it twice";
    return "";
}
} // namespace

TEST(TwoClients, AChallengeAcceptedLeadsToAMatchWithChatGameDataAndALeave)
{
    if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
    CLobbyServer server;
    ASSERT_TRUE(server.Start()) << server.LastError();
    // What the server saw is the first thing to read when a step waits in vain.
    server.log = [](const std::string& line) {
        std::fprintf(stderr, "server: %s\n", line.c_str());
    };
    const std::string exe = MakeExeFolder(server.LobbyPort());
    const fs::path scratch(Scratch());
    fs::remove_all(scratch / "a");
    fs::remove_all(scratch / "b");
    fs::create_directories(scratch / "a");
    fs::create_directories(scratch / "b");
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("HOME", (scratch / "b").c_str(), 1);
        const std::string error = PlayB(exe);
        if (!error.empty()) std::fprintf(stderr, "B: %s\n", error.c_str());
        std::fflush(nullptr);
        _exit(error.empty() ? 0 : 1);
    }
    setenv("HOME", (scratch / "a").c_str(), 1);
    int status = -1;
    bool bDone = false;
    auto bFinished = [&] {
        if (!bDone && waitpid(child, &status, WNOHANG) == child) bDone = true;
        return bDone;
    };
    // However A's part ends, B does not outlive it.
    struct Reaper {
        std::function<void()> reap;
        ~Reaper() { reap(); }
    } reaper{[&] {
        if (bFinished()) return;
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        bDone = true;
    }};
    {
        CClient a;
        a.server = &server;
        ASSERT_TRUE(a.Start(exe));
        ASSERT_EQ("", a.LogInAsGuest());
        const std::string name = GuestName(a.Session()->GetOwnPlayerId());
        // B logs in as the next guest; the server names it in its answer to the login.
        ASSERT_TRUE(a.Run([&] { return server.Received(kTagLogin) >= 2 || bFinished(); }, 60));
        ASSERT_FALSE(bDone) << "B ended early";
        // A opens the players page as its button does and finds B in the global list.
        const int bId = OtherGuest(a.Session()->GetOwnPlayerId());
        a.Menu()->ShowPage(Wide("players_root"), 1);
        EXPECT_EQ(1, a.Menu()->RunAction("show_players_root", nullptr));
        CWidget* bItem = nullptr;
        ASSERT_TRUE(a.Run([&] { return (bItem = a.GlobalItem(bId)) != nullptr || bFinished(); }))
            << "B is not in A's global list";
        ASSERT_NE(nullptr, bItem) << "B ended early";
        EXPECT_EQ(GuestName(bId),
                  Narrow(reinterpret_cast<const CQuorPlayerListItem*>(bItem->GetUserData())->name));
        CWidget* challenge = bItem->FindChild(Wide("button_challenge"), -1);
        ASSERT_NE(nullptr, challenge);
        EXPECT_EQ(1, a.Menu()->RunAction("send_challenge", challenge));
        EXPECT_EQ("challenge_waiting", a.Page());
        ASSERT_TRUE(a.Run([&] { return a.InMatch() || bFinished(); }, 90)) << a.Page();
        EXPECT_EQ("chat_root", a.Page());
        // Each side's owned-items chain ended in its ready message.
        EXPECT_EQ(2, server.Received(kTagGameReady));
        a.Menu()->SetMenuOpen(1);
        for (const char* text : {"hello", "$COLOR=0xFF00FF00green"}) {
            CTextWidget* field =
                CTextWidget::Cast(a.Menu()->FindInPages("//chat_root//chat_textfield"));
            ASSERT_NE(nullptr, field);
            field->SetText(Wide(text));
            EXPECT_EQ(1, a.Menu()->RunAction("chat_send", nullptr));
        }
        ASSERT_TRUE(a.Run([&] {
            return a.Count(name + ": $COLOR=0xFF00FF00green", CQuorChatRoom::kChatOwnColour) == 1;
        }));
        EXPECT_EQ(1, a.Count(name + ": hello", CQuorChatRoom::kChatOwnColour));
        a.Menu()->SetMenuOpen(0);
        EXPECT_TRUE(a.Run([&] { return a.game->received > 0 || bFinished(); }))
            << "A received no game data";
        EXPECT_GT(server.Received(kTagGameData), 1);
        // A leaves: the result goes to the server and A is back on its root page.
        EXPECT_EQ(1, a.Menu()->RunAction("chat_exit", nullptr));
        EXPECT_TRUE(a.Run([&] { return server.Received(kTagMatchResult) > 0; }, 10));
        EXPECT_FALSE(a.Menu()->IsInRoom());
        EXPECT_EQ("loginscreen_root", a.Page()) << "a guest's root page";
        ASSERT_TRUE(a.Run(bFinished, 90)) << "B did not finish";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "B's part failed (see its line above)";
}
