// The main menu drawn in software from the game's own packs: every image of the game's
// table is found, and a picture of each page is left in the scratch folder for review.
#include "tests/game/screens/KibGameFixture.h"

#include "engine/graphics/TorvelSurface.h"
#include "game/GameTables.h"
#include "game/screens/KibMainMenuState.h"
#include "platform/application/QuorLanguage.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tests/support/RecordingContext.h"
#include "tools/tvp/TvpPackWriter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
struct MenuPicture : ::testing::Test {
    void SetUp() override
    {
        g_TouchPoints.Clear();
        TorvelSurfaceDesc desc{800, 480, 0, 6, 0, 4};
        ASSERT_EQ(screen.Create(&host, &desc), TE_OK);
        app.UseRealPacks(std::string(THORNET_BINARY_DIR) + "/bin", &screen);
        game.services = &app.GetGameServices();
        app.InitGame(game);
        game.LoadResources();
    }
    void TearDown() override
    {
        game.Release();
        screen.Destroy();
        g_TouchPoints.Clear();
    }
    void Frame()
    {
        game.Update(kFrame);
        game.Render();
    }
    void Run(float seconds)
    {
        for (float t = 0; t < seconds; t += kFrame) Frame();
    }
    void TapButton(int id)
    {
        auto* menu = static_cast<CKibMainMenuState*>(game.GetTopState());
        const CKibButton* b = menu->GetButtons()->FindButton(id);
        game.OnPointerDown(0, int(b->m_centre.x), int(b->m_centre.y));
        Frame();
        game.OnPointerUp(0, int(b->m_centre.x), int(b->m_centre.y));
        Run(0.6f);
    }
    void Save(const char* name)
    {
        const char* scratch = std::getenv("THORNET_SCRATCH");
        const std::string path = std::string(scratch ? scratch : ".") + "/" + name;
        EXPECT_EQ(screen.SaveImage(CTorvelString(path.c_str())), TE_OK) << path;
    }
    FakeGraphicsHost host;
    CTorvelSurface screen;
    CKibFakeApplication app;
    CKibTestGameState game;
};

TEST_F(MenuPicture, EveryImageOfTheTableIsInTheGamesPack)
{
    for (int id = 0; id < KIB_IMAGE_COUNT; ++id)
        EXPECT_NE(game.GetImage(id), nullptr) << "image " << id;
}

TEST_F(MenuPicture, ThePagesOfTheMenu)
{
    Run(1.5f);
    ASSERT_EQ(game.IsLoaded(), 1);
    Run(0.5f);
    Save("menu_page0.png");
    TapButton(KIB_MENU_PLAY);
    Save("menu_page1.png");
    TapButton(KIB_MENU_SINGLE_PLAY);
    Save("menu_page2.png");
    auto* menu = static_cast<CKibMainMenuState*>(game.GetTopState());
    EXPECT_EQ(menu->GetButtons()->GetCurrentPage(), KIB_MENU_PAGE_LEVELS);
    TapButton(KIB_MENU_BACK_TO_MODES);
    TapButton(KIB_MENU_BACK_TO_START);
    EXPECT_EQ(menu->GetButtons()->GetCurrentPage(), KIB_MENU_PAGE_START);
}

// The waiting screen of the online button says in the platform's words that the player waits
// for an opponent: the line is drawn in its band under the picture and nowhere else.
TEST_F(MenuPicture, TheConnectingScreenSaysThePlayerWaits)
{
    Run(1.5f);
    ASSERT_EQ(game.IsLoaded(), 1);
    // A platform pack of plain Latin texts, which the game's bitmap font draws without the
    // system's fonts (there is no display here).
    std::string source = "NAME=Plain\r\nCODE=zz\r\nFLAGS=\r\nSPECIAL_CHARS=0\r\n";
    for (int n = 0; n < 241; ++n) source += std::to_string(n) + "=x\r\n";
    source += "241=Looking for an opponent...\r\n";
    std::string utf16;
    for (char c : source) utf16 += std::string{c, '\0'};
    const std::string text =
        std::string(std::getenv("THORNET_SCRATCH") ? std::getenv("THORNET_SCRATCH") : ".") +
        "/zz.txt";
    std::ofstream(text, std::ios::binary) << utf16;
    CTorvelString pack;
    app.GetSettingsPath(pack, CTorvelString("quorlanguage_zz.tvp"));
    std::string error;
    ASSERT_TRUE(CTvpPackWriter::Write(Narrow(pack), {{"lang/zz.txt", text}}, &error)) << error;
    // Beside the English pack, which the platform starts with.
    CTorvelString english;
    app.GetSettingsPath(english, CTorvelString("quorlanguage_en.tvp"));
    std::filesystem::copy_file(std::string(THORNET_BINARY_DIR) + "/bin/quorlanguage_en.tvp",
                               Narrow(english), std::filesystem::copy_options::overwrite_existing);
    CQuorLanguage platform;
    ASSERT_EQ(TE_OK, platform.Init(&app, CTorvelString("quorlanguage")));
    ASSERT_EQ(TE_OK, platform.LoadStrings(CTorvelString("zz")));
    ASSERT_EQ("Looking for an opponent...", Narrow(platform.GetString(241)));
    game.DeleteAllStates();
    game.CreateState(KIB_STATE_CONNECTING);
    game.Render();
    std::vector<uint32_t> without;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x) without.push_back(screen.GetPixel(x, y));
    app.platformLanguage = &platform;
    game.Render();
    Save("connecting.png");
    app.platformLanguage = nullptr;
    int inBand = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x) {
            if (screen.GetPixel(x, y) == without[static_cast<size_t>(y) * 800 + x]) continue;
            (y >= 0.66 * 480 && y <= 0.8 * 480 ? inBand : outside) += 1;
        }
    EXPECT_GT(inBand, 300) << "the line is drawn";
    EXPECT_EQ(outside, 0);
}

TEST_F(MenuPicture, TheSpinnerWhileLoading)
{
    for (int i = 0; i < 30; ++i) Frame();
    Save("loading.png");
    // The middle of the screen shows the spinner, the corner stays black.
    EXPECT_EQ(screen.GetPixel(5, 5) & 0xFFFFFF, 0u);
}
} // namespace

// The menu's front slime from the game's pack, whose cut is found beside it: only the strips
// around the clear middle are blended.
TEST(MenuSlime, TheFrontSlimeIsDrawnAsTheStripsAroundItsClearMiddle)
{
    g_TouchPoints.Clear();
    CRecordingContext gc;
    CKibFakeApplication app;
    app.UseRealPacks(std::string(THORNET_BINARY_DIR) + "/bin", &gc);
    CKibTestGameState game;
    game.services = &app.GetGameServices();
    app.InitGame(game);
    game.LoadResources();
    for (int i = 0; i < 200 && !game.IsLoaded(); ++i) game.Update(kFrame);
    ASSERT_EQ(game.IsLoaded(), 1);
    game.DeleteAllStates();
    game.CreateState(KIB_STATE_MAIN_MENU);
    game.Update(kFrame);
    gc.calls.clear();
    game.Render();
    const CTorvelSurface* slime = game.GetImage(KIB_IMAGE_SLIME_FRONT);
    ASSERT_NE(slime, nullptr);
    // The whole image under the clip of each strip around the middle that the screen shows.
    std::vector<RecordedCall> strips;
    for (const RecordedCall& c : gc.calls)
        if (c.image == slime) strips.push_back(c);
    ASSERT_FALSE(strips.empty());
    ASSERT_LE(strips.size(), 4u);
    long drawn = 0;
    for (const RecordedCall& c : strips) {
        EXPECT_EQ(c.rectF, strips[0].rectF);
        drawn += long(c.clip.right - c.clip.left) * long(c.clip.bottom - c.clip.top);
    }
    const long screen = long(gc.GetWidth()) * long(gc.GetHeight());
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, screen / 2) << "the clear middle, most of the screen, is left out";
    game.Release();
    g_TouchPoints.Clear();
}
