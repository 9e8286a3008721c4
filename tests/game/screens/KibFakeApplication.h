#pragma once
// A platform application for the game object: it draws into a recording context, hands out
// counted fake images and sounds for the names a test makes available, keeps a preference
// store in the test's scratch folder, and records what the game asks of it.
#include "TorvelSound/TorvelSoundSource.h"
#include "engine/graphics/TorvelSurface.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorSessionLink.h"
#include "platform/application/QuorStats.h"
#include "platform/application/gameinterface/QuorGameState.h"
#include "platform/application/lobby/QuorLobby.h"
#include "tests/game/KibFakeGame.h"
#include "tests/support/RecordingContext.h"
#include "tests/support/TestText.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The session as the game's default services see it.
class CKibFakeSession : public IQuorSessionLink {
public:
    CKibFakeSession();
    ~CKibFakeSession() override;
    void Update(float) override {}
    void Shutdown() override {}
    int GetStatus() override { return status; }
    void ChangeLanguage(const CTorvelString&) override {}
    int SendChallenge(int kind, int players) override
    {
        challenges.push_back({kind, players});
        return TE_OK;
    }
    int CancelChallenge() override { return ++cancels; }
    void CloseGameSocket() override { ++gameSocketCloses; }
    void SendRelayData(const uint8_t* bytes, int length) override
    {
        relayed.emplace_back(bytes, bytes + length);
    }
    void SendMatchResult(const CTorvelIntArray&, const CTorvelIntArray&, int) override {}
    void SendMatchEnd(int) override {}
    void SendChatMessage(const CTorvelString&, int) override {}
    CTorvelString GetQueryString() override { return CTorvelString(); }
    CTorvelString GetLinkCheck() override { return CTorvelString(); }
    CTorvelString GetToken() override { return CTorvelString(); }
    int GetOwnPlayerId() override { return ownId; }
    int GetRelease() override { return 0; }
    CQuorLobby* GetLobby() override { return &lobby; }
    void AddPlayer(int id);

    int status = 1;
    int ownId = 200;
    int cancels = 0;
    int gameSocketCloses = 0;
    std::vector<std::pair<int, int>> challenges;
    std::vector<std::vector<uint8_t>> relayed;
    CQuorLobby lobby;
};

class CKibFakeApplication;

// The application's resource manager: every request goes to the fake application.
class CKibFakeResources : public CQuorResourceManager {
public:
    explicit CKibFakeResources(CKibFakeApplication& application) : m_fake(application) {}
    int OpenPack(const CTorvelString& name, int fullPath, int group) override;
    int OpenPackForScreen(const CTorvelString& baseName, CTorvelString* name, int* size) override;
    CTorvelSurface* GetSurface(const CTorvelString& name) override;
    int ReleaseSurface(CTorvelSurface** surface) override;
    ITorvelSoundSource* GetSound(const CTorvelString& name, int flags, int voices) override;
    int ReleaseSound(ITorvelSoundSource** sound) override;

private:
    CKibFakeApplication& m_fake;
};

class CKibFakeApplication : public CQuorApplication {
public:
    CKibFakeApplication(int width = 800, int height = 480);
    ~CKibFakeApplication() override;

    // The game becomes the application's and is initialised with the application's services.
    int InitGame(IQuorGameState& g)
    {
        game = &g;
        return g.Init(&GetGameServices());
    }
    IQuorGameState* GetGame() const override { return game; }

    // Makes every image and sound of the game's tables available.
    void ProvideAll();
    // From now on images and sounds come from the real resource manager over the packs of
    // that folder (sounds are then missing: there is no sound engine), and drawing goes to
    // the target.
    void UseRealPacks(const std::string& folder, ITorvelGraphicsContext* target);
    // UseRealPacks, and the game's texts of that folder copied into the player's folder,
    // where the platform leaves them.
    void UseRealPacksAndTexts(const std::string& folder, ITorvelGraphicsContext* target);
    void Provide(const std::string& name) { available[name] = true; }
    int SurfaceReferences() const;
    int SoundReferences() const;
    CKibFakeSound* Sound(const std::string& name);
    CTorvelSurface* Surface(const std::string& name);

    void Render() override {}
    ITorvelGraphicsContext* GetGraphicsContext() override { return target ? target : &gc; }
    int GetScreenFormat() override { return 6; }

    // The resource manager's requests: recorded and answered from the fakes, or from the
    // real manager once real packs are in use.
    int OpenPack(const CTorvelString& name, int fullPath, int group);
    int OpenPackForScreen(const CTorvelString& baseName, CTorvelString* name, int* size);
    CTorvelSurface* GetSurface(const CTorvelString& name);
    int ReleaseSurface(CTorvelSurface** surface);
    ITorvelSoundSource* GetSound(const CTorvelString& name, int flags, int voices);
    int ReleaseSound(ITorvelSoundSource** sound);

    void RequestQuit() override {}
    void ReturnToMenu(int logOut) override { returns.push_back(logOut); }
    void ShowMenu() override {}
    int StartPlatform() override { return TE_OK; }
    void DrawLoadingScreen() override {}
    int GetSoundVolume() override { return 100; }
    void SetSoundVolume(int) override {}
    void SetSoundMute(int) override {}
    int GetSoundMute() override { return 0; }
    int GetMusicVolume() override { return musicVolume; }
    void SetMusicVolume(int v) override { musicVolume = v; }
    void SetMusicMute(int m) override { musicMute = m; }
    int GetMusicMute() override { return musicMute; }
    void SetAllMute(int) override {}
    int PlayMusic(const CTorvelString& path, int loop) override
    {
        music.push_back(Narrow(path));
        musicLoop = loop;
        return TE_OK;
    }
    void StopMusic() override { ++musicStops; }
    CTorvelSoundMusicPlayer* GetMusicPlayer() override { return nullptr; }
    void SetVibration(int) override {}
    int GetVibration() override { return 0; }
    CQuorDevice* GetDevice() override { return nullptr; }
    CQuorStats* GetStats() override { return &stats; }
    CQuorAchievementStation* GetAchievementStation() override { return nullptr; }
    CTorvelString GetDisplayName() override { return CTorvelString(); }
    CTorvelPtrArray* GetOwnedItems() override { return ownedItems; }
    // Over real packs the data packs are "data_0_ID.tvp" beside them, as the platform names them.
    int GetDataFileName(int id, CTorvelString& path) override
    {
        if (packFolder.empty()) return TE_ERR_NOT_FOUND;
        path = CTorvelString((packFolder + "/data_0_" + std::to_string(id) + ".tvp").c_str());
        return TE_OK;
    }
    int RequestDataFile(int a, int b) override
    {
        dataFileRequests.push_back({a, b});
        return TE_ERR_NOT_FOUND;
    }
    // The platform's texts, when a test gives them.
    CQuorLanguage* GetLanguage() override { return platformLanguage; }
    CQuorTheme* GetTheme() override { return nullptr; }
    void GetQuorButtonRect(CRect& rect) override { rect = CRect{0, 0, 0, 0}; }
    void OpenMenuSection(int) override {}
    int IsGuest() override { return 1; }
    void ShowRoomChat(int) override { ++roomChats; }
    void CloseRoom(int) override {}
    CQuorSettings* GetSettings() override { return nullptr; }
    int IsLoggedIn() override { return 0; }
    int GetGameId() override { return 0; }
    CTorvelString GetGameVersion() override { return CTorvelString(); }
    CTorvelString GetStoreName() override { return CTorvelString(); }
    int IsInGame() override { return 0; }
    void MenuCall(int value) override { menuCalls.push_back(value); }
    void EndMatch(int, int) override {}
    void ReportMatchResult(const CTorvelIntArray& ids, const CTorvelIntArray& ranks, int) override
    {
        std::vector<int> r;
        for (int i = 0; i < ids.Count(); ++i) r.push_back(ids.At(i));
        for (int i = 0; i < ranks.Count(); ++i) r.push_back(ranks.At(i));
        results.push_back(r);
    }
    IQuorSessionLink* GetSessionLink() override { return session.get(); }
    int PushState(IQuorState*) override { return TE_OK; }
    int RemoveState(IQuorState*) override { return TE_OK; }
    int QueueBringToFront(IQuorState*) override { return TE_OK; }
    void ChangeLanguage(const CTorvelString&) override {}

    IQuorGameState* game = nullptr;
    CRecordingContext gc;
    ITorvelGraphicsContext* target = nullptr;
    std::string packFolder;
    CQuorStats stats;
    std::unique_ptr<CKibFakeSession> session;
    std::map<std::string, bool> available;
    // Every fetch in order, hit or miss: "image:name" or "sound:name:voices".
    std::vector<std::string> fetches;
    std::vector<std::string> packs;
    std::vector<std::string> music;
    std::vector<int> returns;
    std::vector<int> menuCalls;
    CTorvelPtrArray* ownedItems = nullptr;
    CQuorLanguage* platformLanguage = nullptr;
    std::vector<std::pair<int, int>> dataFileRequests;
    // Each report: the ids, then the ranks.
    std::vector<std::vector<int>> results;
    int roomChats = 0;
    int musicLoop = -1;
    int musicStops = 0;
    int musicVolume = 80;
    int musicMute = 0;

private:
    CKibFakeResources m_resources{*this};
    FakeGraphicsHost m_host;
    std::map<std::string, CKibFakeGame::Surface> m_surfaces;
    std::map<std::string, std::unique_ptr<CKibFakeSound>> m_sounds;
    std::map<const void*, int> m_references;
};
