/*
 * Passes the platform's calls on to a list of screens, the peer link and the touch table, and
 * answers their questions from the platform's services or the play screen. Update drives it: it
 * preloads step by step until m_loaded is set, then updates the touches and the top screen, starts
 * the music and finally handles a quit. Init has to come first, since Update does little without
 * m_platform. Packets kept by the link are delivered once GameStart has made a play screen, and
 * are dropped when the room or session ends.
 */
#include "game/screens/GameState.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/runtime/TorvelTimer.h"
#include "engine/runtime/shell/TorvelApplication.h"
#include "game/KibBoard.h"
#include "game/KibCamera.h"
#include "game/KibClock.h"
#include "game/KibTouchTable.h"
#include "game/screens/KibNoPlatform.h"
#include "game/screens/KibPlayState.h"
#include "game/screens/KibState.h"

#include <cstdio>
#include <numbers>

#ifndef THORNET_APPLICATION_KEY
#error "THORNET_APPLICATION_KEY is set by the build"
#endif

namespace {
// The game's identity on the platform.
constexpr int kGameId = 72;
constexpr const char* kVersion = "1.0";
constexpr const char* kGameName = "Thornet";
constexpr int kLobbyPlayers = 2;
constexpr int kMatchPlayers = 2;

// The running angle turns at a fifth of a radian per second; a value outside its range
// (a huge frame time) starts it over.
constexpr float kAngleRate = 0.2f;
constexpr float kAngleReset = 10.0f;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
} // namespace

// The link calls back into this object for player ids, the clock and sending.
CGameState::CGameState() : m_peer(this) {}

IQuorGameImport& CGameState::Platform()
{
    // Before the platform hands its services over, each does nothing and finds nothing.
    static CKibNoPlatform none;
    // Callers can use the result without a null check.
    return m_platform ? *m_platform : none;
}

CGameState::~CGameState() { Release(); }

int CGameState::Init(IQuorGameImport* platform)
{
    // The first services handed over stay the game's: the platform hands them once.
    if (!m_platform) m_platform = platform;
    m_timer = new CTorvelTimer;
    m_timer->Init();
    m_timer->Start();
    m_peer.StartGameClock();
    m_peer.m_replyDelay = 0;
    m_camera = new CKibCamera;
    // Needs m_platform set above: the size comes from its graphics context and is 0 by 0 without
    // one.
    m_camera->SetScreenSize(static_cast<float>(GetScreenWidth()),
                            static_cast<float>(GetScreenHeight()));
    g_TouchPoints.Clear();
    if (m_platform) {
        Platform().SeedRandom(static_cast<int>(m_timer->GetTimeMs()));
        m_unitPicture = Platform().RandomInt(0, KIB_UNIT_PICTURES - 1);
    }
    return TE_OK;
}

void CGameState::Release()
{
    // Screens go first, while the images, sounds and camera still exist. The pointers are nulled
    // below because the destructor runs this again after an explicit Release.
    DeleteAllStates();
    ReleaseSounds();
    ReleaseImages();
    m_imagesPreloaded = m_soundsPreloaded = m_loaded = 0;
    delete m_camera;
    m_camera = nullptr;
    if (m_timer) m_timer->Stop();
    delete m_timer;
    m_timer = nullptr;
    Platform().CloseGameLanguage();
}

int CGameState::Enter()
{
    g_TouchPoints.Clear();
    return TE_OK;
}

int CGameState::OnResize(int width, int height)
{
    // The camera comes first, so a screen that lays itself out by it finds the new size.
    if (m_camera) m_camera->SetScreenSize(static_cast<float>(width), static_cast<float>(height));
    for (int i = 0; i < m_screens.Count(); ++i) m_screens.At(i)->OnResize(width, height);
    return TE_OK;
}

int CGameState::ReloadResources()
{
    for (int i = 0; i < m_screens.Count(); ++i) m_screens.At(i)->ReloadResources();
    return TE_OK;
}

int CGameState::UnloadResources()
{
    for (int i = 0; i < m_screens.Count(); ++i) m_screens.At(i)->UnloadResources();
    ReleaseImages();
    // With m_loaded at 0, Update goes back to preloading before it runs the screens again; they
    // stay in the list meanwhile.
    m_loaded = m_imagesPreloaded = m_soundsPreloaded = 0;
    return TE_OK;
}

// Pointer and key events reach the top screen only when there is one: before the game's
// resources are loaded, after a failed language and after a quit the list is empty.
int CGameState::OnPointerDown(int id, int x, int y)
{
    // The table is told of each pointer id, while the screens hear only of pointer 0.
    g_TouchPoints.PointerDown(id, static_cast<float>(x), static_cast<float>(y));
    CKibState* top = GetTopState();
    if (id == 0 && top) top->OnPointerDown(id, x, y);
    return kHandled;
}

int CGameState::OnPointerMove(int id, int x, int y)
{
    g_TouchPoints.PointerMove(id, static_cast<float>(x), static_cast<float>(y));
    CKibState* top = GetTopState();
    if (id == 0 && top) top->OnPointerMove(id, x, y);
    return kHandled;
}

int CGameState::OnPointerUp(int id, int x, int y)
{
    g_TouchPoints.PointerUp(id);
    CKibState* top = GetTopState();
    if (id == 0 && top) top->OnPointerUp(id, x, y);
    return kHandled;
}

int CGameState::OnKeyDown(int code)
{
    CKibState* top = GetTopState();
    if (top) top->OnKeyDown(code);
    return kHandled;
}

int CGameState::OnLanguageChanged(const CTorvelString& code)
{
    if (!m_platform) return TE_OK;
    // Strings are loaded only after the language packs have opened; a failure at either step is
    // not reported to the platform.
    if (OpenLanguage() == TE_OK) (void)Platform().LoadGameStrings(code);
    return TE_OK;
}

int CGameState::OpenLanguage() { return Platform().OpenGameLanguage(CTorvelString(kLanguageBase)); }

int CGameState::GetGameId() { return kGameId; }
CTorvelString CGameState::GetVersion() { return CTorvelString(kVersion); }
CTorvelString CGameState::GetGameName() { return CTorvelString(kGameName); }
int CGameState::GetLobbyPlayers() { return kLobbyPlayers; }
int CGameState::GetMatchPlayers() { return kMatchPlayers; }
CTorvelString CGameState::GetApplicationKey() { return CTorvelString(THORNET_APPLICATION_KEY); }

// Forgets touches from before the pause, whose release may not have been seen.
void CGameState::Resume() { g_TouchPoints.Clear(); }

void CGameState::MatchRequestFailed()
{
    for (int i = 0; i < m_screens.Count(); ++i) m_screens.At(i)->OnMatchRequestFailed();
}

void CGameState::GameStart(int)
{
    if (m_peer.GameStart() != TE_OK) {
        // A room that does not name this player once among two: no match can be played in
        // it; back to the main menu.
        LeaveRoom(0);
        DeleteAllStates();
        CreateState(KIB_STATE_MAIN_MENU);
        return;
    }
    // Old screens go first, then the play screen is made, and only then are the kept packets
    // delivered, because they need a play screen to act on.
    DeleteAllStates();
    CreateState(KIB_STATE_PLAY);
    m_peer.DeliverKeptPackets();
}

void CGameState::LeaveRoom(int value)
{
    m_peer.DropKeptPackets();
    Platform().LeaveRoom(value);
}

void CGameState::SessionEnd()
{
    // Packets still waiting belong to the session that ended and must not reach the next match.
    m_peer.DropKeptPackets();
    for (int i = 0; i < m_screens.Count(); ++i) m_screens.At(i)->OnSessionEnd();
}

void CGameState::OpponentLeft(int playerId)
{
    for (int i = 0; i < m_screens.Count(); ++i) m_screens.At(i)->OnOpponentLeft(playerId);
}

int CGameState::IsInGame()
{
    return FindState(KIB_STATE_PLAY) || FindState(KIB_STATE_HELP) ? 1 : 0;
}

void CGameState::GameDataReceived(const uint8_t* bytes, int length)
{
    // Also keeps a negative length from turning into a huge size_t below.
    if (!bytes || length <= 0) return;
    // A match against the computer has no peer.
    if (CKibPlayState* play = GetPlayScreen(); play && play->IsSinglePlayer()) return;
    // The link drops a packet it refuses, or breaks itself on one that matters.
    (void)m_peer.GameDataReceived(bytes, static_cast<size_t>(length));
}

void CGameState::OnGameDisconnected(int flag)
{
    m_peer.DropKeptPackets();
    for (int i = 0; i < m_screens.Count(); ++i) m_screens.At(i)->OnGameDisconnected(flag);
}

// The clock is set back before it is started again, and object ids start over with it, so nothing
// is carried over from the previous match.
void CGameState::ResetMatch()
{
    m_peer.ResetPlayers();
    m_peer.ResetObjectIds();
    m_peer.ResetGameClock();
    m_peer.StartGameClock();
}

int CGameState::GetOwnPlayerId() { return Platform().GetOwnPlayerId(); }

int CGameState::GetPlayerCount() { return Platform().GetPlayerCount(); }

int CGameState::GetPlayerId(int index, int* id) { return Platform().GetPlayerId(index, id); }

void CGameState::SendGameData(const uint8_t* bytes, size_t size)
{
    Platform().SendGameData(bytes, static_cast<int>(size));
}

uint32_t CGameState::GetTimeMs() { return KibClockMs(); }

CKibPlayState* CGameState::GetPlayScreen()
{
    return static_cast<CKibPlayState*>(FindState(KIB_STATE_PLAY));
}

int CGameState::HasPlayScreen() { return GetPlayScreen() ? 1 : 0; }

uint32_t CGameState::UpdatePlayClock()
{
    CKibPlayState* play = GetPlayScreen();
    return play ? play->UpdateClock() : 0;
}

void CGameState::AdvancePlayClock(uint32_t t)
{
    if (CKibPlayState* play = GetPlayScreen()) play->AdvanceClock(t);
}

// Without a play screen the answer is 0, which may look like a match just begun; HasPlayScreen
// tells the two apart.
uint32_t CGameState::GetPlayElapsedMs()
{
    CKibPlayState* play = GetPlayScreen();
    return play ? play->GetElapsedMs() : 0;
}

void CGameState::OnPeerBroken()
{
    std::fprintf(stderr, "Thornet: the opponent's device sent what no game sends; match ended\n");
    OpponentLeft(m_peer.m_opponentPlayerId);
}

int CGameState::IsSinglePlayer()
{
    CKibPlayState* play = GetPlayScreen();
    return play ? play->IsSinglePlayer() : 0;
}

int CGameState::GetPlasmaFill(float* timer, float* period, int* count)
{
    CKibPlayState* play = GetPlayScreen();
    // The outputs are left untouched, so callers set them beforehand, as the unit selector does.
    if (!play) return 0;
    if (timer) *timer = play->m_plasmaFillTimer;
    if (period) *period = play->m_plasmaFillPeriod;
    if (count) *count = play->m_plasmaFillCount;
    return 1;
}

CKibMatchSimulator* CGameState::GetPlaySimulator()
{
    CKibPlayState* play = GetPlayScreen();
    return play ? play->GetSimulator() : nullptr;
}

int CGameState::IsDisplayOver()
{
    CKibPlayState* play = GetPlayScreen();
    // A play screen without a display board counts as not over.
    return play && play->GetDisplayBoard() ? play->GetDisplayBoard()->m_gameOver : 0;
}

ITorvelGraphicsContext* CGameState::GetGraphicsContext() { return Platform().GetGraphicsContext(); }

int CGameState::GetScreenWidth()
{
    ITorvelGraphicsContext* gc = GetGraphicsContext();
    return gc ? gc->GetWidth() : 0;
}

int CGameState::GetScreenHeight()
{
    ITorvelGraphicsContext* gc = GetGraphicsContext();
    return gc ? gc->GetHeight() : 0;
}

int CGameState::GetMusicVolume() { return Platform().GetMusicVolume(); }
int CGameState::IsMusicMuted() { return Platform().GetMusicMute(); }

void CGameState::AdvanceRunningAngle(float seconds)
{
    // From 6.2, a frame of 0.5 seconds adds 0.1 and the loop wraps 6.3 to about 0.02. A frame of
    // 60 seconds adds 12, which is past the reset limit of 10 and gives 0. That limit also keeps
    // the loop to a single subtraction.
    m_runningAngle += seconds * kAngleRate;
    if (m_runningAngle < 0.0f || m_runningAngle > kAngleReset) m_runningAngle = 0.0f;
    while (m_runningAngle > kTwoPi) m_runningAngle -= kTwoPi;
}

int CGameState::Update(float seconds)
{
    AdvanceRunningAngle(seconds);
    if (!m_platform) return TE_OK;
    // Until loading is done each update does one preload step and nothing else, so no touch,
    // screen or music code runs before that. A requested quit skips this branch, so it is carried
    // out even when nothing is loaded.
    if (!m_loaded && !m_quitRequested) {
        PreloadStep();
        return TE_OK;
    }
    // Brought up to date before the screens read the touches in this frame.
    g_TouchPoints.Update();
    if (m_screensStarted) {
        SwitchStates();
        UpdateTopState(seconds);
    } else {
        // The first update to get here only sets the flag; the screens run from the next one on.
        m_screensStarted = 1;
    }
    if (!m_musicStarted) {
        m_musicStarted = 1;
        CTorvelString path;
        ITorvelApplication::MakeExePath(path, CTorvelString(g_GameMusicFile));
        Platform().PlayMusic(path, 1);
    }
    // Handled after the screens' update, so a quit requested there takes effect in the same frame.
    // Clearing m_musicStarted and m_loaded makes a later update preload and start the music again.
    if (m_quitRequested) {
        Platform().StopMusic(); // does nothing without a music player
        m_musicStarted = 0;
        StopAllSounds();
        Platform().ReturnToMenu(1);
        m_quitRequested = 0;
        m_loaded = 0;
    }
    if (m_camera) m_camera->Update();
    return TE_OK;
}
