#pragma once
// The platform application as the front end sees it: the engine's application and the
// platform operations. It owns the resource manager, the bridge the UI toolkit reaches it
// through and the services the game reaches it through. The concrete application implements
// every operation.
#include "engine/runtime/Rect.h"
#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelString.h"
#include "engine/runtime/shell/TorvelApplication.h"
#include "platform/application/QuorGameServices.h"
#include "platform/application/QuorResourceManager.h"
#include "platform/application/QuorUIBridge.h"
#include "platform/application/QuorUIResources.h"

class CQuorDevice;
class CQuorLanguage;
class CQuorSettings;
class CQuorStats;
class CQuorTheme;
class CQuorAchievementStation;
class CTorvelSoundMusicPlayer;
class IQuorSessionLink;
class IQuorGameState;
class IQuorMenuHost;
class IQuorState;

class CQuorApplication : public ITorvelApplication {
public:
    CQuorApplication();
    ~CQuorApplication() override;

    // The packs and the counted caches over them: the application's own unless an
    // application in a test handed another.
    CQuorResourceManager& GetResourceManager() { return *m_resourceManager; }
    // The application as the UI toolkit's widgets and layout loader ask it.
    virtual IUIApplication* GetUIApplication() { return &m_uiBridge; }
    // The toolkit's counted images and fonts over the resource manager.
    CQuorUIResources& GetUIResources() { return m_uiResources; }

    // The folder packs and "settings.txt" are looked for in: the executable's, unless a
    // test gave another.
    void SetExeFolder(const CTorvelString& folder) { GetResourceManager().SetExeFolder(folder); }
    CTorvelString ExePath(const CTorvelString& name) { return GetResourceManager().ExePath(name); }

    virtual void RequestQuit() = 0;
    virtual void ReturnToMenu(int logOut) = 0;
    virtual void ShowMenu() = 0;
    [[nodiscard]] virtual int StartPlatform() = 0;
    virtual void DrawLoadingScreen() = 0;

    virtual int GetSoundVolume() = 0;
    virtual void SetSoundVolume(int volume) = 0;
    virtual void SetSoundMute(int mute) = 0;
    virtual int GetSoundMute() = 0;
    virtual int GetMusicVolume() = 0;
    virtual void SetMusicVolume(int volume) = 0;
    virtual void SetMusicMute(int mute) = 0;
    virtual int GetMusicMute() = 0;
    virtual void SetAllMute(int mute) = 0;
    [[nodiscard]] virtual int PlayMusic(const CTorvelString& path, int loop) = 0;
    virtual void StopMusic() = 0;
    virtual CTorvelSoundMusicPlayer* GetMusicPlayer() = 0;
    virtual void SetVibration(int on) = 0;
    virtual int GetVibration() = 0;

    virtual CQuorDevice* GetDevice() = 0;
    // The front-end services of an application that has a menu state; none by default.
    virtual IQuorMenuHost* GetMenuHost() { return nullptr; }
    virtual CQuorStats* GetStats() = 0;
    virtual CQuorAchievementStation* GetAchievementStation() = 0;
    virtual void Reserved() {}
    virtual CTorvelString GetDisplayName() = 0;
    // The owned-items table of the front end (of CQuorOwnedItem), or null.
    virtual CTorvelPtrArray* GetOwnedItems() = 0;
    [[nodiscard]] virtual int GetDataFileName(int packId, CTorvelString& path) = 0;
    [[nodiscard]] virtual int RequestDataFile(int a, int b) = 0;
    virtual CQuorLanguage* GetLanguage() = 0;
    virtual CQuorTheme* GetTheme() = 0;
    virtual void GetQuorButtonRect(CRect& rect) = 0;
    virtual void OpenMenuSection(int index) = 0;
    virtual int IsGuest() = 0;
    virtual void ShowRoomChat(int leaveIfEmpty) = 0;
    virtual void CloseRoom(int value) = 0;
    virtual CQuorSettings* GetSettings() = 0;
    virtual int IsLoggedIn() = 0;

    // The game-related operations the game's default services go through.
    virtual int GetGameId() = 0;
    virtual CTorvelString GetGameVersion() = 0;
    virtual CTorvelString GetStoreName() = 0;
    virtual int IsInGame() = 0;
    virtual void MenuCall(int value) = 0;
    virtual void EndMatch(int rematch, int flag) = 0;
    virtual void ReportMatchResult(const CTorvelIntArray& playerIds, const CTorvelIntArray& ranks,
                                   int leaving) = 0;
    // The network session, or null before the platform starts.
    virtual IQuorSessionLink* GetSessionLink() = 0;
    // The game the application runs, or null; its services ask it its identity.
    virtual IQuorGameState* GetGame() const { return nullptr; }
    // The services the platform hands its game at Init; they outlive the game.
    CQuorGameServices& GetGameServices() { return m_gameServices; }

    [[nodiscard]] virtual int PushState(IQuorState* state) = 0;
    [[nodiscard]] virtual int RemoveState(IQuorState* state) = 0;
    [[nodiscard]] virtual int QueueBringToFront(IQuorState* state) = 0;
    virtual void ChangeLanguage(const CTorvelString& code) = 0;

protected:
    // Puts another manager in place of the own one, for the toolkit's resources too; the
    // caller keeps it alive as long as the application.
    void UseResourceManager(CQuorResourceManager& manager);

private:
    CQuorResourceManager m_ownResources{this};
    CQuorResourceManager* m_resourceManager = &m_ownResources;
    CQuorUIResources m_uiResources{m_resourceManager};
    CQuorUIBridge m_uiBridge{*this};
    CQuorGameServices m_gameServices{*this};
};
