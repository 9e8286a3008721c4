#pragma once
// The whole platform in the test's process under its own Xvfb: the built packs, the real
// session against the loopback test server and the menu state over a stand-in game, logged
// in as a guest. Frames are run by hand and can be kept as PNG files under the build folder.
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelThread.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorSessionBridge.h"
#include "platform/application/QuorStats.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/Widget.h"
#include "server/LobbyServer.h"
#include "tests/platform/application/TestApplication.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tests/support/WidgetScreenRect.h"
#include "tests/support/gl/GLDriver.h"
#include "tests/support/gl/GLReadBack.h"
#include "tests/support/standin/StandInGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace menu_fixture {
constexpr int kWidth = 800;
constexpr int kHeight = 480;
namespace fs = std::filesystem;

inline std::string Scratch()
{
    const char* s = std::getenv("THORNET_SCRATCH");
    return s ? s : ".";
}

using test_application::Narrow;

// The executable's folder: the built packs beside a settings file naming the test server.
inline std::string MakeExeFolder(int port)
{
    LinkBuiltPacks("exe");
    WriteTestSettings("exe", port);
    return ScratchPath("exe");
}

// How many colours a sample of the frame's pixels shows, up to 64: a blank page shows few.
inline int DistinctColours(const std::vector<uint32_t>& pixels)
{
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < pixels.size() && seen.size() < 64; i += 97) {
        bool found = false;
        for (uint32_t c : seen) found = found || c == pixels[i];
        if (!found) seen.push_back(pixels[i]);
    }
    return static_cast<int>(seen.size());
}

// PNG bytes of a 16 x 16 square in one colour, as the server sends icons, avatars and
// pictures.
inline std::string SquarePng(uint32_t colour)
{
    constexpr int kSide = 16;
    static FakeGraphicsHost host;
    CTorvelSurface s;
    TorvelSurfaceDesc desc{kSide, kSide, 0, TE_PIXEL_ARGB8888, 0, 0};
    if (s.Create(&host, &desc) != 1) return "";
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) s.SetPixel(x, y, colour);
    const std::string path = Scratch() + "/square.png";
    EXPECT_EQ(s.SaveImage(CTorvelString(path.c_str())), TE_OK);
    s.Destroy();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps the last frame drawn when asked.
class CCaptureApplication : public CTestApplication {
public:
    CCaptureApplication() : CTestApplication("exe") {}
    void Render() override
    {
        CQuorHallixApplication::Render();
        if (m_capture) m_frame = ReadBackFrame(kWidth, kHeight);
    }
    int m_capture = 0;
    std::vector<uint32_t> m_frame;
};

class MenuFixture : public ::testing::Test {
protected:
    // The game the menu state drives; a test may hand in its own before SetUp runs.
    virtual IQuorGameState* MakeGame() { return new CStandInGame; }
    // What a test adds to the executable's folder before the start.
    virtual void PrepareExeFolder(const std::string&) {}
    // A first start shows the language page before any login; unless a test clears this,
    // the start presses its Continue, which keeps English.
    bool m_passLanguageChooser = true;

    void SetUp() override
    {
        if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
        ASSERT_TRUE(server.Start()) << server.LastError();
        // A first start: no preferences kept from an earlier run.
        fs::remove_all(fs::path(Scratch()) / ".Thornet");
        ASSERT_NO_FATAL_FAILURE(StartApp(server.LobbyPort(), true));
    }
    void TearDown() override
    {
        if (!app) return;
        app->Close();
        delete app;
        app = nullptr;
    }
    // Starts the application over the kept preferences, with the lobby at this port. A first
    // start's language page is waited for (it must come when `firstStart` says so).
    void StartApp(int port, bool firstStart = false)
    {
        app = new CCaptureApplication;
        const std::string folder = MakeExeFolder(port);
        PrepareExeFolder(folder);
        app->SetExeFolder(CTorvelString(folder.c_str()));
        app->SetMenuMaker(&menus);
        app->SetSessionMaker(&sessions);
        ASSERT_EQ(TE_OK, app->Start(0, kWidth, kHeight, MakeGame()));
        KeepGLDriverLoaded();
        if (!firstStart && !IsFirstStart()) return;
        ASSERT_TRUE(Run([&] { return Page() == "startup_language_chooser"; })) << Page();
        if (!m_passLanguageChooser) return;
        Frames(40);
        ASSERT_NO_FATAL_FAILURE(
            Tap(Menu()->FindInPages("//startup_language_chooser//language_continue")));
    }
    bool IsFirstStart()
    {
        CQuorStats* stats = app->GetStats();
        CQuorStats::Value* launched =
            stats ? stats->Find(CTorvelString("__Quor_TimesLaunched")) : nullptr;
        return launched && launched->intValue == 1;
    }
    CQuorMenuState* Menu() { return dynamic_cast<CQuorMenuState*>(app->GetMenuState()); }
    std::string Page()
    {
        CQuorMenuState* menu = Menu();
        CWidget* page =
            menu && menu->GetPageView() ? menu->GetPageView()->GetCurrentPage() : nullptr;
        return page ? Narrow(page->GetName()) : std::string();
    }
    // Frames until the condition holds, for up to twenty seconds.
    bool Run(const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000; ++i) {
            // Frame pacing would sleep a quarter second a frame once input stops.
            app->ResetIdleTimer();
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
            app->ResetIdleTimer();
            app->Tick();
            server.Poll(0);
            TorvelSleep(10);
        }
    }
    virtual void Tap(CWidget* widget)
    {
        ASSERT_NE(nullptr, widget);
        const CRect at = ScreenRectOf(widget);
        const int x = at.CenterX(), y = at.CenterY();
        app->OnMouseDown(0, x, y);
        Frames(3);
        app->OnMouseUp(0, x, y);
    }
    // A guest login from the login page, to the logged-in menu with its overlay closed.
    void LogInAsGuest()
    {
        CWidget* guest = nullptr;
        ASSERT_TRUE(Run([&] {
            CQuorMenuState* menu = Menu();
            guest = menu && menu->GetPageView() ? menu->GetPageView()->FindByPath(CTorvelString(
                                                      "//loginscreen_choices//guest_login_button"))
                                                : nullptr;
            return Page() == "loginscreen_root" && guest && guest->IsVisible() &&
                   !menu->IsLoading();
        })) << "page "
            << Page();
        ASSERT_NO_FATAL_FAILURE(Tap(guest));
        ASSERT_TRUE(Run([&] {
            CQuorMenuState* menu = Menu();
            return menu->Login().IsLoggedIn() && !menu->IsLoading() &&
                   !menu->DataPacks().IsDataPackCheckPending();
        })) << "page "
            << Page();
    }
    // One frame drawn and kept as build/<type>/screens/<name>.png.
    std::vector<uint32_t> Capture(const std::string& name)
    {
        app->m_capture = 1;
        app->Tick();
        app->m_capture = 0;
        SavePng(app->m_frame, name);
        return app->m_frame;
    }
    static void SavePng(const std::vector<uint32_t>& pixels, const std::string& name)
    {
        static FakeGraphicsHost host;
        const fs::path folder = fs::path(THORNET_BINARY_DIR) / "screens";
        fs::create_directories(folder);
        CTorvelSurface s;
        TorvelSurfaceDesc desc{kWidth, kHeight, 0, 6, 0, 0};
        if (pixels.size() != static_cast<size_t>(kWidth) * kHeight || s.Create(&host, &desc) != 1)
            return;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                s.SetPixel(x, y, pixels[static_cast<size_t>(y) * kWidth + x]);
        EXPECT_EQ(s.SaveImage(CTorvelString((folder / name).string().c_str())), TE_OK);
        s.Destroy();
    }

    CLobbyServer server;
    CQuorSessionBridge sessions;
    CQuorMenuState::Maker menus{&sessions};
    CCaptureApplication* app = nullptr;
};
} // namespace menu_fixture
