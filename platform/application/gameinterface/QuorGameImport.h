#pragma once
// What a game imports from the platform: the services the platform hands it at Init, and
// the only way it reaches the platform. The game includes no application header; the
// platform's implementation (CQuorGameServices) sits in the application.
#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelString.h"

#include <cstdint>

class CQuorPlayer;
class CTorvelBitmapFont;
class CTorvelSurface;
class ITorvelGraphicsContext;
class ITorvelSoundSource;

class IQuorGameImport {
public:
    IQuorGameImport() = default;
    virtual ~IQuorGameImport() = default;
    IQuorGameImport(const IQuorGameImport&) = delete;
    IQuorGameImport& operator=(const IQuorGameImport&) = delete;

    // --- matches and the room -----------------------------------------------------------------
    // Asks the lobby for an online match; without the lobby the game is told the request
    // failed and the platform logs out back to its menu.
    virtual void RequestMatch() = 0;
    virtual void LeaveRoom(int value) = 0;
    virtual int CancelMatchRequest() = 0;
    virtual void SendGameData(const uint8_t* bytes, int length) = 0;
    virtual void ReportMatchResult(const CTorvelIntArray& playerIds, const CTorvelIntArray& ranks,
                                   int leaving) = 0;
    virtual CTorvelString GetLinkQueryString() = 0;
    // -1 without a session.
    virtual int GetOwnPlayerId() = 0;
    // The players of the session's lobby; 0 without a session.
    virtual int GetPlayerCount() = 0;
    // Not checked against the count; callers stay below GetPlayerCount.
    virtual CQuorPlayer* GetPlayer(int index) = 0;
    // The lobby id of player record index: TE_OK, TE_ERR_ARGUMENT outside the records,
    // TE_ERR_NOTHING when the record is missing.
    virtual int GetPlayerId(int index, int* id) = 0;
    virtual int UnlockAchievement(int id) = 0;
    virtual int IsAchievementUnlocked(int id) = 0;
    virtual void ReturnToMenu(int logOut) = 0;
    virtual void ShowRoomChat(int leaveIfEmpty) = 0;
    virtual int RequestDataFile(int itemId, int count) = 0;

    // --- the device -----------------------------------------------------------------------------
    virtual void SeedRandom(int seed) = 0;
    virtual int RandomInt(int low, int high) = 0;
    virtual float RandomFloat(float low, float high) = 0;
    virtual ITorvelGraphicsContext* GetGraphicsContext() = 0;
    virtual void ResetIdleTimer() = 0;
    virtual int GetMusicVolume() = 0;
    virtual int GetMusicMute() = 0;
    virtual int PlayMusic(const CTorvelString& path, int loop) = 0;
    virtual void StopMusic() = 0;

    // --- resources: counted references, handed back with the Release calls ----------------------
    virtual CTorvelSurface* GetSurface(const CTorvelString& name) = 0;
    virtual int ReleaseSurface(CTorvelSurface** surface) = 0;
    virtual ITorvelSoundSource* GetSound(const CTorvelString& name, int flags, int voices) = 0;
    virtual int ReleaseSound(ITorvelSoundSource** sound) = 0;
    virtual CTorvelBitmapFont* GetFont(const CTorvelString& name) = 0;
    virtual int ReleaseFont(CTorvelBitmapFont** font) = 0;
    // The file's size, its bytes in a new[] buffer the caller deletes; 0 when not found.
    virtual int ReadFile(const CTorvelString& name, uint8_t** bytes) = 0;
    virtual int OpenPackForScreen(const CTorvelString& baseName) = 0;
    // Opens a pack of the game by name among the installed ones.
    virtual int OpenPack(const CTorvelString& name) = 0;
    // Opens the game's data pack of that id that the platform downloaded, searched before the
    // installed packs: 1 when it was opened now, 0 when it is missing or already open.
    virtual int OpenDataPack(int packId) = 0;

    // --- the preference store and the shop ------------------------------------------------------
    // An int of the preference store: TE_OK with the value, TE_ERR_NOTHING when absent.
    virtual int ReadStoredInt(const CTorvelString& key, int* value) = 0;
    // Sets the int (adding the key when absent) and saves the store.
    virtual int StoreInt(const CTorvelString& key, int value) = 0;
    // The last enabled owned item of the shop group with a count above 0: 1 with its id
    // and count, 0 when there is none.
    virtual int FindOwnedItem(int groupType, int* itemId, int* count) = 0;

    // --- texts ----------------------------------------------------------------------------------
    // The game's own language object over the language packs of the base name, in place of
    // the one before; the object's Init result. The platform keeps the object for the game.
    virtual int OpenGameLanguage(const CTorvelString& baseName) = 0;
    virtual void CloseGameLanguage() = 0;
    // 1 while the game has a language object (opened, whether or not its packs were found).
    virtual int HasGameLanguage() = 0;
    // The game's language object loads the strings of the code: its result, 3 without one.
    virtual int LoadGameStrings(const CTorvelString& code) = 0;
    // A text of the platform's language by number; empty when its pack has none of that
    // number.
    virtual CTorvelString GetPlatformText(int number) = 0;
    // A text of the game's own language object by number; empty without one.
    virtual CTorvelString GetGameText(int number) = 0;
};
