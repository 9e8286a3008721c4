#pragma once
// The menu over the real application as a player meets it, under the Xvfb the test runs
// in: the built packs, the real session and the loopback test server, a settings file
// naming the server, a scratch HOME for the preferences, and frames saved as PNG files in
// the test's scratch folder.
#include "app/StandInGame.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelThread.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorHallixApplication.h"
#include "platform/application/QuorSessionBridge.h"
#include "platform/application/QuorStats.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/Button.h"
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

namespace login_display {
constexpr int W = 800;
constexpr int H = 480;
namespace fs = std::filesystem;

inline std::string Scratch()
{
    const char* s = std::getenv("THORNET_SCRATCH");
    return s ? s : ".";
}

// The executable's folder: the built packs beside a settings file naming the test server.
inline std::string MakeFolder(int port)
{
    const fs::path folder = fs::path(Scratch()) / "exe";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(fs::path(THORNET_BINARY_DIR) / "bin"))
        if (entry.path().extension() == ".tvp")
            fs::create_symlink(entry.path(), folder / entry.path().filename());
    std::ofstream(folder / "settings.txt")
        << "[GRAPHICS]\nresx=800\nresy=480\nfullscreen=0\n\n[NETWORK]\nserver=\"127.0.0.1\"\nport="
        << port << "\n";
    return folder.string();
}

inline void SavePng(const std::vector<uint32_t>& pixels, const std::string& name)
{
    static FakeGraphicsHost host;
    CTorvelSurface s;
    TorvelSurfaceDesc desc{W, H, 0, 6, 0, 0};
    if (s.Create(&host, &desc) != 1) return;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) s.SetPixel(x, y, pixels[static_cast<size_t>(y) * W + x]);
    s.SaveImage(CTorvelString((Scratch() + "/" + name).c_str()));
    s.Destroy();
}

inline std::string Narrow(const CTorvelString& text)
{
    std::string out;
    for (int i = 0; i < text.Length(); ++i) out.push_back(static_cast<char>(text.Data()[i]));
    return out;
}

// How many colours a sparse sample of the frame holds (a blank page holds one or two).
inline int Distinct(const std::vector<uint32_t>& px)
{
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < px.size() && seen.size() < 64; i += 97) {
        bool found = false;
        for (uint32_t c : seen) found = found || c == px[i];
        if (!found) seen.push_back(px[i]);
    }
    return (int)seen.size();
}

// Keeps the last frame drawn.
class CCaptureApplication : public CQuorHallixApplication {
public:
    void Render() override
    {
        CQuorHallixApplication::Render();
        if (m_capture) m_frame = ReadBackFrame(W, H);
    }
    int m_capture = 0;
    std::vector<uint32_t> m_frame;
};

// The stand-in game, telling whether the menu left it paused.
class CPausingGame : public CStandInGame {
public:
    void Pause() override { m_paused = 1; }
    void Resume() override { m_paused = 0; }
    int m_paused = 0;
};

class LoginDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
        ASSERT_TRUE(server.Start()) << server.LastError();
        // A first start: no preferences kept from an earlier run.
        fs::remove_all(fs::path(Scratch()) / ".Thornet");
        ASSERT_NO_FATAL_FAILURE(StartApp(server.LobbyPort()));
    }
    void TearDown() override { StopApp(); }
    void StartApp(int port)
    {
        app = new CCaptureApplication;
        app->SetExeFolder(CTorvelString(MakeFolder(port).c_str()));
        app->SetMenuMaker(&menus);
        app->SetSessionMaker(&sessions);
        game = new CPausingGame;
        ASSERT_EQ(TE_OK, app->Start(0, W, H, game));
        KeepGLDriverLoaded();
    }
    void StopApp()
    {
        if (!app) return;
        app->Close();
        delete app;
        app = nullptr;
        game = nullptr;
    }
    CQuorMenuState* Menu() { return dynamic_cast<CQuorMenuState*>(app->GetMenuState()); }
    CWidget* Widget(const char* path)
    {
        CQuorMenuState* menu = Menu();
        return menu ? menu->Find(path) : nullptr;
    }
    std::string Page()
    {
        CQuorMenuState* menu = Menu();
        CWidget* page =
            menu && menu->GetPageView() ? menu->GetPageView()->GetCurrentPage() : nullptr;
        return page ? Narrow(page->GetName()) : "";
    }
    std::string TextOf(const char* path)
    {
        CTextWidget* text = CTextWidget::Cast(Widget(path));
        return text ? Narrow(text->GetText()) : "(none)";
    }
    std::string LanguageText(int number) { return Narrow(Menu()->LanguageText(number)); }
    bool Shown(const char* path)
    {
        CWidget* w = Widget(path);
        if (!w) return false;
        for (; w; w = w->GetParent())
            if (!w->IsVisible()) return false;
        return true;
    }
    // Frames until the condition holds, for up to twenty seconds.
    bool Run(const std::function<bool()>& done)
    {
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
    // The login page, its start-up work done.
    bool AtLoginPage()
    {
        return Run([&] { return Page() == "loginscreen_root" && Menu() && !Menu()->IsLoading(); });
    }
    std::vector<uint32_t> Capture(const std::string& name)
    {
        app->m_capture = 1;
        app->Tick();
        app->m_capture = 0;
        SavePng(app->m_frame, name);
        return app->m_frame;
    }
    void Tap(CWidget* widget)
    {
        ASSERT_NE(nullptr, widget);
        // A page still sliding in takes no input where it will be.
        CPageView* pages = Menu() ? Menu()->GetPageView() : nullptr;
        ASSERT_TRUE(Run([&] { return !pages || !pages->IsRunning(); }));
        // Rectangles are kept relative to the parent.
        int x = widget->GetWidth() / 2, y = widget->GetHeight() / 2;
        for (CWidget* w = widget; w; w = w->GetParent()) {
            x += w->GetRect().left;
            y += w->GetRect().top;
        }
        app->OnMouseDown(0, x, y);
        Frames(3);
        app->OnMouseUp(0, x, y);
        // A button clicks a moment after it is let go.
        CButton* button = CButton::Cast(widget);
        ASSERT_TRUE(Run([&] { return !button || button->GetPendingClick() <= 0.0f; }));
        Frames(3);
    }
    void Tap(const char* path)
    {
        CWidget* w = Widget(path);
        ASSERT_NE(nullptr, w) << path;
        Tap(w);
    }
    static constexpr int kEnter = 13;
    // A tap on the field, then the text typed key by key and Enter.
    void Type(const char* path, const std::string& text)
    {
        CTextWidget* field = CTextWidget::Cast(Widget(path));
        ASSERT_NE(nullptr, field) << path;
        field->SetText(CTorvelString());
        ASSERT_NO_FATAL_FAILURE(Tap(field));
        for (char c : text) app->OnChar(static_cast<unsigned char>(c));
        // Enter ends the entry, so that the next tap is not taken as the end of it.
        app->OnChar(kEnter);
        Frames(2);
        ASSERT_FALSE(field->IsFocused()) << path;
        ASSERT_EQ(text, TextOf(path)) << "typed into " << path;
    }

    CQuorTestServer server;
    CQuorSessionBridge sessions;
    CQuorMenuState::Maker menus{&sessions};
    CCaptureApplication* app = nullptr;
    CPausingGame* game = nullptr;
};
} // namespace login_display
