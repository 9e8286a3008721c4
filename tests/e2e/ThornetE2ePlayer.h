#pragma once
// The executable as a player drives it in the end-to-end tests: started in a folder of its
// own beside a loopback lobby, led through the platform's login pages to the game's menu and
// into matches by taps, and waited on by what its screen shows, each wait with a deadline.
#include "tests/e2e/ThornetE2eBoard.h"
#include "tests/support/ThornetLock.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace thornet_e2e {
constexpr int kStartAttempts = 5;

// The login page's guest button, where the platform's layout puts it.
inline const Point kGuest =
    ThornetLayoutCentre("menu_root.xml", "guest_login_button", kWidth, kHeight);

std::string Home();

// The executable in a folder of its own with a loopback lobby of its own, as a person
// finds it after scripts/play.sh: started, logged in as a guest, then touched.
class Player : public CThornetWindowDriver {
public:
    // Starts the executable with no sound device; false when the lobby does not come up.
    bool Start(const std::string& logName = "thornet.log", const std::string& program = "");
    // One of two instances on one machine: a folder, a HOME and a /tmp of its own.
    bool StartWith(const std::string& program, const std::string& home, const std::string& log);
    CThornetLobby& Lobby() { return m_lobby; }

private:
    CThornetLobby m_lobby;
};

// Starts a player's Thornet, retrying while Thornets of other tests hold the lock; false
// when they kept it the whole time.
bool StartFirst(Player& player, const std::string& log);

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

// A folder the lobby serves as its content, made in the scratch folder: those folders of the
// build's content copied beside a catalogue of that text; its path.
std::string ServedContent(const std::string& name, const std::vector<std::string>& folders,
                          const std::string& catalogue);

// The language page's blue Continue button: a first start asks for the language first.
bool LanguagePageShown(const Shot& s);
extern const Point kContinue;
// The guest button's green: the login page is up.
bool GuestButtonShown(const Shot& s);
// The Quor button's blue and white over the game, shown once a login has ended.
bool QuorButtonShown(const Shot& s);
// A page of the platform's layout, where a person touches it on the window.
Point At(const char* path);
Box BoxOf(const char* path);

// Screenshots until the box has not changed between two of them, up to the limit: a slide,
// a fade or a count has ended. The last screenshot, saved under the name when one is given.
Shot WaitStill(CThornetWindowDriver& player, Box box, std::chrono::milliseconds limit = 15s,
               const std::string& file = "");
// Screenshots until the box shows no change across a second or more: a slow fade, whose
// steps between two screenshots are too faint to count, has ended too.
Shot WaitSettled(CThornetWindowDriver& player, Box box, std::chrono::milliseconds limit = 20s);
// Screenshots until the share of the box that differs from the screen before is over the
// given one; whether it came within the limit.
bool WaitChange(CThornetWindowDriver& player, const Shot& before, Box box, double share,
                std::chrono::milliseconds limit = 15s);
// The toast bar stands at the bottom of the screen, slid up whole.
bool ToastUp(const Shot& s);
// The toast stands up whole with a text beside its icon.
bool ToastSaysSomething(const Shot& s);
// Waits until no toast covers the bottom of the screen (it takes taps there); false when
// one stayed beyond the limit.
bool WaitNoToast(CThornetWindowDriver& player, std::chrono::milliseconds limit = 30s);
// Waits until the countdown of a match has ended in the middle of the board.
bool WaitCountdownEnd(CThornetWindowDriver& player, const Layout& l);
// Opens the selector over a lane end and orders a small unit from it once it shows.
void OrderSmallUnit(CThornetWindowDriver& player, const Layout& l, int lane);

// Taps and waits until the screen shows another page and its slide has ended; false when
// nothing changed.
bool TapToPage(CThornetWindowDriver& player, Point tap, const std::string& file = "");
// Taps a control once its page is at rest and waits until the box differs from before the tap
// by the share; a tap that changed nothing is given again (up to `taps` in all), as a person
// does where a page still coming in took no touch. Whether the box changed.
bool TapUntilChanged(CThornetWindowDriver& player, Point tap, Box box, double share, Box page,
                     int taps = 3);
// Saves a page's screenshot in the build tree's screens folder, named by the page.
void SavePage(const Shot& shot, const std::string& page);

// The blue of the platform's button face, beside its label. Another page's button in the
// same place passes as well: a test of a page names a button only that page has there.
bool ButtonFace(const Shot& s, const char* path);
// A test of the screen: the page with that button is shown.
inline auto FaceOf(const char* path)
{
    return [path](const Shot& s) { return ButtonFace(s, path); };
}
// Text drawn in a box: a label or a name shows more colours than the plain face under it.
inline bool Labelled(const Shot& s, const char* path, int colours = 4)
{
    return s.Colours(BoxOf(path)) > colours;
}
// The start page: its bar's three buttons and its two big ones.
bool StartPageShown(const Shot& s);
// The start page from wherever the player is: the Quor button opens it over the game, and
// over a page the first tap may close the pages.
bool OpenStartPage(CThornetWindowDriver& player);
// Taps a button of the page shown and waits for the next page at rest (or a tab that
// changes at least its own face); its screenshot kept under the page's name, empty when
// nothing came (the failure recorded).
Shot OpenPage(CThornetWindowDriver& player, const char* button, const std::string& page);
// The file a failed tap's last screen is saved to, named after the button.
std::string FailureShotName(const char* button);
// Taps a button once it is at rest and waits until the screen passes the test; the last
// screen is kept when it never does.
template <class Test>
bool TapUntil(CThornetWindowDriver& player, const char* button, const Test& test)
{
    WaitStill(player, BoxOf(button));
    player.Tap(At(button));
    const Shot last = player.Until("", 15s, test);
    if (!player.Passed() && !last.Empty()) player.Save(last, FailureShotName(button));
    return player.Passed();
}

// The own page's figures as drawn: a share's "%" and the next group's label a space apart,
// each label right of its box's left edge; what runs together, or empty when nothing does.
std::string FiguresRunTogether(const Shot& s);

// From the start to the login page at rest (a first start's language page kept at English),
// screenshots named with the prefix; whether it came (the failure recorded when not).
bool ReachLoginPage(Player& player, const std::string& n);
// From the login page, an account of the given name made through the platform's pages: the
// name, the terms, an e-mail address and a password; the thank-you page closed.
bool MakeAccount(Player& player, const std::string& name, const std::string& n);
// From the intro through the guest login (or an account made on the way) to the game's menu,
// screenshots named with the prefix; the menu's screenshot, empty when a step failed (the
// failure is recorded).
Shot ReachMenu(Player& player, const Layout& l, const std::string& n, Shot* intro = nullptr,
               const std::string& account = "");
// The menu's play button grown where it was, whatever its pulse and bob, the screen there
// changed from the one before.
bool MenuBack(const Shot& from, const Shot& s, const Layout& l);
// The button has grown to its size on the page shown, whatever its pulse and bob: its face's
// colour on either side of its icon. Only a page at hand draws its buttons, so the button
// takes a tap.
bool FaceShown(const Shot& s, const MenuFace& face);
// The menu's exit leaves the game for the platform's page; the process runs on.
void LeaveGame(Player& player, const Shot& menu, const Layout& l, const std::string& n);
// From the menu's first page through play, single play and a difficulty to the match's
// countdown; the countdown's screenshot, empty when a page did not come.
Shot OpenMatch(Player& player, const Layout& l, int level, const std::string& n);
// Each player orders a small unit in every lane in turn (a player with every n at every
// n-th round only) until the result picture holds on every screen; the boards are those
// the players saw when their match began.
std::vector<MatchEnd> PlayByTaps(const std::vector<Player*>& players, const Layout& l,
                                 const std::vector<Shot>& boards,
                                 const std::vector<std::string>& names,
                                 const std::vector<int>& every = {1, 1});

// The preference store as the test reads it: version, count, then records of a UTF-16 name,
// a type and an int (types 0, 1, 3) or a UTF-16 string (type 2), all little-endian.
std::vector<uint8_t> ReadBytes(const std::string& path);
struct StatsFile {
    std::map<std::string, int> ints;
    bool whole = false; // every record the count names was read to the file's end
};
StatsFile ReadStats(const std::string& path);
inline bool StatsFileIsWhole(const std::string& path) { return ReadStats(path).whole; }
// One record more in the count and, after the whole ones, a name of an impossible length: a
// file cut or damaged after its good records.
void DamageLastRecord(const std::string& path);
} // namespace thornet_e2e
