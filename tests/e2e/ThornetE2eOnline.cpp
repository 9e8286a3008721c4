/*
 * Runs two copies of the game against one lobby and brings them into a match by touches, judging
 * each step from screenshots. Start must come first and leaves both on the menu. From there
 * Challenge goes through the player list, a toast and an accept button, while Meet has both ask
 * for online play; both routes end in BothInMatch, which hands back the boards. Steps mostly
 * compare a new screenshot with one taken before the touch, so the order of taking and tapping
 * matters. The functions at the end read the lobby's log for what the screens do not tell.
 */
#include "tests/e2e/ThornetE2eOnline.h"
#include "tests/support/WaitUntil.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <thread>

namespace thornet_e2e {
// Both signs are needed: the button's place differs from the earlier screen, and the title's place
// has more than six colours, as drawn lettering would give. A change alone could come from another
// screen.
bool DropPage::Shown(const Shot& s, const Shot& before) const
{
    return ThornetChanged(before, s, ThornetBoxAround(tryAgain, 10)) > 0.5 &&
           s.Colours(ThornetBoxAround(title, 60)) > 6;
}

// The layout holds the bar one bar's height below where it is shown, so everything moves up by
// that height. A bar from 480 to 540 is shown from 420 to 480, its centre at 480 - 30 = 450, and
// the icon's box rises by 60.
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

// The lobby starts first because its port goes into each game's folder. In the failure returns,
// the comma records the test failure and then yields false.
bool OnlinePair::Start(const Layout& l, Shot menus[2], const std::string& name,
                       const std::string& accountA, const std::string& accountB)
{
    port = lobby.Start(ThornetScratch() + "/" + name + "-lobby.log");
    if (port <= 0) return ADD_FAILURE() << "no lobby", false;
    // The pointer moving between the windows must not tell either that it lost the focus:
    // the engine stops frames then.
    a.FixFocusOnRoot();
    Player* players[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        // Each player has its own executable folder and home, and the home is emptied so that
        // nothing saved by an earlier run changes the way to the menu.
        const std::string side(1, char('a' + i));
        const std::string exe =
            ThornetPrepareFolder(ThornetScratch() + "/exe-" + side, port, kWidth, kHeight);
        const std::string home = ThornetScratch() + "/home-" + side;
        std::filesystem::remove_all(home);
        if (!players[i]->StartWith(exe, home, name + "-" + side + ".log"))
            return ADD_FAILURE() << "no start", false;
        if (!players[i]->FindWindow(30s))
            return ADD_FAILURE() << "no window\n" << players[i]->Log(), false;
        // Side by side, the second at x = 800, so that neither window covers the other in
        // screenshots or touches.
        players[i]->MoveWindow(i * kWidth, 0);
    }
    for (int i = 0; i < 2; ++i) {
        menus[i] = ReachMenu(*players[i], l, name + "_" + char('a' + i) + "_", nullptr,
                             i == 0 ? accountA : accountB);
        if (menus[i].Empty()) return false;
    }
    return true;
}

// Both must show the match before either countdown is waited for, so a match that reached one
// player alone fails here with the lobby's log. The boards are taken once the numbers are gone,
// A's before B's countdown is checked.
bool OnlinePair::BothInMatch(const Layout& l, Shot boards[2], const std::string& name)
{
    Player* both[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        both[i]->Until(name + "_" + char('a' + i) + "_5_countdown.png", 30s,
                       [&](const Shot& s) { return MatchShown(s, l); });
        if (!both[i]->Passed())
            return ADD_FAILURE() << "the match did not start\n" << lobby.Log(), false;
    }
    // The countdown's last number gone from the middle.
    for (int i = 0; i < 2; ++i) {
        if (!WaitCountdownEnd(*both[i], l))
            return ADD_FAILURE() << "the countdown did not end", false;
        boards[i] = both[i]->Take();
    }
    return true;
}

// The control's box in the layout is moved down past the header. The spacing is a share of the
// window's height: with 0.01 and a header 40 high, 0.01 * 480 rounds to 5 and the box moves by 45.
Box FirstPlayerBox(const char* control, const char* list)
{
    // The first row under the list's group header, where the item is closed.
    const std::string path(list);
    const Box header = BoxOf((path + "/group_template").c_str());
    const float spacing = ThornetLayoutValue("menu_root.xml", list, "item-spacing", "$vertical");
    Box at = BoxOf((path + "/" + control).c_str());
    const int down = (header.y1 - header.y0) + int(std::lround(spacing * kHeight));
    at.y0 += down;
    at.y1 += down;
    return at;
}

Point FirstPlayerRow(const char* control, const char* list)
{
    const Box b = FirstPlayerBox(control, list);
    return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
}

// Needs A on the menu and leaves it on the player list at rest, where SendChallenge takes over.
bool OnlinePair::OpenPlayers(const std::string& name)
{
    const std::string na = name + "_a_";
    if (!TapToPage(a, At("quor_button_root/quor_button"), na + "3_start_page.png"))
        return ADD_FAILURE() << "no start page from the Quor button", false;
    const Point challenge = FirstPlayerRow("challenge_button");
    // Taken on the start page before the touch, as the picture the list is compared with.
    const Shot before = a.Take();
    a.Tap(At("startscreen_root/startscreen_players"));
    // B's row shows its challenge button (an online player's).
    a.Until(na + "4_players.png", 20s, [&](const Shot& s) {
        // The change shows that the start page has gone, the colours that a button is drawn there
        // and not a bare background.
        return ThornetChanged(before, s, ThornetBoxAround(challenge, 8)) > 0.5 &&
               s.Colours(ThornetBoxAround(challenge, 20)) > 4;
    });
    if (!a.Passed()) return ADD_FAILURE() << "no player in the global list", false;
    a.Save(WaitStill(a, before.All()), na + "4_players.png");
    return true;
}

// Needs A on the player list. B may be on any still screen that the toast slides over.
bool OnlinePair::SendChallenge(const std::string& name)
{
    const std::string na = name + "_a_", nb = name + "_b_";
    const Shot list = WaitStill(a, a.Take().All());
    const Toast toast = ToastShown("toast_icon_challenge");
    // Taken before A's touch: later, the toast might already be in it, and then no change would be
    // seen.
    const Shot quiet = b.Take();
    a.Tap(FirstPlayerRow("challenge_button"));
    // A waits for the answer on a page with its cancel button.
    const Box cancel = ThornetBoxAround(At("challenge_waiting/waiting_cancel"), 8);
    a.Until(na + "5_waiting.png", 10s,
            [&](const Shot& s) { return ThornetChanged(list, s, cancel) > 0.5; });
    if (!a.Passed()) return ADD_FAILURE() << "no page waiting for the answer", false;
    SavePage(WaitStill(a, cancel), "challenge_waiting");
    // B hears of it by a toast that opens the challenge's page.
    b.Until(nb + "3_toast.png", 20s,
            [&](const Shot& s) { return ThornetChanged(quiet, s, toast.icon) > 0.5; });
    if (!b.Passed()) return ADD_FAILURE() << "no toast of the challenge\n" << lobby.Log(), false;
    // Slid up whole before the touch.
    SavePage(WaitStill(b, toast.icon), "toast_challenge");
    return true;
}

// Follows SendChallenge directly, since the touch goes to the toast while it is up.
bool OnlinePair::OpenReceived(const std::string& name)
{
    const std::string nb = name + "_b_";
    if (!TapToPage(b, ToastShown("toast_icon_challenge").centre, nb + "4_challenge.png"))
        return ADD_FAILURE() << "no page of the challenge received", false;
    const Shot received = b.Take();
    b.Save(received, nb + "4_challenge.png");
    SavePage(received, "challenge_received");
    return true;
}

// Each step starts from the screen the one before it left, so the first failure stops the rest. A
// is waiting for the answer when B accepts.
bool OnlinePair::Challenge(const Layout& l, Shot boards[2], const std::string& name)
{
    if (!OpenPlayers(name) || !SendChallenge(name) || !OpenReceived(name)) return false;
    b.Tap(At("challenge_received/accept_button"));
    return BothInMatch(l, boards, name);
}

// Needs both on the menu. A is taken through to its waiting screen before B begins, so A waits in
// the lobby until B asks too.
bool OnlinePair::Meet(const Layout& l, Shot boards[2], const std::string& name)
{
    Player* players[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        players[i]->Tap(l.play);
        // Its button grown, not the page at rest: the page's buttons pulse while it is shown.
        const Shot modes =
            players[i]->Until("", 10s, [&](const Shot& s) { return FaceShown(s, l.multiFace); });
        if (!players[i]->Passed()) return ADD_FAILURE() << "no page of play modes", false;
        players[i]->Tap(l.multi);
        // The waiting screen replaces the modes.
        if (!WaitChange(*players[i], modes, ThornetBoxAround(l.multi, 30), 0.2))
            return ADD_FAILURE() << "no waiting screen after online play", false;
    }
    return BothInMatch(l, boards, name);
}

// Counts occurrences, not lines: a text found twice in one line counts as two.
int CountLines(const std::string& log, const std::string& text)
{
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

// The count runs from the start of the log, so earlier occurrences are included. To wait for one
// more after two, pass 3.
bool WaitLines(const CThornetLobby& lobby, const std::string& text, int count,
               std::chrono::seconds limit)
{
    return WaitFor(
        limit, [&] { return CountLines(lobby.Log(), text) >= count; }, 100ms);
}

// The digits after each mention, in the log's order and with repeats kept: "guest Guest17" gives
// "17". A mention without digits gives an empty string.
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

// The two ids of the first challenge in the log, or an empty list: "challenge of 12 to 34" gives
// 12 and 34.
std::vector<std::string> ChallengeIds(const std::string& log)
{
    const std::string key = "challenge of ";
    const size_t at = log.find(key);
    if (at == std::string::npos) return {};
    const size_t to = log.find(" to ", at);
    // The line's end is required, so a line still being written is not read with half an id. When
    // " to " is missing, this search starts past the end and finds nothing, which the check below
    // covers.
    const size_t end = log.find('\n', to);
    if (to == std::string::npos || end == std::string::npos) return {};
    // The 4 is the length of " to ".
    return {log.substr(at + key.size(), to - at - key.size()), log.substr(to + 4, end - to - 4)};
}
} // namespace thornet_e2e
