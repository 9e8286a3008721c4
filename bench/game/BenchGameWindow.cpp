/*
 * Drives the real game without a player, so that benchmarks can measure its frames. Open must
 * succeed first: it sets up a scratch home, the stepped clock and the application, then runs
 * frames until the packs are loaded and the main menu is up. StartMatch presses a menu button and
 * runs frames until the countdown is over. Waiting is counted in frames, not real time, and
 * m_failure is set ahead of the steps it describes, so an early return leaves the fitting message.
 */
#include "bench/game/BenchGameWindow.h"

#include "engine/graphics/TorvelGraphicsExt.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelTypes.h"
#include "game/KibButtonManager.h"
#include "game/screens/GameState.h"
#include "game/screens/KibCountdown.h"
#include "game/screens/KibMainMenuState.h"
#include "game/screens/KibPlayState.h"
#include "platform/application/QuorHallixApplication.h"
#include "tests/support/FakeGraphicsHost.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {
// Enough frames for the game's preload, a screen change or a countdown.
constexpr int kChangeFrames = 600;

// Keeps one byte per character, so it suits plain ASCII paths only.
std::string NarrowPath(const CTorvelString& s)
{
    std::string out;
    for (int i = 0; i < s.Length(); ++i) out += char(s.Data()[i]);
    return out;
}
} // namespace

CBenchGameWindow::~CBenchGameWindow()
{
    if (m_app) {
        m_app->Close();
        delete m_app;
    }
    // Comes after the application is gone, which may use the clock until then, and before m_clock
    // is destroyed with this object.
    KibSetClockSource(nullptr);
}

bool CBenchGameWindow::Open(const char* scratchPrefix)
{
    std::string home = std::string("/tmp/") + scratchPrefix + "_XXXXXX";
    // mkdtemp replaces the six X's in place, so home then holds the real folder name.
    if (!mkdtemp(home.data())) return false;
    setenv("HOME", home.c_str(), 1);
    KibSetClockSource(&m_clock);
    m_app = new CQuorHallixApplication;
    m_app->SetExeFolder(CTorvelString(THORNET_BIN_DIR));
    m_game = new CGameState;
    if (m_app->Start(0, 480, 800, m_game) != TE_OK) return false;
    ITorvelGraphicsContext* context = m_app->GetGraphicsContext();
    m_gl = context != nullptr ? context->GetHardwareRenderer() : nullptr;
    if (!m_gl || m_gl->GetRenderer() != TE_RENDERER_GLES2) {
        m_gl = nullptr;
        return false;
    }
    // The game's texts where the platform leaves them for it.
    CTorvelString language;
    m_app->GetSettingsPath(language, CTorvelString("thornetlanguage_en.tvp"));
    // With an error_code a failed copy does not throw, and Open carries on.
    std::error_code error;
    std::filesystem::copy_file(std::string(THORNET_BIN_DIR) + "/thornetlanguage_en.tvp",
                               NarrowPath(language),
                               std::filesystem::copy_options::overwrite_existing, error);
    m_failure = "the game did not start";
    if (m_game->Init(&m_app->GetGameServices()) != TE_OK) return false;
    m_game->Enter();
    m_game->LoadResources();
    // Loading advances with the frames; the limit is 600 x 16 ms, or 9.6 seconds of game time.
    for (int i = 0; i < kChangeFrames && !m_game->IsLoaded(); i++) Frame();
    m_failure = "the game did not load its packs";
    if (!m_game->IsLoaded()) return false;
    m_game->DeleteAllStates();
    m_game->CreateState(KIB_STATE_MAIN_MENU);
    for (int i = 0; i < 120; i++) Frame();
    return true;
}

CKibPlayState* CBenchGameWindow::StartMatch(int difficulty)
{
    CKibState* top = m_game->GetTopState();
    m_failure = "no main menu";
    if (!top || top->GetType() != KIB_STATE_MAIN_MENU) return nullptr;
    auto* menu = static_cast<CKibMainMenuState*>(top);
    // Difficulty is an offset from the easy button's id, so 0 picks easy.
    menu->OnButtonClicked(menu->GetButtons()->FindButton(KIB_MENU_EASY + difficulty));
    m_failure = "the main menu started no match";
    CKibPlayState* play = nullptr;
    // The assignment in the condition ends the wait once the play screen exists; after a timeout
    // play is null.
    for (int i = 0; i < kChangeFrames && !(play = m_game->GetPlayScreen()); i++) Frame();
    if (!play) return nullptr;
    for (int i = 0; i < kChangeFrames && !play->GetCountdown()->IsDone(); i++) Frame();
    m_failure = "the match's countdown did not end";
    return play->GetCountdown()->IsDone() ? play : nullptr;
}

void CBenchGameWindow::Frame(bool draw)
{
    // The clock moves before the update, so both see the same 16 ms.
    m_clock.Step(kFrameMs);
    m_game->Update(kFrameSeconds);
    if (!draw) return;
    m_game->Render();
    if (m_gl) m_gl->Flush();
}

void CBenchGameWindow::SaveScreenshot(const char* name)
{
    if (!m_gl) return;
    const int w = m_gl->GetWidth(), h = m_gl->GetHeight();
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    FakeGraphicsHost host;
    CTorvelSurface shot;
    TorvelSurfaceDesc desc{w, h, 0, 6, 0, 4};
    if (m_gl->ReadPixels(0, 0, w, h, rgba.data()) != TE_OK || shot.Create(&host, &desc) != 1)
        return;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The rows are read bottom up, so the image is flipped: with h 480, y 0 takes row 479.
            const uint8_t* p = &rgba[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
            // Alpha is forced to opaque; bytes 30 80 C0 become 0xFF3080C0.
            shot.SetPixel(x, y, 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    const std::string path =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
    // Setting up: a step that fails shows in the timings, which are all the bench reports.
    (void)shot.SaveImage(CTorvelString(path.c_str()));
    // Released while host, which it was created with, is still alive.
    shot.Destroy();
}
