#pragma once
// The boundary between the platform and a game. The game object derives from it; the
// platform asks it for its identity, tells it about matches and connections, and gives it
// default services for sending game data, asking for a match, leaving a room and
// reporting a result. The game is never on the state stack: the menu state drives it.
#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelString.h"
#include "platform/application/QuorState.h"

#include <cstdint>

class CQuorApplication;
class CQuorLanguage;
class CTorvelBitmapFont;
class CTorvelSurface;
class ITorvelGraphicsContext;
class ITorvelSoundSource;
class CQuorPlayer;
struct CQuorChatEntry;

class IQuorGameState : public IQuorState {
public:
    IQuorGameState() = default;
    ~IQuorGameState() override = default;

    // With its own language object the game reloads that object's strings for the code.
    int OnLanguageChanged(const CTorvelString& code) override;

    virtual int GetGameId() = 0;
    virtual CTorvelString GetStoreName();
    virtual CTorvelString GetVersion() = 0;
    virtual CTorvelString GetGameName() = 0;
    virtual int GetLobbyPlayers() = 0;
    virtual int GetMatchPlayers() = 0;
    virtual CTorvelString GetApplicationKey() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void RequestMatch();
    virtual void LeaveRoom(int value);
    virtual int CancelMatchRequest();
    virtual void MatchRequestFailed() = 0;
    virtual void GameStart(int gameServer) = 0;
    virtual void SessionEnd() = 0;
    virtual void OpponentLeft(int playerId) = 0;
    virtual float GetTimerValue() = 0;
    virtual int IsInGame() { return 0; }
    virtual void SendGameData(const uint8_t* bytes, int length);
    virtual void GameDataReceived(const uint8_t* bytes, int length) = 0;
    virtual void ReportMatchResult(const CTorvelIntArray& playerIds, const CTorvelIntArray& ranks,
                                   int leaving);
    virtual void OnGameDisconnected(int flag) = 0;
    virtual void OnLobbyDisconnected(int flag) = 0;
    virtual CTorvelString GetLinkQueryString();
    virtual int GetOwnPlayerId();
    virtual int GetPlayerCount();
    // Not checked against the count; callers stay below GetPlayerCount.
    virtual CQuorPlayer* GetPlayer(int index);
    virtual int UnlockAchievement(int id);
    virtual int IsAchievementUnlocked(int id);
    // Non-zero consumes the room chat entry.
    virtual int OnChatMessage(CQuorChatEntry*) { return 0; }
    virtual void LoadResources() {}
    virtual int OnMenuLayout(int) { return 1; }

    // Stores the application unless one is already stored.
    void SetApplication(CQuorApplication* application);
    CQuorApplication* GetApplication() const { return m_application; }
    // The game's own language object, or null.
    CQuorLanguage* GetGameLanguage() const { return m_language; }

    // --- the application's operations, as the game reaches them ---------------------------
    // The game includes no application header: what it asks of the platform goes through
    // these. Before the application is set each does nothing and finds nothing; a random
    // number is then the range's low end.
    void SeedRandom(int seed);
    int RandomInt(int low, int high);
    float RandomFloat(float low, float high);
    ITorvelGraphicsContext* GetGraphicsContext();
    void ResetIdleTimer();
    int GetMusicVolume();
    // 1 (muted) without an application.
    int GetMusicMute();
    int PlayMusic(const CTorvelString& path, int loop);
    void StopMusic();
    void ReturnToMenu(int logOut);
    void ShowRoomChat(int leaveIfEmpty);
    int RequestDataFile(int itemId, int count);
    // Counted references of the resource manager, handed back with the Release calls.
    CTorvelSurface* GetSurface(const CTorvelString& name);
    int ReleaseSurface(CTorvelSurface** surface);
    ITorvelSoundSource* GetSound(const CTorvelString& name, int flags, int voices);
    int ReleaseSound(ITorvelSoundSource** sound);
    CTorvelBitmapFont* GetFont(const CTorvelString& name);
    int ReleaseFont(CTorvelBitmapFont** font);
    // The file's size, its bytes in a new[] buffer the caller deletes; 0 when not found.
    int ReadFile(const CTorvelString& name, uint8_t** bytes);
    int OpenPackForScreen(const CTorvelString& baseName);
    // Opens a pack of the game by name among the installed ones.
    int OpenPack(const CTorvelString& name);
    // Opens the game's data pack of that id that the platform downloaded, searched before the
    // installed packs: 1 when it was opened now, 0 when it is missing or already open.
    int OpenDataPack(int packId);
    // An int of the preference store: TE_OK with the value, TE_ERR_NOTHING when absent.
    int ReadStoredInt(const CTorvelString& key, int* value);
    // Sets the int (adding the key when absent) and saves the store.
    int StoreInt(const CTorvelString& key, int value);
    // The last enabled owned item of the shop group with a count above 0: 1 with its id
    // and count, 0 when there is none.
    int FindOwnedItem(int groupType, int* itemId, int* count);
    // The lobby id of player record index: TE_OK, TE_ERR_ARGUMENT outside the records,
    // TE_ERR_NOTHING when the record is missing.
    int GetPlayerId(int index, int* id);
    // The game's own language object over the language packs of the base name, in place
    // of the one before; the object's Init result.
    int OpenGameLanguage(const CTorvelString& baseName);
    void CloseGameLanguage();
    // A text of the platform's language by number; empty when its pack has none of that
    // number.
    CTorvelString GetPlatformText(int number);
    // A text of the game's own language object by number; empty without one.
    CTorvelString GetGameText(int number);

protected:
    // The game's own language object, owned by the game; null until it makes one.
    CQuorLanguage* m_language = nullptr;
    CQuorApplication* m_application = nullptr;
};
