// The game's texts come from its own language packs, found as the platform finds its own:
// without one the game shows no screen and keeps its spinner; with one it starts its menu.
#include "tests/game/screens/KibGameFixture.h"

#include "tools/tvp/TvpPackWriter.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {
std::string Utf16(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

struct GameLanguage : ::testing::Test {
    void SetUp() override
    {
        app.ProvideAll();
        app.SetTitle(CTorvelString("Thornet"));
        CTorvelString folder;
        app.GetSettingsPath(folder, CTorvelString("thornetlanguage_en.tvp"));
        packPath = Narrow(folder);
        std::remove(packPath.c_str());
        app.InitGame(game);
    }
    void TearDown() override
    {
        game.Release();
        std::remove(packPath.c_str());
    }
    // A pack of the game's texts in the player's own folder, as the server would leave it.
    void WritePack()
    {
        const std::string text = std::string(std::getenv("THORNET_SCRATCH")) + "/en.txt";
        std::ofstream(text, std::ios::binary) << Utf16(
            "NAME=English\r\nCODE=en\r\nFLAGS=\r\nSPECIAL_CHARS=0\r\n0=Play\r\n1=Help\r\n");
        std::string error;
        ASSERT_TRUE(CTvpPackWriter::Write(packPath, {{"lang/en.txt", text}}, &error)) << error;
    }

    CKibFakeApplication app;
    CGameState game;
    std::string packPath;
};

TEST_F(GameLanguage, WithoutItsTextsTheGameStaysOnItsSpinner)
{
    game.LoadResources();
    EXPECT_EQ(game.GetStateCount(), 0);
    EXPECT_EQ(game.IsPreloadEnabled(), 0);
    for (int i = 0; i < kPreloadUpdates + 5; ++i) game.Update(kFrame);
    EXPECT_EQ(game.IsLoaded(), 0);
    app.gc.calls.clear();
    game.Render();
    EXPECT_EQ(app.gc.Count("BlitRotated"), 1);
    // A touch meanwhile reaches no screen.
    EXPECT_EQ(game.OnPointerDown(0, 400, 300), 1);
    EXPECT_EQ(game.OnPointerUp(0, 400, 300), 1);
}

TEST_F(GameLanguage, WithItsTextsTheGameStartsItsMenu)
{
    ASSERT_NO_FATAL_FAILURE(WritePack());
    game.LoadResources();
    ASSERT_EQ(game.GetStateCount(), 1);
    EXPECT_EQ(game.GetTopState()->GetType(), KIB_STATE_MAIN_MENU);
    EXPECT_EQ(game.IsPreloadEnabled(), 1);
    EXPECT_EQ(game.OnLanguageChanged(CTorvelString("en")), 1);
    for (int i = 0; i < kPreloadUpdates; ++i) game.Update(kFrame);
    EXPECT_EQ(game.IsLoaded(), 1);
}
} // namespace
