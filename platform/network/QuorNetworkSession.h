#pragma once
// The platform client's link to its servers: the lobby connection (login, lobby, shop) and
// the game connection of a room, the Connect handshake, keep-alives and time-outs, the
// session state, the lobby's player list, and the observers the rest of the system hears
// through. Everything runs on the main thread; the engines' per-frame delivery calls in.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/runtime/TorvelArrays.h"
#include "engine/runtime/TorvelSortedArray.h"
#include "engine/runtime/TorvelSortedMap.h"
#include "engine/runtime/TorvelString.h"
#include "platform/application/lobby/QuorLobby.h"
#include "platform/network/QuorChatEntry.h"
#include "platform/network/QuorListItems.h"
#include "platform/network/QuorSessionHost.h"
#include "platform/network/QuorStreamRecord.h"
#include "platform/network/SocketEngine.h"

class CTorvelSurface;
class CQuorSessionEngine;

// A player-list request's answer: (user data, kind, index, total count, group items or
// null, player item or null, image bytes or null, image size).
using CQuorPlayerListCallback = void (*)(void* userData, int kind, int index, int total,
                                         const CQuorGroupListItemArray* groups,
                                         const CQuorPlayerListItem* player, const char* image,
                                         int imageSize);
// A key-value answer: (key, value, user data).
using CQuorKeyValueCallback = void (*)(const CTorvelString& key, const CTorvelString& value,
                                       void* userData);
// The single-image answer: the image (the callee's; null on time-out), its text and the
// user data.
using CQuorImageCallback = void (*)(CTorvelSurface* image, const CTorvelString& text,
                                    void* userData);

struct CQuorRequestEntry {
    CQuorPlayerListCallback callback = nullptr;
    void* userData = nullptr;
};
struct CQuorKeyValueEntry {
    CQuorKeyValueCallback callback = nullptr;
    void* userData = nullptr;
};
using CQuorRequestMap = CTorvelSortedMap<int64_t, CQuorRequestEntry>;
using CQuorKeyValueCallbackMap = CTorvelSortedMap<CTorvelString, CQuorKeyValueEntry>;

class CQuorNetworkSession : public ISocketEngineObserver {
public:
    // Lobby states, the status word's low byte.
    enum LobbyState : int {
        LOBBY_CLOSED = 0,
        LOBBY_CONNECT_SENT = 1,
        LOBBY_CONNECTING = 2,
        LOBBY_ACCEPTED = 3,
        LOBBY_LOGIN_SENT = 4,
        LOBBY_LOGGED_IN = 5,
    };
    static constexpr int kGameConnected = 0x100;
    static constexpr int kRelayCapacity = 32768;

    class StatusObserver {
    public:
        virtual void OnStatusChanged(CQuorNetworkSession* s, int lobbyState) = 0;
        virtual void OnGameStatusChanged(CQuorNetworkSession* s, int gameBits) = 0;
        virtual void OnNotification(CQuorNetworkSession* s, int kind, int value,
                                    const CTorvelString& text) = 0;

    protected:
        virtual ~StatusObserver() = default;
    };

    // Each lobby event does nothing unless the observer takes it.
    class LobbyObserver {
    public:
        virtual void OnPlayerList(CQuorNetworkSession* /*s*/, int /*value1*/, int /*gameId*/,
                                  int /*code*/)
        {}
        virtual void OnFollowChanged(CQuorNetworkSession* /*s*/, int /*playerId*/, int /*kind*/,
                                     int /*value*/, const CTorvelString& /*text*/,
                                     const CTorvelString& /*text2*/)
        {}
        virtual void OnMatchResult(CQuorNetworkSession* /*s*/, int /*index*/,
                                   const CQuorMatchResult& /*result*/)
        {}
        virtual void OnChallengeReceived(CQuorNetworkSession* /*s*/, int /*challengerId*/,
                                         const CTorvelString& /*name*/,
                                         const CTorvelString& /*text*/, int /*rank*/, int /*score*/)
        {}
        virtual void OnChallengeAnswer(CQuorNetworkSession* /*s*/, int /*playerId*/,
                                       const CTorvelString& /*name*/, const CTorvelString& /*text*/,
                                       int /*answer*/)
        {}
        virtual void OnChallengerImage(CQuorNetworkSession* /*s*/, int /*playerId*/,
                                       const char* /*bytes*/, int /*size*/)
        {}
        virtual void OnRoomClosed(int /*flags*/) {}
        virtual void OnDataFileList(const CQuorItemDataArray& /*packs*/) {}
        virtual void OnDataFileChunk(int /*packId*/, int /*offset*/, const char* /*bytes*/,
                                     int /*size*/, int /*remaining*/)
        {}
        virtual void OnCoinsChanged(int /*coins*/) {}
        virtual void OnShopGroups(int /*kind*/, const CQuorShopGroupArray& /*groups*/) {}
        virtual void OnShopItems(int /*kind*/, int /*first*/,
                                 const CQuorShopItemDataArray& /*items*/)
        {}
        virtual void OnShopItemIcon(int /*itemId*/, int /*kind*/, const char* /*bytes*/,
                                    int /*size*/)
        {}
        virtual void OnBuyItemOptions(int /*itemId*/, int /*value1*/,
                                      const CTorvelString& /*error*/,
                                      const CQuorBuyItemPlayerInfoArray& /*options*/)
        {}
        virtual void OnConfirmBuyItemResponse(int /*itemId*/, int /*listKind*/,
                                              const CTorvelString& /*error*/)
        {}
        virtual void OnUpdateItemStateResponse(int /*itemId*/, int /*state*/,
                                               const CTorvelString& /*error*/, int /*clearedId*/)
        {}
        virtual void OnPlayerGiftItems(int /*value*/, const CTorvelString& /*error*/,
                                       const CQuorShopItemDataArray& /*items*/)
        {}
        virtual void OnConfirmBuyPlayerItemsResponse(int /*value0*/, int /*value1*/,
                                                     const CTorvelString& /*error*/)
        {}
        virtual void OnAchievementList(int /*value0*/, int /*value1*/, int /*value2*/,
                                       const CQuorAchievementInfoArray& /*achievements*/,
                                       int /*value4*/)
        {}
        virtual void OnTournamentScores(const CTorvelStringArray& /*names*/,
                                        const CQuorTournamentScoresArray& /*scores*/, int /*mode*/)
        {}
        virtual void OnImageAndLink(const CTorvelString& /*key*/, int /*size*/,
                                    const char* /*bytes*/, const CTorvelString& /*link*/,
                                    const CTorvelString& /*label*/, const CTorvelString& /*text*/)
        {}

    protected:
        virtual ~LobbyObserver() = default;
    };

    class GameObserver {
    public:
        virtual void OnGameData(CQuorNetworkSession* s, const char* bytes, int size) = 0;
        virtual void OnMatchStarted(CQuorNetworkSession* s, int ownPlayerId,
                                    int gameServerFlag) = 0;
        virtual void OnPlayerLeft(CQuorNetworkSession* s, int playerId) = 0;

    protected:
        virtual ~GameObserver() = default;
    };

    class AdvertisementObserver {
    public:
        virtual void OnAdvertisement(const CTorvelString& title, const CTorvelString& link,
                                     int size, const char* image, int time1, int time2,
                                     const CTorvelIntArray& frameTimes, const CTorvelString& text6,
                                     int flags, const CTorvelString& text8,
                                     const CTorvelString& text9) = 0;

    protected:
        virtual ~AdvertisementObserver() = default;
    };

    class LoginObserver {
    public:
        virtual int OnServerMessage(CQuorNetworkSession* s, const CTorvelString& text) = 0;
        virtual int OnLoginFailed(CQuorNetworkSession* s, const CTorvelString& text) = 0;
        virtual int OnLoginChallenge(CQuorNetworkSession* s, const CTorvelString& text) = 0;
        virtual int OnLoggedIn(CQuorNetworkSession* s, int playerId, const CTorvelString& name,
                               const CTorvelString& token, const CTorvelString& text2,
                               const CTorvelString& text5, int value4) = 0;
        virtual int OnUserNameConfirmed(CQuorNetworkSession* s, int code,
                                        const CTorvelString& text) = 0;
        virtual int OnEmailConfirmed(CQuorNetworkSession* s, int code,
                                     const CTorvelString& text) = 0;

    protected:
        virtual ~LoginObserver() = default;
    };

    class GameSocketObserver : public ISocketEngineObserver {
    public:
        explicit GameSocketObserver(CQuorNetworkSession* session) : m_session(session) {}
        void OnStatus(int state, int code) override;
        void OnData(const char* data, int size) override;
        virtual ~GameSocketObserver() = default;

    private:
        CQuorNetworkSession* m_session;
    };

    CQuorNetworkSession();
    CQuorNetworkSession(const CQuorNetworkSession&) = delete;
    CQuorNetworkSession& operator=(const CQuorNetworkSession&) = delete;
    // Runs Shutdown first. Never delete a session inside one of its own callbacks: use
    // Release, which frees it once the callback and the engine delivering it returned.
    virtual ~CQuorNetworkSession();

    // Ends the session: no observer is called after it, and the session is freed with its
    // engines at once, or, inside one of its callbacks, once that callback and the
    // engine's delivery returned.
    static void Release(CQuorNetworkSession* session);

    // Unique among the sessions of the process: a session made after another was freed may
    // get its address, never its serial, so observers tell sessions apart by this.
    unsigned GetSerial() const { return m_serial; }

    // ISocketEngineObserver: the lobby engine.
    void OnStatus(int state, int code) override;
    void OnData(const char* data, int size) override;

    void AddStatusObserver(StatusObserver* observer);
    void RemoveStatusObserver(StatusObserver* observer);
    void AddLobbyObserver(LobbyObserver* observer);
    void RemoveLobbyObserver(LobbyObserver* observer);
    void AddGameObserver(GameObserver* observer);
    void RemoveGameObserver(GameObserver* observer);
    void AddAdvertisementObserver(AdvertisementObserver* observer);
    void RemoveAdvertisementObserver(AdvertisementObserver* observer);

    void OnGameSocketStatus(int state, int code);
    void OnGameSocketData(const char* data, int size);

    // 0 without a host; TE_OK, TE_ERR_MEMORY when a buffer cannot be allocated, or the failing
    // step's
    // result.
    [[nodiscard]] int Init(IQuorSessionHost* host, StatusObserver* observer);
    void Shutdown();
    int Connect(const CTorvelString& host, int port, LoginObserver* observer);
    void Disconnect();
    void CloseGameSocket();
    void CloseLobbySocket();
    void Update(float seconds);

    void SetStatusWord(int word);
    void SetState(int state);
    void SetStatusHigh(int bits);

    int GetStatusWord() const { return m_statusWord; }
    CQuorLobby* GetLobby() const { return m_lobby; }
    const CTorvelString& GetQueryString() const { return m_queryString; }
    const CTorvelString& GetToken() const { return m_token; }
    int IsChallengePending() const { return m_challengePending; }
    int GetOwnPlayerId() const { return m_ownPlayerId; }
    int64_t GetRoomId() const { return m_roomId; }
    int GetGameServerFlag() const { return m_gameServerFlag; }
    int GetRelease() const { return m_release; }
    CTorvelString GetLinkCheck();
    int CanReachHost(const CTorvelString& host);
    void ClearPendingRequests();
    int GetLobbyPort();
    void SendConnect();
    void BuildQueryString();

    // Requests: login and account.
    int Login(const CTorvelString& user, const CTorvelString& password, LoginObserver* observer);
    int SendNameLogin(const CTorvelString& user, LoginObserver* observer);
    int ExternalLogin(int loginType, const CTorvelString& externalId,
                      const CTorvelString& externalToken, const CTorvelString& text,
                      const CTorvelString& email, LoginObserver* observer);
    void ConfirmUserName(const CTorvelString& name, LoginObserver* observer);
    void ConfirmEmail(const CTorvelString& name, const CTorvelString& email,
                      const CTorvelString& response, int loginType, const CTorvelString& text4,
                      const CTorvelString& text5, LoginObserver* observer);
    void SendLogout();

    // Session upkeep.
    void SendPlayerState(int value);
    void SendKeepAlive();
    void RequestLanguageList();
    void RequestLanguagePack(const CTorvelString& code, const CTorvelString& package);
    void ChangeLanguage(const CTorvelString& code);
    void RequestThemePack();
    void SendAdvertisementDone();

    // Players, follows, challenges.
    int64_t RequestPlayerList(int kind, const CTorvelString& search, int value, int b, int first,
                              int d, CQuorPlayerListCallback callback, void* userData);
    void RequestChatAvatars(CQuorPlayerListCallback callback, void* userData);
    void SendPlayerQuery(int a, int b);
    void SetFollow(int targetId, int kind, int value, const CTorvelString& text);
    void BlockUser(int playerId, int flag);
    void SendChallenge(int a, int playerCount);
    void CancelChallenge();
    void SendChallengeRequest(const CTorvelIntArray& playerIds, const CTorvelString& text);
    void AnswerChallenge(int challengerId, int answer, const CTorvelString& text);
    void RequestTournamentScores(const CTorvelIntArray& playerIds, int mode, int flag);
    void RequestAchievements(int a, int b, int c, int d);
    void RequestImageAndLink(const CTorvelString& text, const CTorvelString& text2);
    void GetKeyValue(const CTorvelString& key, CQuorKeyValueCallback callback, void* userData);
    // The single-image request: its answer or, after 2 s, a null image reaches the callback.
    void RequestImage(int a, int b, const CTorvelString& text, CQuorImageCallback callback,
                      void* userData);

    // Shop, items and data files.
    void RequestShopGroups();
    void RequestShopItems(int a, int count, int offset);
    void RequestShopItemImages(const CTorvelIntArray& itemIds, int value);
    void BuyItem(int a, int b, const CTorvelIntArray* itemIds);
    void BuyPlayerItems(int a, int b, const CTorvelIntArray& itemIds);
    void SelectItem(int itemId, int flag);
    void SetItemState(int itemId, int state);
    void SendItemListDone();
    void RequestGiftPlayers(int a);
    [[nodiscard]] int RequestDataFile(int a, int b);
    void RequestDataChunk(int file, int offset, int size);

    // Game connection.
    void SendGameReady();
    // 1 when sent; 0 without a connected game engine or for more than kRelayCapacity bytes.
    [[nodiscard]] int SendRelayData(const char* bytes, int size);
    void SendChatMessage(const CQuorChatEntry* entry);
    void SendMatchResult(const CTorvelIntArray& playerIds, const CTorvelIntArray& ranks,
                         int leaving);
    void SendMatchEnd(int flag);

    static CTorvelString HashJoinedStrings(const CTorvelString& a, const CTorvelString& b);
    static CTorvelString MakeRandomName(int minLength, int maxLength, int seed);

    // The two reassembly records, the engines and the lobby observers, for tests.
    const CQuorStreamRecord& GetLobbyRecord() const { return m_lobbyRecord; }
    const CQuorStreamRecord& GetGameRecord() const { return m_gameRecord; }
    CSocketEngine* GetLobbyEngine() const;
    CSocketEngine* GetGameEngine() const;
    int GetLobbyObserverCount() const { return m_lobbyObservers.Count(); }

private:
    friend class CQuorSessionEngine;
    friend class CQuorSessionGuard;

    void Reassemble(CQuorStreamRecord& record, const char* data, int size,
                    CQuorStreamRecord::Handler handler, bool lobby);
    static void LobbyMessageThunk(void* session, const char* message, int size);
    static void GameMessageThunk(void* session, const char* message, int size);
    void HandleLobbyMessage(const char* message, int size);
    void HandleGameMessage(const char* message, int size);
    // The lobby dispatch's handlers, one per tag of its table (the longer ones below).
    void HandleLobbyPlayers(const char* message, int size);
    void HandleAchievementList(const char* message, int size);
    void HandleRoom(const char* message, int size);
    void HandleTournamentScores(const char* message, int size);
    void HandleKeyValue(const char* message, int size);
    void HandleFollow(const char* message, int size);
    void HandleChallengeAnswer(const char* message, int size);
    void HandleKeepAlive(const char* message, int size);
    void HandleNotification(const char* message, int size);
    void HandleImageAndLink(const char* message, int size);
    void HandleLoginChallenge(const char* message, int size);
    void HandleChat(const char* message, int size);
    void HandleRoomClosed(const char* message, int size);
    void HandleMatchResults(const char* message, int size);
    void HandleAdvertisement(const char* message, int size);
    void HandleDataFileList(const char* message, int size);
    void HandleDataChunk(const char* message, int size);
    void HandleCoins(const char* message, int size);
    void HandleShopGroups(const char* message, int size);
    void HandleShopItems(const char* message, int size);
    void HandleShopItemIcon(const char* message, int size);
    void HandleBuyItemOptions(const char* message, int size);
    void HandleConfirmBuyItemResponse(const char* message, int size);
    void HandleUpdateItemStateResponse(const char* message, int size);
    void HandleConfirmAck(const char* message, int size);
    void HandlePlayerGiftItems(const char* message, int size);
    void HandleConfirmBuyPlayerItemsResponse(const char* message, int size);
    void JoinGameServer(int64_t roomId, const CQuorLobbyPlayerItemArray& players,
                        const CTorvelString& address, int serverFlag);
    void RebuildLobby(const CQuorLobbyPlayerItemArray& players);
    void OnConnectAck(const char* message, int size);
    void OnLoginReply(const char* message, int size);
    void OnPlayerListReply(const char* message, int size);
    void OnPlayerImage(const char* message, int size);
    void OnChallenge(const char* message, int size);
    void OnAvailableLanguages(const char* message, int size);
    void OnLanguagePack(const char* message, int size);
    void OnThemePack(const char* message, int size);
    void LobbyFailed();
    void StopImageRequest(CTorvelSurface* image);

    static int64_t MakeRequestKey(int kind, int first);
    // Connection tests of the requests.
    bool LobbyReport();
    bool BeginLogin(LoginObserver* observer);
    bool Live() const { return !m_stopped; }
    template <class Message>
    void SendClass(Message& message, CSocketEngine* engine);
    void SendBytes(CSocketEngine* engine, const char* data, int size);

    void NotifyStatus(int lobbyState);
    void NotifyGameStatus(int gameBits);
    // Walks a snapshot, so observers may add and remove during the walk; one removed
    // meanwhile is skipped, and nothing is called once the session stopped.
    template <class List, class Call>
    void ForEach(List& list, Call call)
    {
        std::vector<std::remove_reference_t<decltype(list.At(0))>> snapshot;
        for (int i = 0; i < list.Count(); ++i) snapshot.push_back(list.At(i));
        for (auto* observer : snapshot) {
            if (!Live()) return;
            if (list.Find(observer) < 0) continue;
            call(observer);
        }
    }
    void ReleaseEngines();
    void FinishShutdown();
    void Leave();

    const unsigned m_serial;
    IQuorSessionHost* m_host = nullptr;
    CQuorSessionEngine* m_lobbyEngine = nullptr;
    CQuorSessionEngine* m_gameEngine = nullptr;
    CQuorLobby* m_lobby = nullptr;
    char* m_relayBuffer = nullptr;
    int m_statusWord = 0;
    LoginObserver* m_loginObserver = nullptr;
    CTorvelSortedArray<StatusObserver*> m_statusObservers;
    CTorvelSortedArray<LobbyObserver*> m_lobbyObservers;
    CTorvelSortedArray<GameObserver*> m_gameObservers;
    CTorvelSortedArray<AdvertisementObserver*> m_advertisementObservers;
    GameSocketObserver m_gameSocketObserver;
    int m_ownPlayerId = -1;
    int64_t m_roomId = 0;
    int m_gameServerFlag = 0;
    int m_release = 0;
    float m_loginTimer = -1.0f;
    float m_imageTimer = -1.0f;
    CTorvelString m_queryString;
    CTorvelString m_token;
    CQuorRequestMap m_pendingRequests;
    CQuorRequestMap m_imageRequests;
    CQuorImageCallback m_imageCallback = nullptr;
    void* m_imageUserData = nullptr;
    CTorvelString m_imageText;
    int m_imageRequest = 0;
    int m_lastChallenger = -1;
    CQuorStreamRecord m_lobbyRecord;
    CQuorStreamRecord m_gameRecord;
    int m_challengePending = 0;
    float m_silenceTimer = 0;
    CQuorKeyValueCallbackMap m_keyValueCallbacks;

    // Packs asked for by this session: language packs by "package/code" with the digest
    // the list announced, and whether a theme pack was asked for.
    CTorvelSortedMap<CTorvelString, CTorvelString> m_languageRequests;
    int m_themeRequested = 0;

    // Calls into the session in progress; the session is freed once the last returns.
    int m_depth = 0;
    bool m_stopped = false;  // released or shut down: no observer is called any more
    bool m_released = false; // freed once m_depth returns to 0
    bool m_shutdownPending = false;
    bool m_destroying = false;
};
