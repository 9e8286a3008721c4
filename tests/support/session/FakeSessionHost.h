#pragma once
// A stand-in for everything the network session asks of the application: a frame that
// runs the registered socket engines with chosen seconds, the game's identity, device
// texts, languages and a theme that record what the session does to them, and a
// temporary per-user folder of its own.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/network/QuorChatEntry.h"
#include "platform/network/QuorSessionHost.h"

class CFakeSessionHost : public IQuorSessionHost, public ITorvelRunnableHost {
public:
    CFakeSessionHost();
    ~CFakeSessionHost();
    CFakeSessionHost(const CFakeSessionHost&) = delete;
    CFakeSessionHost& operator=(const CFakeSessionHost&) = delete;

    // One frame of the engines, as the application's frame runs them.
    void RunEngines(float seconds);

    // ITorvelRunnableHost
    int AddRunnable(ITorvelRunnable* runnable) override;
    void RemoveRunnable(ITorvelRunnable* runnable) override;

    // IQuorSessionHost
    ITorvelRunnableHost* GetRunnableHost() override { return this; }
    int GetGameId() override { return gameId; }
    CTorvelString GetGameVersion() override { return Text(gameVersion); }
    CTorvelString GetApplicationKey() override { return Text(applicationKey); }
    int GetLobbyPlayers() override { return lobbyPlayers; }
    int GetMatchPlayers() override { return matchPlayers; }
    int GetScreenWidth() override { return 800; }
    int GetScreenHeight() override { return 480; }
    CQuorSessionDeviceTexts GetDeviceTexts() override;
    CTorvelString GetStoreName() override { return Text(storeName); }
    CTorvelString GetLanguageText(int number) override;
    CTorvelString GetLanguageCode() override { return Text(languageCode); }
    bool HasGameLanguage() override { return hasGameLanguage; }
    CTorvelString GetLanguageBaseName(int game) override
    {
        return Text(game ? gameLanguageBase : languageBase);
    }
    int NeedsLanguagePack(int game, const CTorvelString& code,
                          const CTorvelString& digest) override;
    bool HasLanguagePack(int game, const CTorvelString& code) override;
    void ReloadLanguagePackHeader(int game, const CTorvelString& code) override;
    void AddLanguagePack(int game, const CTorvelString& code) override;
    void ChangeLanguage(const CTorvelString& code) override;
    CTorvelString GetThemePackDigest() override { return Text(themeDigest); }
    void SetTheme(const CTorvelString& name) override;
    CTorvelString GetSettingsPath() override { return Text(folder); }
    void ScheduleRelogin(const CTorvelString& host, int port) override;
    void OnChatMessage(const CQuorChatEntry& entry, int incoming) override;
    CTorvelSurface* LoadImageFromMemory(const char* bytes, int size) override;

    static CTorvelString Text(const std::string& utf8);
    static std::string Utf8(const CTorvelString& text);

    int gameId = 4545;
    std::string gameVersion = "1.0";
    std::string applicationKey = "appkey";
    int lobbyPlayers = 20;
    int matchPlayers = 2;
    std::string storeName = "Ezu";
    std::string languageCode = "en";
    bool hasGameLanguage = true;
    std::string gameLanguageBase = "thornet";
    std::string languageBase = "quorhallix";
    std::string themeDigest;
    // The per-user folder, made at construction and removed with the host.
    std::string folder;

    // What the session did, as lines ("add 0 de", "reload 1 en", "change de", "theme x",
    // "relogin host:port", "chat in 2 7 text", "image 5").
    std::vector<std::string> calls;
    // Packs the languages hold, as "game/code", and the digests they were installed with.
    std::set<std::string> packs;
    std::map<std::string, std::string> digests;
    // Called after every chat entry, for tests that act in the callback.
    std::function<void(const CQuorChatEntry&, int)> onChat;
    std::function<void(const std::string&, int)> onRelogin;

private:
    std::vector<ITorvelRunnable*> m_runnables;
};
