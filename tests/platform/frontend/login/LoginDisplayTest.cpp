// A first start as a player meets it, under an Xvfb of its own, with the built packs and the
// real session against the loopback test server: the login page with its guest button, a
// tap on it, and the logged-in menu with the overlay closed and the Quor button shown. The
// frames are saved as PNG files under build/<type>/screens.
#include "engine/runtime/shell/TorvelKeys.h"
#include "tests/platform/frontend/login/LoginDisplayFixture.h"

using namespace login_display;

TEST_F(LoginDisplay, AGuestLoginFromTheLoginPageReachesTheLoggedInMenu)
{
    CWidget* guest = nullptr;
    ASSERT_TRUE(Run([&] {
        CQuorMenuState* menu = Menu();
        guest = menu && menu->GetPageView() ? menu->GetPageView()->FindByPath(CTorvelString(
                                                  "//loginscreen_choices//guest_login_button"))
                                            : nullptr;
        return Page() == "loginscreen_root" && guest && guest->IsVisible() && !menu->IsLoading();
    })) << "page "
        << Page();
    Frames(40);
    const std::vector<uint32_t> login = Capture("login_page.png");
    EXPECT_GT(DistinctColours(login), 8) << "the login page looks blank";
    EXPECT_EQ(1, server.Received(25)) << "the guest button's key value was asked once";

    ASSERT_NO_FATAL_FAILURE(Tap(guest));
    ASSERT_TRUE(Run([&] {
        CQuorMenuState* menu = Menu();
        return menu->Login().IsLoggedIn() && !menu->IsLoading() &&
               !menu->GetPageView()->IsVisible();
    })) << "page "
        << Page();
    CQuorMenuState* menu = Menu();
    EXPECT_EQ(CLoginController::kLoggedIn, menu->Login().GetLoginState());
    EXPECT_TRUE(menu->Login().IsGuest());
    ASSERT_NE(nullptr, menu->GetQuorButtonRoot());
    EXPECT_TRUE(menu->GetQuorButtonRoot()->IsVisible());
    // A guest's root page is the login page, under the closed overlay.
    EXPECT_EQ("loginscreen_root", Page());
    Frames(40);
    const std::vector<uint32_t> menuFrame = Capture("logged_in_menu.png");
    EXPECT_NE(login, menuFrame);
    // A guest's credentials are never kept for the next start.
    CQuorStats* stats = app->GetStats();
    ASSERT_NE(nullptr, stats);
    CQuorStats::Value* stored = stats->Find(CTorvelString("__Quor_Password"));
    ASSERT_NE(nullptr, stored);
    EXPECT_TRUE(stored->stringValue.IsEmpty());
    EXPECT_EQ(1, stats->Find(CTorvelString("__Quor_GuestCounter"))->intValue);
}

TEST_F(LoginDisplay, TheLoadingDialogKeepsItsFirstTextsAndClosesItselfAfter30Seconds)
{
    ASSERT_TRUE(Run([&] { return Page() == "loginscreen_root" && !Menu()->IsLoading(); }));
    CQuorMenuState* menu = Menu();
    menu->ShowLoadingDialog(CTorvelString("First"), CTorvelString("one"));
    EXPECT_EQ("loading_dialog", Page());
    menu->Update(10.0f);
    menu->ShowLoadingDialog(CTorvelString("Second"), CTorvelString("two"));
    EXPECT_EQ("First", TextOf("//loading_dialog//text_title"));
    EXPECT_EQ("one", TextOf("//loading_dialog//text_description"));
    EXPECT_FLOAT_EQ(CQuorMenuState::kLoadingTimeout, menu->GetLoadingTimeout());
    // The back key does nothing on the loading dialog.
    menu->OnKeyDown(TE_KEY_BACK);
    EXPECT_EQ("loading_dialog", Page());
    menu->Update(29.9f);
    EXPECT_TRUE(menu->IsLoading());
    menu->Update(0.2f);
    EXPECT_FALSE(menu->IsLoading());
    EXPECT_EQ("loginscreen_root", Page()) << "the earlier page returns";
    EXPECT_TRUE(menu->GetPageView()->IsVisible()) << "and the overlay it had";
}

TEST_F(LoginDisplay, OnTheLoginPageTheBackKeyQuitsAndEscapeDoesNot)
{
    ASSERT_TRUE(Run([&] { return Page() == "loginscreen_root" && !Menu()->IsLoading(); }));
    CQuorMenuState* menu = Menu();
    const int kEscape = 75;
    menu->OnKeyDown(kEscape);
    EXPECT_EQ(0, app->IsQuitRequested());
    menu->OnKeyDown(TE_KEY_BACK);
    EXPECT_EQ(1, app->IsQuitRequested());
}
