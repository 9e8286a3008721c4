#pragma once
// Two players of the end-to-end tests on one machine and one loopback lobby, and the pages
// and lobby lines through which they meet.
#include "tests/e2e/ThornetE2ePlayer.h"

#include <string>
#include <vector>

namespace thornet_e2e {
// The platform's page that says the connection is gone, with its button to try again.
struct DropPage {
    Point tryAgain = ThornetLayoutCentre("menu_root.xml", "button_tryagain", kWidth, kHeight);
    Point title = ThornetLayoutCentre("menu_root.xml", "loginerror_title", kWidth, kHeight);

    // The try-again button and a title of text where the game was.
    bool Shown(const Shot& s, const Shot& before) const;
};

// A toast once it has slid up from the bottom edge by its height: where a person touches
// it, and the icon of its kind.
struct Toast {
    Point centre;
    Box icon;
};
Toast ToastShown(const char* icon);
// A control of the first player of a list of the players page, below the list's group
// header, where the layout puts it in a row at the list's top.
inline constexpr const char* kGlobalList = "players_root/playerlist_global";
inline constexpr const char* kFollowList = "players_root/playerlist_follow";
Box FirstPlayerBox(const char* control, const char* list = kGlobalList);
Point FirstPlayerRow(const char* control, const char* list = kGlobalList);

// Two instances on one machine meet on one loopback lobby: each with its own folder, HOME
// and /tmp (the single-instance lock is machine-wide), side by side on the display.
struct OnlinePair {
    CThornetLobby lobby;
    Player a, b;
    int port = 0;

    // Both started and logged in as guests (each with an account made on the way when one
    // is named), at the game's menu; false (with the failure recorded) when a step did not
    // come.
    bool Start(const Layout& l, Shot menus[2], const std::string& name,
               const std::string& accountA = "", const std::string& accountB = "");
    // The match started on both: the boards once the countdown has ended; false (with the
    // failure recorded) when it did not start.
    bool BothInMatch(const Layout& l, Shot boards[2], const std::string& name);
    // A opens the platform's pages by the Quor button, the players page from the start page,
    // and challenges the one other player in the global list; B opens the challenge from its
    // toast and accepts; the match starts on both: the boards at the end of the countdown.
    bool Challenge(const Layout& l, Shot boards[2], const std::string& name);
    // The steps of a challenge, each false (with the failure recorded) when it did not come:
    // A from the game's menu to the players page with B's row; A's challenge from that row,
    // A on the page waiting for the answer and B's toast of it slid up; B's page of the
    // challenge opened from the toast.
    bool OpenPlayers(const std::string& name);
    bool SendChallenge(const std::string& name);
    bool OpenReceived(const std::string& name);
    // Both ask the lobby for a match from the menu's online play; the lobby pairs them and
    // the match starts on both.
    bool Meet(const Layout& l, Shot boards[2], const std::string& name);
};

// Two instances on one machine each need a /tmp of their own.
#define SKIP_WITHOUT_PRIVATE_TMP()                                                                 \
    do {                                                                                           \
        if (!CThornetWindowDriver::CanIsolateTmp())                                                \
            GTEST_SKIP() << "two instances on one machine need a /tmp each for the "               \
                            "single-instance lock: run as root where unshare -m works";            \
    } while (0)

// Every line of the lobby's output that holds the text.
int CountLines(const std::string& log, const std::string& text);
// Waits until the lobby's output holds the text at least that often; whether it did.
bool WaitLines(const CThornetLobby& lobby, const std::string& text, int count,
               std::chrono::seconds limit = 30s);
// The id of the guest a lobby line names ("guest Guest1001 logged in"), in login order.
std::vector<std::string> Guests(const std::string& log);
// The ids of the challenger and the challenged ("challenge of 7 to 1001"), or empty.
std::vector<std::string> ChallengeIds(const std::string& log);
} // namespace thornet_e2e
