#pragma once
// The menu state over the real built packs without a window: an executable folder of the
// test's scratch space holding links to the built packs, fixture language packs made from
// the English source (Suomi and an "ar-sa" pack), and a software screen as the graphics
// context. The session is a fake link whose token and check the test chooses; links go to
// a recording device.
#include "engine/graphics/TorvelSurface.h"
#include "platform/application/QuorDevice.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorStats.h"
#include "platform/application/device/QuorRecordingDeviceBackend.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/TextWidget.h"
#include "tests/platform/application/ApplicationFixture.h"
#include "tests/support/WidgetScreenRect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace headless_menu {
namespace fs = std::filesystem;
constexpr int kWidth = 800;
constexpr int kHeight = 480;

using test_application::Narrow;

// UTF-16LE bytes of UTF-8 text (the language packs' encoding).
inline std::string Utf16(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        size_t n = 1;
        if (c >= 0xE0 && i + 2 < utf8.size()) {
            code = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < utf8.size()) {
            code = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            n = 2;
        }
        out.push_back(static_cast<char>(code & 0xFF));
        out.push_back(static_cast<char>(code >> 8));
        i += n;
    }
    return out;
}

// A language pack made from the English source: the header names the pack and every text
// starts with the marker, so that a text on screen tells which pack it came from.
inline std::string LanguageFromEnglish(const std::string& name, const std::string& code,
                                       const std::string& marker)
{
    std::ifstream in(std::string(THORNET_SOURCE_DIR) + "/content/quorlanguage/en.txt");
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("NAME=", 0) == 0)
            line = "NAME=" + name;
        else if (line.rfind("CODE=", 0) == 0)
            line = "CODE=" + code;
        else if (!line.empty() && line[0] >= '0' && line[0] <= '9' &&
                 line.find('=') != std::string::npos)
            line.insert(line.find('=') + 1, marker);
        out << line << "\r\n";
    }
    return Utf16(out.str());
}

inline const char* const kSuomiMarker = "[fi] ";
inline const char* const kArabicName = "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9";

// How many texts of the tree the layout names by number; each is expected to start with the
// marker of the pack it should come from.
inline int CountTextsFrom(CWidget* tree, const char* marker)
{
    int texts = 0;
    std::function<void(CWidget*)> walk = [&](CWidget* w) {
        CTextWidget* text = CTextWidget::Cast(w);
        if (text && text->GetTextId() >= 0) {
            ++texts;
            EXPECT_EQ(0u, Narrow(text->GetDisplayText()).rfind(marker, 0))
                << Narrow(w->GetName()) << " shows " << Narrow(text->GetDisplayText());
        }
        for (int i = 0; i < w->GetChildren().Count(); ++i)
            if (w->GetChildren().At(i)) walk(w->GetChildren().At(i));
    };
    if (tree) walk(tree);
    return texts;
}

// The Suomi and "ar-sa" packs made from the English source, into a folder of the scratch
// space.
inline void AddFixtureLanguages(const std::string& folder)
{
    struct Fixture {
        const char *code, *name, *marker;
    };
    for (const Fixture& f :
         {Fixture{"fi", "Suomi", kSuomiMarker}, Fixture{"ar-sa", kArabicName, "[ar] "}}) {
        const std::string text = folder + "/" + f.code + ".txt";
        WriteScratch(text, LanguageFromEnglish(f.name, f.code, f.marker));
        MakePack(folder + "/quorlanguage_" + f.code + ".tvp",
                 {{std::string("lang/") + f.code + ".txt", text}});
    }
}

// The platform packs of the build's languages beside English, which a test whose chooser
// holds only the fixture's packs and English leaves out of its folder.
inline const std::vector<std::string> kOtherBuiltLanguages = {
    "quorlanguage_de.tvp", "quorlanguage_es.tvp", "quorlanguage_fr.tvp"};

// The executable's folder: links to the built packs (those named in `own` are left for the
// test to write) and the two fixture language packs.
inline void MakeMenuFolder(const std::string& folder, const std::vector<std::string>& own = {})
{
    LinkBuiltPacks(folder, own);
    WriteTestSettings(folder, 1, "webhost=\"www.thornet.example\"\n");
    AddFixtureLanguages(folder);
}

// The session link the menu sees: a token and check the test sets.
class CLinkSession : public CFakeSession {
public:
    using CFakeSession::CFakeSession;
    CTorvelString GetLinkCheck() override { return Wide(check); }
    CTorvelString GetToken() override { return Wide(token); }
    static CTorvelString Wide(const std::string& utf8)
    {
        CTorvelString text;
        text.AssignUtf8(utf8.c_str());
        return text;
    }
    std::string token = "token";
    std::string check = "check";
};

// A game that records the input it receives and names its store.
class CMenuGame : public CRecordingGame {
public:
    explicit CMenuGame(Log* log) : CRecordingGame(log), m_log(log) {}
    int OnPointerDown(int, int, int) override { return Note("down"); }
    int OnPointerMove(int, int, int) override { return Note("move"); }
    int OnPointerUp(int, int, int) override { return Note("up"); }
    int OnWheel(int, int, int) override { return Note("wheel"); }
    int OnKeyDown(int) override { return Note("key"); }
    int OnChar(int) override { return Note("char"); }
    CTorvelString GetStoreName() override { return CLinkSession::Wide(store); }
    float GetTimerValue() override { return timer; }
    int Note(const std::string& what)
    {
        m_log->push_back("game." + what);
        return 1;
    }
    std::string store = "Ezu";
    // The share of the turn gone, which the Quor button's clock shows.
    float timer = 0.0f;

private:
    Log* m_log;
};

class CMenuApplication : public CTestApplication {
public:
    explicit CMenuApplication(const std::string& folder) : CTestApplication(folder)
    {
        TorvelSurfaceDesc desc{kWidth, kHeight, 0, TE_PIXEL_ARGB8888, 0, 0};
        EXPECT_EQ(screen.Create(&m_host, &desc), TE_OK);
    }
    ~CMenuApplication() override { screen.Destroy(); }
    ITorvelGraphicsContext* GetGraphicsContext() override { return &screen; }
    void SetSession(IQuorSessionLink* session) { m_session = session; }
    // Frame pacing's power saving as the platform sets it, without a window, and its idle
    // flag: whether the menu holds frames awake.
    void PaceForTest()
    {
        m_open = 1;
        SetFrameLimit(2, 3000);
    }
    void SetIdleForTest(int idle) { m_idle = idle; }
    int IsIdle() const { return m_idle; }
    CTorvelSurface screen;

private:
    FakeGraphicsHost m_host{TE_PIXEL_ARGB8888};
};

// The login room with its login steps recorded instead of run.
class CTestLogin : public CQuorLoginRoom {
public:
    CTestLogin(IQuorRoomHost& host, IQuorLoginFrame& frame, Log* log)
        : CQuorLoginRoom(host, frame), m_log(log)
    {}
    void Relogin() override { m_log->push_back("menu.Relogin"); }
    void Connect() override { m_log->push_back("menu.Connect"); }
    void SetGuest(int guest) { m_guest = guest; }
    void SetLoginState(int state) { m_loginState = state; }

private:
    Log* m_log;
};

// The menu state over that login room.
class CTestMenu : public CQuorMenuState {
public:
    explicit CTestMenu(Log* log)
        : CQuorMenuState(nullptr, [log](IQuorRoomHost& host, IQuorLoginFrame& frame) {
              return new CTestLogin(host, frame, log);
          })
    {}
    CTestLogin& TestLogin() { return static_cast<CTestLogin&>(Login()); }
    void SetGuest(int guest) { TestLogin().SetGuest(guest); }
    void SetLoginState(int state) { TestLogin().SetLoginState(state); }
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("THORNET_SCRATCH")) GTEST_SKIP() << "run through ctest";
        // Every test is a first start unless it says otherwise.
        fs::remove_all(fs::path(ScratchPath(".Thornet")));
    }
    // The application over the folder with the game; `launches` is the launch counter the
    // menu meets.
    void MakeApplication(const std::string& folder, int launches = 1, bool credentials = false)
    {
        app = std::make_unique<CMenuApplication>(folder);
        app->LoadSettingsFile();
        game = new CMenuGame(&log);
        app->SetGame(game);
        ASSERT_EQ(TE_OK, app->InitPlatform());
        browser = app->UseRecordingDevice();
        session = std::make_unique<CLinkSession>(&log);
        app->SetSession(session.get());
        CQuorStats* stats = app->GetStats();
        ASSERT_NE(nullptr, stats);
        auto value = [stats](const char* name) {
            CQuorStats::Value* v = stats->Find(CTorvelString(name));
            return v ? v : stats->Add(CTorvelString(name));
        };
        value("__Quor_TimesLaunched")->SetInt(launches);
        if (credentials) {
            value("__Quor_AutoLogin")->SetBool(1);
            value("__Quor_UserName")->SetString(CTorvelString("keeper"));
            value("__Quor_Password")->SetString(CTorvelString("d41d8cd9"));
        }
    }
    // The menu on the application's stack, which runs its Init and Enter; the result of
    // Enter, or of Init when that failed.
    int EnterMenu()
    {
        menu = new CTestMenu(&log);
        const int pushed = app->PushState(menu);
        if (pushed != TE_OK) {
            menu = nullptr;
            return pushed;
        }
        pushedMenu = true;
        return menu->IsEntered() ? 1 : 0;
    }
    // Init and Enter called here, off the stack: Enter's own result.
    int EnterMenuOffStack()
    {
        menu = new CTestMenu(&log);
        EXPECT_EQ(1, menu->Init(app.get()));
        return menu->Enter();
    }
    void Frames(int n, float seconds = 0.05f)
    {
        for (int i = 0; i < n; ++i) menu->Update(seconds);
    }
    void TearDown() override
    {
        if (menu && pushedMenu) {
            EXPECT_EQ(TE_OK, app->RemoveState(menu));
        } else if (menu) {
            menu->Leave();
            menu->Release();
            delete menu;
        } else {
            delete game;
        }
        if (app) {
            app->SetGame(nullptr);
            app->SetSession(nullptr);
        }
        app.reset();
        menu = nullptr;
        pushedMenu = false;
    }
    std::string Page()
    {
        CWidget* page = menu->GetPageView() ? menu->GetPageView()->GetCurrentPage() : nullptr;
        return page ? Narrow(page->GetName()) : "";
    }
    CWidget* Find(const char* path) { return menu->Find(path); }
    std::string TextOf(CWidget* widget)
    {
        CTextWidget* text = CTextWidget::Cast(widget);
        return text ? Narrow(text->GetText()) : "(none)";
    }

    Log log;
    std::unique_ptr<CMenuApplication> app;
    CMenuGame* game = nullptr;
    std::unique_ptr<CLinkSession> session;
    CQuorRecordingDeviceBackend* browser = nullptr;
    CTestMenu* menu = nullptr;
    bool pushedMenu = false;
};
} // namespace headless_menu
