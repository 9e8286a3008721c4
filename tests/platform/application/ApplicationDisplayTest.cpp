// The whole start-up under an Xvfb of its own, with packs made by the test: the intro's
// logo after a second, the menu's loading dialog over the game after three. Both frames are
// saved as PNG files in the test's scratch folder.
#include "ResourceFixture.h"
#include "engine/runtime/TorvelTimer.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorHallixApplication.h"
#include "platform/application/QuorStats.h"
#include "platform/frontend/QuorMenuState.h"
#include "tests/support/gl/GLDriver.h"
#include "tests/support/gl/GLReadBack.h"
#include "tests/support/standin/StandInGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
constexpr int W = 800;
constexpr int H = 480;
constexpr uint32_t kTopBar = 0xFF2A6F97u;
constexpr uint32_t kMenuPage = 0xFF182848u;
constexpr uint32_t kMenuPanel = 0xFFE0E4F0u;
constexpr uint32_t kLastLogo = 0xFFE0A030u;

std::string Source(const std::string& relative)
{
    std::ifstream in(std::string(THORNET_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Utf16(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// The packs of a start in the folder "display".
void MakeDisplayPacks()
{
    const std::string d = "display";
    std::filesystem::create_directories(ScratchPath(d));
    std::string language = "NAME=English\r\nCODE=en\r\nFLAGS=\r\nSPECIAL_CHARS=0\r\n";
    for (int i = 0; i <= 221; ++i)
        language += std::to_string(i) + "=" +
                    (i == 220 ? "Quor Hallix"
                     : i == 3 ? "You are offline"
                              : "text " + std::to_string(i)) +
                    "\r\n";
    WriteScratch(d + "/en.txt", Utf16(language));
    MakePack(d + "/quorlanguage_en.tvp", {{"lang/en.txt", d + "/en.txt"}});

    std::vector<std::pair<std::string, std::string>> layouts;
    // Every layout, for the files menu_root.xml imports.
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(THORNET_SOURCE_DIR) / "content/quorlayouts")) {
        if (entry.path().extension() != ".xml") continue;
        const std::string layout = entry.path().filename().string();
        WriteScratch(d + "/" + layout, Source("content/quorlayouts/" + layout));
        layouts.push_back({"layouts/" + layout, d + "/" + layout});
    }
    MakePack(d + "/quorlayouts.tvp", layouts);

    const std::pair<const char*, uint32_t> images[] = {
        {"toast_bar.png", 0xE0202020u},
        {"toast_icon_message.png", 0xFF40A0FFu},
        {"toast_icon_challenge.png", 0xFFFF6040u},
        {"toast_icon_achievement.png", 0xFFFFD040u},
        {"menu_topbar.png", kTopBar},
        {"menu_logo.png", 0xFFFFFFFFu},
        {"menu_page.png", kMenuPage},
        {"menu_panel.png", kMenuPanel},
    };
    std::vector<std::pair<std::string, std::string>> lobby;
    for (const auto& image : images) {
        WritePng(d + "/" + image.first, 16, 16, image.second);
        lobby.push_back({std::string("lobby/") + image.first, d + "/" + image.first});
    }
    MakePack(d + "/quorlobby_480.tvp", lobby);
    MakePack(d + "/quorfonts_480.tvp", {{"fonts/menu_logo.png", d + "/menu_logo.png"}});
    MakePack(d + "/quorsounds.tvp", {{"sounds/menu_logo.png", d + "/menu_logo.png"}});

    std::vector<std::pair<std::string, std::string>> intro;
    for (int n = 1; n <= 12; ++n) {
        const std::string name = "quorhallix_logo" + std::to_string(n) + ".jpg";
        const uint32_t shade = (uint32_t)(n * 18);
        WritePng(d + "/" + name, 200, 120,
                 n == 12 ? kLastLogo : 0xFF000000u | (shade << 16) | (shade << 8) | 0x80u);
        intro.push_back({"intro/" + name, d + "/" + name});
    }
    MakePack(d + "/quorintro.tvp", intro);
    WriteScratch(d + "/theme.xml",
                 "<THEME><config type=\"COLOR\"><color id=\"toast_text\" value=\"ffffff\"/>"
                 "<color id=\"menu_title_text\" value=\"ffffff\"/></config></THEME>");
    MakePack(d + "/quortheme_quorhallix-white.tvp",
             {{"theme/theme_quorhallix-white.xml", d + "/theme.xml"}});
    std::filesystem::remove(ScratchPath(d + "/settings.txt"));
    WriteScratch(d + "/settings.txt", "[GRAPHICS]\nresx=800\nresy=480\nfullscreen=0\n");
}

std::vector<uint32_t> ReadBack() { return ReadBackFrame(W, H); }

void SavePng(const std::vector<uint32_t>& pixels, const std::string& name)
{
    static FakeGraphicsHost host;
    CTorvelSurface s;
    TorvelSurfaceDesc desc{W, H, 0, 6, 0, 0};
    EXPECT_EQ(s.Create(&host, &desc), TE_OK);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const CRect one{x, y, x + 1, y + 1};
            EXPECT_EQ(s.Fill(pixels[static_cast<size_t>(y) * W + x], &one), TE_OK);
        }
    EXPECT_EQ(s.SaveImage(CTorvelString(ScratchPath(name).c_str())), TE_OK);
    s.Destroy();
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

// Takes the frame that is about to be presented at the chosen moments of the application's
// own time. Every frame counts a fixed step, so the moments do not depend on how long a
// loaded machine takes to draw one (the intro's time would lag a wall clock).
class CDisplayApplication : public CQuorHallixApplication {
public:
    static constexpr uint32_t kStepMs = 20;

    void UpdateFrameTime() override
    {
        CQuorHallixApplication::UpdateFrameTime();
        m_frameDelta = (float)kStepMs / 1000.0f;
        m_elapsedMs += kStepMs;
    }
    void Render() override
    {
        CQuorHallixApplication::Render();
        if (m_elapsedMs >= 1000 && m_logo.empty()) m_logo = ReadBack();
        if (m_elapsedMs >= 3000 && m_menu.empty()) m_menu = ReadBack();
    }
    uint32_t m_elapsedMs = 0;
    std::vector<uint32_t> m_logo, m_menu;
};
} // namespace

TEST(ApplicationDisplay, LogoAfterASecondAndTheLoadingDialogAfterThree)
{
    MakeDisplayPacks();
    // An earlier start on record: a first start shows the language page, not the loading
    // dialog this test looks for.
    {
        const std::string folder = std::string(std::getenv("HOME")) + "/.Thornet";
        std::filesystem::create_directories(folder);
        CQuorStats earlier;
        earlier.SetPath(CTorvelString((folder + "/stats.dat").c_str()));
        earlier.Add(CTorvelString("__Quor_TimesLaunched"))->SetInt(1);
        ASSERT_EQ(1, earlier.Save());
    }
    CQuorMenuState::Maker menus;
    CDisplayApplication* app = new CDisplayApplication;
    app->SetExeFolder(CTorvelString(ScratchPath("display").c_str()));
    app->SetMenuMaker(&menus);
    ASSERT_EQ(TE_OK, app->Start(0, 480, 800, new CStandInGame));
    KeepGLDriverLoaded();
    // A frame takes at least its step of real time too, so work the application hands to
    // other threads has had as long as the frames say; the bound is generous for a busy machine.
    for (int i = 0; i < 2000 && app->m_menu.empty(); ++i) {
        app->Tick();
        TorvelSleep((int)CDisplayApplication::kStepMs);
    }
    ASSERT_FALSE(app->m_logo.empty());
    ASSERT_FALSE(app->m_menu.empty());
    SavePng(app->m_logo, "intro-1s.png");
    SavePng(app->m_menu, "menu-3s.png");
    const auto at = [](const std::vector<uint32_t>& px, int x, int y) {
        return px[(size_t)y * W + x];
    };
    // A second in, the intro shows its logo (two pictures blending), centred on black.
    EXPECT_FALSE(Near(0xFF000000u, at(app->m_logo, 400, 240), 40))
        << std::hex << at(app->m_logo, 400, 240);
    EXPECT_TRUE(Near(0xFF000000u, at(app->m_logo, 20, 20), 8))
        << std::hex << at(app->m_logo, 20, 20);
    // Three seconds in, without a lobby to reach, the loading dialog covers the game: its
    // page fills the screen and its panel lies in the middle.
    EXPECT_EQ(1, app->GetStateCount());
    EXPECT_TRUE(Near(kMenuPage, at(app->m_menu, 400, 10), 8))
        << std::hex << at(app->m_menu, 400, 10);
    EXPECT_TRUE(Near(kMenuPanel, at(app->m_menu, 230, 190), 8))
        << std::hex << at(app->m_menu, 230, 190);
    app->Close();
    delete app;
}
