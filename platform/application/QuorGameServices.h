#pragma once
// The platform's services as the game imports them: each goes to the application it was
// made for, asks the application's game for its identity where the platform needs it, and
// keeps the game's own language object. The application owns one and hands it to its game
// at Init.
#include "platform/application/gameinterface/QuorGameImport.h"

class CQuorApplication;
class CQuorLanguage;
class IQuorGameState;
class IQuorSessionLink;

class CQuorGameServices final : public IQuorGameImport {
public:
    explicit CQuorGameServices(CQuorApplication& application) : m_application(application) {}
    ~CQuorGameServices() override;

    void RequestMatch() override;
    void LeaveRoom(int value) override;
    int CancelMatchRequest() override;
    void SendGameData(const uint8_t* bytes, int length) override;
    void ReportMatchResult(const CTorvelIntArray& playerIds, const CTorvelIntArray& ranks,
                           int leaving) override;
    CTorvelString GetLinkQueryString() override;
    int GetOwnPlayerId() override;
    int GetPlayerCount() override;
    CQuorPlayer* GetPlayer(int index) override;
    [[nodiscard]] int GetPlayerId(int index, int* id) override;
    // The application keeps no station in this system, so these find nothing there.
    int UnlockAchievement(int id) override;
    int IsAchievementUnlocked(int id) override;
    void ReturnToMenu(int logOut) override;
    void ShowRoomChat(int leaveIfEmpty) override;
    int RequestDataFile(int itemId, int count) override;

    void SeedRandom(int seed) override;
    int RandomInt(int low, int high) override;
    float RandomFloat(float low, float high) override;
    ITorvelGraphicsContext* GetGraphicsContext() override;
    void ResetIdleTimer() override;
    int GetMusicVolume() override;
    int GetMusicMute() override;
    int PlayMusic(const CTorvelString& path, int loop) override;
    void StopMusic() override;

    CTorvelSurface* GetSurface(const CTorvelString& name) override;
    int ReleaseSurface(CTorvelSurface** surface) override;
    ITorvelSoundSource* GetSound(const CTorvelString& name, int flags, int voices) override;
    int ReleaseSound(ITorvelSoundSource** sound) override;
    CTorvelBitmapFont* GetFont(const CTorvelString& name) override;
    int ReleaseFont(CTorvelBitmapFont** font) override;
    int ReadFile(const CTorvelString& name, uint8_t** bytes) override;
    int OpenPackForScreen(const CTorvelString& baseName) override;
    int OpenPack(const CTorvelString& name) override;
    int OpenDataPack(int packId) override;

    [[nodiscard]] int ReadStoredInt(const CTorvelString& key, int* value) override;
    [[nodiscard]] int StoreInt(const CTorvelString& key, int value) override;
    int FindOwnedItem(int groupType, int* itemId, int* count) override;

    int OpenGameLanguage(const CTorvelString& baseName) override;
    void CloseGameLanguage() override;
    int HasGameLanguage() override { return m_language ? 1 : 0; }
    int LoadGameStrings(const CTorvelString& code) override;
    CTorvelString GetPlatformText(int number) override;
    CTorvelString GetGameText(int number) override;

    // The game's own language object, or null; the platform's language packs list offers
    // the game's packs to it.
    CQuorLanguage* GetGameLanguage() const { return m_language; }
    // Takes the object as the game's language object in place of the one before.
    void SetGameLanguage(CQuorLanguage* language);

private:
    IQuorSessionLink* Session();
    IQuorGameState* Game();

    CQuorApplication& m_application;
    CQuorLanguage* m_language = nullptr; // owned
};
