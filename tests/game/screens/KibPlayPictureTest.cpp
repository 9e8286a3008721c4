// The play and help screens drawn in software from the game's own packs, on a stepped
// clock: pictures of a match under way, of its result and of a help box are left in the
// scratch folder for review.
#include "engine/graphics/TorvelSurface.h"
#include "game/KibBoard.h"
#include "game/KibClock.h"
#include "game/screens/KibComputerPlayer.h"
#include "game/screens/KibCountdown.h"
#include "game/screens/KibHelpState.h"
#include "game/screens/KibHelpTextBox.h"
#include "game/screens/KibMainMenuState.h"
#include "game/screens/KibPlayState.h"
#include "tests/game/screens/KibGameFixture.h"
#include "tests/support/FakeGraphicsHost.h"

#include <cstdlib>
#include <string>

namespace {
struct PlayPicture : ::testing::Test {
    void SetUp() override
    {
        KibSetClockSource(&clock);
        g_TouchPoints.Clear();
        TorvelSurfaceDesc desc{800, 480, 0, 6, 0, 4};
        ASSERT_EQ(screen.Create(&host, &desc), TE_OK);
        app.UseRealPacksAndTexts(std::string(THORNET_BINARY_DIR) + "/bin", &screen);
        app.InitGame(game);
        game.LoadResources();
        Run(1.5f);
    }
    void TearDown() override
    {
        game.Release();
        screen.Destroy();
        g_TouchPoints.Clear();
        KibSetClockSource(nullptr);
    }
    void Frame(bool render = true)
    {
        clock.Step(16);
        game.Update(0.016f);
        if (render) game.Render();
    }
    void Run(float seconds)
    {
        for (float t = 0; t < seconds; t += 0.016f) Frame();
    }
    void Save(const char* name)
    {
        const char* scratch = std::getenv("THORNET_SCRATCH");
        const std::string path = std::string(scratch ? scratch : ".") + "/" + name;
        EXPECT_EQ(screen.SaveImage(CTorvelString(path.c_str())), TE_OK) << path;
    }
    CKibSteppedClock clock{1000};
    FakeGraphicsHost host;
    CTorvelSurface screen;
    CKibFakeApplication app;
    CGameState game;
};

TEST_F(PlayPicture, AMatchAgainstTheComputerAndItsResult)
{
    ASSERT_EQ(game.IsLoaded(), 1);
    game.DeleteAllStates();
    auto* menu = static_cast<CKibMainMenuState*>(game.CreateState(KIB_STATE_MAIN_MENU));
    menu->OnButtonClicked(menu->GetButtons()->FindButton(KIB_MENU_EASY + 1));
    Frame();
    Frame();
    CKibPlayState* play = game.GetPlayScreen();
    ASSERT_NE(play, nullptr);
    Run(2.2f);
    Save("play_countdown.png");
    CKibComputerPlayer side0;
    side0.Init(&game, play->GetSimulator());
    side0.m_side = 0;
    side0.m_difficulty = 1;
    for (int f = 0; f < 2500; f++) {
        Frame(false);
        if (play->GetCountdown()->IsDone()) side0.Update(0.016f);
    }
    game.Render();
    Save("play_match.png");
    for (int f = 0; f < 200000 && !play->GetDisplayBoard()->m_gameOver; f++) {
        Frame(false);
        if (!play->GetDisplayBoard()->m_gameOver) side0.Update(0.016f);
    }
    ASSERT_EQ(play->GetDisplayBoard()->m_gameOver, 1);
    Run(1.5f);
    Save("play_result.png");
}

TEST_F(PlayPicture, AHelpBoxWithItsText)
{
    ASSERT_EQ(game.IsLoaded(), 1);
    game.DeleteAllStates();
    auto* help = static_cast<CKibHelpState*>(game.CreateState(KIB_STATE_HELP));
    for (int f = 0; f < 200 && !(help->GetMainBox() && help->GetMainBox()->m_shown); f++) Frame();
    ASSERT_NE(help->GetMainBox(), nullptr);
    Run(0.5f);
    Save("help_box0.png");
    // On to a selector box.
    for (int k = 0; k < 4; k++) {
        help->Press(KIB_HELP_BUTTON_OK);
        for (int f = 0; f < 600; f++) {
            Frame();
            if (help->m_paused && help->GetMainBox() && help->GetMainBox()->m_shown) break;
        }
    }
    Run(0.5f);
    Save("help_box4.png");
}
} // namespace
