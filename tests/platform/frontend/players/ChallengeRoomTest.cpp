// The challenge room on a fake host, without a menu state or a session: leaving its pages
// when a game room opens, the overlay a received challenge opened, and the challenger's
// avatar drawn by the players page it is handed.
#include "platform/frontend/players/QuorChallengeRoom.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "tests/platform/frontend/FakeRoomHost.h"
#include "tests/platform/ui/ProbeWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The players page as the challenge room sees it: the avatars it is asked to draw.
class CFakePlayerCards : public IQuorPlayerCards {
public:
    bool ShowAvatar(CImageWidget* image, int playerId, const char*, int size) override
    {
        shown.push_back(std::to_string(playerId) + " " + std::to_string(size) +
                        (image ? " in the image" : " nowhere"));
        return true;
    }
    void ForgetExpandedItem(const CWidget*) override {}
    std::vector<std::string> shown;
};

class ChallengeRoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.tree = root;
        host.pages = view;
        view->SetHistorySize(8);
    }
    std::string Current()
    {
        CWidget* page = view->GetCurrentPage();
        return page ? Narrow(page->GetName()) : "";
    }

    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 320, 480));
    TreeOwner owner{root};
    CPageView* view = Make<CPageView>(root, "menu_root", R(0, 0, 320, 480));
    CWidget* start = Make<CWidget>(view, "startscreen_root", R(0, 0, 320, 480));
    CWidget* players = Make<CWidget>(view, "players_root", R(0, 0, 320, 480));
    CWidget* received = Make<CWidget>(view, "challenge_received", R(0, 0, 320, 480));
    CImageWidget* avatar = Make<CImageWidget>(received, "player_avatar", R(0, 0, 64, 64));
    CWidget* waiting = Make<CWidget>(view, "challenge_waiting", R(0, 0, 320, 480));
    CFakeRoomHost host;
    CFakePlayerCards cards;
    CQuorChallengeRoom room{host, cards};
};
} // namespace

TEST_F(ChallengeRoom, AGameRoomLeavesTheChallengePagesAndClosesAnOverlayOnlyTheChallengeOpened)
{
    struct Case {
        const char* shown;  // the page up when the room opens
        int overlayWasOpen; // whether the overlay was up when the received challenge showed
        const char* after;
        bool closes;
    } cases[] = {
        {"challenge_received", 0, "players_root", true},
        {"challenge_received", 1, "players_root", false},
        {"challenge_waiting", 0, "players_root", false},
        {"players_root", 0, "players_root", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " " + std::to_string(c.overlayWasOpen));
        CQuorChallengeRoom fresh(host, cards);
        view->Navigate(CTorvelString("startscreen_root"));
        view->Navigate(CTorvelString("players_root"));
        if (c.shown != std::string("players_root")) {
            fresh.OnReceivedPageOpened(c.overlayWasOpen);
            view->Navigate(CTorvelString(c.shown));
        }
        host.log.clear();
        fresh.LeaveChallengePages();
        EXPECT_EQ(c.after, Current());
        EXPECT_EQ(c.closes ? std::vector<std::string>{"open 0"} : std::vector<std::string>{},
                  host.log);
        // Once left, a second room opening changes nothing more.
        host.log.clear();
        fresh.LeaveChallengePages();
        EXPECT_EQ(c.after, Current());
        EXPECT_TRUE(host.log.empty());
    }
}

TEST_F(ChallengeRoom, TheChallengersAvatarIsDrawnByThePlayersPageOnlyWithBytesAndItsPage)
{
    const char bytes[] = {1, 2, 3, 4};
    room.OnChallengerAvatar(42, bytes, 4);
    room.OnChallengerAvatar(42, nullptr, 4);
    room.OnChallengerAvatar(42, bytes, 0);
    EXPECT_EQ(std::vector<std::string>{"42 4 in the image"}, cards.shown);

    // Without a layout there is no page to draw into.
    host.pages = nullptr;
    room.OnChallengerAvatar(43, bytes, 4);
    EXPECT_EQ(1u, cards.shown.size());
}
