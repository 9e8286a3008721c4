// The Quor button over the real layout without a window: what its action does with the
// overlay by login state, guest, room and rematch; the count of openings; its shake; and
// the signed links it and "buy_coins" open, with every value percent-encoded.
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "tests/platform/frontend/HeadlessMenuFixture.h"

using namespace headless_menu;

namespace {

// Start must run first in each test, because the helpers search the tree of the menu it enters.
// Button() searches anew on each call, so it also finds the button of a tree rebuilt in the middle
// of a test, where a kept pointer would still mean the old widget.
class QuorButton : public MenuTest {
protected:
    // A failed ASSERT leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to end the test as well.
    void Start()
    {
        MakeMenuFolder("button");
        ASSERT_NO_FATAL_FAILURE(MakeApplication("button", 2));
        ASSERT_EQ(1, EnterMenu());
        menu->HideLoadingDialog();
        log.clear();
    }
    CButton* Button() { return CButton::Cast(Find("//quor_button_root//quor_button")); }
    int Open() { return menu->GetPageView()->IsVisible(); }
    // A counter that is not there yet reads as 0, so the count can be taken before the first
    // opening.
    int Opened()
    {
        CQuorStats::Value* v = app->GetStats()->Find(CTorvelString("__Quor_TimesReturnGame"));
        return v ? v->intValue : 0;
    }
};
} // namespace

TEST_F(QuorButton, TheActionOpensTogglesOrGoesToTheChatByLoginStateGuestRoomAndRematch)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Case {
        const char* what;
        int state, guest, inRoom, rematch, openBefore, openAfter;
    };
    // Idle ends open whatever was there before, logging in and logged in turn the overlay over,
    // and a rematch request leaves it as it stands, open or closed.
    const Case cases[] = {
        {"idle opens", CLoginController::kIdle, 0, 0, 0, 0, 1},
        {"idle keeps open", CLoginController::kIdle, 0, 0, 0, 1, 1},
        {"logging in closes", CLoginController::kLoggingIn, 0, 0, 0, 1, 0},
        {"logging in opens", CLoginController::kLoggingIn, 0, 0, 0, 0, 1},
        {"player closes", CLoginController::kLoggedIn, 0, 1, 0, 1, 0},
        {"player opens", CLoginController::kLoggedIn, 0, 1, 0, 0, 1},
        {"guest in a room opens the chat", CLoginController::kLoggedIn, 1, 1, 0, 0, 1},
        {"guest in a room closes", CLoginController::kLoggedIn, 1, 1, 0, 1, 0},
        {"after a rematch request nothing", CLoginController::kLoggedIn, 0, 1, 1, 0, 0},
        {"after a rematch request nothing", CLoginController::kLoggedIn, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // One menu serves all rows, so every input is set again; a value left from the row before
        // would change the result.
        menu->SetMenuOpen(c.openBefore);
        menu->SetLoginState(c.state);
        menu->SetGuest(c.guest);
        menu->SetInRoom(c.inRoom);
        menu->SetRematchAsked(c.rematch);
        // Read after the setup, so that only the action's own change is measured: "idle keeps
        // open" goes from 1 to 1 and still adds one, while "player closes" adds nothing.
        const int before = Opened();
        ASSERT_EQ(1, menu->RunAction("toggle_quor_menu", Button()));
        EXPECT_EQ(c.openAfter, Open()) << c.what;
        // Every time the overlay is open after the press counts as an opening.
        EXPECT_EQ(before + c.openAfter, Opened()) << c.what;
    }
}

TEST_F(QuorButton, AGuestsButtonShakesWithinAThirtySecondOfItsWidthAndEndsWhereItWas)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CButton* button = Button();
    ASSERT_NE(nullptr, button);
    const CRect home = button->GetRect();
    // Whole-number division: a button narrower than the divisor would give 0, and the limits below
    // would then allow no movement at all.
    const int reach = home.Width() / CQuorMenuState::kShakeDivisor;
    ASSERT_GT(reach, 0);

    // A registered player's button stays.
    Frames(20, 1.0f);
    EXPECT_EQ(CQuorMenuState::kShakeWaiting, menu->GetShakeState());

    menu->SetGuest(1);
    // A fixed seed keeps the run repeatable.
    app->SeedRandom(20261219);
    // Five frames of 1 s make exactly 5 s, which must still wait; the 0.01 s after them crosses
    // the limit. The 20 s spent as a registered player must not count, or the shake would already
    // run here.
    Frames(5, 1.0f);
    EXPECT_EQ(CQuorMenuState::kShakeWaiting, menu->GetShakeState()) << "not before 5 s";
    Frames(1, 0.01f);
    ASSERT_EQ(CQuorMenuState::kShakeRunning, menu->GetShakeState());
    EXPECT_EQ(home, menu->GetShakeRect());

    int moved = 0, ends = 0;
    // The cap of 4000 frames of 0.03 s, 120 s in all, turns a shake that never ends into a failed
    // count instead of an endless loop.
    for (int frame = 0; frame < 4000 && ends < 3; ++frame) {
        // Taken before the frame, so that an end is the one step from running to waiting and the
        // pauses between shakes are not counted.
        const int wasRunning = menu->GetShakeState() == CQuorMenuState::kShakeRunning;
        Frames(1, 0.03f);
        const CRect at = button->GetRect();
        EXPECT_EQ(home.Width(), at.Width());
        EXPECT_EQ(home.GetHeight(), at.GetHeight());
        EXPECT_LE(std::abs(at.left - home.left), reach) << "frame " << frame;
        EXPECT_LE(std::abs(at.top - home.top), reach) << "frame " << frame;
        moved += at.left != home.left || at.top != home.top;
        if (wasRunning && menu->GetShakeState() == CQuorMenuState::kShakeWaiting) {
            EXPECT_EQ(home, at) << "a shake ends at the button's place";
            ++ends;
        }
    }
    EXPECT_EQ(3, ends);
    // The limits above would also hold for a button that never moves, so some movement is required
    // too.
    EXPECT_GT(moved, 10);

    // The first click stops it for good.
    button->FireClick();
    menu->SetMenuOpen(0);
    // These 20 s are four times the wait before the first shake, with the guest flag still set and
    // the pages closed, so only the click can account for the quiet.
    for (int i = 0; i < 20; ++i) {
        Frames(1, 1.0f);
        EXPECT_EQ(CQuorMenuState::kShakeWaiting, menu->GetShakeState());
    }
    EXPECT_EQ(home, button->GetRect());
}

TEST_F(QuorButton, LinksCarryEveryValuePercentEncoded)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // Holds characters that would break a query: a bare & would start another parameter. The last
    // letter is two bytes in UTF-8, and each is encoded by itself, giving %C3%A9.
    session->token = "to&ken=1 x/\xC3\xA9";
    session->check = "0123456789abcdef0123456789abcdef";
    game->store = "Ezu Store&x=1 #";
    const std::string page = "https://www.thornet.example/api/forward.php";
    const std::string token = "to%26ken%3D1%20x%2F%C3%A9";
    // A bare # in the store's name would cut the link off there, so it becomes %23; spaces become
    // %20, not a plus sign.
    const std::string query = "&game=72&release=3&rid=Ezu%20Store%26x%3D1%20%23";

    ASSERT_EQ(1, menu->RunAction("buy_coins", nullptr));
    ASSERT_EQ(1u, browser->GetCalls().size());
    EXPECT_EQ("open " + page + "?link=add_coins&token=" + token + "&check=" + session->check +
                  query + "&lang=en",
              browser->GetCalls()[0]);

    // Without the pages the Quor button opens the game's page.
    browser->ClearCalls();
    menu->Leave();
    ASSERT_EQ(1, menu->RunAction("toggle_quor_menu", nullptr));
    ASSERT_EQ(1u, browser->GetCalls().size());
    // Unlike the "buy_coins" link, this one ends without a lang parameter.
    EXPECT_EQ("open " + page + "?link=quor_game&token=" + token + "&check=" + session->check +
                  query,
              browser->GetCalls()[0]);
}

// A rebuild of the pages (a window resized, a theme sent by the server) keeps the Quor button
// of a logged-in player, and after a resize the more-games button keeps its picture.
TEST_F(QuorButton, ResizesAndALayoutReloadKeepTheButtonAndTheMoreGamesPicture)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    menu->SetLoginState(CLoginController::kLoggedIn);
    menu->ShowLoadingDialog(CTorvelString("t"), CTorvelString("d"));
    menu->HideLoadingDialog();
    ASSERT_TRUE(menu->GetQuorButtonRoot()->IsVisible());
    // The picture as the server's answer leaves it: cached under its name.
    auto* picture = new CTorvelSurface;
    TorvelSurfaceDesc desc{8, 8, 0, TE_PIXEL_ARGB8888, 0, 0};
    ASSERT_EQ(TE_OK, picture->Create(app.get(), &desc));
    // The loop compares pointers, so a rebuilt widget must show this very surface from the cache,
    // not an equal copy.
    ASSERT_EQ(
        1, app->GetResourceManager().AddSurface(CTorvelString("imageandlink_moregames"), picture));
    const struct {
        const char* what;
        // A width of 0 means a layout reload instead of a resize. The rebuilds follow one another
        // in the same menu, each starting from what the last one left.
        int width, height;
    } rebuilds[] = {{"1000 x 600", 1000, 600},
                    {"480 x 800", 480, 800},
                    {"800 x 480", 800, 480},
                    {"a reloaded layout", 0, 0}};
    for (const auto& r : rebuilds) {
        SCOPED_TRACE(r.what);
        if (r.width)
            menu->OnResize(r.width, r.height);
        else
            menu->ReloadLayout();
        ASSERT_NE(nullptr, Button());
        EXPECT_TRUE(menu->GetQuorButtonRoot()->IsVisible());
        // Closed first, so that the toggle of a logged-in player has to open the pages.
        menu->SetMenuOpen(0);
        ASSERT_EQ(1, menu->RunAction("toggle_quor_menu", Button()));
        EXPECT_EQ(1, Open()) << "the button still opens the pages";
        if (r.width) {
            CImageWidget* more = CImageWidget::Cast(Find("//button_moregames"));
            ASSERT_NE(nullptr, more);
            EXPECT_EQ(picture, more->GetImage());
        }
    }
    // Logged out, a rebuild leaves the button hidden.
    menu->Login().ShowLoginForm();
    // Hidden already before the resize, so the check after it shows that the rebuild does not
    // bring the button back.
    ASSERT_FALSE(menu->GetQuorButtonRoot()->IsVisible());
    menu->OnResize(800, 480);
    EXPECT_FALSE(menu->GetQuorButtonRoot()->IsVisible());
}
