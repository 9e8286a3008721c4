/*
 * Declares one object that plays five roles, so that neither the application nor the session has
 * to know the other's concrete type. The application sees the maker interface and the nested link;
 * the session sees the host interface and three observer interfaces. A caller makes the session
 * first, then works through the link, and releases the session at the end. The link holds no
 * session of its own but looks it up in the bridge on every call.
 */
#pragma once
// The network session behind the application's session seam: it makes the session and the
// Internet connection request, answers what the session asks of its host, and passes the
// session's observer events to the application.
#include "platform/application/QuorSessionLink.h"
#include "platform/network/QuorNetworkSession.h"
#include "platform/network/QuorSessionHost.h"

class CQuorHallixApplication;
class CQuorLanguage;
class CQuorNetConnection;

// Each base is a separate interface, so a pointer to the bridge converts to whichever role a
// callee asks for. The bridge must outlive the session, which holds it as host and observer.
class CQuorSessionBridge : public IQuorSessionMaker,
                           public IQuorSessionHost,
                           public CQuorNetworkSession::StatusObserver,
                           public CQuorNetworkSession::GameObserver,
                           public CQuorNetworkSession::AdvertisementObserver {
public:
    CQuorSessionBridge() = default;
    ~CQuorSessionBridge() override;
    // A copy would release the same session and connection twice, and its link would still point
    // to the bridge it was copied from.
    CQuorSessionBridge(const CQuorSessionBridge&) = delete;
    CQuorSessionBridge& operator=(const CQuorSessionBridge&) = delete;

    // Null before the first MakeSession, after a failed one and after ReleaseSession. The bridge
    // keeps ownership, and a later MakeSession ends the session returned here, so callers should
    // fetch it anew and not store it.
    CQuorNetworkSession* GetSession() const { return m_session; }

    // The session as the application and the game see it.
    class Link : public IQuorSessionLink {
    public:
        // Only stores the pointer. This matters because the link is built while the bridge itself
        // is still under construction.
        explicit Link(CQuorSessionBridge* bridge) : m_bridge(bridge) {}
        void Update(float seconds) override;
        void Shutdown() override;
        int GetStatus() override;
        void ChangeLanguage(const CTorvelString& code) override;
        int SendChallenge(int kind, int players) override;
        int CancelChallenge() override;
        void CloseGameSocket() override;
        void SendRelayData(const uint8_t* bytes, int length) override;
        void SendMatchResult(const CTorvelIntArray& playerIds, const CTorvelIntArray& ranks,
                             int leaving) override;
        void SendMatchEnd(int rematch) override;
        void SendChatMessage(const CTorvelString& text, int kind) override;
        CTorvelString GetQueryString() override;
        CTorvelString GetLinkCheck() override;
        CTorvelString GetToken() override;
        int GetOwnPlayerId() override;
        int GetRelease() override;
        CQuorLobby* GetLobby() override;
        int IsChallengePending() override;

    private:
        // Reads the private member of the enclosing class, which a nested class may do. It can
        // return null, so every link method tests it before use.
        CQuorNetworkSession* Session() const { return m_bridge->m_session; }
        CQuorSessionBridge* m_bridge;
    };

    // IQuorSessionMaker: one session at a time, behind the bridge's one link.
    IQuorSessionLink* MakeSession(CQuorHallixApplication* application, int* result) override;
    // Ends the current session whichever link is passed.
    void ReleaseSession(IQuorSessionLink* link) override;
    int Connect() override;
    int Reconnect() override;
    void Disconnect() override;

    // IQuorSessionHost.
    ITorvelRunnableHost* GetRunnableHost() override;
    int GetGameId() override;
    CTorvelString GetGameVersion() override;
    CTorvelString GetApplicationKey() override;
    int GetLobbyPlayers() override;
    int GetMatchPlayers() override;
    int GetScreenWidth() override;
    int GetScreenHeight() override;
    CQuorSessionDeviceTexts GetDeviceTexts() override;
    CTorvelString GetStoreName() override;
    CTorvelString GetLanguageText(int number) override;
    CTorvelString GetLanguageCode() override;
    bool HasGameLanguage() override;
    CTorvelString GetLanguageBaseName(int game) override;
    int NeedsLanguagePack(int game, const CTorvelString& code,
                          const CTorvelString& digest) override;
    bool HasLanguagePack(int game, const CTorvelString& code) override;
    void ReloadLanguagePackHeader(int game, const CTorvelString& code) override;
    void AddLanguagePack(int game, const CTorvelString& code) override;
    void ChangeLanguage(const CTorvelString& code) override;
    CTorvelString GetThemePackDigest() override;
    void SetTheme(const CTorvelString& name) override;
    CTorvelString GetSettingsPath() override;
    void ScheduleRelogin(const CTorvelString& host, int port) override;
    void OnChatMessage(const CQuorChatEntry& entry, int incoming) override;
    CTorvelSurface* LoadImageFromMemory(const char* bytes, int size) override;

    // Status observer.
    void OnStatusChanged(CQuorNetworkSession* s, int lobbyState) override;
    void OnGameStatusChanged(CQuorNetworkSession* s, int gameBits) override;
    void OnNotification(CQuorNetworkSession* s, int kind, int value,
                        const CTorvelString& text) override;

    // Game observer.
    void OnGameData(CQuorNetworkSession* s, const char* bytes, int size) override;
    void OnMatchStarted(CQuorNetworkSession* s, int ownPlayerId, int gameServer) override;
    void OnPlayerLeft(CQuorNetworkSession* s, int playerId) override;

    // Advertisement observer.
    void OnAdvertisement(const CTorvelString& name, const CTorvelString& link, int imageSize,
                         const char* imageBytes, int displayMs, int closeDelayMs,
                         const CTorvelIntArray& frameTimesMs, const CTorvelString& secondLink,
                         int flags, const CTorvelString& title,
                         const CTorvelString& forwardLink) override;

private:
    // Maps the game number used by the language methods to a language object: 0 for the platform,
    // anything else for the current game. May return null.
    CQuorLanguage* LanguageOf(int game);

    // Not owned. It is set by MakeSession and null until then, which is why the host and observer
    // methods test it.
    CQuorHallixApplication* m_application = nullptr;
    // Owned, and given up through CQuorNetworkSession::Release, not through delete.
    CQuorNetworkSession* m_session = nullptr;
    // Owned and created on demand by Connect or Reconnect. Releasing the session leaves it in
    // place.
    CQuorNetConnection* m_connection = nullptr;
    // Lives as long as the bridge, so its address stays the same across sessions.
    Link m_link{this};
};
