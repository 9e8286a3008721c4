// The whole game as a player meets it: the executable as built, in an Xvfb of the test's own,
// a scratch HOME and no sound device, driven only by XTest pointer events. Where to touch
// comes from the game's own screens laid out at the window's size over the fake application
// of the screen tests, and from the platform's page layout; what the screen shows is checked
// on screenshots saved beside the test.
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelString.h"
#include "game/KibBoard.h"
#include "game/KibCamera.h"
#include "game/KibClock.h"
#include "game/KibCommand.h"
#include "game/KibLane.h"
#include "game/KibMatchSimulator.h"
#include "game/KibTower.h"
#include "game/KibUnitSelector.h"
#include "game/KibVec.h"
#include "game/screens/KibHelpState.h"
#include "game/screens/KibHelpStep.h"
#include "game/screens/KibHelpTextBox.h"
#include "game/screens/KibMainMenuState.h"
#include "game/screens/KibPlayState.h"
#include "tests/game/screens/KibGameFixture.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tests/support/ThornetLock.h"
#include "tests/support/window/ThornetWindowDriver.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;
using Point = ThornetPoint;
using Box = ThornetBox;
using Shot = ThornetShot;

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kLanes = 5;
constexpr int kLevels = 3;
// The longest a match ordered by these touches may take before the test gives up on it.
constexpr auto kMatchLimit = 240s;
constexpr int kStartAttempts = 5;
// Online, the second player orders at every third round only, so that the match ends
// sooner than between equals.
constexpr int kSlowerOrders = 3;
// The screens of the board kept from the last seconds of a match.
constexpr size_t kLastBoards = 8;
const char* const kLevelNames[kLevels] = {"easy", "medium", "hard"};

// The login page's guest button, where the platform's layout puts it.
const Point kGuest = ThornetLayoutCentre("menu_root.xml", "guest_login_button", kWidth, kHeight);

Point ToPoint(const CTorvelVector2& v) { return {int(std::lround(v.x)), int(std::lround(v.y))}; }

// Where a person touches, read from the game's screens built at the window's size.
struct Layout {
    Point play, help, single, multi, corner, levels[kLevels];
    Point ends[kLanes];      // this player's lane ends
    Point otherEnds[kLanes]; // the computer's
    Point smallUnit[kLanes]; // the small unit's entry of the selector over each end
    Point exit;              // the play screen's exit button
    Box banner;              // where the result picture is drawn once it has grown
};

Box ToBox(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }

Layout ReadLayout()
{
    Layout l{};
    CKibSteppedClock clock{1000};
    KibSetClockSource(&clock);
    g_TouchPoints.Clear();
    CKibFakeApplication app(kWidth, kHeight);
    app.ProvideAll();
    CKibTestGameState game;
    game.Init(&app);
    game.LoadResources();
    for (int i = 0; i < kPreloadUpdates + 1; ++i) game.Update(kFrame);
    auto* menu = static_cast<CKibMainMenuState*>(game.CreateState(KIB_STATE_MAIN_MENU));
    CKibButtonManager* buttons = menu->GetButtons();
    l.play = ToPoint(buttons->FindButton(KIB_MENU_PLAY)->m_centre);
    l.help = ToPoint(buttons->FindButton(KIB_MENU_HELP)->m_centre);
    l.single = ToPoint(buttons->FindButton(KIB_MENU_SINGLE_PLAY)->m_centre);
    l.multi = ToPoint(buttons->FindButton(KIB_MENU_MULTI_PLAY)->m_centre);
    l.corner = ToPoint(buttons->FindButton(KIB_MENU_EXIT)->m_centre);
    for (int d = 0; d < kLevels; ++d)
        l.levels[d] = ToPoint(buttons->FindButton(KIB_MENU_EASY + d)->m_centre);
    menu->OnButtonClicked(buttons->FindButton(KIB_MENU_EASY));
    const auto step = [&](float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            clock.Step(16);
            game.Update(0.016f);
            app.gc.calls.clear();
            game.Render();
        }
    };
    step(5.0f);
    CKibPlayState* play = game.GetPlayScreen();
    CKibCamera* camera = game.GetCamera();
    if (play && camera) {
        CKibBoard* shown = play->GetDisplayBoard();
        for (int lane = 0; lane < kLanes; ++lane) {
            const CTorvelVector2 end = shown->GetLane(lane)->GetTower(0)->m_position;
            l.ends[lane] = ToPoint(camera->BoardToScreen(end));
            l.otherEnds[lane] =
                ToPoint(camera->BoardToScreen(shown->GetLane(lane)->GetTower(1)->m_position));
            CKibUnitSelector* s = play->PickTower(l.ends[lane].x, l.ends[lane].y);
            if (!s) continue;
            if (const CKibSelectorEntry* e = s->FindEntry(KIB_ORDER_SMALL_UNIT))
                l.smallUnit[lane] =
                    ToPoint(camera->BoardToScreen(KibAdd(s->m_anchor, e->m_offset)));
            delete s;
        }
        if (CKibButton* exit = play->GetButtons()->FindButton(CKibPlayState::kExitButton))
            l.exit = ToPoint(exit->m_centre);
        // The result picture where it rests once grown: the last tinted picture drawn.
        play->GiveUp();
        step(3.0f);
        for (const RecordedCall& c : app.gc.calls)
            if (c.op == "StretchBlitTinted") l.banner = ToBox(c.rect);
    }
    game.Release();
    g_TouchPoints.Clear();
    KibSetClockSource(nullptr);
    return l;
}

// The ribbon across the middle of the result picture, drawn whole whatever the row.
Box Ribbon(const Box& b)
{
    const int bw = b.x1 - b.x0, bh = b.y1 - b.y0;
    return {b.x0 + bw / 4, b.y0 + bh * 2 / 5, b.x1 - bw / 4, b.y1 - bh * 2 / 5};
}

// One help box as the build's packs lay it out: where its OK button sits (or its exit
// button on the last box), where its text goes, and when in the demonstration it opens.
struct HelpBox {
    Point ok, exit;
    Box text;
    int time = 0;
};

// What the game draws in software from the build's packs: the mean colour of the result
// ribbon for each result (win, lose, tie for the player's side) and the help's boxes.
struct Pictures {
    double ribbon[3][3] = {};
    std::vector<HelpBox> help;
};

struct SoftwareGame {
    SoftwareGame()
    {
        KibSetClockSource(&clock);
        g_TouchPoints.Clear();
        TorvelSurfaceDesc desc{kWidth, kHeight, 0, 6, 0, 4};
        screen.Create(&host, &desc);
        app.UseRealPacksAndTexts(std::string(THORNET_BINARY_DIR) + "/bin", &screen);
        game.Init(&app);
        game.LoadResources();
        Run(1.5f, false);
    }
    ~SoftwareGame()
    {
        game.Release();
        screen.Destroy();
        g_TouchPoints.Clear();
        KibSetClockSource(nullptr);
    }
    void Run(float seconds, bool render)
    {
        for (float t = 0; t < seconds; t += 0.016f) {
            clock.Step(16);
            game.Update(0.016f);
        }
        if (render) game.Render();
    }
    Shot Screen() const
    {
        Shot shot;
        shot.w = kWidth;
        shot.h = kHeight;
        shot.px.resize(size_t(kWidth * kHeight));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                shot.px[size_t(y * kWidth + x)] =
                    const_cast<CTorvelSurface&>(screen).GetPixel(x, y) & 0xFFFFFF;
        return shot;
    }
    CKibSteppedClock clock{1000};
    FakeGraphicsHost host;
    CTorvelSurface screen;
    CKibFakeApplication app;
    CGameState game;
};

Pictures ReadPictures(const Layout& l)
{
    Pictures p;
    SoftwareGame g;
    // Win, lose and tie for side 0, the side of a match against the computer.
    const int results[3] = {KIB_RESULT_SIDE0, KIB_RESULT_SIDE1, KIB_RESULT_TIE};
    for (int r = 0; r < 3; ++r) {
        g.game.DeleteAllStates();
        auto* menu = static_cast<CKibMainMenuState*>(g.game.CreateState(KIB_STATE_MAIN_MENU));
        menu->OnButtonClicked(menu->GetButtons()->FindButton(KIB_MENU_EASY));
        g.Run(0.1f, false);
        CKibPlayState* play = g.game.GetPlayScreen();
        if (!play) return p;
        g.Run(5.0f, false);
        CKibBoard* board = play->GetSimulator()->GetBoard();
        board->m_gameOver = 1;
        board->m_result = results[r];
        g.Run(3.0f, true);
        g.Screen().Mean(Ribbon(l.banner), p.ribbon[r]);
    }
    g.game.DeleteAllStates();
    auto* help = static_cast<CKibHelpState*>(g.game.CreateState(KIB_STATE_HELP));
    const auto centre = [&](int id) {
        CKibButton* b = help->GetButtons()->FindButton(id);
        return b ? ToPoint(b->m_centre) : Point{-1, -1};
    };
    for (int frames = 0; frames < 60 * 120 && help; ++frames) {
        g.Run(0.016f, false);
        if (!(help->m_paused && help->GetMainBox() && help->GetMainBox()->m_shown)) continue;
        HelpBox box;
        box.ok = centre(KIB_HELP_BUTTON_OK);
        box.exit = centre(KIB_HELP_BUTTON_EXIT);
        box.text = ToBox(help->GetMainBox()->m_textRect);
        box.time = help->GetStep(help->m_currentStep)->m_time;
        p.help.push_back(box);
        CKibButton* ok = help->GetButtons()->FindButton(KIB_HELP_BUTTON_OK);
        if (!ok || !ok->m_enabled) break;
        help->Press(KIB_HELP_BUTTON_OK);
    }
    return p;
}

// The result a ribbon shows: the row whose colour is nearest; 0 win, 1 lose, 2 tie.
int BannerRow(const Pictures& p, const Shot& s, const Box& banner)
{
    double m[3];
    s.Mean(Ribbon(banner), m);
    int best = 0;
    double bestDistance = 1e9;
    for (int r = 0; r < 3; ++r) {
        double d = 0;
        for (int c = 0; c < 3; ++c) d += (m[c] - p.ribbon[r][c]) * (m[c] - p.ribbon[r][c]);
        if (d < bestDistance) bestDistance = d, best = r;
    }
    return best;
}

// The brightness of a box: a free lane end is drawn greyed by its side's base health, so
// that it goes black once the base has none left.
double Brightness(const Shot& s, const Box& b)
{
    double m[3];
    s.Mean(b, m);
    return (m[0] + m[1] + m[2]) / 3.0;
}

Box EndBox(Point p) { return ThornetBoxAround(p, 6); }

// A lane end stands there, uncovered: silver, greyed or black, not the green of the
// background nor the colour of a unit over it.
bool EndGrey(const Shot& s, Point p)
{
    constexpr double kGreyish = 12;
    double m[3];
    s.Mean(EndBox(p), m);
    return std::max({m[0], m[1], m[2]}) - std::min({m[0], m[1], m[2]}) < kGreyish;
}

int GreyEnds(const Shot& s, const Layout& l)
{
    int grey = 0;
    for (int lane = 0; lane < kLanes; ++lane)
        grey += EndGrey(s, l.ends[lane]) + EndGrey(s, l.otherEnds[lane]);
    return grey;
}

// The lane ends are where the board shows them at its neutral zoom (the view widens once
// the match is over).
bool EndsShown(const Shot& s, const Layout& l) { return GreyEnds(s, l) >= 2 * kLanes - 2; }

// A match has begun: the lane ends are shown, this player's whole (not greyed).
bool MatchShown(const Shot& s, const Layout& l)
{
    constexpr double kWhole = 120;
    double own = 0;
    for (const Point p : l.ends) own += Brightness(s, EndBox(p)) / kLanes;
    return EndsShown(s, l) && own > kWhole;
}

std::string Home() { return ThornetScratch() + "/home"; }

// The executable in a folder of its own with a loopback lobby of its own, as a person
// finds it after scripts/play.sh: started, logged in as a guest, then touched.
class Player : public CThornetWindowDriver {
public:
    // Starts the executable with no sound device; false when the lobby does not come up.
    bool Start(const std::string& logName = "thornet.log", const std::string& program = "")
    {
        Launch launch;
        if (program.empty()) {
            const int port = m_lobby.Start(ThornetScratch() + "/lobby.log");
            if (port <= 0) return false;
            launch.program = ThornetPrepareFolder(ThornetScratch() + "/exe", port, kWidth, kHeight);
        } else {
            launch.program = program;
        }
        launch.log = ThornetScratch() + "/" + logName;
        launch.home = Home();
        return CThornetWindowDriver::Start(launch);
    }
    // One of two instances on one machine: a folder, a HOME and a /tmp of its own.
    bool StartWith(const std::string& program, const std::string& home, const std::string& log)
    {
        Launch launch;
        launch.program = program;
        launch.log = ThornetScratch() + "/" + log;
        launch.home = home;
        launch.privateTmp = true;
        return CThornetWindowDriver::Start(launch);
    }
    CThornetLobby& Lobby() { return m_lobby; }

private:
    CThornetLobby m_lobby;
};

// Starts a player's Thornet, retrying while Thornets of other tests hold the lock; false
// when they kept it the whole time.
bool StartFirst(Player& player, const std::string& log)
{
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (!WaitForThornetLock(120)) continue;
        if (!player.Start(log)) return false;
        if (player.FindWindow(30s)) return true;
        player.Stop();
    }
    return false;
}

// The first start's language page: two points of its Continue button, beside its label.
const Box kContinueBox = ThornetLayoutBox(
    "menu_root.xml", "startup_language_chooser/language_continue", kWidth, kHeight);
const Point kContinue{kContinueBox.x0 + (kContinueBox.x1 - kContinueBox.x0) / 8,
                      (kContinueBox.y0 * 3 + kContinueBox.y1) / 4};
const Point kContinueLow{kContinue.x, (kContinueBox.y0 + kContinueBox.y1 * 3) / 4};

// The language page's blue Continue button: a first start asks for the language first.
bool LanguagePageShown(const Shot& s)
{
    for (Point p : {kContinue, kContinueLow}) {
        double m[3];
        s.Mean(ThornetBoxAround(p, 3), m);
        if (m[2] < 140 || m[2] < m[0] + 60) return false;
    }
    return true;
}

// The guest button's green: the login page is up.
bool GuestButtonShown(const Shot& s)
{
    const uint32_t c = s.At(kGuest);
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return g > 120 && g > r + 40 && g > b + 40;
}

// A page of the platform's layout, where a person touches it on the window.
Point At(const char* path) { return ThornetLayoutCentre("menu_root.xml", path, kWidth, kHeight); }

// Taps and waits until the screen shows another page and its slide has ended; false when
// nothing changed.
bool TapToPage(Player& player, Point tap, const std::string& file = "")
{
    constexpr double kPageChange = 0.03, kStill = 0.002;
    const Shot before = player.Take();
    player.Tap(tap);
    player.Until("", 15s,
                 [&](const Shot& s) { return ThornetChanged(before, s, s.All()) > kPageChange; });
    if (!player.Passed()) return false;
    Shot previous = player.Take();
    for (int i = 0; i < 15; ++i) {
        std::this_thread::sleep_for(200ms);
        const Shot now = player.Take();
        const bool still = ThornetChanged(previous, now, now.All()) < kStill;
        previous = now;
        if (still) break;
    }
    if (!file.empty()) player.Save(previous, file);
    return true;
}

// From the login page, an account of the given name made through the platform's pages: the
// name, the terms, an e-mail address and a password; the thank-you page closed.
bool MakeAccount(Player& player, const std::string& name, const std::string& n)
{
    const Point nameField = At("loginscreen_playername/input_playername");
    const Point agree = At("loginscreen_confirm/button_agree");
    const Point byEmail = At("loginscreen_confirm/button_email");
    const Point email = At("loginscreen_email/input_email");
    const Point password = At("loginscreen_email/input_password");
    const Point thanks = At("loginscreen_thank/thank_close");
    if (!TapToPage(player, At("loginscreen_root/register_button")))
        return ADD_FAILURE() << "no page for the player name", false;
    player.Tap(nameField);
    player.Type(name);
    std::this_thread::sleep_for(500ms);
    player.Save(player.Take(), n + "2_account_name.png");
    if (!TapToPage(player, At("loginscreen_playername/playername_next")))
        return ADD_FAILURE() << "no page of the terms", false;
    player.Tap(agree);
    std::this_thread::sleep_for(300ms);
    if (!TapToPage(player, byEmail, n + "2_account_email.png"))
        return ADD_FAILURE() << "no page for the e-mail address", false;
    player.Tap(email);
    player.Type(name + "@example.org");
    player.Tap(password);
    player.Type("pass1234");
    if (!TapToPage(player, At("loginscreen_email/email_create"), n + "2_account_thanks.png"))
        return ADD_FAILURE() << "no thank-you page after making the account", false;
    player.Tap(thanks);
    return true;
}

// The Quor button's blue and white over the game, shown once a login has ended.
bool QuorButtonShown(const Shot& s)
{
    const Box b = ThornetLayoutBox("menu_root.xml", "quor_button_root/quor_button");
    const int inset = (b.x1 - b.x0) / 4;
    double m[3];
    s.Mean({b.x0 + inset, b.y0 + inset, b.x1 - inset, b.y1 - inset}, m);
    return m[2] > 150 && m[2] > m[0] + 40;
}

// From the intro through the guest login (or an account made on the way) to the game's menu,
// screenshots named with the prefix; the menu's screenshot, empty when a step failed (the
// failure is recorded).
Shot ReachMenu(Player& player, const Layout& l, const std::string& n, Shot* intro = nullptr,
               const std::string& account = "")
{
    const Shot first =
        player.Until(n + "1_intro.png", 10s, [](const Shot& s) { return s.Colours(s.All()) > 8; });
    EXPECT_TRUE(player.Passed()) << "the intro is blank";
    if (intro) *intro = first;
    // The platform's login page over the game, with the guest button the lobby allows;
    // a guest login closes it over the game's menu. A first start asks for the language
    // first: Continue keeps English.
    const Shot chooser = player.Until(n + "2_language.png", 30s, [](const Shot& s) {
        return LanguagePageShown(s) || GuestButtonShown(s);
    });
    if (player.Passed() && LanguagePageShown(chooser)) {
        std::this_thread::sleep_for(500ms);
        player.Tap(kContinue);
    }
    player.Until(n + "2_login.png", 30s, GuestButtonShown);
    if (!player.Passed()) {
        ADD_FAILURE() << "no login page\n" << player.Log();
        return {};
    }
    std::this_thread::sleep_for(500ms);
    const Shot login = player.Take();
    if (account.empty())
        player.Tap(kGuest);
    else if (!MakeAccount(player, account, n))
        return {};
    // The menu: many colours where the play button sits, unlike the intro there; no page's
    // panel where the login page had its own, and the Quor button of a player logged in.
    const Box playBox = ThornetBoxAround(l.play, 40);
    const Box panel = ThornetLayoutBox("menu_root.xml", "loginscreen_root/login_panel");
    const Shot menu = player.Until(n + "2_menu.png", 30s, [&](const Shot& s) {
        return ThornetChanged(first, s, playBox) > 0.3 && s.Colours(playBox) > 20 &&
               ThornetChanged(login, s, panel) > 0.5 && QuorButtonShown(s);
    });
    if (!player.Passed()) {
        ADD_FAILURE() << "no menu\n" << player.Log();
        return {};
    }
    // The welcome toast covers the bottom of the screen, and takes taps there, for 6 s.
    std::this_thread::sleep_for(7s);
    return menu;
}

// The menu's play button where it was, whatever its size while it grows and bobs.
bool MenuBack(const Shot& from, const Shot& s, const Layout& l)
{
    return ThornetChanged(from, s, ThornetBoxAround(l.play, 15)) > 0.3 &&
           s.Colours(ThornetBoxAround(l.play, 40)) > 20;
}

// The menu's exit leaves the game for the platform's page; the process runs on.
void LeaveGame(Player& player, const Shot& menu, const Layout& l, const std::string& n)
{
    std::this_thread::sleep_for(1s);
    player.Tap(l.corner);
    player.Until(n + "9_left_the_game.png", 15s, [&](const Shot& s) {
        return ThornetChanged(menu, s, ThornetBoxAround(l.play, 40)) > 0.3;
    });
    EXPECT_TRUE(player.Passed()) << "the exit button did not leave the game";
    EXPECT_TRUE(player.Running()) << player.Log();
    player.Stop();
}

// From the menu's first page through play, single play and a difficulty to the match's
// countdown; the countdown's screenshot, empty when a page did not come.
Shot OpenMatch(Player& player, const Layout& l, int level, const std::string& n)
{
    const Shot page0 = player.Take();
    player.Tap(l.play);
    player.Until(n + "3_modes.png", 10s, [&](const Shot& s) {
        return ThornetChanged(page0, s, ThornetBoxAround(l.single, 30)) > 0.2;
    });
    if (!player.Passed()) return ADD_FAILURE() << "no page of play modes", Shot{};
    std::this_thread::sleep_for(800ms);
    const Shot modes = player.Take();
    player.Tap(l.single);
    const Point at = l.levels[level];
    player.Until(n + "4_levels.png", 10s, [&](const Shot& s) {
        return ThornetChanged(modes, s, ThornetBoxAround(at, 25)) > 0.2;
    });
    if (!player.Passed()) return ADD_FAILURE() << "no page of difficulties", Shot{};
    std::this_thread::sleep_for(800ms);
    const Shot levels = player.Take();
    player.Tap(at);
    // The board and its countdown replace the menu.
    const Shot board = player.Until(n + "5_countdown.png", 10s, [&](const Shot& s) {
        return ThornetChanged(levels, s, s.All()) > 0.1;
    });
    if (!player.Passed()) return ADD_FAILURE() << "the match did not start", Shot{};
    return board;
}

// What a match ordered by taps came to, as the screen showed it.
struct MatchEnd {
    bool result = false;          // the result picture held
    Shot shown;                   // the screen with it
    Shot start;                   // the board as the match began, every base whole
    std::vector<Shot> lastBoards; // the last screens before it that show the lane ends
};

// In the last seconds the loser's ends may be crowded by attackers and the winner's lit by
// theirs, so a board counts with one side's ends hidden; the view widened at the end, or
// the result picture, leaves hardly one end in place.
void KeepBoard(MatchEnd& end, const Shot& board, const Layout& l)
{
    if (board.Empty() || GreyEnds(board, l) < kLanes - 1) return;
    end.lastBoards.push_back(board);
    if (end.lastBoards.size() > kLastBoards) end.lastBoards.erase(end.lastBoards.begin());
}

// Each player orders a small unit in every lane in turn (a player with every n at every
// n-th round only) until the result picture holds on every screen; the boards are those
// the players saw when their match began.
std::vector<MatchEnd> PlayByTaps(const std::vector<Player*>& players, const Layout& l,
                                 const std::vector<Shot>& boards,
                                 const std::vector<std::string>& names,
                                 const std::vector<int>& every = {1, 1})
{
    std::vector<MatchEnd> ends(players.size());
    const auto start = std::chrono::steady_clock::now();
    const Box ribbon = Ribbon(l.banner);
    bool saved = false;
    for (size_t i = 0; i < players.size(); ++i) ends[i].start = players[i]->Take();
    const auto done = [&] {
        for (size_t i = 0; i < players.size(); ++i)
            if (!ends[i].result && players[i]->Running()) return false;
        return true;
    };
    for (int round = 0; !done() && std::chrono::steady_clock::now() - start < kMatchLimit;
         ++round) {
        const int lane = round % kLanes;
        for (size_t i = 0; i < players.size(); ++i) {
            if (ends[i].result || round % every[i] != 0) continue;
            players[i]->Tap(l.ends[lane]);
            std::this_thread::sleep_for(150ms);
            players[i]->Tap(l.smallUnit[lane]);
        }
        // A board between the orders too: the loser's black ends last three seconds, which a
        // loaded machine's few rounds may miss.
        std::this_thread::sleep_for(200ms);
        for (size_t i = 0; i < players.size(); ++i)
            if (!ends[i].result) KeepBoard(ends[i], players[i]->Take(), l);
        std::this_thread::sleep_for(200ms);
        const bool saveNow = !saved && std::chrono::steady_clock::now() - start > 30s;
        for (size_t i = 0; i < players.size(); ++i) {
            MatchEnd& end = ends[i];
            if (end.result) continue;
            const Shot now = players[i]->Take();
            if (saveNow) {
                players[i]->Save(now, names[i] + "6_match.png");
                EXPECT_GT(now.Colours(now.All()), 30) << "the match looks blank";
                saved = true;
            }
            const auto keep = [&](const Shot& board) { KeepBoard(end, board, l); };
            // The picture covers the middle of the board and stays there, unlike units that
            // pass through it.
            if (ThornetChanged(boards[i], now, ribbon) > 0.5) {
                // It grows for a second, then rests until the player leaves (online, the room
                // chat covers it after five seconds). A crowd of units in the middle looks
                // like it at first; the boards seen meanwhile may be the last ones, when the
                // losing side's ends stand black.
                Shot previous = now;
                keep(now);
                for (int k = 0; k < 10 && !end.result; ++k) {
                    std::this_thread::sleep_for(300ms);
                    const Shot later = players[i]->Take();
                    end.result = ThornetChanged(previous, later, ribbon) < 0.1 &&
                                 ThornetChanged(boards[i], later, ribbon) > 0.5;
                    if (end.result)
                        end.shown = later;
                    else
                        keep(later);
                    previous = later;
                }
            } else {
                keep(now);
            }
        }
    }
    for (size_t i = 0; i < players.size(); ++i) {
        if (ends[i].shown.Empty()) ends[i].shown = players[i]->Take();
        players[i]->Save(ends[i].shown, names[i] + "7_result.png");
        if (!ends[i].lastBoards.empty())
            players[i]->Save(ends[i].lastBoards.back(), names[i] + "7_last_board.png");
    }
    return ends;
}

// The result the lane ends showed in the last seconds before the end: a base that stood at
// no health for three seconds lost, and the free ends of its side went black; 0 win, 1 lose,
// 2 tie for this player, -1 when neither side's ends went dark.
int BoardResult(const MatchEnd& end, const Layout& l, double darkest[2])
{
    darkest[0] = darkest[1] = 1.0;
    for (const Shot& s : end.lastBoards)
        for (int lane = 0; lane < kLanes; ++lane) {
            const Point at[2] = {l.ends[lane], l.otherEnds[lane]};
            for (int side = 0; side < 2; ++side) {
                // A unit over an end tells nothing of its base's health.
                if (!EndGrey(s, at[side])) continue;
                const double whole = std::max(1.0, Brightness(end.start, EndBox(at[side])));
                darkest[side] = std::min(darkest[side], Brightness(s, EndBox(at[side])) / whole);
            }
        }
    // A base only loses health, and its free ends are as grey as its health is whole. Near
    // no health: on a loaded machine the last screens kept before the picture may come while
    // the ends still darken; a side that stood its ground stays far brighter.
    constexpr double kNoHealth = 0.4;
    // A side that lost some ends may come below that too; a tie darkens both sides alike.
    constexpr double kTieSpread = 0.15;
    // Screens far apart may miss the loser's last seconds but still show it the darker by
    // far, where units passing over an end dim it less.
    constexpr double kDarkened = 0.6;
    constexpr double kFarDarker = 0.2;
    const double spread = darkest[0] - darkest[1];
    bool ownDown = darkest[0] < kNoHealth, otherDown = darkest[1] < kNoHealth;
    if (ownDown && otherDown && std::abs(spread) >= kTieSpread) {
        ownDown = spread < 0;
        otherDown = !ownDown;
    } else if (!ownDown && !otherDown && std::min(darkest[0], darkest[1]) < kDarkened &&
               std::abs(spread) >= kFarDarker) {
        ownDown = spread < 0;
        otherDown = !ownDown;
    }
    if (ownDown && otherDown) return 2;
    if (otherDown) return 0;
    if (ownDown) return 1;
    return -1;
}

// The preference store as the test reads it: version, count, then records of a UTF-16 name,
// a type and an int (types 0, 1, 3) or a UTF-16 string (type 2), all little-endian.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

struct StatsFile {
    std::map<std::string, int> ints;
    bool whole = false; // every record the count names was read to the file's end
};

StatsFile ReadStats(const std::string& path)
{
    const std::vector<uint8_t> b = ReadBytes(path);
    StatsFile file;
    std::map<std::string, int>& out = file.ints;
    size_t at = 0;
    const auto i32 = [&](int32_t& v) {
        if (at + 4 > b.size()) return false;
        v = int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
        at += 4;
        return true;
    };
    const auto text = [&](std::string& s) {
        int32_t n = 0;
        if (!i32(n) || n < 0 || size_t(n) * 2 > b.size() - at) return false;
        for (int i = 0; i < n; ++i) s += char(b[at + 2 * size_t(i)]);
        at += size_t(n) * 2;
        return true;
    };
    int32_t version = 0, count = 0;
    if (!i32(version) || version != 1 || !i32(count)) return file;
    int32_t r = 0;
    for (; r < count; ++r) {
        std::string name, value;
        int32_t number = 0;
        if (!text(name) || at + 2 > b.size()) break;
        const int type = b[at] | b[at + 1] << 8;
        at += 2;
        if (type == 2 ? !text(value) : !i32(number)) break;
        if (type != 2) out[name] = number;
    }
    file.whole = r == count && at == b.size();
    return file;
}

bool StatsFileIsWhole(const std::string& path) { return ReadStats(path).whole; }

// One record more in the count and, after the whole ones, a name of an impossible length: a
// file cut or damaged after its good records.
void DamageLastRecord(const std::string& path)
{
    std::vector<uint8_t> b = ReadBytes(path);
    ASSERT_GE(b.size(), 8u);
    b[4] = uint8_t(b[4] + 1);
    for (uint8_t v : {0xFF, 0xFF, 0xFF, 0x7F}) b.push_back(v);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Starts the executable, retrying while Thornets of other tests hold the lock; the test
// skips when they kept it.
#define START_OR_SKIP(player, log)                                                                 \
    do {                                                                                           \
        ASSERT_TRUE((player).HasDisplay());                                                        \
        if (!StartFirst((player), (log))) {                                                        \
            if (ThornetLockHolder()) GTEST_SKIP() << "other Thornets kept the lock";               \
            FAIL() << "no game window\n" << (player).Log();                                        \
        }                                                                                          \
    } while (0)

TEST(ThornetPlayThrough, EachDifficultyInTurnAMatchByTapsToItsResultAndBackToTheMenu)
{
    const Layout l = ReadLayout();
    ASSERT_GT(l.banner.x1, l.banner.x0) << "the play screen drew no result picture";
    ASSERT_GT(l.exit.x, 0);
    ASSERT_GT(kGuest.x, 0) << "no guest button in the page layout";
    const Pictures pictures = ReadPictures(l);
    std::remove((Home() + "/.Thornet/stats.dat").c_str());

    const std::string statsPath = Home() + "/.Thornet/stats.dat";
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        if (launch == 2) {
            ASSERT_NO_FATAL_FAILURE(DamageLastRecord(statsPath));
        }
        Player player;
        START_OR_SKIP(player, "thornet.log");
        const std::string n = std::to_string(launch) + "_";
        const Shot menu = ReachMenu(player, l, n);
        ASSERT_FALSE(menu.Empty());
        // The second launch only comes and leaves through the exit button.
        for (int level = 0; launch == 1 && level < kLevels; ++level) {
            SCOPED_TRACE(kLevelNames[level]);
            const std::string m = n + kLevelNames[level] + "_";
            const Shot board = OpenMatch(player, l, level, m);
            ASSERT_FALSE(board.Empty());
            ASSERT_TRUE(player.Running()) << player.Log();
            std::this_thread::sleep_for(4500ms);
            const MatchEnd end = PlayByTaps({&player}, l, {board}, {m})[0];
            ASSERT_TRUE(end.result)
                << "no result picture within the time; running " << player.Running() << "\n"
                << player.Log();
            // The picture shown is the one of the result the board came to.
            const int shown = BannerRow(pictures, end.shown, l.banner);
            ASSERT_FALSE(end.lastBoards.empty()) << "no screen of the board before the end";
            double darkest[2];
            EXPECT_EQ(shown, BoardResult(end, l, darkest))
                << "banner row " << shown << "; darkest lane ends: own " << darkest[0] << ", other "
                << darkest[1];
            std::printf("%s: banner row %d (0 win, 1 lose, 2 tie), darkest ends %.2f, %.2f\n",
                        kLevelNames[level], shown, darkest[0], darkest[1]);
            // Back to the menu through the play screen's exit button.
            player.Tap(l.exit);
            player.Until(m + "8_menu_again.png", 15s,
                         [&](const Shot& s) { return MenuBack(end.shown, s, l); });
            ASSERT_TRUE(player.Passed()) << "the menu did not come back after the match";
            std::this_thread::sleep_for(1s);
        }
        LeaveGame(player, menu, l, n);
        const std::string log = player.Log();
        size_t silent = 0;
        for (size_t at = log.find("playing silent"); at != std::string::npos;
             at = log.find("playing silent", at + 1))
            ++silent;
        EXPECT_EQ(silent, 1u) << "the missing sound device is said once\n" << log;
    }
    // The second start read the count before the damage, set the damaged file aside and
    // saved a whole one.
    const std::map<std::string, int> stats = ReadStats(statsPath).ints;
    ASSERT_TRUE(stats.count("__Quor_TimesLaunched")) << "no launch count in stats.dat";
    EXPECT_EQ(stats.at("__Quor_TimesLaunched"), 2);
    EXPECT_TRUE(std::filesystem::exists(statsPath + ".bad"));
    EXPECT_TRUE(StatsFileIsWhole(statsPath));
}

TEST(ThornetPlayThrough, TheHelpRunThroughByTouchesKeepsHowFarItWasRead)
{
    const Layout l = ReadLayout();
    const Pictures pictures = ReadPictures(l);
    ASSERT_EQ(pictures.help.size(), 21u) << "the help's boxes as the packs lay them out";
    const std::string statsPath = Home() + "/.Thornet/stats.dat";
    std::remove(statsPath.c_str());
    Player player;
    START_OR_SKIP(player, "help.log");
    const Shot menu = ReachMenu(player, l, "help_");
    ASSERT_FALSE(menu.Empty());
    player.Tap(l.help);
    // The OK button as the first box shows it, once the box has faded in.
    const HelpBox& first = pictures.help[0];
    const Box firstOk = ThornetBoxAround(first.ok, 8);
    player.Until("help_0_box.png", 15s, [&](const Shot& s) {
        return ThornetChanged(menu, s, firstOk) > 0.5 && s.Colours(first.text) > 8;
    });
    ASSERT_TRUE(player.Passed()) << "no help box";
    std::this_thread::sleep_for(600ms);
    const Shot box0 = player.Take();
    player.Save(box0, "help_0_box.png");
    EXPECT_GT(box0.Colours(first.text), 8) << "the box shows no text";
    double okLook[3];
    box0.Mean(firstOk, okLook);
    const auto okShown = [&](const Shot& s, Point at) {
        double m[3];
        s.Mean(ThornetBoxAround(at, 8), m);
        double d = 0;
        for (int c = 0; c < 3; ++c) d += (m[c] - okLook[c]) * (m[c] - okLook[c]);
        return std::sqrt(d) < 25;
    };
    for (size_t k = 0; k + 1 < pictures.help.size(); ++k) {
        SCOPED_TRACE(k);
        player.Tap(pictures.help[k].ok);
        // The box fades, the demonstration runs on to the next one.
        const int wait = pictures.help[k + 1].time - pictures.help[k].time;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, wait)) + 700ms);
        const HelpBox& next = pictures.help[k + 1];
        const Point at = k + 2 < pictures.help.size() ? next.ok : first.ok;
        if (k + 2 < pictures.help.size()) {
            player.Until("", 20s, [&](const Shot& s) { return okShown(s, at); });
            ASSERT_TRUE(player.Passed()) << "box " << k + 1 << " did not come";
            std::this_thread::sleep_for(400ms);
        } else {
            // The last box offers only previous and exit.
            player.Until("help_1_last_box.png", 20s,
                         [&](const Shot& s) { return s.Colours(next.text) > 8; });
            ASSERT_TRUE(player.Passed()) << "the last box did not come";
            std::this_thread::sleep_for(600ms);
        }
    }
    const Shot last = player.Take();
    player.Tap(pictures.help.back().exit);
    player.Until("help_2_menu_again.png", 15s, [&](const Shot& s) { return MenuBack(last, s, l); });
    EXPECT_TRUE(player.Passed()) << "the help did not return to the menu";
    LeaveGame(player, menu, l, "help_");
    const std::map<std::string, int> stats = ReadStats(statsPath).ints;
    ASSERT_TRUE(stats.count("help_progress")) << "no help progress in stats.dat";
    EXPECT_EQ(stats.at("help_progress"), 35);
}

// Starts the program, waits for it to begin a save of its preference store (the temporary
// file beside stats.dat appears) and kills it at that moment; false when no save began
// within the time.
bool KillAtSave(Player& player, const std::string& log, const std::string& folder,
                std::chrono::seconds limit)
{
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return false;
    inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MODIFY);
    if (!WaitForThornetLock(120) || !player.Start(log)) {
        close(watch);
        return false;
    }
    bool killed = false;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!killed && std::chrono::steady_clock::now() < end && player.Running()) {
        pollfd p{watch, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        alignas(inotify_event) char buffer[4096];
        const ssize_t got = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got && !killed;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len && std::string(e->name) == "stats.dat.tmp") {
                player.Kill(SIGKILL);
                killed = true;
            }
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    close(watch);
    player.WaitExit(10s);
    return killed;
}

TEST(ThornetPlayThrough, AKillWhileStatsDatIsSavedLeavesTheEarlierDataWhole)
{
    namespace fs = std::filesystem;
    const std::string folder = Home() + "/.Thornet";
    const std::string statsPath = folder + "/stats.dat";
    fs::remove_all(folder);
    // A whole start first, for data to lose.
    {
        Player player;
        START_OR_SKIP(player, "save-0.log");
        std::this_thread::sleep_for(3s);
        player.Stop();
    }
    ASSERT_TRUE(StatsFileIsWhole(statsPath)) << "no whole stats.dat after a start";
    std::vector<uint8_t> earlier = ReadBytes(statsPath);
    int launches = ReadStats(statsPath).ints["__Quor_TimesLaunched"];
    ASSERT_EQ(launches, 1);
    constexpr int kKills = 3;
    for (int k = 1; k <= kKills; ++k) {
        SCOPED_TRACE(k);
        Player player;
        ASSERT_TRUE(KillAtSave(player, "save-" + std::to_string(k) + ".log", folder, 30s))
            << "no save began\n"
            << player.Log();
        // The file is the earlier one, or the new one whole when the save ended before the
        // kill landed; never a part of either, and nothing is set aside as damaged.
        const std::vector<uint8_t> now = ReadBytes(statsPath);
        const StatsFile stats = ReadStats(statsPath);
        ASSERT_TRUE(stats.whole) << "stats.dat was left cut";
        EXPECT_FALSE(fs::exists(statsPath + ".bad"));
        std::printf("kill %d: stats.dat %s\n", k,
                    now == earlier ? "as before the start" : "saved whole before the kill");
        if (now != earlier) {
            EXPECT_EQ(stats.ints.at("__Quor_TimesLaunched"), launches + 1);
            earlier = now;
            launches += 1;
        }
    }
    // The next start reads what the kills left and counts on from it.
    Player player;
    START_OR_SKIP(player, "save-last.log");
    std::this_thread::sleep_for(3s);
    player.Stop();
    const StatsFile stats = ReadStats(statsPath);
    ASSERT_TRUE(stats.whole);
    EXPECT_EQ(stats.ints.at("__Quor_TimesLaunched"), launches + 1);
    EXPECT_FALSE(fs::exists(statsPath + ".bad"));
}

// The platform's page that says the connection is gone, with its button to try again.
struct DropPage {
    Point tryAgain = ThornetLayoutCentre("menu_root.xml", "button_tryagain", kWidth, kHeight);
    Point title = ThornetLayoutCentre("menu_root.xml", "loginerror_title", kWidth, kHeight);

    // The try-again button and a title of text where the game was.
    bool Shown(const Shot& s, const Shot& before) const
    {
        return ThornetChanged(before, s, ThornetBoxAround(tryAgain, 10)) > 0.5 &&
               s.Colours(ThornetBoxAround(title, 60)) > 6;
    }
};

// A toast once it has slid up from the bottom edge by its height: where a person touches
// it, and the icon of its kind.
struct Toast {
    Point centre;
    Box icon;
};

Toast ToastShown(const char* icon)
{
    const Box bar = ThornetLayoutBox("toast-root.xml", "toast_hitarea", kWidth, kHeight);
    const int up = bar.y1 - bar.y0;
    Box b = ThornetLayoutBox("toast-root.xml", (std::string("toast_hitarea/") + icon).c_str(),
                             kWidth, kHeight);
    b.y0 -= up;
    b.y1 -= up;
    return {{(bar.x0 + bar.x1) / 2, bar.y0 - up / 2}, b};
}

// Two instances on one machine meet on one loopback lobby: each with its own folder, HOME
// and /tmp (the single-instance lock is machine-wide), side by side on the display.
struct OnlinePair {
    CThornetLobby lobby;
    Player a, b;
    int port = 0;

    // Both started and logged in as guests (A with an account made on the way when one is
    // named), at the game's menu; false (with the failure recorded) when a step did not come.
    bool Start(const Layout& l, Shot menus[2], const std::string& name,
               const std::string& accountA = "")
    {
        port = lobby.Start(ThornetScratch() + "/" + name + "-lobby.log");
        if (port <= 0) return ADD_FAILURE() << "no lobby", false;
        // The pointer moving between the windows must not tell either that it lost the focus:
        // the engine stops frames then.
        a.FixFocusOnRoot();
        Player* players[2] = {&a, &b};
        for (int i = 0; i < 2; ++i) {
            const std::string side(1, char('a' + i));
            const std::string exe =
                ThornetPrepareFolder(ThornetScratch() + "/exe-" + side, port, kWidth, kHeight);
            const std::string home = ThornetScratch() + "/home-" + side;
            std::filesystem::remove_all(home);
            if (!players[i]->StartWith(exe, home, name + "-" + side + ".log"))
                return ADD_FAILURE() << "no start", false;
            if (!players[i]->FindWindow(30s))
                return ADD_FAILURE() << "no window\n" << players[i]->Log(), false;
            players[i]->MoveWindow(i * kWidth, 0);
        }
        for (int i = 0; i < 2; ++i) {
            menus[i] = ReachMenu(*players[i], l, name + "_" + char('a' + i) + "_", nullptr,
                                 i == 0 ? accountA : "");
            if (menus[i].Empty()) return false;
        }
        return true;
    }
    // The match started on both: the boards once the countdown has ended; false (with the
    // failure recorded) when it did not start.
    bool BothInMatch(const Layout& l, Shot boards[2], const std::string& name)
    {
        Player* both[2] = {&a, &b};
        for (int i = 0; i < 2; ++i) {
            both[i]->Until(name + "_" + char('a' + i) + "_5_countdown.png", 30s,
                           [&](const Shot& s) { return MatchShown(s, l); });
            if (!both[i]->Passed())
                return ADD_FAILURE() << "the match did not start\n" << lobby.Log(), false;
        }
        // The countdown's last number gone from the middle.
        std::this_thread::sleep_for(4500ms);
        for (int i = 0; i < 2; ++i) boards[i] = both[i]->Take();
        return true;
    }
    // A opens the platform's pages by the Quor button, the players page from the start page,
    // and challenges the one other player in the global list; B opens the challenge from its
    // toast and accepts; the match starts on both: the boards at the end of the countdown.
    bool Challenge(const Layout& l, Shot boards[2], const std::string& name)
    {
        const std::string na = name + "_a_", nb = name + "_b_";
        const Point players = At("startscreen_root/startscreen_players");
        if (!TapToPage(a, At("quor_button_root/quor_button"), na + "3_start_page.png"))
            return ADD_FAILURE() << "no start page from the Quor button", false;
        // The first row under the list's group header, where B's item is closed.
        const Box header =
            ThornetLayoutBox("menu_root.xml", "players_root/playerlist_global/group_template");
        const float spacing = ThornetLayoutValue("menu_root.xml", "players_root/playerlist_global",
                                                 "item-spacing", "$vertical");
        const int rowTop = (header.y1 - header.y0) + int(std::lround(spacing * kHeight));
        Point challenge = At("players_root/playerlist_global/challenge_button");
        challenge.y += rowTop;
        const Shot before = a.Take();
        a.Tap(players);
        // B's row shows its challenge button (an online player's).
        a.Until(na + "4_players.png", 20s, [&](const Shot& s) {
            return ThornetChanged(before, s, ThornetBoxAround(challenge, 8)) > 0.5 &&
                   s.Colours(ThornetBoxAround(challenge, 20)) > 4;
        });
        if (!a.Passed()) return ADD_FAILURE() << "no player in the global list", false;
        std::this_thread::sleep_for(1s);
        const Shot list = a.Take();
        a.Save(list, na + "4_players.png");
        const Toast toast = ToastShown("toast_icon_challenge");
        const Shot quiet = b.Take();
        a.Tap(challenge);
        // A waits for the answer on a page with its cancel button.
        const Box cancel = ThornetBoxAround(At("challenge_waiting/waiting_cancel"), 8);
        a.Until(na + "5_waiting.png", 10s,
                [&](const Shot& s) { return ThornetChanged(list, s, cancel) > 0.5; });
        if (!a.Passed()) return ADD_FAILURE() << "no page waiting for the answer", false;
        // B hears of it by a toast that opens the challenge's page.
        b.Until(nb + "3_toast.png", 20s,
                [&](const Shot& s) { return ThornetChanged(quiet, s, toast.icon) > 0.5; });
        if (!b.Passed())
            return ADD_FAILURE() << "no toast of the challenge\n" << lobby.Log(), false;
        std::this_thread::sleep_for(1s);
        const Point accept = At("challenge_received/accept_button");
        if (!TapToPage(b, toast.centre, nb + "4_challenge.png"))
            return ADD_FAILURE() << "no page of the challenge received", false;
        b.Save(b.Take(), nb + "4_challenge.png");
        b.Tap(accept);
        return BothInMatch(l, boards, name);
    }
    // Both ask the lobby for a match from the menu's online play; the lobby pairs them and
    // the match starts on both.
    bool Meet(const Layout& l, Shot boards[2], const std::string& name)
    {
        Player* players[2] = {&a, &b};
        for (int i = 0; i < 2; ++i) {
            const Shot page0 = players[i]->Take();
            players[i]->Tap(l.play);
            players[i]->Until("", 10s, [&](const Shot& s) {
                return ThornetChanged(page0, s, ThornetBoxAround(l.multi, 30)) > 0.2;
            });
            if (!players[i]->Passed()) return ADD_FAILURE() << "no page of play modes", false;
            std::this_thread::sleep_for(800ms);
            players[i]->Tap(l.multi);
            std::this_thread::sleep_for(1500ms);
        }
        return BothInMatch(l, boards, name);
    }
};

// Two instances on one machine each need a /tmp of their own.
#define SKIP_WITHOUT_PRIVATE_TMP()                                                                 \
    do {                                                                                           \
        if (!CThornetWindowDriver::CanIsolateTmp())                                                \
            GTEST_SKIP() << "two instances on one machine need a /tmp each for the "               \
                            "single-instance lock: run as root where unshare -m works";            \
    } while (0)

// Every line of the lobby's output that holds the text.
int CountLines(const std::string& log, const std::string& text)
{
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

// The id of the guest a lobby line names ("guest Guest1001 logged in"), in login order.
std::vector<std::string> Guests(const std::string& log)
{
    std::vector<std::string> ids;
    const std::string key = "guest Guest";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        size_t from = at + key.size(), to = from;
        while (to < log.size() && std::isdigit(static_cast<unsigned char>(log[to]))) ++to;
        ids.push_back(log.substr(from, to - from));
    }
    return ids;
}

// The ids of the challenger and the challenged ("challenge of 7 to 1001"), or empty.
std::vector<std::string> ChallengeIds(const std::string& log)
{
    const std::string key = "challenge of ";
    const size_t at = log.find(key);
    if (at == std::string::npos) return {};
    const size_t to = log.find(" to ", at);
    const size_t end = log.find('\n', to);
    if (to == std::string::npos || end == std::string::npos) return {};
    return {log.substr(at + key.size(), to - at - key.size()), log.substr(to + 4, end - to - 4)};
}

TEST(ThornetPlayThrough, OnlineAChallengeFromThePlayerListIsAcceptedPlayedByTapsAndMirrored)
{
    SKIP_WITHOUT_PRIVATE_TMP();
    const Layout l = ReadLayout();
    const Pictures pictures = ReadPictures(l);
    OnlinePair pair;
    Shot menus[2], boards[2];
    // A guest's pages hold only the login page: A makes an account, which has the start
    // page and its players; B stays a guest.
    ASSERT_TRUE(pair.Start(l, menus, "online", "ayla"));
    ASSERT_TRUE(pair.Challenge(l, boards, "online"));
    const std::vector<MatchEnd> ends = PlayByTaps({&pair.a, &pair.b}, l, {boards[0], boards[1]},
                                                  {"online_a_", "online_b_"}, {1, kSlowerOrders});
    ASSERT_TRUE(ends[0].result && ends[1].result) << "no result picture on both within the time\n"
                                                  << pair.lobby.Log();
    // One wins where the other loses, or both tie.
    const int rowA = BannerRow(pictures, ends[0].shown, l.banner);
    const int rowB = BannerRow(pictures, ends[1].shown, l.banner);
    const int mirrored[3] = {1, 0, 2};
    EXPECT_EQ(rowB, mirrored[rowA]) << "banner rows " << rowA << " and " << rowB;
    std::printf("online: banner rows %d and %d (0 win, 1 lose, 2 tie)\n", rowA, rowB);
    EXPECT_TRUE(pair.a.Running() && pair.b.Running());
    // Each reported its end of the match, and game data went both ways through the lobby.
    std::string log;
    for (int i = 0; i < 300 && CountLines(log = pair.lobby.Log(), "match result from") < 2; ++i)
        std::this_thread::sleep_for(100ms);
    // A challenged B, the one guest.
    const std::vector<std::string> ids = ChallengeIds(log);
    ASSERT_EQ(ids.size(), 2u) << log;
    EXPECT_EQ(Guests(log), std::vector<std::string>{ids[1]}) << log;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(CountLines(log, "match result from player " + ids[i]), 1) << log;
        EXPECT_GT(
            CountLines(log, "game data relayed from player " + ids[i] + " to player " + ids[1 - i]),
            0)
            << log;
    }
    // Both reports name the same ranks, the winner's as the banners showed it.
    if (rowA == 2) return;
    const std::string& winner = ids[rowA == 0 ? 0 : 1];
    const std::string& loser = ids[rowA == 0 ? 1 : 0];
    const std::string ranks = ": player " + winner + " rank 1 player " + loser + " rank 2";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(CountLines(log, "match result from player " + ids[i] + ranks), 1) << log;
}

TEST(ThornetPlayThrough, TheServerDroppingDuringAnOnlineMatchShowsTheDisconnectionAndThenTheMenu)
{
    SKIP_WITHOUT_PRIVATE_TMP();
    const Layout l = ReadLayout();
    OnlinePair pair;
    Shot boards[2];
    Shot menus[2];
    ASSERT_TRUE(pair.Start(l, menus, "drop_online"));
    ASSERT_TRUE(pair.Meet(l, boards, "drop_online"));
    for (int round = 0; round < 6; ++round)
        for (Player* p : {&pair.a, &pair.b}) {
            p->Tap(l.ends[round % kLanes]);
            std::this_thread::sleep_for(150ms);
            p->Tap(l.smallUnit[round % kLanes]);
        }
    const DropPage page;
    Player* players[2] = {&pair.a, &pair.b};
    const Shot playing[2] = {pair.a.Take(), pair.b.Take()};
    pair.lobby.Stop();
    // Both players hear it, and the processes run on.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::string n = std::string("drop_online_") + char('a' + i) + "_";
        players[i]->Until(n + "1_disconnected.png", 40s,
                          [&](const Shot& s) { return page.Shown(s, playing[i]); });
        EXPECT_TRUE(players[i]->Passed()) << "no disconnection text\n" << players[i]->Log();
        EXPECT_TRUE(players[i]->Running()) << players[i]->Log();
    }
    // Once it has slid in, its button takes a tap.
    std::this_thread::sleep_for(1500ms);
    for (int i = 0; i < 2; ++i)
        players[i]->Save(players[i]->Take(),
                         std::string("drop_online_") + char('a' + i) + "_1_disconnected.png");
    // The server back on its port: try again, log in, and the game's menu is there, the
    // match left behind when its connection went.
    ASSERT_GT(pair.lobby.Start(ThornetScratch() + "/drop_online-lobby-again.log", pair.port), 0);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::string n = std::string("drop_online_") + char('a' + i) + "_";
        players[i]->Tap(page.tryAgain);
        players[i]->Until(n + "2_login.png", 20s, GuestButtonShown);
        ASSERT_TRUE(players[i]->Passed()) << "no login page after trying again";
        std::this_thread::sleep_for(500ms);
        players[i]->Tap(kGuest);
        players[i]->Until(n + "3_menu.png", 30s, [&](const Shot& s) {
            return s.Colours(ThornetBoxAround(l.play, 40)) > 20 && !EndsShown(s, l);
        });
        EXPECT_TRUE(players[i]->Passed()) << "no menu after the drop";
        EXPECT_TRUE(players[i]->Running());
    }
}

TEST(ThornetPlayThrough, TheServerDroppingDuringAMatchShowsTheDisconnectionAndPlayGoesOn)
{
    const Layout l = ReadLayout();
    const DropPage page;
    ASSERT_GT(page.tryAgain.x, 0);
    Player player;
    START_OR_SKIP(player, "drop.log");
    const Shot menu = ReachMenu(player, l, "drop_");
    ASSERT_FALSE(menu.Empty());
    const Shot board = OpenMatch(player, l, 0, "drop_");
    ASSERT_FALSE(board.Empty());
    std::this_thread::sleep_for(4500ms);
    for (int lane = 0; lane < kLanes; ++lane) {
        player.Tap(l.ends[lane]);
        std::this_thread::sleep_for(150ms);
        player.Tap(l.smallUnit[lane]);
    }
    const int port = player.Lobby().Port();
    const Shot playing = player.Take();
    player.Lobby().Stop();
    // The platform says so, over the match, with a way to try again; the game runs on.
    player.Until("drop_6_disconnected.png", 40s,
                 [&](const Shot& s) { return page.Shown(s, playing); });
    ASSERT_TRUE(player.Passed()) << "no disconnection text\n" << player.Log();
    // Once it has slid in, its button takes a tap.
    std::this_thread::sleep_for(1500ms);
    player.Save(player.Take(), "drop_6_disconnected.png");
    EXPECT_TRUE(player.Running()) << player.Log();
    // The server back on its port: try again and log in; the match is still there, and its
    // exit button leads back to the game's menu.
    ASSERT_GT(player.Lobby().Start(ThornetScratch() + "/lobby-again.log", port), 0);
    player.Tap(page.tryAgain);
    player.Until("drop_7_login.png", 20s, GuestButtonShown);
    ASSERT_TRUE(player.Passed()) << "no login page after trying again";
    std::this_thread::sleep_for(500ms);
    player.Tap(kGuest);
    player.Until("drop_8_match_again.png", 30s, [&](const Shot& s) { return EndsShown(s, l); });
    // Without it the login page is still up, and the exit tap below would land on its
    // exit button.
    ASSERT_TRUE(player.Passed()) << "the match did not come back";
    // The welcome toast takes taps at the bottom for a while.
    std::this_thread::sleep_for(7s);
    const Shot again = player.Take();
    player.Tap(l.exit);
    player.Until("drop_9_menu.png", 15s, [&](const Shot& s) { return MenuBack(again, s, l); });
    EXPECT_TRUE(player.Passed()) << "the menu did not come back";
    EXPECT_TRUE(player.Running()) << player.Log();
}

TEST(ThornetPlayThrough, ASecondStartIsRefusedWithAClearMessageAndTheFirstPlaysOn)
{
    Player first;
    ASSERT_TRUE(first.HasDisplay());
    if (!StartFirst(first, "first.log")) GTEST_SKIP() << "other Thornets kept the lock";
    // The same installation started again: preparing its folder anew would take the packs
    // from under the first.
    Player second;
    ASSERT_TRUE(second.Start("second.log", ThornetScratch() + "/exe/thornet"));
    EXPECT_EQ(second.WaitExit(20s), 0) << second.Log();
    EXPECT_NE(second.Log().find("Already running"), std::string::npos) << second.Log();
    EXPECT_TRUE(first.Running());
}

// A folder of its own beside the executable's copy: every file of the build's bin folder
// linked in, but the one pack the case damages.
TEST(ThornetPlayThrough, AMissingOrDamagedRequiredPackEndsStartUpWithItsCodeAndName)
{
    namespace fs = std::filesystem;
    enum Damage { kMissing, kGarbage, kCut };
    const struct {
        const char* pack;
        Damage damage;
    } cases[] = {
        {"quorlayouts.tvp", kGarbage},
        {"quorsounds.tvp", kCut},
        {"quorlanguage_en.tvp", kMissing},
        {"quorlanguage_en.tvp", kGarbage},
    };
    const fs::path bin = fs::path(THORNET_BINARY_DIR) / "bin";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pack) + " " + std::to_string(c.damage));
        const fs::path folder = fs::path(ThornetScratch()) / ("packs-" + std::to_string(n++));
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const fs::directory_entry& e : fs::directory_iterator(bin)) {
            const std::string name = e.path().filename().string();
            if (name == "thornet" || name == c.pack || !e.is_regular_file()) continue;
            fs::create_symlink(e.path(), folder / name);
        }
        fs::copy_file(bin / "thornet", folder / "thornet");
        if (c.damage != kMissing) {
            std::vector<uint8_t> bytes = ReadBytes((bin / c.pack).string());
            if (c.damage == kCut)
                bytes.resize(bytes.size() / 2);
            else
                for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 3);
            std::ofstream((folder / c.pack).string(), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        Player player;
        bool refused = false;
        int status = -1;
        for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
            if (!WaitForThornetLock(120)) continue;
            ASSERT_TRUE(player.Start("pack.log", (folder / "thornet").string()));
            status = player.WaitExit(60s);
            refused = player.Log().find("Already running") != std::string::npos;
            if (!refused) break;
        }
        if (refused) GTEST_SKIP() << "other Thornets kept the lock";
        const std::string log = player.Log();
        EXPECT_GT(status, 0) << "the start went on or ended as a success\n" << log;
        // One line names the code the process ends with.
        const size_t error = log.find("ERROR: ");
        ASSERT_NE(error, std::string::npos) << log;
        EXPECT_EQ(std::atoi(log.c_str() + error + 7), status) << log;
        const std::string base = std::string(c.pack).substr(0, std::string(c.pack).find('_'));
        EXPECT_NE(log.find(fs::path(base).stem().string()), std::string::npos)
            << "the pack is not named\n"
            << log;
    }
}
} // namespace
