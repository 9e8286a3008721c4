// The game object over a pack of its images made with the pack tool's writer and the real
// resource manager: what the pack holds is loaded, what it lacks stays missing, and every
// reference goes back to the manager at an unload and at the end.
#include "tests/game/screens/KibGameFixture.h"

#include "engine/graphics/TorvelSurface.h"
#include "game/GameTables.h"
#include "tests/support/FakeGraphicsHost.h"
#include "tools/tvp/TvpPackWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
std::string Scratch(const std::string& name)
{
    const char* dir = std::getenv("THORNET_SCRATCH");
    return std::string(dir ? dir : ".") + "/" + name;
}

void WritePng(const std::string& path, uint32_t argb, int side = 32)
{
    FakeGraphicsHost host;
    CTorvelSurface s;
    TorvelSurfaceDesc desc{side, side, 0, 7, 0, 0};
    EXPECT_EQ(s.Create(&host, &desc), TE_OK);
    EXPECT_EQ(s.Fill(argb, nullptr), TE_OK);
    EXPECT_EQ(s.SaveImage(CTorvelString(path.c_str())), TE_OK);
    s.Destroy();
}

struct GamePacks : ::testing::Test {
    void SetUp() override
    {
        g_TouchPoints.Clear();
        WritePng(Scratch("title.png"), 0xFF20A040u);
        WritePng(Scratch("thornetloader.png"), 0xFF40C080u);
        WritePng(Scratch("slime1.png"), 0xFF306030u);
        std::string error;
        ASSERT_TRUE(
            CTvpPackWriter::Write(Scratch("gamegfx_480.tvp"),
                                  {{"gamegfx/title.png", Scratch("title.png")},
                                   {"gamegfx/thornetloader.png", Scratch("thornetloader.png")},
                                   {"gamegfx/slime1.png", Scratch("slime1.png")}},
                                  &error))
            << error;
        std::remove(Scratch("data_0_1.tvp").c_str());
        app.UseRealPacks(Scratch(""), &app.gc);
        game.services = &app.GetGameServices();
        app.InitGame(game);
        game.LoadResources();
    }
    void TearDown() override { g_TouchPoints.Clear(); }
    void Preload()
    {
        for (int i = 0; i < kPreloadUpdates; ++i) game.Update(kFrame);
    }
    // Whether the manager still keeps the image loaded for someone; the lookup's own
    // reference is handed back at once.
    bool Held(const char* name)
    {
        CTorvelSurface* s = app.GetResourceManager().FindSurface(CTorvelString(name));
        if (!s) return false;
        app.ReleaseSurface(&s);
        return true;
    }

    CKibFakeApplication app;
    CKibTestGameState game;
};

TEST_F(GamePacks, WhatThePackHoldsIsLoadedAndHandedBack)
{
    Preload();
    ASSERT_EQ(game.IsLoaded(), 1);
    EXPECT_NE(game.GetImage(KIB_IMAGE_TITLE), nullptr);
    EXPECT_NE(game.GetImage(KIB_IMAGE_LOADER), nullptr);
    EXPECT_EQ(game.GetImage(KIB_IMAGE_PLAY), nullptr); // missing: drawn as nothing
    EXPECT_EQ(game.GetSound(KIB_SOUND_WIN), nullptr);  // no sound pack, no sound engine

    game.UnloadResources();
    EXPECT_FALSE(Held("title.png"));
    EXPECT_FALSE(Held("thornetloader.png"));
    Preload();
    EXPECT_EQ(game.IsLoaded(), 1);
    EXPECT_NE(game.GetImage(KIB_IMAGE_TITLE), nullptr);

    game.Release();
    EXPECT_FALSE(Held("title.png"));
    EXPECT_FALSE(Held("thornetloader.png"));
}
// The platform downloads data pack 1 after the game first loaded: the next load opens it
// and the menu's backdrop it holds replaces the installed one; what it lacks stays installed.
TEST_F(GamePacks, ADownloadedDataPackIsOpenedAtTheNextLoadAndServesItsImages)
{
    Preload();
    CTorvelSurface* installed = game.GetImage(KIB_IMAGE_SLIME_BACK);
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(32, installed->GetWidth());

    WritePng(Scratch("data_slime1.png"), 0xFF8020A0u, 16);
    std::string error;
    ASSERT_TRUE(CTvpPackWriter::Write(Scratch("data_0_1.tvp"),
                                      {{"data_1/slime1.png", Scratch("data_slime1.png")}}, &error))
        << error;
    CTorvelString path;
    ASSERT_EQ(TE_OK, app.GetDataFileName(1, path));
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        game.LoadResources();
        Preload();
        EXPECT_EQ(1, app.GetResourceManager().IsPackOpen(path));
        CTorvelSurface* backdrop = game.GetImage(KIB_IMAGE_SLIME_BACK);
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(16, backdrop->GetWidth()) << "the data pack's picture";
        EXPECT_NE(game.GetImage(KIB_IMAGE_TITLE), nullptr) << "still from the installed pack";
    }
    game.Release();
    EXPECT_FALSE(Held("slime1.png"));
}
} // namespace
