#pragma once
// The game as the platform sees it: the one object behind the game-state interface. It owns
// the game's screens, the camera, a timer, the game's own language strings and the peer
// link of an online match, keeps process-wide caches of the game's images and sounds, which
// it preloads one per update behind a spinner, writes the touch table, plays the game's
// music and keeps the help progress in the preference store.
#include "engine/runtime/TorvelPtrArray.h"
#include "game/GameTables.h"
#include "game/KibGameContext.h"
#include "game/KibImageCut.h"
#include "game/KibPeerHost.h"
#include "game/KibPeerLink.h"
#include "platform/application/gameinterface/QuorGameImport.h"
#include "platform/application/gameinterface/QuorGameState.h"

#include <cstddef>
#include <cstdint>

class CKibCamera;
class CKibPlayState;
class CKibState;
class CTorvelSurface;
class CTorvelTimer;
class ITorvelSoundSource;
struct CRect;
struct CRectF;

// One game object per process: these caches hold counted references of the resource
// manager, null where nothing is loaded.
extern CTorvelSurface* g_GameImageCache[KIB_IMAGE_COUNT];
extern ITorvelSoundSource* g_GameSoundCache[KIB_SOUND_COUNT];

class CGameState : public IQuorGameState, public IKibGameContext, public IKibPeerHost {
public:
    // A sound of the table without the multi-voice flag gets the manager's default.
    static constexpr int kDefaultVoices = 1;
    // The preference that remembers how far the player got in the help.
    static constexpr const char* kHelpProgressKey = "help_progress";
    // The game's packs: images by screen size, sounds, and its language packs' base name.
    static constexpr const char* kGraphicsPack = "gamegfx";
    static constexpr const char* kSoundPack = "gamesfx.tvp";
    static constexpr const char* kLanguageBase = "thornetlanguage";
    // The data packs the platform downloads for the game; pack 1 holds the menu's backdrop.
    static constexpr int kDataPacks[] = {1};

    CGameState();
    ~CGameState() override;

    // --- what the game exports to the platform ---------------------------------------------
    int Init(IQuorGameImport* platform) override;
    void Release() override;
    int Enter() override;
    void Leave() override {}
    int Update(float seconds) override;
    void Render() override;
    int OnResize(int width, int height) override;
    int ReloadResources() override;
    int UnloadResources() override;
    int OnPointerDown(int id, int x, int y) override;
    int OnPointerMove(int id, int x, int y) override;
    int OnPointerUp(int id, int x, int y) override;
    int OnKeyDown(int code) override;
    int OnLanguageChanged(const CTorvelString& code) override;
    int GetGameId() override;
    CTorvelString GetVersion() override;
    CTorvelString GetGameName() override;
    int GetLobbyPlayers() override;
    int GetMatchPlayers() override;
    CTorvelString GetApplicationKey() override;
    void Pause() override {}
    void Resume() override;
    void MatchRequestFailed() override;
    void GameStart(int gameServer) override;
    void SessionEnd() override;
    void OpponentLeft(int playerId) override;
    float GetTimerValue() override { return 0.0f; }
    int IsInGame() override;
    void GameDataReceived(const uint8_t* bytes, int length) override;
    void OnGameDisconnected(int flag) override;
    void OnLobbyDisconnected(int) override {}
    void LoadResources() override;
    int OnMenuLayout(int) override { return 0; }

    // --- what the match core, buttons and effects need -------------------------------------
    CKibCamera* GetCamera() override { return m_camera; }
    int GetScreenWidth() override;
    int GetScreenHeight() override;
    // The match hooks answer through the play screen, "none" while there is none.
    int HasPlayScreen() override;
    uint32_t UpdatePlayClock() override;
    void AdvancePlayClock(uint32_t t) override;
    uint32_t GetPlayElapsedMs() override;
    // One line on the error output; the match ends as when the opponent leaves.
    void OnPeerBroken() override;
    int IsSinglePlayer() override;
    int GetPlasmaFill(float* timer, float* period, int* count) override;
    ITorvelGraphicsContext* GetGraphicsContext() override;
    CTorvelSurface* GetImage(int id) override;
    void PlaySound(int index, int always) override;
    ITorvelSoundSource* GetSound(int index) override;
    int GetLocalSide() override { return m_peer.m_localSide; }
    int GetMusicVolume() override;
    int IsMusicMuted() override;

    // --- what the peer link needs of the platform ----------------------------------------
    int GetOwnPlayerId() override;
    int GetPlayerCount() override;
    int GetPlayerId(int index, int* id) override;
    void SendGameData(const uint8_t* bytes, size_t size) override;
    uint32_t GetTimeMs() override;
    CKibMatchSimulator* GetPlaySimulator() override;
    int IsDisplayOver() override;

    // --- the game's own operations ---------------------------------------------------------
    // The platform's services the game was handed at Init; before that, services that do
    // nothing and find nothing (a random number is the range's low end).
    IQuorGameImport& Platform();
    // Leaving the room forgets the packets kept for a play screen that will not come.
    void LeaveRoom(int value);
    void StopAllSounds();
    void DrawLoadingScreen();
    void DrawBackgroundLayer(int layer) override;
    void DrawMenuBackground();
    int GetHelpProgress();
    void SetHelpProgress(int value);
    // Sides, player ids, object ids and the match clock for a new match.
    void ResetMatch();
    CKibPeerLink& GetPeerLink() { return m_peer; }
    // The play screen, or null.
    CKibPlayState* GetPlayScreen();

    CKibState* CreateState(int type);
    void RemoveState(CKibState* screen);
    void DeleteAllStates();
    CKibState* FindState(int type);
    CKibState* GetTopState();
    void SwitchStates();
    void UpdateTopState(float seconds);
    int DrawTopState();
    void RemoveStatesOfType(int type);
    int GetStateCount() const { return m_screens.Count(); }

    // For tests and the loading display.
    int IsLoaded() const { return m_loaded; }
    int IsPreloadEnabled() const { return m_preloadEnabled; }
    float GetRunningAngle() const { return m_runningAngle; }
    int GetUnitPicture() const { return m_unitPicture; }

protected:
    // Replaces the game's language object by a new one over the game's language packs;
    // TE_OK when its packs were found.
    virtual int OpenLanguage();

private:
    void PreloadStep();
    ITorvelSoundSource* FetchSound(int index);
    void ReleaseImages();

    // The front slime's cut from the graphics pack, read once per loaded image.
    const CKibImageCut& FrontSlimeCut(CTorvelSurface* image);
    void ReleaseSounds();
    void AdvanceRunningAngle(float seconds);

    IQuorGameImport* m_platform = nullptr; // the platform's, not owned
    CKibPeerLink m_peer;
    CTorvelPtrArrayOf<CKibState> m_screens; // of CKibState, owned, the top screen first
    float m_runningAngle = 0.0f;
    CKibCamera* m_camera = nullptr;
    int m_musicStarted = 0;
    int m_quitRequested = 0;
    CTorvelTimer* m_timer = nullptr;
    int m_screensStarted = 0;
    int m_unitPicture = 0;
    int m_imagesPreloaded = 0;
    int m_soundsPreloaded = 0;
    int m_loaded = 0;
    int m_preloadEnabled = 0;
    CKibImageCut m_frontSlimeCut;
    int m_frontSlimeCutRead = 0;
};
