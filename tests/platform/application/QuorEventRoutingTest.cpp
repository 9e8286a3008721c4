// How the application routes the session's events: status changes to the menu state and
// the game when the menu state is on top, the lobby's events through the menu-state seam
// with their filters, and the chat and section operations.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ApplicationFixture.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorDevice.h"
#include "platform/application/QuorToastNotification.h"

namespace {

// Narrows each character to one byte, so the log lines are exact only for texts within that range,
// such as the ASCII ones used here.
std::string Str(const CTorvelString& s)
{
    std::string out;
    for (int i = 0; i < s.Length(); ++i) out += static_cast<char>(s.Data()[i]);
    return out;
}

// The menu state's side of every routed event, written to the log.
class CRoutingMenu : public CRecordingMenu, public IQuorLobbyEvents {
public:
    explicit CRoutingMenu(Log* log) : CRecordingMenu(log), m_log(log) {}
    // Reports one listener, itself, so each lobby event is logged once. The index passed to
    // GetLobbyListener can be ignored for the same reason.
    int GetLobbyListenerCount() override { return 1; }
    IQuorLobbyEvents* GetLobbyListener(int) override { return this; }
    void OnConnectionState(int s) override { Put("Connection " + std::to_string(s)); }
    void OnGameSocketState(int s) override { Put("GameSocket " + std::to_string(s)); }
    // Reads the entry's text at once, so the entry must not be null. The second number in the log
    // line is the incoming flag.
    void OnChatMessage(CQuorChatEntry* e, int incoming) override
    {
        Put("Chat " + Str(e->text) + " " + std::to_string(incoming));
    }
    // Host and port are joined as host:port, so the expected line shows both arguments in one
    // piece.
    void ScheduleRelogin(const CTorvelString& host, int port) override
    {
        Put("ScheduleRelogin " + Str(host) + ":" + std::to_string(port));
    }
    void OnPlayerListStatus(int a, int b, int c) override
    {
        Put("PlayerListStatus " + std::to_string(a) + " " + std::to_string(b) + " " +
            std::to_string(c));
    }
    // Logs the id and the first text only. The unnamed arguments aren't checked by these tests, so
    // a mix-up among them would go unnoticed.
    void UpdatePlayerItem(int id, int, int, const CTorvelString& t, const CTorvelString&) override
    {
        Put("UpdatePlayerItem " + std::to_string(id) + " " + Str(t));
    }
    void SetResult(int index, const CQuorMatchResult&) override
    {
        Put("SetResult " + std::to_string(index));
    }
    void OnChallengeReceived(int id, const CTorvelString& name, const CTorvelString&, int,
                             int) override
    {
        Put("ChallengeReceived " + std::to_string(id) + " " + Str(name));
    }
    void OnChallengeAnswer(int id, const CTorvelString&, const CTorvelString&, int a) override
    {
        Put("ChallengeAnswer " + std::to_string(id) + " " + std::to_string(a));
    }
    // The size is logged in place of the picture's bytes, which shows that the length came through
    // but not the content.
    void OnChallengerAvatar(int id, const char*, int size) override
    {
        Put("ChallengerAvatar " + std::to_string(id) + " " + std::to_string(size));
    }
    void OnRoomClosed(int f) override { Put("RoomClosed " + std::to_string(f)); }
    void OnDataFileList(const CQuorItemDataArray&) override { Put("DataFileList"); }
    // The offset is logged with the id and size, so the chunk case checks that 16384 arrives as
    // the offset and 4 as the size, not swapped.
    void OnDataFileChunk(int id, int offset, const char*, int size, int) override
    {
        Put("DataFileChunk " + std::to_string(id) + " " + std::to_string(offset) + " " +
            std::to_string(size));
    }
    void OnCoinsChanged(int c) override { Put("CoinsChanged " + std::to_string(c)); }
    void OnShopGroups(int k, const CQuorShopGroupArray&) override
    {
        Put("ShopGroups " + std::to_string(k));
    }
    // Both numbers are logged because the order matters: the router is called with 2 and 10 and
    // the line must read 2 10.
    void OnItemList(int k, int f, const CQuorShopItemDataArray&) override
    {
        Put("ItemList " + std::to_string(k) + " " + std::to_string(f));
    }
    void OnShopItemIcon(int id, int k, const char*, int) override
    {
        Put("ShopItemIcon " + std::to_string(id) + " " + std::to_string(k));
    }
    void OnBuyItemOptions(int a, int, const CTorvelString&,
                          const CQuorBuyItemPlayerInfoArray&) override
    {
        Put("BuyItemOptions " + std::to_string(a));
    }
    void OnConfirmBuyItemResponse(int id, int, const CTorvelString&) override
    {
        Put("ConfirmBuyItemResponse " + std::to_string(id));
    }
    void OnUpdateItemStateResponse(int id, int s, const CTorvelString&, int) override
    {
        Put("UpdateItemStateResponse " + std::to_string(id) + " " + std::to_string(s));
    }
    void OnPlayerGiftItems(int v, const CTorvelString&, const CQuorShopItemDataArray&) override
    {
        Put("PlayerGiftItems " + std::to_string(v));
    }
    void OnConfirmBuyPlayerItemsResponse(int a, int, const CTorvelString&) override
    {
        Put("ConfirmBuyPlayerItemsResponse " + std::to_string(a));
    }
    void OnAchievementList(int a, int, int, const CQuorAchievementInfoArray&, int) override
    {
        Put("AchievementList " + std::to_string(a));
    }
    void OnTournamentScores(const CTorvelStringArray&, const CQuorTournamentScoresArray&,
                            int mode) override
    {
        Put("TournamentScores " + std::to_string(mode));
    }
    // The key alone identifies the event in the log. The picture and the three texts after it are
    // not recorded.
    void OnImageAndLink(const CTorvelString& key, int, const char*, const CTorvelString&,
                        const CTorvelString&, const CTorvelString&) override
    {
        Put("ImageAndLink " + Str(key));
    }

private:
    // The prefix is what Routed selects by. An entry pushed to the log without one of its prefixes
    // would be left out of the comparisons.
    void Put(const std::string& what) { m_log->push_back("menu." + what); }
    // Shared with the game and the session maker, so the order of calls across them can be
    // checked.
    Log* m_log;
};

class CRoutingMenuMaker : public IQuorMenuMaker {
public:
    explicit CRoutingMenuMaker(Log* log) : m_log(log) {}
    // Hands the new menu to the caller and keeps only a borrowed pointer. A second call would
    // replace that pointer, so the tests would then see the newer menu.
    IQuorMenu* MakeMenu(CQuorApplication*) override { return made = new CRoutingMenu(m_log); }
    // Null until the platform asks for a menu. Tests use it to set the guest and room answers that
    // the application reads back.
    CRoutingMenu* made = nullptr;

private:
    Log* m_log;
};

class CRoutingGame : public CRecordingGame {
public:
    explicit CRoutingGame(Log* log) : CRecordingGame(log), m_log(log) {}
    // The flag tells the game whether the match result had been reported before the room closed: 1
    // if so, 0 if not.
    void OnGameDisconnected(int flag) override
    {
        m_log->push_back("game.GameDisconnected " + std::to_string(flag));
    }
    // Carries the application's busy flag at the moment the lobby was lost.
    void OnLobbyDisconnected(int busy) override
    {
        m_log->push_back("game.LobbyDisconnected " + std::to_string(busy));
    }

private:
    Log* m_log;
};

// The application under test, with its flags reachable.
class CRoutingApplication : public CTestApplication {
public:
    using CTestApplication::CTestApplication;
    // These setters and getters touch the flags directly, so a row can prepare a state or read one
    // back without sending an event that would add to the log.
    void SetBusy(int busy) { m_busy = busy; }
    void SetResultReported(int reported) { m_resultReported = reported; }
    int LobbyConnected() const { return m_lobbyConnected; }
    int InRoom() const { return m_inRoom; }
};

// Reduces the log to what was passed on to the menu, the game or the session, keeping its order.
// Menu entries for updating, rendering, entering and initialising are dropped, as they come from
// running the state and not from routing.
Log Routed(const Log& log)
{
    Log out;
    // rfind with position 0 can match only at the start, so it works as a prefix test. The
    // exclusions compare whole entries, so an entry that merely begins with one of those names is
    // kept.
    for (const std::string& e : log)
        if (e.rfind("menu.", 0) == 0 || e.rfind("game.", 0) == 0 || e.rfind("session.", 0) == 0)
            if (e != "menu.Update" && e != "menu.Render" && e != "menu.Enter" && e != "menu.Init")
                out.push_back(e);
    return out;
}

// Sets up a platform with a fake session maker, a recording menu and game, and a toast. The
// platform is initialised but not started, which leaves each test free to change the makers first.
class EventRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skipped SetUp still leads to TearDown, where the game is deleted, while the test body
        // is not run.
        if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
        MakePlatformPacks("routing");
        // The makers and the game are in place before InitPlatform, so the application has them
        // from the beginning.
        app.SetSessionMaker(&sessions);
        app.SetMenuMaker(&menus);
        app.SetGame(game);
        ASSERT_EQ(TE_OK, app.InitPlatform());
        // Attached, then built at the screen's size, and handed to the application last, so it
        // never receives a half-prepared toast. TearDown doesn't delete it, unlike the game.
        toast = new CQuorToastNotification;
        (void)toast->Attach(&app); // its layout is built just below
        ASSERT_EQ(TE_OK, toast->Build(800, 480));
        app.SetToast(toast);
    }
    void TearDown() override
    {
        // The application outlives TearDown as a fixture member, so its pointer to the game is
        // cleared before the game goes away.
        app.SetGame(nullptr);
        delete game;
    }
    // Kept out of SetUp because one test needs to remove the menu maker before starting. Its
    // assertions leave only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void Start()
    {
        ASSERT_EQ(TE_OK, app.StartPlatform());
        ASSERT_NE(nullptr, menus.made);
        // Drops what starting up has logged, so that a test sees only the events it causes.
        log.clear();
    }
    CQuorLobbyRouter& Router() { return *app.GetLobbyRouter(); }

    // Declared before the makers, the game and the application, which keep or use its address.
    // Members are destroyed in reverse order, so it outlives them.
    Log log;
    CFakeSessionMaker sessions{&log};
    CRoutingMenuMaker menus{&log};
    CRoutingGame* game = new CRoutingGame(&log);
    CRoutingApplication app{"routing"};
    CQuorToastNotification* toast = nullptr;
};

TEST_F(EventRoutingTest, EveryLobbyEventReachesTheMenuUnderItsCondition)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const CTorvelString a("a"), b("b");
    const char bytes[4] = {1, 2, 3, 4};
    CQuorMatchResult result{};
    CQuorItemDataArray packs;
    CQuorShopGroupArray groups;
    CQuorShopItemDataArray items;
    CQuorBuyItemPlayerInfoArray options;
    CQuorAchievementInfoArray achievements;
    CTorvelStringArray names;
    CQuorTournamentScoresArray scores;
    // Each row sets a notification filter, fires one router event and names the log it should
    // leave. An empty log means that the event must be dropped.
    struct Row {
        const char* name;
        int filter;
        std::function<void()> event;
        Log routed;
    };
    // 72 is the application's own game id, so the list for 73 is dropped. Bit 4 stops challenges,
    // their answers and the challenger's picture. It does so together with bit 1 as well, as 4 | 1
    // shows, but lets the closing of a room through.
    const Row rows[] = {
        {"own game's player list",
         1,
         [&] { Router().OnPlayerList(nullptr, 5, 72, 9); },
         {"menu.PlayerListStatus 5 72 9"}},
        {"another game's player list", 1, [&] { Router().OnPlayerList(nullptr, 5, 73, 9); }, {}},
        {"follow",
         1,
         [&] { Router().OnFollowChanged(nullptr, 12, 1, 2, a, b); },
         {"menu.UpdatePlayerItem 12 a"}},
        {"match result",
         1,
         [&] { Router().OnMatchResult(nullptr, 3, result); },
         {"menu.SetResult 3"}},
        {"challenge",
         1,
         [&] { Router().OnChallengeReceived(nullptr, 40, a, b, 1, 2); },
         {"menu.ChallengeReceived 40 a"}},
        {"challenge answer",
         1,
         [&] { Router().OnChallengeAnswer(nullptr, 41, a, b, 1); },
         {"menu.ChallengeAnswer 41 1"}},
        {"challenger's picture",
         1,
         [&] { Router().OnChallengerImage(nullptr, 42, bytes, 4); },
         {"menu.ChallengerAvatar 42 4"}},
        {"filtered challenge",
         4 | 1,
         [&] { Router().OnChallengeReceived(nullptr, 40, a, b, 1, 2); },
         {}},
        {"filtered answer", 4, [&] { Router().OnChallengeAnswer(nullptr, 41, a, b, 1); }, {}},
        {"filtered picture", 4, [&] { Router().OnChallengerImage(nullptr, 42, bytes, 4); }, {}},
        {"room closed", 4, [&] { Router().OnRoomClosed(7); }, {"menu.RoomClosed 7"}},
        {"data files", 1, [&] { Router().OnDataFileList(packs); }, {"menu.DataFileList"}},
        {"data chunk",
         1,
         [&] { Router().OnDataFileChunk(2, 16384, bytes, 4, 0); },
         {"menu.DataFileChunk 2 16384 4"}},
        {"coins", 1, [&] { Router().OnCoinsChanged(150); }, {"menu.CoinsChanged 150"}},
        {"shop groups", 1, [&] { Router().OnShopGroups(2, groups); }, {"menu.ShopGroups 2"}},
        {"shop items", 1, [&] { Router().OnShopItems(2, 10, items); }, {"menu.ItemList 2 10"}},
        {"shop icon",
         1,
         [&] { Router().OnShopItemIcon(77, 1, bytes, 4); },
         {"menu.ShopItemIcon 77 1"}},
        {"buy options",
         1,
         [&] { Router().OnBuyItemOptions(6, 0, a, options); },
         {"menu.BuyItemOptions 6"}},
        {"buy confirmed",
         1,
         [&] { Router().OnConfirmBuyItemResponse(8, 0, a); },
         {"menu.ConfirmBuyItemResponse 8"}},
        {"item state",
         1,
         [&] { Router().OnUpdateItemStateResponse(8, 2, a, 0); },
         {"menu.UpdateItemStateResponse 8 2"}},
        {"gift items",
         1,
         [&] { Router().OnPlayerGiftItems(3, a, items); },
         {"menu.PlayerGiftItems 3"}},
        {"gift confirmed",
         1,
         [&] { Router().OnConfirmBuyPlayerItemsResponse(4, 0, a); },
         {"menu.ConfirmBuyPlayerItemsResponse 4"}},
        {"achievements",
         1,
         [&] { Router().OnAchievementList(9, 0, 0, achievements, 0); },
         {"menu.AchievementList 9"}},
        {"tournament",
         1,
         [&] { Router().OnTournamentScores(names, scores, 2); },
         {"menu.TournamentScores 2"}},
        {"image and link",
         1,
         [&] { Router().OnImageAndLink(a, 4, bytes, a, b, b); },
         {"menu.ImageAndLink a"}},
    };
    for (const Row& row : rows) {
        // The filter stays set between events, so every row states its own instead of inheriting
        // the previous one.
        app.SetNotificationFilter(row.filter);
        log.clear();
        row.event();
        // Compares the whole list, so an event delivered twice or an additional call fails just as
        // a missing one does.
        EXPECT_EQ(row.routed, Routed(log)) << row.name;
    }
}

TEST_F(EventRoutingTest, WithoutAMenuStateLobbyEventsAndForwardersAreDropped)
{
    // No menu maker: the platform starts without a menu state.
    app.SetMenuMaker(nullptr);
    ASSERT_EQ(TE_OK, app.StartPlatform());
    // Confirms the premise of the test. If a menu had been made after all, the empty log expected
    // below would mean something else.
    ASSERT_EQ(nullptr, app.GetMenuState());
    log.clear();
    CQuorMatchResult result{};
    // Uses the application's own game id, so the event is dropped for want of a menu and not
    // because it concerns another game.
    Router().OnPlayerList(nullptr, 1, 72, 1);
    Router().OnMatchResult(nullptr, 0, result);
    Router().OnChallengeReceived(nullptr, 1, CTorvelString("x"), CTorvelString(), 0, 0);
    Router().OnCoinsChanged(3);
    app.LeaveRoomView();
    app.ScheduleRelogin(CTorvelString("h"), 1);
    app.OpenMenuSection(0);
    CQuorChatEntry entry;
    app.OnChatMessage(&entry, 1);
    // With a menu on top, a status of 0 would also tell the game. Here neither side may hear of
    // it.
    app.OnStatusChanged(0);
    app.OnGameStatusChanged(0);
    // Routed keeps the game's and the session's entries too, so this also proves that nothing went
    // around the missing menu.
    EXPECT_EQ(Log{}, Routed(log));
}

TEST_F(EventRoutingTest, StatusChangesReachMenuAndGameOnlyWithTheMenuOnTop)
{
    // A row chooses which state is on top and the busy and result flags, then fires one status
    // change. It expects both the calls passed on and the application's own flags, where -1 leaves
    // a flag unchecked.
    struct Row {
        const char* name;
        int menuOnTop;
        int busy;
        int reported;
        std::function<void(CRoutingApplication&)> event;
        Log routed;
        int lobbyConnected; // afterwards, -1: not checked
        int inRoom;
    };
    // On a loss the game is told before the menu, and the order is part of the expectation. With
    // the intro on top nothing is passed on, yet the connection and room flags must still change:
    // status 1 sets the lobby flag, 256 the room flag, and 0 clears them.
    const Row rows[] = {
        {"lobby up",
         1,
         0,
         0,
         [](CRoutingApplication& a) { a.OnStatusChanged(1); },
         {"menu.Connection 1"},
         1,
         -1},
        {"lobby accepted",
         1,
         0,
         0,
         [](CRoutingApplication& a) { a.OnStatusChanged(3); },
         {"menu.Connection 3"},
         -1,
         -1},
        {"lobby down",
         1,
         0,
         0,
         [](CRoutingApplication& a) { a.OnStatusChanged(0); },
         {"game.LobbyDisconnected 0", "menu.Connection 0"},
         0,
         -1},
        {"lobby down while busy",
         1,
         1,
         0,
         [](CRoutingApplication& a) { a.OnStatusChanged(0); },
         {"game.LobbyDisconnected 1", "menu.Connection 0"},
         0,
         -1},
        {"room entered",
         1,
         0,
         0,
         [](CRoutingApplication& a) { a.OnGameStatusChanged(256); },
         {"menu.GameSocket 256"},
         -1,
         1},
        {"room closed before the result",
         1,
         0,
         0,
         [](CRoutingApplication& a) { a.OnGameStatusChanged(0); },
         {"game.GameDisconnected 0", "menu.GameSocket 0"},
         -1,
         0},
        {"room closed after the result",
         1,
         0,
         1,
         [](CRoutingApplication& a) { a.OnGameStatusChanged(0); },
         {"game.GameDisconnected 1", "menu.GameSocket 0"},
         -1,
         0},
        {"intro on top: lobby up",
         0,
         0,
         0,
         [](CRoutingApplication& a) { a.OnStatusChanged(1); },
         {},
         1,
         -1},
        {"intro on top: lobby down",
         0,
         0,
         0,
         [](CRoutingApplication& a) { a.OnStatusChanged(0); },
         {},
         0,
         -1},
        {"intro on top: room entered",
         0,
         0,
         0,
         [](CRoutingApplication& a) { a.OnGameStatusChanged(256); },
         {},
         -1,
         1},
    };
    for (const Row& row : rows) {
        // Each row builds its own log, makers and application, because the state stack and flags
        // of one row would disturb the next. The log comes first so that it outlives the others.
        Log rowLog;
        CFakeSessionMaker rowSessions{&rowLog};
        CRoutingMenuMaker rowMenus{&rowLog};
        CRoutingGame* rowGame = new CRoutingGame(&rowLog);
        // Uses the packs that SetUp has already written to this folder.
        CRoutingApplication rowApp{"routing"};
        rowApp.SetSessionMaker(&rowSessions);
        rowApp.SetMenuMaker(&rowMenus);
        rowApp.SetGame(rowGame);
        ASSERT_EQ(TE_OK, rowApp.InitPlatform()) << row.name;
        // A state pushed first stays on top, as the intro does.
        if (!row.menuOnTop) {
            // Must happen before StartPlatform, because the order of pushing decides what is on
            // top when the event arrives.
            EXPECT_EQ(TE_OK, rowApp.PushState(new CRecordingState("intro", &rowLog)));
        }
        ASSERT_EQ(TE_OK, rowApp.StartPlatform()) << row.name;
        // Set after the start and right before the event, so that starting the platform can't
        // change them in between.
        rowApp.SetBusy(row.busy);
        rowApp.SetResultReported(row.reported);
        rowLog.clear();
        row.event(rowApp);
        EXPECT_EQ(row.routed, Routed(rowLog)) << row.name;
        if (row.lobbyConnected >= 0) {
            EXPECT_EQ(row.lobbyConnected, rowApp.LobbyConnected()) << row.name;
        }
        if (row.inRoom >= 0) {
            EXPECT_EQ(row.inRoom, rowApp.InRoom()) << row.name;
        }
        // The row's application lives to the end of the iteration, so it gives up the game before
        // the game is deleted.
        rowApp.SetGame(nullptr);
        delete rowGame;
    }
}

TEST_F(EventRoutingTest, StatusToastsFollowTheFilterBits)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Row {
        int filter;
        int inRoom;
        int kind;
        bool shown;
    };
    // The filter affects kinds 1 and 2 alone. Bit 1 silences them inside a room, and bit 2 does so
    // outside one as well. Kinds 0, 3 and 5 are shown under each filter tried, and filters 0 and 4
    // silence nothing.
    const Row rows[] = {
        {1, 0, 1, true}, {1, 1, 1, false}, {1, 1, 2, false}, {1, 1, 0, true},
        {1, 1, 3, true}, {2, 0, 1, false}, {2, 0, 2, false}, {2, 0, 3, true},
        {0, 1, 1, true}, {0, 0, 2, true},  {3, 1, 5, true},  {4, 1, 1, true},
    };
    // A shown status toast vibrates once.
    CQuorDevice* device = app.GetDevice();
    ASSERT_NE(nullptr, device);
    // Must be on, since the vibration count is how this test tells whether a toast was shown.
    device->SetVibration(1);
    for (const Row& row : rows) {
        app.SetNotificationFilter(row.filter);
        // The room state is set on the menu and not on the application's own flag, since the
        // filter is judged by what the menu reports.
        menus.made->inRoom = row.inRoom;
        const int before = device->GetVibrateCount();
        app.OnNotification(9, row.kind, CTorvelString("status"));
        // Exactly one more vibration counts as shown. A toast that vibrated twice would read as
        // not shown and fail the rows that expect one.
        const bool shown = device->GetVibrateCount() == before + 1;
        EXPECT_EQ(row.shown, shown)
            << "filter " << row.filter << " in room " << row.inRoom << " kind " << row.kind;
    }
}

TEST_F(EventRoutingTest, ChatRelayAndSectionsGoThroughTheMenuState)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CQuorChatEntry entry;
    entry.text = CTorvelString("hi");
    // Guest and room state are answers the menu gives, so each row sets them there before making
    // its call. The expected line holds the page name followed by a number.
    struct Row {
        const char* name;
        int guest;
        int inRoom;
        std::function<void()> call;
        Log routed;
    };
    // Sections 0, 1 and 4 map to the chat, shop and settings pages. Sections 5 and -1 give a blank
    // page name, seen as two spaces in the line, and so does a guest's request for the shop. A
    // guest may still open the chat, but outside a room that section does nothing.
    const Row rows[] = {
        {"incoming chat", 0, 1, [&] { app.OnChatMessage(&entry, 1); }, {"menu.Chat hi 1"}},
        {"leave the room view", 0, 1, [&] { app.LeaveRoomView(); }, {"menu.OnRoomLeft"}},
        {"relogin elsewhere",
         0,
         0,
         [&] { app.ScheduleRelogin(CTorvelString("lobby2.example"), 7001); },
         {"menu.ScheduleRelogin lobby2.example:7001"}},
        {"chat section in a room",
         0,
         1,
         [&] { app.OpenMenuSection(0); },
         {"menu.ShowPage chat_root 1"}},
        {"chat section outside a room", 0, 0, [&] { app.OpenMenuSection(0); }, {}},
        {"shop section", 0, 1, [&] { app.OpenMenuSection(1); }, {"menu.ShowPage shop_root 1"}},
        {"settings section",
         0,
         1,
         [&] { app.OpenMenuSection(4); },
         {"menu.ShowPage settings_root 1"}},
        {"guest asks for the shop", 1, 1, [&] { app.OpenMenuSection(1); }, {"menu.ShowPage  1"}},
        {"guest asks for the chat",
         1,
         1,
         [&] { app.OpenMenuSection(0); },
         {"menu.ShowPage chat_root 1"}},
        {"unknown section", 0, 1, [&] { app.OpenMenuSection(5); }, {"menu.ShowPage  1"}},
        {"negative section", 0, 1, [&] { app.OpenMenuSection(-1); }, {"menu.ShowPage  1"}},
    };
    for (const Row& row : rows) {
        // Both answers are set for every row, so a guest row can't leak into the ones after it.
        menus.made->guest = row.guest;
        menus.made->inRoom = row.inRoom;
        log.clear();
        row.call();
        EXPECT_EQ(row.routed, Routed(log)) << row.name;
    }
}

} // namespace
