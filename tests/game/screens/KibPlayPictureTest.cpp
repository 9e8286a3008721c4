// The play and help screens drawn in software from the game's own packs, on a stepped
// clock: pictures of a match under way, of its result, of the notice that the opponent is not
// answering and of a help box are left in the scratch folder for review.
#include "engine/graphics/TorvelSurface.h"
#include "game/KibBoard.h"
#include "game/KibCamera.h"
#include "game/KibClock.h"
#include "game/KibLane.h"
#include "game/KibPeerLink.h"
#include "game/KibTower.h"
#include "game/KibUnitSelector.h"
#include "game/KibVec.h"
#include "game/screens/KibComputerPlayer.h"
#include "game/screens/KibCountdown.h"
#include "game/screens/KibHelpState.h"
#include "game/screens/KibHelpTextBox.h"
#include "game/screens/KibMainMenuState.h"
#include "game/screens/KibPlayState.h"
#include "tests/game/screens/KibGameFixture.h"
#include "tests/support/FakeGraphicsHost.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
struct PlayPicture : ::testing::Test {
    void SetUp() override
    {
        KibSetClockSource(&clock);
        g_TouchPoints.Clear();
        TorvelSurfaceDesc desc{width, height, 0, 6, 0, 4};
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
    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) out.push_back(screen.GetPixel(x, y));
        return out;
    }
    int width = 800, height = 480;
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

// An online match whose opponent has gone quiet: the notice is in the player's language and
// stays clear of an order column open over any lane end.
struct QuietOpponentPicture : PlayPicture {
    void SetUp() override
    {
        app.session = std::make_unique<CKibFakeSession>();
        app.session->AddPlayer(100);
        app.session->AddPlayer(200);
        PlayPicture::SetUp();
    }
    // The choice of language is stored and the packs stay in the player's folder: the tests
    // after this one start in English again.
    void TearDown() override
    {
        (void)game.OnLanguageChanged(CTorvelString("en"));
        PlayPicture::TearDown();
        for (const char* code : {"de", "fr", "es"}) {
            CTorvelString pack;
            app.GetSettingsPath(
                pack, CTorvelString(("thornetlanguage_" + std::string(code) + ".tvp").c_str()));
            std::filesystem::remove(Narrow(pack));
        }
    }
    // The pack beside the English one that the fixture puts in the player's folder.
    void UseLanguage(const char* code)
    {
        const std::string pack = std::string("thornetlanguage_") + code + ".tvp";
        CTorvelString settings;
        app.GetSettingsPath(settings, CTorvelString(pack.c_str()));
        std::filesystem::copy_file(std::string(THORNET_BINARY_DIR) + "/bin/" + pack,
                                   Narrow(settings),
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(game.OnLanguageChanged(CTorvelString(code)), 1);
    }
    // In every language, over an order column open on each lane end in turn.
    void CheckNotice(const char* picturePrefix);
    CTorvelVector2 ScreenOf(const CTorvelVector2& board)
    {
        const CRect r = game.GetCamera()->Project(board, 0.0f);
        return KibVec(float(r.left), float(r.top));
    }
};

void QuietOpponentPicture::CheckNotice(const char* picturePrefix)
{
    ASSERT_EQ(game.IsLoaded(), 1);
    const struct {
        const char* code;
        const char* text;
    } languages[] = {
        {"en", "Opponent is not answering"},
        {"de", "Der Gegner antwortet nicht"},
        {"fr", "L'adversaire ne répond pas"},
        {"es", "El rival no responde"},
    };
    std::vector<bool> englishMask;
    for (const auto& l : languages) {
        SCOPED_TRACE(l.code);
        ASSERT_NO_FATAL_FAILURE(UseLanguage(l.code));
        // The notice's number among the game's texts.
        EXPECT_EQ(Narrow(game.Platform().GetGameText(42)), l.text);
        game.GameStart(0);
        CKibPlayState* play = game.GetPlayScreen();
        ASSERT_NE(play, nullptr);
        // Nothing comes from the opponent past the countdown and the quiet bound.
        for (float t = 0; t < 4.2f + float(KIB_PEER_QUIET_MS) / 1000.0f + 0.5f; t += 0.016f)
            Frame(false);
        ASSERT_EQ(play->IsPeerQuiet(), 1);
        ASSERT_EQ(play->GetDisplayBoard()->m_gameOver, 0);
        const int side = game.GetLocalSide();
        for (int lane = 0; lane < KIB_LANES; ++lane) {
            SCOPED_TRACE(lane);
            const CTorvelVector2 end =
                ScreenOf(play->GetDisplayBoard()->GetLane(lane)->GetTower(side)->m_position);
            game.OnPointerDown(0, int(end.x), int(end.y));
            Frame(false);
            game.OnPointerUp(0, int(end.x), int(end.y));
            Frame(false);
            const CKibUnitSelector* column = play->GetSelector();
            ASSERT_NE(column, nullptr);
            ASSERT_EQ(column->m_lane, lane);
            ASSERT_EQ(play->IsPeerQuiet(), 1);
            game.Render();
            const std::vector<uint32_t> with = Pixels();
            if (lane == 0 || lane == KIB_LANES / 2)
                Save((std::string(picturePrefix) + l.code + "_lane" + std::to_string(lane) + ".png")
                         .c_str());
            // The same frame without the notice: what differs is the notice.
            play->m_peerQuiet = 0;
            game.Render();
            play->m_peerQuiet = 1;
            const std::vector<uint32_t> without = Pixels();
            std::vector<bool> mask(with.size());
            CRect drawn{width, height, -1, -1};
            int changed = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const size_t i = size_t(y) * size_t(width) + size_t(x);
                    if (with[i] == without[i]) continue;
                    mask[i] = true;
                    ++changed;
                    drawn.left = std::min(drawn.left, x);
                    drawn.top = std::min(drawn.top, y);
                    drawn.right = std::max(drawn.right, x + 1);
                    drawn.bottom = std::max(drawn.bottom, y + 1);
                }
            ASSERT_GT(changed, 300) << "the notice is drawn";
            // Whole on the screen, not cut at an edge.
            EXPECT_GT(drawn.left, 0);
            EXPECT_GT(drawn.top, 0);
            EXPECT_LT(drawn.right, width);
            EXPECT_LT(drawn.bottom, height);
            // Over none of the column's buttons, their highlight ring included.
            ASSERT_GT(column->GetEntryCount(), 0);
            for (int e = 0; e < column->GetEntryCount(); ++e) {
                const CKibSelectorEntry* entry = column->GetEntry(e);
                const CRect button = game.GetCamera()->Project(
                    KibAdd(column->m_anchor, entry->m_offset), 1.2f * entry->m_radius);
                const bool apart = drawn.right <= button.left || button.right <= drawn.left ||
                                   drawn.bottom <= button.top || button.bottom <= drawn.top;
                EXPECT_TRUE(apart) << "entry " << entry->m_id << " at " << button.left << ","
                                   << button.top << " under the notice " << drawn.left << ","
                                   << drawn.top << "-" << drawn.right << "," << drawn.bottom;
            }
            // Another language draws other letters than the English ones.
            if (std::string(l.code) == "en") {
                if (lane == 0) englishMask = mask;
            } else if (lane == 0) {
                EXPECT_NE(mask, englishMask) << "the English words";
            }
            // A second tap on the end closes the column before the next lane's.
            game.OnPointerDown(0, int(end.x), int(end.y));
            Frame(false);
            game.OnPointerUp(0, int(end.x), int(end.y));
            Frame(false);
            ASSERT_EQ(play->GetSelector(), nullptr);
        }
        game.DeleteAllStates();
    }
}

TEST_F(QuietOpponentPicture, TheNoticeIsInThePlayersLanguageAndClearOfTheOrderColumn)
{
    CheckNotice("peer_quiet_");
}

// Upright there is no room beside the lanes: the notice goes above the column instead.
struct UprightQuietOpponentPicture : QuietOpponentPicture {
    UprightQuietOpponentPicture()
    {
        width = 480;
        height = 800;
    }
};

TEST_F(UprightQuietOpponentPicture, TheNoticeIsInThePlayersLanguageAndClearOfTheOrderColumn)
{
    CheckNotice("peer_quiet_upright_");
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
