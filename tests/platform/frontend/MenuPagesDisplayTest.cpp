// The menu as a player meets it under an Xvfb of its own, with the built packs, fixture
// language packs, the real session and the loopback test server: every page of the layout
// drawn through OpenGL ES and compared with the same tree drawn in software; the first
// start's language page before any login; a second language announced to the server with
// every text reloaded; and the signed links with the session's own check. Pictures of
// every page are kept under the build folder (screens/page_*.png).
#include "engine/runtime/MD5.h"
#include "engine/runtime/TorvelThread.h"
#include "platform/application/QuorSessionBridge.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/widgets/RotatingImageWidget.h"
#include "platform/ui/widgets/WebButton.h"
#include "server/LobbyServer.h"
#include "tests/platform/frontend/HeadlessMenuFixture.h"
#include "tests/platform/frontend/MenuFixture.h"
#include "tests/support/gl/GLDriver.h"
#include "tests/support/gl/GLReadBack.h"
#include "tests/support/standin/StandInGame.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

using headless_menu::kSuomiMarker;
using headless_menu::Narrow;

namespace {
constexpr int W = menu_fixture::kWidth;
constexpr int H_ = menu_fixture::kHeight;
// GL and software may round blends and glyph edges apart: a pixel counts as different
// when a channel differs by more than kChannelSlack, and a page matches when at most
// kDifferentShare of its pixels differ and the mean channel difference stays below
// kMeanSlack.
constexpr int kChannelSlack = 40;
constexpr double kDifferentShare = 0.02;
constexpr double kMeanSlack = 4.0;
constexpr int kFewestColours = 8;
// Two pages count as the same picture when fewer of their pixels differ than a short word
// of text covers.
constexpr double kDistinctShare = 0.0005;

using Frame = std::vector<uint32_t>;

int Colours(const Frame& px)
{
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < px.size() && seen.size() < 64; i += 97)
        if (std::find(seen.begin(), seen.end(), px[i]) == seen.end()) seen.push_back(px[i]);
    return (int)seen.size();
}

struct Difference {
    double share = 0.0; // of pixels beyond the slack
    double mean = 0.0;  // channel difference over all pixels
};

// The engine's two renderers place a rotated image differently by design (the software
// surface turns it about the given point, OpenGL ES about the image's centre), so the
// squares a visible rotating image may cover in either are left out of the comparison.
std::vector<CRect> RotatedAreas(CWidget* widget, int x = 0, int y = 0)
{
    std::vector<CRect> areas;
    if (!widget || !widget->IsVisible()) return areas;
    x += widget->GetRect().left;
    y += widget->GetRect().top;
    if (CRotatingImageWidget::Cast(widget)) {
        const int size = std::max(widget->GetWidth(), widget->GetHeight());
        areas.push_back(CRect{x - size, y - size, x + 2 * size, y + 2 * size});
    }
    for (int i = 0; i < widget->GetChildren().Count(); ++i)
        for (const CRect& r : RotatedAreas(widget->GetChildren().At(i), x, y)) areas.push_back(r);
    return areas;
}

Difference Compare(const Frame& a, const Frame& b, const std::vector<CRect>& skip = {})
{
    Difference d;
    if (a.size() != b.size() || a.empty()) return {1.0, 255.0};
    long long total = 0, beyond = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int px = int(i % W), py = int(i / W);
        bool skipped = false;
        for (const CRect& r : skip)
            skipped = skipped || (px >= r.left && px < r.right && py >= r.top && py < r.bottom);
        if (skipped) continue;
        int worst = 0;
        for (int shift : {0, 8, 16}) {
            const int diff = std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
            total += diff;
            worst = std::max(worst, diff);
        }
        beyond += worst > kChannelSlack;
    }
    d.share = double(beyond) / double(a.size());
    d.mean = double(total) / double(a.size() * 3);
    return d;
}

// The shared menu over fixture language packs and the web host, stopped at the first
// start's language page, with links going to a recorder.
class MenuPages : public menu_fixture::MenuFixture {
protected:
    MenuPages() { m_passLanguageChooser = false; }
    void PrepareExeFolder(const std::string& folder) override
    {
        // The chooser's rows are the fixture's packs and English, as the pages were measured.
        for (const std::string& pack : headless_menu::kOtherBuiltLanguages)
            std::filesystem::remove(folder + "/" + pack);
        headless_menu::AddFixtureLanguages("exe");
        std::ofstream(ScratchPath("exe/settings.txt"), std::ios::app)
            << "webhost=\"www.thornet.example\"\n";
    }
    void SetUp() override
    {
        menu_fixture::MenuFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        browser = app->UseRecordingDevice();
        Frames(40);
    }
    Frame Capture()
    {
        app->m_capture = 1;
        app->Tick();
        app->m_capture = 0;
        return app->m_frame;
    }
    // A press and, past the button's click delay, its release.
    void Press(CWidget* widget)
    {
        ASSERT_NO_FATAL_FAILURE(Tap(widget));
        Frames(30);
    }
    CWidget* Find(const char* path) { return Menu()->FindInPages(path); }
    void LogInAsGuestFromTheLanguagePage()
    {
        ASSERT_NO_FATAL_FAILURE(Press(Find("//startup_language_chooser//language_continue")));
        ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
        ASSERT_TRUE(Run([&] { return !Menu()->GetPageView()->IsVisible(); })) << Page();
    }

    CQuorRecordingDeviceBackend* browser = nullptr;
};
} // namespace

TEST_F(MenuPages, EveryPageDrawsTheSameThroughOpenGLESAsInSoftwareAndNoneIsBlankOrAnothers)
{
    CQuorMenuState* menu = Menu();
    CPageView* pages = menu->GetPageView();
    ASSERT_NE(nullptr, pages);
    // The software surface in the screen's format, which the loaded images share.
    static FakeGraphicsHost host(app->GetScreenFormat());
    CTorvelSurface soft;
    TorvelSurfaceDesc desc{W, H_, 0, app->GetScreenFormat(), 0, 0};
    ASSERT_EQ(1, soft.Create(&host, &desc));

    std::map<std::string, Frame> drawn;
    // Pages added to the layout later are walked as well.
    CTorvelArray<CWidget*>& children = pages->GetChildren();
    for (int i = 0; i < children.Count(); ++i) {
        if (!children.At(i)) continue;
        const std::string name = Narrow(children.At(i)->GetName());
        pages->Navigate(children.At(i)->GetName());
        pages->StopAll();
        menu->SetMenuOpen(1);
        if (menu->GetQuorButtonRoot()) menu->GetQuorButtonRoot()->SetVisible(0);
        Frames(5);
        ASSERT_EQ(name, Page());
        const Frame gl = Capture();
        // The same tree, untouched since that frame, into a software surface.
        EXPECT_EQ(soft.Fill(0xFF000000u, nullptr), TE_OK);
        menu->GetTree()->Render(&soft);
        Frame sw(gl.size());
        for (int y = 0; y < H_; ++y)
            for (int x = 0; x < W; ++x) sw[size_t(y) * W + x] = soft.GetPixel(x, y) | 0xFF000000u;
        SavePng(gl, "page_" + name + "_gles.png");
        SavePng(sw, "page_" + name + "_software.png");
        const Difference d = Compare(gl, sw, RotatedAreas(menu->GetTree()));
        EXPECT_LE(d.share, kDifferentShare) << name << ": " << d.share * 100 << " % differ";
        EXPECT_LT(d.mean, kMeanSlack) << name;
        EXPECT_GT(Colours(gl), kFewestColours) << name << " looks blank";
        for (const auto& [other, frame] : drawn)
            EXPECT_GT(Compare(frame, gl).share, kDistinctShare) << name << " looks like " << other;
        drawn[name] = gl;
    }
    soft.Destroy();
    EXPECT_GE(drawn.size(), 5u);
}

TEST_F(MenuPages, TheFirstStartWaitsForALanguageThenOffersTheGuestLogin)
{
    EXPECT_EQ(0, server.Received(0)) << "no connection before a language is chosen";
    EXPECT_TRUE(Menu()->GetPageView()->IsVisible());
    ASSERT_NO_FATAL_FAILURE(Press(Find("//startup_language_chooser//language_continue")));
    CWidget* guest = nullptr;
    ASSERT_TRUE(Run([&] {
        guest = Find("//loginscreen_choices//guest_login_button");
        return Page() == "loginscreen_root" && guest && guest->IsVisible();
    })) << Page();
    EXPECT_EQ("en", Narrow(app->GetLanguage()->GetCurrentPack()->code));
    EXPECT_EQ(1, server.Received(0));
    EXPECT_EQ(1, server.Received(25)) << "the guest button's key value";
}

// The first start's choice is made before any connection, so no language change can be
// sent then: the handshake that follows names the chosen language.
TEST_F(MenuPages, TheFirstStartsLanguageTravelsInTheHandshake)
{
    Frames(60); // taps land once the page has slid in
    CInfiniteList* list = CInfiniteList::Cast(Find("//startup_language_chooser//language_list"));
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(3, list->GetChildren().Count());
    ASSERT_NO_FATAL_FAILURE(
        Press(list->GetChildren().At(2)->FindChild(CTorvelString("select-button"), -1)));
    ASSERT_TRUE(Run([&] { return Menu()->Language().GetSelectedLanguage() == 2; }));
    ASSERT_NO_FATAL_FAILURE(Press(Find("//startup_language_chooser//language_continue")));
    ASSERT_TRUE(Run([&] { return server.Received(0) == 1; })) << "no connection after the choice";
    EXPECT_EQ("fi", Narrow(app->GetLanguage()->GetCurrentPack()->code));
    const std::string connect = server.ReceivedMessages().at(0);
    EXPECT_NE(std::string::npos, connect.find("lang_code:fi")) << connect;
}

TEST_F(MenuPages, ASecondLanguageIsAnnouncedToTheServerAndEveryTextReloads)
{
    ASSERT_NO_FATAL_FAILURE(LogInAsGuestFromTheLanguagePage());
    CQuorMenuState* menu = Menu();
    menu->ShowPage(CTorvelString("startup_language_chooser"), 1);
    // Taps land once the page has slid in.
    Frames(60);
    CInfiniteList* list = CInfiniteList::Cast(Find("//startup_language_chooser//language_list"));
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(3, list->GetChildren().Count());
    ASSERT_NO_FATAL_FAILURE(
        Press(list->GetChildren().At(2)->FindChild(CTorvelString("select-button"), -1)));
    ASSERT_TRUE(Run([&] { return menu->Language().GetSelectedLanguage() == 2; }))
        << menu->Language().GetSelectedLanguage();
    // As from the settings page: outside the first start's page no login follows.
    ASSERT_EQ(1, menu->RunAction("choose_language", nullptr));
    ASSERT_TRUE(Run([&] { return !server.LanguageChanges().empty(); }));
    EXPECT_EQ(std::vector<std::string>{"fi"}, server.LanguageChanges());
    EXPECT_EQ(1, server.Received(37));
    EXPECT_TRUE(menu->Login().IsLoggedIn());
    EXPECT_GT(headless_menu::CountTextsFrom(menu->GetTree(), kSuomiMarker), 10);
    Frames(10);
    SavePng(Capture(), "page_after_suomi.png");
}

TEST_F(MenuPages, TheLinksCarryTheSessionsTokenAndItsCheck)
{
    ASSERT_NO_FATAL_FAILURE(LogInAsGuestFromTheLanguagePage());
    CQuorNetworkSession* session = sessions.GetSession();
    ASSERT_NE(nullptr, session);
    const int id = session->GetOwnPlayerId();
    EXPECT_GT(id, 1000);
    const std::string token = "g" + std::to_string(id);
    EXPECT_EQ(token, Narrow(session->GetToken()));
    // The check as the platform's web front computes it.
    CStandInGame* game = dynamic_cast<CStandInGame*>(app->GetGame());
    ASSERT_NE(nullptr, game);
    const std::string text = std::to_string(id) + Narrow(game->GetApplicationKey()) + token +
                             Narrow(app->GetDevice()->GetInfo().imei) +
                             std::to_string(CLobbyServer::kAcceptRelease);
    const std::string check = CLobbyServer::Md5Hex(text);
    const std::string query = "&game=" + std::to_string(game->GetGameId()) +
                              "&release=" + std::to_string(CLobbyServer::kAcceptRelease) +
                              "&rid=" + Narrow(CWebButton::Encode(app->GetStoreName()));

    browser->ClearCalls();
    ASSERT_EQ(1, Menu()->RunAction("buy_coins", nullptr));
    std::vector<std::string> opened;
    for (const std::string& call : browser->GetCalls())
        if (call.rfind("open ", 0) == 0) opened.push_back(call);
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ("open https://www.thornet.example/api/forward.php?link=add_coins&token=" + token +
                  "&check=" + check + query + "&lang=en",
              opened[0]);
}
