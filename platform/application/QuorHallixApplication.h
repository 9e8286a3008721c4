#pragma once
// The one application object of the process: the engine's application, the resource
// manager and the owner of every platform service (settings, preference store, language,
// device, sound engine and music player, theme, toasts, advertisement, the state stack and
// the network session). Everything runs on the main thread.
#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelPtrArray.h"
#include "engine/runtime/TorvelString.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorLobbyRouter.h"
#include "platform/application/QuorMenuHost.h"
#include "platform/application/QuorSettings.h"
#include "platform/ui/UIWebServices.h"

class CQuorAdvertisement;
class CQuorNotification;
class CQuorToastNotification;
class CTorvelSoundEngine;
class CTorvelSurface;
class IQuorMenu;
class IQuorMenuMaker;
class IQuorSessionMaker;
struct CQuorChatEntry;

class CQuorHallixApplication : public CQuorApplication,
                               public IUIWebServices,
                               public IQuorMenuHost {
public:
    static constexpr int kLoadingImageSize = 56;
    // The platform's text that says the preferences cannot be saved.
    static constexpr int kTextPreferencesNotSaved = 242;

    CQuorHallixApplication();
    ~CQuorHallixApplication() override;

    // Seams to the layers above and below, installed by the executable before Start; a
    // missing one leaves its part out (no session, no menu state).
    void SetSessionMaker(IQuorSessionMaker* maker) { m_sessionMaker = maker; }
    void SetMenuMaker(IQuorMenuMaker* maker) { m_menuMaker = maker; }

    // --- engine operations ----------------------------------------------------------------
    void OnResize(int width, int height) override;
    void OnMouseDown(int button, int x, int y) override;
    void OnMouseMove(int button, int x, int y) override;
    void OnMouseUp(int button, int x, int y) override;
    void OnMouseWheel(int delta, int x, int y) override;
    void SetActive(int active) override;
    int RecreateGraphics() override;
    void Render() override;
    int OnCreate() override;
    void OnClose() override;
    void OnKeyDown(int key) override;
    void OnChar(int character) override;

    // --- platform operations --------------------------------------------------------------
    void RequestQuit() override { m_quit = 1; }
    void ReturnToMenu(int logOut) override;
    void ShowMenu() override;
    [[nodiscard]] int StartPlatform() override;
    void DrawLoadingScreen() override;
    int GetSoundVolume() override;
    void SetSoundVolume(int volume) override;
    void SetSoundMute(int mute) override;
    int GetSoundMute() override;
    int GetMusicVolume() override;
    void SetMusicVolume(int volume) override;
    void SetMusicMute(int mute) override;
    int GetMusicMute() override;
    void SetAllMute(int mute) override;
    [[nodiscard]] int PlayMusic(const CTorvelString& path, int loop) override;
    void StopMusic() override;
    CTorvelSoundMusicPlayer* GetMusicPlayer() override { return m_musicPlayer; }
    void SetVibration(int on) override;
    int GetVibration() override;
    CQuorDevice* GetDevice() override { return m_device; }
    CQuorStats* GetStats() override { return m_stats; }
    CQuorAchievementStation* GetAchievementStation() override { return nullptr; }
    CTorvelString GetDisplayName() override;
    CTorvelPtrArray* GetOwnedItems() override;
    int GetDataFileName(int packId, CTorvelString& path) override;
    int RequestDataFile(int a, int b) override;
    CQuorLanguage* GetLanguage() override { return m_language; }
    CQuorTheme* GetTheme() override { return m_theme; }
    void GetQuorButtonRect(CRect& rect) override;
    void OpenMenuSection(int index) override;
    int IsGuest() override;
    void ShowRoomChat(int leaveIfEmpty) override;
    void CloseRoom(int value) override;
    CQuorSettings* GetSettings() override { return &m_settings; }
    int IsLoggedIn() override;
    int GetGameId() override;
    CTorvelString GetGameVersion() override;
    CTorvelString GetStoreName() override;
    int IsInGame() override;
    void MenuCall(int value) override;
    void EndMatch(int rematch, int flag) override;
    void ReportMatchResult(const CTorvelIntArray& playerIds, const CTorvelIntArray& ranks,
                           int leaving) override;
    IQuorSessionLink* GetSessionLink() override { return m_session; }
    [[nodiscard]] int PushState(IQuorState* state) override;
    [[nodiscard]] int RemoveState(IQuorState* state) override;
    [[nodiscard]] int QueueBringToFront(IQuorState* state) override;
    void ChangeLanguage(const CTorvelString& code) override;

    int Start(int window, int width, int height, IQuorGameState* game);
    [[nodiscard]] int Reconnect() override;
    void RefreshTheme();
    [[nodiscard]] int BringToFront(IQuorState* state);
    void AddOverlay(CQuorNotification* notification);
    // The resource manager's graphics, then the game's and the states'.
    [[nodiscard]] int ReleaseGraphics();
    [[nodiscard]] int RestoreGraphics();

    // Events of the session's observers that this frame handles itself.
    void OnStatusChanged(int lobbyState);
    void OnGameStatusChanged(int gameBits);
    void OnNotification(int kind, int value, const CTorvelString& text) override;
    void OnGameData(const uint8_t* bytes, int length);
    void OnMatchStarted(int ownPlayerId, int gameServer);
    void OnPlayerLeft(int playerId);
    void OnChatMessage(CQuorChatEntry* entry, int incoming);
    void SendChatMessage(const CTorvelString& text, int kind) override;
    void SendChatNotice(int kind) override;
    // The room view closes in the menu state.
    void LeaveRoomView();
    // The server redirects the client: the login controller logs in again there.
    void ScheduleRelogin(const CTorvelString& host, int port);
    // The advertisement observer's message, and the frame's handling of the pop-up.
    void OnAdvertisement(const CTorvelString& name, const CTorvelString& link, int imageSize,
                         const char* imageBytes, int displayMs, int closeDelayMs,
                         const CTorvelIntArray& frameTimesMs, const CTorvelString& secondLink,
                         int flags, const CTorvelString& title, const CTorvelString& forwardLink);
    CQuorAdvertisement* GetAdvertisement() const { return m_advertisement; }
    int IsAdvertisementVisible() const;
    void HideAdvertisement();
    void DropAdvertisement();
    void UpdateAdvertisement(float seconds);
    void RenderAdvertisement();
    enum PointerEvent { kPointerDown, kPointerUp, kPointerMove };
    // 1 when the visible advertisement took the event.
    int AdvertisementTakesPointer(PointerEvent event, int button, int x, int y);
    void ResizeAdvertisement(int width, int height);
    // --- web services: what the toolkit's web links may carry ---------------------------
    int GetRelease() override;
    CTorvelString GetLanguageCode() override;
    void GetSessionToken(CTorvelString& out) override;
    void GetSessionLinkCheck(CTorvelString& out) override;
    // The quoted "webhost" of settings.txt's [NETWORK] section, or empty.
    CTorvelString GetWebHost() override;
    void OpenUrl(const CTorvelString& url) override;

    // The session's lobby observer.
    CQuorLobbyRouter* GetLobbyRouter() { return &m_lobbyRouter; }
    void ShowStatusMessage(const CTorvelString& text, float seconds, int kind) override;
    void DropChallengeToasts() override;
    // Once a run, the first frame after a failed save of the preferences tells the player.
    void TellSaveFailureOnce();
    void SetNotificationFilter(int bits) override;
    int GetNotificationFilter() const override { return m_notificationFilter; }

    // Non-virtual parts of start-up.
    void LoadSettingsFile();
    [[nodiscard]] int InitPlatform();
    void SetTheme(const CTorvelString& name);
    [[nodiscard]] int LoadLoadingImage();
    void StopMusicPlayer();

    // Accessors.
    IQuorGameState* GetGame() const override { return m_game; }
    // The toolkit's bridge, with the web services for its web buttons.
    IUIApplication* GetUIApplication() override { return &m_webUI; }
    IQuorMenuHost* GetMenuHost() override { return this; }
    IQuorMenu* GetMenuState() const { return m_menu; }
    int GetStateCount() const { return m_states.Count(); }
    IQuorState* GetStateAt(int index) const { return m_states.At(index); }
    CQuorToastNotification* GetToast() const { return m_toast; }
    int IsQuitRequested() const { return m_quit; }
    // 1 once start-up wrote its "ERROR:" line about a missing pack.
    int HasReportedFailure() const { return m_failureReported; }
    int GetDeferredEndOfMatch() const { return m_deferredEnd; }
    int IsResultReported() const override { return m_resultReported; }
    int GetReloadPhase() const { return m_reloadPhase; }
    CTorvelSurface* GetLoadingImage() const { return m_loadingImage; }
    float GetMusicPosition() const { return m_musicPosition; }
    const CTorvelString& GetMusicFile() const { return m_musicFile; }
    void SetGame(IQuorGameState* game) { m_game = game; }
    void SetToast(CQuorToastNotification* toast) { m_toast = toast; }
    // The window flag of the GRAPHICS fullscreen setting: only 0 gives a window.
    static int WindowedFromSetting(int fullscreen) { return fullscreen == 0 ? 1 : 0; }
    // A new installation identifier: "f0", 30 lower-case hexadecimal digits, "0f".
    static CTorvelString MakeInstallationId();

protected:
    // Moves the state at index 0 after a change of the top.
    void EnterTop();
    // Drops every reference to a state about to be deleted: a state made later may get its
    // address.
    void ForgetState(IQuorState* state);
    int MenuIsOnTop() const;
    // The int value of a stored key, or the default when the key is missing.
    int StoredInt(const char* key, int defaultValue, int asBool);
    void StoreInt(const char* key, int value, int asBool);
    // A sound or music volume as stored: negative values come from an older scale.
    static int StoredVolume(int stored);

    int m_quit = 0;
    int m_lobbyConnected = 0;
    int m_inRoom = 0;
    int m_busy = 0;
    int m_saveFailureTold = 0;
    CTorvelPtrArrayOf<IQuorState> m_states;          // owned; index 0 is the top
    CTorvelPtrArrayOf<CQuorNotification> m_overlays; // owned; only the first is used
    CTorvelSoundEngine* m_soundEngine = nullptr;
    CTorvelSoundMusicPlayer* m_musicPlayer = nullptr;
    IQuorSessionLink* m_session = nullptr;
    IQuorGameState* m_game = nullptr;
    IQuorMenu* m_menu = nullptr;
    CQuorDevice* m_device = nullptr;
    CQuorStats* m_stats = nullptr;
    CQuorAdvertisement* m_advertisement = nullptr;
    CQuorToastNotification* m_toast = nullptr;
    CQuorTheme* m_theme = nullptr;
    // States to bring to the top at the next frame, not owned.
    using CQuorStateQueue = CTorvelArray<IQuorState*>;
    CQuorStateQueue m_bringToFront;
    int m_reloadPhase = 0;
    CTorvelSurface* m_loadingImage = nullptr;
    CTorvelString m_musicFile;
    int m_musicLoop = 0;
    float m_musicPosition = 0.0f;
    int m_netConnected = 0;
    CQuorLanguage* m_language = nullptr;
    int m_deferredEnd = -1;
    int m_resultReported = 0;
    int m_notificationFilter = kFilterInGame;
    CQuorSettings m_settings;
    CQuorWebUIBridge m_webUI{*this, *this};
    IQuorSessionMaker* m_sessionMaker = nullptr;
    IQuorMenuMaker* m_menuMaker = nullptr;
    CQuorLobbyRouter m_lobbyRouter{this};
    // The game was taken over by a menu state, which releases it.
    int m_gameTaken = 0;
    // OnCreate succeeded: from then on the application, not the entry, ends the game.
    int m_createdPlatform = 0;
    int m_failureReported = 0;
};

// The texts of web links, from the session.
CTorvelString GetSessionLinkCheck(CQuorApplication* application);
CTorvelString GetSessionToken(CQuorApplication* application);
