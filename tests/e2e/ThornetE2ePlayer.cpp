#include "tests/e2e/ThornetE2ePlayer.h"

#include "tests/e2e/ThornetE2eResultWatch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace thornet_e2e {
namespace {
// A page has changed: this share of the screen differs from before the tap.
constexpr double kPageChange = 0.03;
// A box at rest: at most this share of it differs between two screenshots.
constexpr double kStill = 0.002;
} // namespace

std::string Home() { return ThornetScratch() + "/home"; }

bool Player::Start(const std::string& logName, const std::string& program)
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

bool Player::StartWith(const std::string& program, const std::string& home, const std::string& log)
{
    Launch launch;
    launch.program = program;
    launch.log = ThornetScratch() + "/" + log;
    launch.home = home;
    launch.privateTmp = true;
    return CThornetWindowDriver::Start(launch);
}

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

std::string ServedContent(const std::string& name, const std::vector<std::string>& folders,
                          const std::string& catalogue)
{
    namespace fs = std::filesystem;
    const std::string folder = ThornetScratch() + "/" + name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const std::string& part : folders)
        fs::copy(CThornetLobby::BuiltContent() + "/" + part, folder + "/" + part,
                 fs::copy_options::recursive);
    std::ofstream(folder + "/catalogue.txt") << catalogue;
    return folder;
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

Point At(const char* path) { return ThornetLayoutCentre("menu_root.xml", path, kWidth, kHeight); }

Box BoxOf(const char* path) { return ThornetLayoutBox("menu_root.xml", path, kWidth, kHeight); }

Shot WaitStill(CThornetWindowDriver& player, Box box, std::chrono::milliseconds limit,
               const std::string& file)
{
    Shot previous;
    return player.Until(file, limit, [&](const Shot& s) {
        const bool still = !previous.Empty() && ThornetChanged(previous, s, box) <= kStill;
        previous = s;
        return still;
    });
}

Shot WaitSettled(CThornetWindowDriver& player, Box box, std::chrono::milliseconds limit)
{
    Shot reference;
    auto since = std::chrono::steady_clock::now();
    return player.Until("", limit, [&](const Shot& s) {
        const auto now = std::chrono::steady_clock::now();
        if (reference.Empty() || ThornetChanged(reference, s, box) > kStill) {
            reference = s;
            since = now;
            return false;
        }
        return now - since >= 1s;
    });
}

bool WaitChange(CThornetWindowDriver& player, const Shot& before, Box box, double share,
                std::chrono::milliseconds limit)
{
    player.Until("", limit, [&](const Shot& s) { return ThornetChanged(before, s, box) > share; });
    return player.Passed();
}

bool ToastUp(const Shot& s)
{
    // The bar's right end, clear of its icon and of a short text: the bar's dark slate grey,
    // brighter than the game's near black there and greyer than a page's dark blue.
    const Box bar = ThornetLayoutBox("toast-root.xml", "toast_bg", kWidth, kHeight);
    const int up = bar.y1 - bar.y0;
    const Box end{bar.x1 - 12, bar.y0 - up + up / 3, bar.x1 - 2, bar.y1 - up - up / 4};
    double m[3];
    s.Mean(end, m);
    return m[0] >= 20 && m[0] < 80 && m[2] > m[0] + 4 && m[2] < m[0] + 25 &&
           std::abs(m[1] - m[0]) < 10;
}

bool ToastSaysSomething(const Shot& s)
{
    Box text = ThornetLayoutBox("toast-root.xml", "toast_hitarea/toast_message", kWidth, kHeight);
    const Box bar = ThornetLayoutBox("toast-root.xml", "toast_hitarea", kWidth, kHeight);
    text.y0 -= bar.y1 - bar.y0;
    text.y1 -= bar.y1 - bar.y0;
    return ToastUp(s) && s.Colours(text) > 6;
}

bool WaitNoToast(CThornetWindowDriver& player, std::chrono::milliseconds limit)
{
    // Clear in three screenshots in a row, longer than a slide takes: not caught mid-slide.
    int clear = 0;
    player.Until("", limit, [&](const Shot& s) {
        clear = ToastUp(s) ? 0 : clear + 1;
        return clear >= 3;
    });
    return player.Passed();
}

bool WaitCountdownEnd(CThornetWindowDriver& player, const Layout& l)
{
    // Each count zooms and fades within its second: the middle at rest for longer than that
    // is the board after the last one.
    const auto restFor = std::chrono::milliseconds(1500);
    Shot previous;
    auto since = std::chrono::steady_clock::now();
    player.Until("", 20s, [&](const Shot& s) {
        const auto now = std::chrono::steady_clock::now();
        if (previous.Empty() || ThornetChanged(previous, s, l.countdown) > 0.01) since = now;
        previous = s;
        return now - since >= restFor;
    });
    return player.Passed();
}

void OrderSmallUnit(CThornetWindowDriver& player, const Layout& l, int lane)
{
    const Box entry = ThornetBoxAround(l.smallUnit[lane], 6);
    const Shot before = player.Take();
    player.Tap(l.ends[lane]);
    // The column of orders opens over the end; a crowded lane may hide that, so a tap goes
    // on after a while in any case.
    WaitChange(player, before, entry, 0.3, 1s);
    const Shot open = player.Take();
    player.Tap(l.smallUnit[lane]);
    // The column closes once the order is taken.
    WaitChange(player, open, entry, 0.3, 1s);
}

bool TapToPage(CThornetWindowDriver& player, Point tap, const std::string& file)
{
    const Shot before = player.Take();
    player.Tap(tap);
    if (!WaitChange(player, before, before.All(), kPageChange)) return false;
    WaitStill(player, before.All(), 5s, file);
    return true;
}

bool TapUntilChanged(CThornetWindowDriver& player, Point tap, Box box, double share, Box page,
                     int taps)
{
    // Two screenshots alike, with frames drawn between them, tell a page that has come in.
    const Shot before = WaitStill(player, page);
    for (int tapped = 0; tapped < taps; ++tapped) {
        WaitStill(player, page);
        // A tap taken late shows late: it is not undone by another.
        if (ThornetChanged(before, player.Take(), box) > share) return true;
        player.Tap(tap);
        if (WaitChange(player, before, box, share, 5s)) return true;
    }
    return false;
}

bool ButtonFace(const Shot& s, const char* path)
{
    const Box b = BoxOf(path);
    double m[3];
    s.Mean(ThornetBoxAround({b.x0 + (b.x1 - b.x0) * 8 / 100, (b.y0 + b.y1) / 2}, 2), m);
    // Brighter than the blue of the pages' top bar (about 31, 77, 179 at a face's height,
    // against 51, 114, 228 of a face), which a page without the button shows in its place.
    return m[2] > 205 && m[2] > m[0] + 50;
}

std::string FailureShotName(const char* button)
{
    std::string name = std::string("tap_failed_") + button + ".png";
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

bool StartPageShown(const Shot& s)
{
    for (const char* b :
         {"startscreen_root/startscreen_settings", "startscreen_root/startscreen_shop",
          "startscreen_root/startscreen_me", "startscreen_root/startscreen_play",
          "startscreen_root/startscreen_players"})
        if (!ButtonFace(s, b)) return false;
    return true;
}

bool OpenStartPage(CThornetWindowDriver& player)
{
    WaitNoToast(player);
    for (int tap = 0; tap < 2; ++tap) {
        if (StartPageShown(player.Take())) break;
        player.Tap(At("quor_button_root/quor_button"));
        player.Until("no_start_page.png", 8s, StartPageShown);
    }
    if (!StartPageShown(player.Take())) return false;
    WaitStill(player, BoxOf("startscreen_root/startscreen_play"));
    return true;
}

Shot OpenPage(CThornetWindowDriver& player, const char* button, const std::string& page)
{
    const Shot before = player.Take();
    player.Tap(At(button));
    const Box face = BoxOf(button);
    player.Until("", 15s, [&](const Shot& s) {
        return ThornetChanged(before, s, s.All()) > kPageChange ||
               ThornetChanged(before, s, face) > 0.2;
    });
    if (!player.Passed()) {
        ADD_FAILURE() << button << " led to no page";
        return {};
    }
    const Shot shot = WaitStill(player, before.All(), 5s);
    SavePage(shot, page);
    return shot;
}

void SavePage(const Shot& shot, const std::string& page)
{
    const std::string folder = std::string(THORNET_BINARY_DIR) + "/screens";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    CThornetWindowDriver::SaveTo(shot, folder + "/" + page + ".png");
}

namespace {
// The columns of a box where text is drawn: darker than the light panel under it.
std::vector<bool> InkColumns(const Shot& s, Box b)
{
    std::vector<bool> ink(b.x1 - b.x0, false);
    for (int x = b.x0; x < b.x1; ++x)
        for (int y = b.y0; y < b.y1 && !ink[x - b.x0]; ++y) {
            double m[3];
            s.Mean({x, y, x + 1, y + 1}, m);
            ink[x - b.x0] = m[0] + m[1] + m[2] < 3 * 150;
        }
    return ink;
}
} // namespace

std::string FiguresRunTogether(const Shot& s)
{
    // A space of the page's regular font at this height: some four pixels.
    constexpr int kSpace = 4;
    const char* const groups[][2] = {
        {"me_root/player_wins_percent_sign", "me_root/me_ties_label"},
        {"me_root/my_ties_percent_sign", "me_root/me_losses_label"},
    };
    std::string run;
    for (const auto& g : groups) {
        const Box sign = BoxOf(g[0]), label = BoxOf(g[1]);
        const Box row{sign.x0, std::min(sign.y0, label.y0), label.x1, std::max(sign.y1, label.y1)};
        const std::vector<bool> ink = InkColumns(s, row);
        // The sign's last drawn column, then the label's first.
        int signEnd = -1, labelStart = -1;
        for (int x = 0; x < sign.x1 - row.x0 && x < int(ink.size()); ++x)
            if (ink[x]) signEnd = x;
        for (int x = signEnd + 1; signEnd >= 0 && x < int(ink.size()) && labelStart < 0; ++x)
            if (ink[x]) labelStart = x;
        if (signEnd < 0 || labelStart < 0) {
            run += std::string(g[0]) + " or " + g[1] + " is not drawn; ";
            continue;
        }
        int gap = 0;
        for (int x = signEnd + 1; x < labelStart; ++x) gap += !ink[x];
        if (gap < kSpace)
            run += std::string(g[0]) + " runs into " + g[1] + " (" + std::to_string(gap) +
                   " px apart); ";
        if (labelStart + row.x0 < label.x0)
            run += std::string(g[1]) + " is drawn " +
                   std::to_string(label.x0 - labelStart - row.x0) + " px left of its box; ";
    }
    return run;
}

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
    const Shot empty = player.Take();
    player.Tap(nameField);
    player.Type(name);
    const Box field = BoxOf("loginscreen_playername/input_playername");
    // The name shows: four letters darken about a fiftieth of the field, the cursor alone a
    // thousandth.
    WaitChange(player, empty, field, 0.005);
    const Shot named = WaitStill(player, field);
    player.Save(named, n + "2_account_name.png");
    SavePage(named, "account_name");
    if (!TapToPage(player, At("loginscreen_playername/playername_next")))
        return ADD_FAILURE() << "no page of the terms", false;
    // The tick shows.
    if (!TapUntilChanged(player, agree, ThornetBoxAround(agree, 6), 0.2,
                         BoxOf("loginscreen_confirm/confirm_panel")))
        return ADD_FAILURE() << "the terms' check box did not take the tap", false;
    SavePage(player.Take(), "account_terms");
    if (!TapToPage(player, byEmail, n + "2_account_email.png"))
        return ADD_FAILURE() << "no page for the e-mail address", false;
    player.Tap(email);
    player.Type(name + "@example.org");
    player.Tap(password);
    player.Type("pass1234");
    SavePage(WaitStill(player, BoxOf("loginscreen_email/input_password")), "account_email");
    if (!TapToPage(player, At("loginscreen_email/email_create"), n + "2_account_thanks.png"))
        return ADD_FAILURE() << "no thank-you page after making the account", false;
    // A lobby that hands out data packs keeps its loading dialog over the thanks a while.
    player.Until(n + "2_account_thanks.png", 60s, FaceOf("loginscreen_thank/thank_close"));
    if (!player.Passed()) return ADD_FAILURE() << "the thank-you page did not come back", false;
    SavePage(WaitStill(player, BoxOf("loginscreen_thank/thank_close")), "account_thanks");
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
bool ReachLoginPage(Player& player, const std::string& n)
{
    const Shot chooser = player.Until(n + "language.png", 30s, [](const Shot& s) {
        return LanguagePageShown(s) || GuestButtonShown(s);
    });
    if (player.Passed() && LanguagePageShown(chooser)) {
        WaitStill(player, chooser.All());
        player.Tap(kContinue);
    }
    player.Until(n + "login.png", 30s, GuestButtonShown);
    if (!player.Passed()) return ADD_FAILURE() << "no login page\n" << player.Log(), false;
    WaitStill(player, BoxOf("loginscreen_root/login_panel"));
    return true;
}

Shot ReachMenu(Player& player, const Layout& l, const std::string& n, Shot* intro,
               const std::string& account)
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
        SavePage(WaitStill(player, chooser.All()), "language_first_start");
        player.Tap(kContinue);
    }
    player.Until(n + "2_login.png", 30s, GuestButtonShown);
    if (!player.Passed()) {
        ADD_FAILURE() << "no login page\n" << player.Log();
        return {};
    }
    // The page's slide has ended.
    const Shot login = WaitStill(player, BoxOf("loginscreen_root/login_panel"));
    SavePage(login, "login");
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
    if (!WaitNoToast(player)) ADD_FAILURE() << "the welcome toast stayed";
    return menu;
}

// The menu's play button grown where it was, whatever its pulse and bob, and the screen
// there no longer the one before. Its middle is not what tells: the button's white icon
// there looks like the light panel of a page before (the own page's).
bool MenuBack(const Shot& from, const Shot& s, const Layout& l)
{
    const Box button = ThornetBoxAround(l.play, l.playFace.half);
    return FaceShown(s, l.playFace) && s.Colours(button) > 20 &&
           ThornetChanged(from, s, button) > 0.1;
}

bool FaceShown(const Shot& s, const MenuFace& face)
{
    // On the centre's row, which the bob keeps within the face, at three fifths of the half
    // size: inside the face at the pulse's smallest, beside the icons and the words.
    const int dx = face.half * 3 / 5;
    const double top = std::max({face.colour[0], face.colour[1], face.colour[2]});
    for (int side : {-1, 1}) {
        double m[3];
        s.Mean(ThornetBoxAround({face.centre.x + side * dx, face.centre.y}, 2), m);
        const double bright = std::max({m[0], m[1], m[2]});
        // The face is shaded from its colour to about half of it; the dark background has
        // the hue of the green ones but not their brightness.
        if (bright < 0.6 * 255 * top) return false;
        for (int c = 0; c < 3; ++c)
            if (std::abs(m[c] / bright - face.colour[c] / top) > 0.2) return false;
    }
    return true;
}

// The menu's exit leaves the game for the platform's page; the process runs on.
void LeaveGame(Player& player, const Shot& menu, const Layout& l, const std::string& n)
{
    // The exit button has grown on the menu's page.
    player.Until("", 20s, [&](const Shot& s) { return FaceShown(s, l.cornerFace); });
    EXPECT_TRUE(player.Passed()) << "no exit button on the menu";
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
    // Each page's button is awaited by its face grown, not by the page at rest: its buttons
    // pulse and bob for as long as it is shown.
    player.Tap(l.play);
    player.Until(n + "3_modes.png", 10s, [&](const Shot& s) { return FaceShown(s, l.singleFace); });
    if (!player.Passed()) return ADD_FAILURE() << "no page of play modes", Shot{};
    player.Tap(l.single);
    const Point at = l.levels[level];
    const Shot levels = player.Until(
        n + "4_levels.png", 10s, [&](const Shot& s) { return FaceShown(s, l.levelFaces[level]); });
    if (!player.Passed()) return ADD_FAILURE() << "no page of difficulties", Shot{};
    player.Tap(at);
    // The board and its countdown replace the menu.
    const Shot board = player.Until(n + "5_countdown.png", 10s, [&](const Shot& s) {
        return ThornetChanged(levels, s, s.All()) > 0.1;
    });
    if (!player.Passed()) return ADD_FAILURE() << "the match did not start", Shot{};
    return board;
}

std::vector<MatchEnd> PlayByTaps(const std::vector<Player*>& players, const Layout& l,
                                 const std::vector<Shot>& boards,
                                 const std::vector<std::string>& names,
                                 const std::vector<int>& every)
{
    std::vector<MatchEnd> ends(players.size());
    const auto start = std::chrono::steady_clock::now();
    bool saved = false;
    for (size_t i = 0; i < players.size(); ++i) ends[i].start = players[i]->Take();
    ResultWatch watch({players.begin(), players.end()}, boards, l, ends);
    const auto done = [&] {
        for (size_t i = 0; i < players.size(); ++i)
            if (!watch.Shown(i) && players[i]->Running()) return false;
        return true;
    };
    // The orders keep a person's rhythm: the match's course depends on it.
    for (int round = 0;
         !done() && std::chrono::steady_clock::now() - start < Stretched(kMatchLimit); ++round) {
        const int lane = round % kLanes;
        for (size_t i = 0; i < players.size(); ++i) {
            // Once one player's picture stands, the match is over on both: a tap on the
            // other's picture, which may not have been seen yet, would lead on to the room.
            if (watch.AnyShown() || round % every[i] != 0) continue;
            players[i]->Tap(l.ends[lane]);
            std::this_thread::sleep_for(150ms);
            players[i]->Tap(l.smallUnit[lane]);
        }
        std::this_thread::sleep_for(400ms);
        if (saved || std::chrono::steady_clock::now() - start < 30s) continue;
        for (size_t i = 0; i < players.size(); ++i) {
            if (watch.Shown(i)) continue;
            const Shot now = players[i]->Take();
            players[i]->Save(now, names[i] + "6_match.png");
            EXPECT_GT(now.Colours(now.All()), 30) << "the match looks blank";
        }
        saved = true;
    }
    ends = watch.Stop();
    for (size_t i = 0; i < players.size(); ++i) {
        if (ends[i].shown.Empty()) ends[i].shown = players[i]->Take();
        players[i]->Save(ends[i].shown, names[i] + "7_result.png");
        if (!ends[i].lastBoards.empty())
            players[i]->Save(ends[i].lastBoards.back(), names[i] + "7_last_board.png");
    }
    return ends;
}

// The preference store as the test reads it: version, count, then records of a UTF-16 name,
// a type and an int (types 0, 1, 3) or a UTF-16 string (type 2), all little-endian.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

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

void DamageLastRecord(const std::string& path)
{
    std::vector<uint8_t> b = ReadBytes(path);
    ASSERT_GE(b.size(), 8u);
    b[4] = uint8_t(b[4] + 1);
    for (uint8_t v : {0xFF, 0xFF, 0xFF, 0x7F}) b.push_back(v);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
} // namespace thornet_e2e
