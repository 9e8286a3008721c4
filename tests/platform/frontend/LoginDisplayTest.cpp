// A first start as a player meets it, under an Xvfb of its own, with the built packs and the
// real session against the loopback test server: the login page with its guest button, a
// tap on it, and the logged-in menu with the overlay closed and the Quor button shown. The
// frames are saved as PNG files in the test's scratch folder.
#include "app/StandInGame.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelThread.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorHallixApplication.h"
#include "platform/application/QuorSessionBridge.h"
#include "platform/application/QuorStats.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/Widget.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tests/support/gl/GLDriver.h"
#include "tests/support/gl/GLReadBack.h"
#include "tests/support/lobby/QuorTestServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
// Shared by the window, the frames read back and the PNG surface, so a buffer index is y * W + x
// throughout. MakeFolder writes the same 800 and 480 as plain text, so change them together.
constexpr int W = 800;
constexpr int H = 480;
namespace fs = std::filesystem;

std::string Scratch()
{
    const char* s = std::getenv("THORNET_SCRATCH");
    // The current folder is only a fallback: SetUp skips before anything is deleted or written
    // when the variable is unset.
    return s ? s : ".";
}

// The executable's folder: the built packs beside a settings file naming the test server.
std::string MakeFolder(int port)
{
    const fs::path folder = fs::path(Scratch()) / "exe";
    // Each test builds the folder anew; create_symlink throws on a link that already exists, so
    // leftovers from the previous test must go first.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(fs::path(THORNET_BINARY_DIR) / "bin"))
        if (entry.path().extension() == ".tvp")
            fs::create_symlink(entry.path(), folder / entry.path().filename());
    // The stream is a temporary, closed at the end of this statement, so the settings are written
    // out before the application starts.
    std::ofstream(folder / "settings.txt")
        << "[GRAPHICS]\nresx=800\nresy=480\nfullscreen=0\n\n[NETWORK]\nserver=\"127.0.0.1\"\nport="
        << port << "\n";
    return folder.string();
}

std::vector<uint32_t> ReadBack() { return ReadBackFrame(W, H); }

void SavePng(const std::vector<uint32_t>& pixels, const std::string& name)
{
    static FakeGraphicsHost host;
    CTorvelSurface s;
    TorvelSurfaceDesc desc{W, H, 0, 6, 0, 0};
    // Without a surface there is just no picture; the tests judge the pixels, not the file.
    if (s.Create(&host, &desc) != 1) return;
    // Needs W * H pixels, row after row: x 5, y 2 is read from 2 * 800 + 5 = 1605.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) s.SetPixel(x, y, pixels[static_cast<size_t>(y) * W + x]);
    s.SaveImage(CTorvelString((Scratch() + "/" + name).c_str()));
    s.Destroy();
}

// Keeps the last frame drawn.
class CCaptureApplication : public CQuorHallixApplication {
public:
    void Render() override
    {
        CQuorHallixApplication::Render();
        // Read after the base class has drawn, and only on request, so ordinary frames are spared
        // the copy.
        if (m_capture) m_frame = ReadBack();
    }
    int m_capture = 0;
    std::vector<uint32_t> m_frame;
};

class LoginDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp with app still null, and TearDown runs all the same, hence its
        // null check.
        if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
        // The server starts first because its port goes into the settings file.
        ASSERT_TRUE(server.Start()) << server.LastError();
        // A first start: no preferences kept from an earlier run.
        fs::remove_all(fs::path(Scratch()) / ".Thornet");
        app = new CCaptureApplication;
        app->SetExeFolder(CTorvelString(MakeFolder(server.LobbyPort()).c_str()));
        app->SetMenuMaker(&menus);
        app->SetSessionMaker(&sessions);
        ASSERT_EQ(TE_OK, app->Start(0, W, H, new CStandInGame));
        KeepGLDriverLoaded();
    }
    void TearDown() override
    {
        if (!app) return;
        app->Close();
        delete app;
    }
    // Null while there is no menu state of this type, so waits that begin at start-up must allow
    // for it.
    CQuorMenuState* Menu() { return dynamic_cast<CQuorMenuState*>(app->GetMenuState()); }
    std::string Page()
    {
        CQuorMenuState* menu = Menu();
        CWidget* page =
            menu && menu->GetPageView() ? menu->GetPageView()->GetCurrentPage() : nullptr;
        if (!page) return "";
        char name[64] = {};
        page->GetName().ToNarrow(name, sizeof name);
        return name;
    }
    // Frames until the condition holds, for up to twenty seconds.
    bool Run(const std::function<bool()>& done)
    {
        // 2000 sleeps of 10 ms make the twenty seconds; the time spent in the frames comes on top.
        // The condition is first checked after one tick and one poll.
        for (int i = 0; i < 2000; ++i) {
            app->Tick();
            server.Poll(0);
            if (done()) return true;
            TorvelSleep(10);
        }
        return false;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            app->Tick();
            server.Poll(0);
            TorvelSleep(10);
        }
    }
    std::vector<uint32_t> Capture(const std::string& name)
    {
        // Raised for a single tick, so exactly that frame is kept. The caller gets a copy, which a
        // later capture leaves unchanged.
        app->m_capture = 1;
        app->Tick();
        app->m_capture = 0;
        SavePng(app->m_frame, name);
        return app->m_frame;
    }
    void Tap(CWidget* widget)
    {
        ASSERT_NE(nullptr, widget);
        // Rectangles are kept relative to the parent.
        int x = widget->GetWidth() / 2, y = widget->GetHeight() / 2;
        // Adds each ancestor's offset to the widget's middle: a widget 100 wide at left 20, in a
        // root at left 300, is tapped at x = 50 + 20 + 300 = 370.
        for (CWidget* w = widget; w; w = w->GetParent()) {
            x += w->GetRect().left;
            y += w->GetRect().top;
        }
        app->OnMouseDown(0, x, y);
        Frames(3);
        // Returns right after the release, with no frame run, so the caller has to wait for the
        // effect with Run.
        app->OnMouseUp(0, x, y);
    }

    CQuorTestServer server;
    CQuorSessionBridge sessions;
    CQuorMenuState::Maker menus{&sessions};
    CCaptureApplication* app = nullptr;
};

int Distinct(const std::vector<uint32_t>& px)
{
    std::vector<uint32_t> seen;
    // 97 does not divide the width, so the sampled columns shift from row to row: the first row
    // gives 0 to 776, the next starts at column 73. Counting stops at 64 colours, which keeps the
    // search through seen short.
    for (size_t i = 0; i < px.size() && seen.size() < 64; i += 97) {
        bool found = false;
        for (uint32_t c : seen) found = found || c == px[i];
        if (!found) seen.push_back(px[i]);
    }
    return (int)seen.size();
}
} // namespace

TEST_F(LoginDisplay, AGuestLoginFromTheLoginPageReachesTheLoggedInMenu)
{
    CWidget* guest = nullptr;
    // The lambda looks the button up again every round, so guest holds the one found in the last
    // round when the wait ends.
    ASSERT_TRUE(Run([&] {
        CQuorMenuState* menu = Menu();
        guest = menu && menu->GetPageView() ? menu->GetPageView()->FindByPath(CTorvelString(
                                                  "//loginscreen_choices//guest_login_button"))
                                            : nullptr;
        return Page() == "loginscreen_root" && guest && guest->IsVisible() && !menu->IsLoading();
    })) << "page "
        << Page();
    // At least 0.4 seconds for the page to come to rest before the picture and the tap.
    Frames(40);
    const std::vector<uint32_t> login = Capture("login_page.png");
    EXPECT_GT(Distinct(login), 8) << "the login page looks blank";
    // Read before the tap, so that nothing the login sends can count.
    EXPECT_EQ(1, server.Received(25)) << "the guest button's key value was asked once";

    Tap(guest);
    // Menu() needs no null check here, since the first wait has already found the menu.
    ASSERT_TRUE(Run([&] {
        CQuorMenuState* menu = Menu();
        return menu->IsLoggedIn() && !menu->IsLoading() && !menu->GetPageView()->IsVisible();
    })) << "page "
        << Page();
    CQuorMenuState* menu = Menu();
    EXPECT_EQ(CLoginController::kLoggedIn, menu->GetLoginState());
    EXPECT_TRUE(menu->IsGuest());
    ASSERT_NE(nullptr, menu->GetQuorButtonRoot());
    EXPECT_TRUE(menu->GetQuorButtonRoot()->IsVisible());
    // A guest's root page is the login page, under the closed overlay.
    EXPECT_EQ("loginscreen_root", Page());
    Frames(40);
    const std::vector<uint32_t> menuFrame = Capture("logged_in_menu.png");
    // Page() gives the same name before and after the login, so the pictures are compared to show
    // that the screen changed.
    EXPECT_NE(login, menuFrame);
    // A guest's credentials are never kept for the next start.
    CQuorStats* stats = app->GetStats();
    ASSERT_NE(nullptr, stats);
    CQuorStats::Value* stored = stats->Find(CTorvelString("__Quor_Password"));
    // The entry must exist and be empty; a missing one would not pass.
    ASSERT_NE(nullptr, stored);
    EXPECT_TRUE(stored->stringValue.IsEmpty());
    // One, because SetUp removed the preferences and this is the first guest login since.
    EXPECT_EQ(1, stats->Find(CTorvelString("__Quor_GuestCounter"))->intValue);
}

namespace {
std::string TextOf(CQuorMenuState* menu, const char* path)
{
    CTextWidget* text = CTextWidget::Cast(menu->Find(path));
    // Tells a missing widget from one whose text is empty.
    if (!text) return "(none)";
    char narrow[128] = {};
    text->GetText().ToNarrow(narrow, sizeof narrow);
    return narrow;
}
} // namespace

TEST_F(LoginDisplay, TheLoadingDialogKeepsItsFirstTextsAndClosesItselfAfter30Seconds)
{
    // Page() is empty without a menu, so a matching name also proves that Menu() can be used.
    ASSERT_TRUE(Run([&] { return Page() == "loginscreen_root" && !Menu()->IsLoading(); }));
    CQuorMenuState* menu = Menu();
    menu->ShowLoadingDialog(CTorvelString("First"), CTorvelString("one"));
    EXPECT_EQ("loading_dialog", Page());
    // Time is handed straight to the menu and no frames run, so the half minute passes at once and
    // no real time mixes in.
    menu->Update(10.0f);
    menu->ShowLoadingDialog(CTorvelString("Second"), CTorvelString("two"));
    EXPECT_EQ("First", TextOf(menu, "//loading_dialog//text_title"));
    EXPECT_EQ("one", TextOf(menu, "//loading_dialog//text_description"));
    // The second call keeps the first texts but starts the time again in full.
    EXPECT_FLOAT_EQ(CQuorMenuState::kLoadingTimeout, menu->GetLoadingTimeout());
    // The back key does nothing on the loading dialog.
    menu->OnKeyDown(CQuorMenuState::kBackKeyCode);
    EXPECT_EQ("loading_dialog", Page());
    // 29.9 of the 30 seconds leave 0.1, and the 0.2 below ends it. Had the second call not
    // restarted the time, only 20 would have been left and the dialog would be gone here.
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
    // Escape goes first, while no quit is requested; after the back key the flag would be 1
    // whatever Escape did.
    menu->OnKeyDown(kEscape);
    EXPECT_EQ(0, app->IsQuitRequested());
    menu->OnKeyDown(CQuorMenuState::kBackKeyCode);
    EXPECT_EQ(1, app->IsQuitRequested());
}
