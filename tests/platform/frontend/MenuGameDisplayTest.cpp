// Where the menu state and the game meet, with the real game over the built packs, the real
// session and the loopback test server: the game leaves through its main menu's exit, the
// player logs in again, and the game's menu is there again.
#include "game/KibButton.h"
#include "game/KibButtonManager.h"
#include "game/screens/GameState.h"
#include "game/screens/KibMainMenuState.h"
#include "game/screens/KibPlayState.h"
#include "platform/application/QuorToastNotification.h"
#include "tests/platform/frontend/MenuFixture.h"

namespace {
// The real game, counting how often the platform tells it to load its resources.
class CLoadCountingGame : public CGameState {
public:
    void LoadResources() override
    {
        ++loads;
        CGameState::LoadResources();
    }
    int loads = 0;
};

class MenuGame : public menu_fixture::MenuFixture {
protected:
    IQuorGameState* MakeGame() override { return game = new CLoadCountingGame; }
    bool GameMenuShown()
    {
        CKibState* top = game->GetTopState();
        return game->IsLoaded() && top && top->GetType() == KIB_STATE_MAIN_MENU &&
               !Menu()->GetPageView()->IsVisible();
    }
    void ExitAndLogInAgain();
    CLoadCountingGame* game = nullptr;
};
} // namespace

// The game's exit logs out; each new login must bring the game's menu back, whatever the
// order in which the server's owned items and data-pack list arrive.
void MenuGame::ExitAndLogInAgain()
{
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    ASSERT_TRUE(Run([&] { return GameMenuShown(); }));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        auto* menu = static_cast<CKibMainMenuState*>(game->GetTopState());
        menu->OnButtonClicked(menu->GetButtons()->FindButton(KIB_MENU_EXIT));
        // The game quits to the platform, which logs out and shows its login page.
        ASSERT_TRUE(Run([&] {
            return Page() == "loginscreen_root" && !Menu()->Login().IsLoggedIn();
        })) << Page();
        EXPECT_EQ(game->GetStateCount(), 0);
        const int loads = game->loads;
        ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
        ASSERT_TRUE(Run([&] { return GameMenuShown(); }))
            << "no game menu after the new login: " << game->GetStateCount() << " screens, "
            << game->loads - loads << " loads";
        EXPECT_EQ(game->loads - loads, 1);
    }
}

TEST_F(MenuGame, WithoutOwnedItemsTheGamesMenuIsBackAfterItsExitAndANewLogin)
{
    ASSERT_NO_FATAL_FAILURE(ExitAndLogInAgain());
}

TEST_F(MenuGame, WithOwnedItemsTheGamesMenuIsBackAfterItsExitAndANewLogin)
{
    // The owned items take a round trip each batch, so the data-pack list comes first.
    server.shop.owned.groups = {{5, "Fills", 4, 66, 3}};
    for (int i = 0; i < 3; ++i) {
        CLobbyServer::ShopItem item;
        item.id = 700 + i;
        item.name = "fill";
        item.groupId = 5;
        server.shop.owned.items.push_back(item);
    }
    ASSERT_NO_FATAL_FAILURE(ExitAndLogInAgain());
    EXPECT_EQ(Menu()->Shop().GetOwnedItems()->count, 3);
}

// A purchase made in the platform's menu over a match against the computer: closing the
// menu asks the server for the player's items and packs again, and the game is told to load
// its resources again, but the match goes on.
TEST_F(MenuGame, AChangeOfItemsDuringAMatchAgainstTheComputerLeavesTheMatchGoing)
{
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    ASSERT_TRUE(Run([&] { return GameMenuShown(); }));
    auto* menu = static_cast<CKibMainMenuState*>(game->GetTopState());
    menu->OnButtonClicked(menu->GetButtons()->FindButton(KIB_MENU_EASY));
    ASSERT_TRUE(Run([&] { return game->GetPlayScreen() != nullptr; }));
    CKibPlayState* play = game->GetPlayScreen();
    Frames(20);
    Menu()->SetMenuOpen(1);
    Menu()->SetItemsChanged(1);
    const int loads = game->loads;
    Menu()->SetMenuOpen(0);
    ASSERT_TRUE(Run([&] { return game->loads > loads && !Menu()->IsLoading(); }));
    Frames(20);
    EXPECT_EQ(game->GetPlayScreen(), play);
    EXPECT_EQ(game->GetTopState(), static_cast<CKibState*>(play));
    EXPECT_EQ(game->GetStateCount(), 1);
}

// The welcome toast after a login lies over neither the game's exit nor the Quor button, so
// a tap on either while it is up reaches its button.
TEST_F(MenuGame, TheWelcomeToastLeavesTheExitAndTheQuorButtonFree)
{
    ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    ASSERT_TRUE(Run([&] { return GameMenuShown(); }));
    CQuorToastNotification* toast = app->GetToast();
    ASSERT_NE(nullptr, toast);
    ASSERT_TRUE(Run([&] { return toast->IsShowing() && toast->GetTimer() > 0.6f; }))
        << "no welcome toast";
    const CRect bar = ScreenRectOf(toast->GetHitArea());
    auto apart = [&](const CRect& r) {
        return r.right <= bar.left || bar.right <= r.left || r.bottom <= bar.top ||
               bar.bottom <= r.top;
    };
    auto* menu = static_cast<CKibMainMenuState*>(game->GetTopState());
    const CKibButton* exit = menu->GetButtons()->FindButton(KIB_MENU_EXIT);
    ASSERT_NE(nullptr, exit);
    const CRect exitRect{static_cast<int>(exit->m_centre.x - exit->m_baseHalfSize.x),
                         static_cast<int>(exit->m_centre.y - exit->m_baseHalfSize.y),
                         static_cast<int>(exit->m_centre.x + exit->m_baseHalfSize.x),
                         static_cast<int>(exit->m_centre.y + exit->m_baseHalfSize.y)};
    EXPECT_TRUE(apart(exitRect)) << "the toast covers the game's exit";
    CWidget* quor = Menu()->Find("//quor_button_root//quor_button");
    ASSERT_NE(nullptr, quor);
    ASSERT_TRUE(quor->IsVisible());
    EXPECT_TRUE(apart(ScreenRectOf(quor))) << "the toast covers the Quor button";
    // A tap on the Quor button while the toast is up opens the menu.
    ASSERT_NO_FATAL_FAILURE(Tap(quor));
    EXPECT_TRUE(Run([&] { return Menu()->GetPageView()->IsVisible(); }));
}
