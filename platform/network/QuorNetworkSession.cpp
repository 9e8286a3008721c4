/*
 * Runs the lifetime and the connection state of a session that owns two socket engines, one for
 * the lobby and one for a room's game. Engine events come in through OnStatus and
 * OnGameSocketStatus, change the status word and reach the observers from there, while Update
 * drives the clocks. Init must succeed before Connect can work. Observers may call back into the
 * session or end it, so many steps test Live() again after a callback before they go on.
 */
#include "platform/network/QuorNetworkSession.h"

#include <atomic>
#include <new>

#include "engine/runtime/TorvelOwned.h"
#include "engine/runtime/TorvelThread.h"
#include "engine/runtime/TorvelTimer.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/network/ASN1SessionMessages.h"
#include "platform/network/Ber.h"
#include "platform/network/QuorSessionEngine.h"
#include "platform/network/QuorSessionGuard.h"

namespace {

// Seconds of the session's clocks.
const float kSilenceLimit = 60.0f;
// Update advances the login and image timers only while they are zero or more; -1 turns one off.
const float kLoginLimit = 40.0f;
const float kImageLimit = 2.0f;
const int kLobbyCloseWaitMs = 500;
// The client-information field "full-version".
const int kFullVersion = 1;
const int kOpenGl = 1;
const wchar_t* const kFrameVersion = L"2.05";
// The player state announced when the game connection comes up.
const int kPlayerStateInRoom = 1025;

// Zero stays free for "no session".
std::atomic<unsigned> g_lastSerial{0};

} // namespace

// The session itself observes the lobby engine, so the game engine gets this small forwarder,
// which keeps the events of the two connections apart.
void CQuorNetworkSession::GameSocketObserver::OnStatus(int state, int code)
{
    m_session->OnGameSocketStatus(state, code);
}

void CQuorNetworkSession::GameSocketObserver::OnData(const char* data, int size)
{
    m_session->OnGameSocketData(data, size);
}

CQuorNetworkSession::CQuorNetworkSession() : m_serial(++g_lastSerial), m_gameSocketObserver(this)
{
    // A failed allocation stays silent here; Init finds the null pointer and returns
    // TE_ERR_MEMORY.
    m_relayBuffer = new (std::nothrow) char[kRelayCapacity];
}

CQuorNetworkSession::~CQuorNetworkSession()
{
    // Marks that deletion is already under way, as FinishShutdown runs under a guard of its own.
    m_destroying = true;
    m_depth = 0;
    FinishShutdown();
    delete[] m_relayBuffer;
}

void CQuorNetworkSession::Release(CQuorNetworkSession* session)
{
    if (!session) return;
    // At depth 0 no call into the session is in progress and it can go at once. Otherwise
    // m_released puts the delete off until the outermost call returns, and Leave silences the
    // session until then.
    if (session->m_depth == 0) {
        delete session;
        return;
    }
    session->m_released = true;
    session->Leave();
}

// No observer hears anything from here on; what is being cut stops.
void CQuorNetworkSession::Leave()
{
    m_stopped = true;
    m_lobbyRecord.Abandon();
    m_gameRecord.Abandon();
}

// Defined here because the header only declares CQuorSessionEngine; turning the pointer into a
// CSocketEngine needs the full class.
CSocketEngine* CQuorNetworkSession::GetLobbyEngine() const { return m_lobbyEngine; }
CSocketEngine* CQuorNetworkSession::GetGameEngine() const { return m_gameEngine; }

void CQuorNetworkSession::AddStatusObserver(StatusObserver* observer)
{
    // Null is dropped on entry, since ForEach calls through the stored pointers without testing
    // them.
    if (observer) m_statusObservers.Insert(observer);
}
void CQuorNetworkSession::RemoveStatusObserver(StatusObserver* observer)
{
    m_statusObservers.Remove(observer);
}
void CQuorNetworkSession::AddLobbyObserver(LobbyObserver* observer)
{
    if (observer) m_lobbyObservers.Insert(observer);
}
void CQuorNetworkSession::RemoveLobbyObserver(LobbyObserver* observer)
{
    m_lobbyObservers.Remove(observer);
}
void CQuorNetworkSession::AddGameObserver(GameObserver* observer)
{
    if (observer) m_gameObservers.Insert(observer);
}
void CQuorNetworkSession::RemoveGameObserver(GameObserver* observer)
{
    m_gameObservers.Remove(observer);
}
void CQuorNetworkSession::AddAdvertisementObserver(AdvertisementObserver* observer)
{
    if (observer) m_advertisementObservers.Insert(observer);
}
void CQuorNetworkSession::RemoveAdvertisementObserver(AdvertisementObserver* observer)
{
    m_advertisementObservers.Remove(observer);
}

int CQuorNetworkSession::Init(IQuorSessionHost* host, StatusObserver* observer)
{
    CQuorSessionGuard guard(this);
    FinishShutdown(); // a second Init starts from nothing
    // FinishShutdown has just set this through Leave; left set, it would make every Live() test
    // fail.
    m_stopped = false;
    m_released = false;
    m_host = host;
    // The old state is already torn down at this point, so Init with a null host leaves the
    // session empty.
    if (!host) return 0;
    m_silenceTimer = 0;
    if (!m_relayBuffer) return TE_ERR_MEMORY;
    if (m_lobbyRecord.Init() != TE_OK || m_gameRecord.Init() != TE_OK) {
        m_lobbyRecord.Free();
        m_gameRecord.Free();
        m_host = nullptr;
        return TE_ERR_MEMORY;
    }
    ITorvelRunnableHost* runnables = host->GetRunnableHost();
    m_lobbyEngine = new (std::nothrow) CQuorSessionEngine(this);
    int result = m_lobbyEngine ? m_lobbyEngine->Init(runnables, this) : TE_ERR_MEMORY;
    // The game engine is made only once the lobby engine has started. A failure of either falls
    // through to the shared clean-up below, which hands back that step's result.
    if (result == TE_OK) {
        m_gameEngine = new (std::nothrow) CQuorSessionEngine(this);
        result =
            m_gameEngine ? m_gameEngine->Init(runnables, &m_gameSocketObserver) : TE_ERR_MEMORY;
    }
    if (result != TE_OK) {
        ReleaseEngines();
        m_lobbyRecord.Free();
        m_gameRecord.Free();
        m_host = nullptr;
        return result;
    }
    m_roomId = 0;
    m_release = 0;
    m_gameServerFlag = 0;
    m_ownPlayerId = -1;
    // Reads m_host and m_release, so it has to follow their assignment above.
    BuildQueryString();
    AddStatusObserver(observer);
    m_statusWord = 0;
    m_challengePending = 0;
    m_loginObserver = nullptr;
    m_lobby = new (std::nothrow) CQuorLobby;
    result =
        m_lobby ? m_lobby->Init(host->GetLobbyPlayers(), host->GetMatchPlayers()) : TE_ERR_MEMORY;
    if (result != TE_OK) {
        // The game engine stays until Shutdown, as the lobby engine goes now.
        DestroyOwned(m_lobbyEngine, &CQuorSessionEngine::Shutdown);
        DestroyOwned(m_lobby, &CQuorLobby::DeleteAll);
        return result;
    }
    return TE_OK;
}

void CQuorNetworkSession::Shutdown()
{
    if (m_depth > 0) {
        // Inside a callback: dispatch stops now, the rest once the callback returned.
        Leave();
        m_shutdownPending = true;
        return;
    }
    FinishShutdown();
}

void CQuorNetworkSession::ReleaseEngines()
{
    DestroyOwned(m_gameEngine, &CQuorSessionEngine::Shutdown);
    DestroyOwned(m_lobbyEngine, &CQuorSessionEngine::Shutdown);
}

void CQuorNetworkSession::FinishShutdown()
{
    CQuorSessionGuard guard(this);
    // Dispatch stops first: the drain of the disconnect below must not rebuild the lobby
    // or reach an observer.
    Leave();
    Disconnect();
    ReleaseEngines();
    DestroyOwned(m_lobby, &CQuorLobby::DeleteAll);
    // Written directly and not through SetStatusWord, as nobody is to be told of this change.
    m_statusWord = 0;
    m_statusObservers.Clear();
    m_lobbyObservers.Clear();
    m_loginObserver = nullptr;
    m_host = nullptr;
    m_lobbyRecord.Free();
    m_gameRecord.Free();
    // Callbacks still waiting for an answer are dropped without being called, the image callback
    // below included, so a requester must not count on an answer once the session ends.
    m_pendingRequests.Clear();
    m_imageRequests.Clear();
    m_keyValueCallbacks.Clear();
    m_languageRequests.Clear();
    m_themeRequested = 0;
    m_imageCallback = nullptr;
    m_imageRequest = 0;
    m_imageTimer = -1.0f;
    m_loginTimer = -1.0f;
}

int CQuorNetworkSession::Connect(const CTorvelString& host, int port, LoginObserver* observer)
{
    CQuorSessionGuard guard(this);
    if (!m_lobbyEngine || !Live()) return 0;
    if (m_lobbyEngine->IsConnected(false)) Disconnect();
    if (!Live()) return 0;
    m_lobbyEngine->Shutdown();
    SetState(LOBBY_CONNECTING);
    // An observer told of LOBBY_CONNECTING may have shut the session down or run Init again, so
    // both the flag and the engine pointer are read afresh.
    if (!Live() || !m_lobbyEngine) return 0;
    // A pipe that cannot be made is told by the engine itself with the next frame.
    (void)m_lobbyEngine->Init(m_host->GetRunnableHost(), this);
    // Stored only after the old connection is closed, so a failure told during that closing does
    // not reach the new observer.
    m_loginObserver = observer;
    // The start of a message cut off on the old connection must not be joined to the first bytes
    // of the new one.
    m_lobbyRecord.Reset();
    m_silenceTimer = 0;
    return m_lobbyEngine->Connect(host, port);
}

// Closes the game connection first, even when the lobby is already down. LOBBY_CLOSED is set here
// only if the lobby engine was still connected, which is why OnStatus and LobbyFailed set it again
// afterwards; the repeat costs nothing, as SetStatusWord ignores an unchanged word.
void CQuorNetworkSession::Disconnect()
{
    CQuorSessionGuard guard(this);
    CloseGameSocket();
    if (m_lobbyEngine && m_lobbyEngine->IsConnected(false)) {
        m_lobbyEngine->Disconnect(false);
        m_lobbyRecord.Reset();
        SetState(LOBBY_CLOSED);
    }
}

void CQuorNetworkSession::CloseGameSocket()
{
    CQuorSessionGuard guard(this);
    if (m_gameEngine && m_gameEngine->IsConnected(false)) m_gameEngine->Disconnect(false);
    // Done even when the engine is no longer connected, so a game connection that ended by itself
    // also loses its partial message and its kGameConnected bit.
    m_gameRecord.Reset();
    SetStatusHigh(0);
}

void CQuorNetworkSession::CloseLobbySocket()
{
    CQuorSessionGuard guard(this);
    if (!m_lobbyEngine || !m_lobbyEngine->IsConnected(false)) return;
    m_lobbyEngine->Disconnect(false);
    m_lobbyRecord.Reset();
    // Blocks the calling thread for half a second before the observers hear LOBBY_CLOSED. Unlike
    // Disconnect, this method leaves the game connection alone.
    TorvelSleep(kLobbyCloseWaitMs);
    SetState(LOBBY_CLOSED);
}

void CQuorNetworkSession::NotifyStatus(int lobbyState)
{
    ForEach(m_statusObservers, [&](StatusObserver* o) { o->OnStatusChanged(this, lobbyState); });
}

void CQuorNetworkSession::NotifyGameStatus(int gameBits)
{
    ForEach(m_statusObservers, [&](StatusObserver* o) { o->OnGameStatusChanged(this, gameBits); });
}

// Compares the two bytes separately, so each kind of observer call is made only for its own
// change. Going from 0x105 to 0x100, the low byte falls from 5 to 0 and NotifyStatus(0) runs,
// while the game bits stay 0x100 and are not reported.
void CQuorNetworkSession::SetStatusWord(int word)
{
    CQuorSessionGuard guard(this);
    int old = m_statusWord;
    if (word == old) return;
    // Stored before anyone is called, so an observer that reads or changes the status word starts
    // from the new value.
    m_statusWord = word;
    if ((word & 0xFF) != (old & 0xFF)) NotifyStatus(word & 0xFF);
    if ((word & 0xFF00) != (old & 0xFF00)) NotifyGameStatus(word & 0xFF00);
}

void CQuorNetworkSession::SetState(int state)
{
    SetStatusWord((m_statusWord & ~0xFF) | (state & 0xFF));
}

// Takes the bits already in place, not shifted down: with a word of 5, kGameConnected gives 0x105
// and the lobby state stays 5.
void CQuorNetworkSession::SetStatusHigh(int bits)
{
    SetStatusWord((m_statusWord & ~0xFF00) | (bits & 0xFF00));
}

void CQuorNetworkSession::OnStatus(int state, int code)
{
    (void)code;
    CQuorSessionGuard guard(this);
    if (!Live()) return;
    switch (state) {
    case SOCKET_STATE_CONNECTED:
        // Handed to the engine before observers hear LOBBY_CONNECT_SENT, so whatever they send
        // from that callback comes after the Connect message.
        SendConnect();
        SetState(LOBBY_CONNECT_SENT);
        break;
    case SOCKET_STATE_ERROR:
    case SOCKET_STATE_TIMEOUT:
    case SOCKET_STATE_CLOSED:
        // The login observer is not told in these three cases; only SOCKET_STATE_FAILED leads to
        // OnLoginFailed.
        Disconnect();
        SetState(LOBBY_CLOSED);
        break;
    case SOCKET_STATE_FAILED: LobbyFailed(); break;
    default: break;
    }
}

// A failed connect or send: the login observer hears it first, so that whatever it
// schedules is not undone by the state change, and the login timer cannot fail it again.
void CQuorNetworkSession::LobbyFailed()
{
    m_loginTimer = -1.0f;
    if (m_loginObserver && m_host) m_loginObserver->OnLoginFailed(this, m_host->GetLanguageText(3));
    if (!Live()) return;
    Disconnect();
    SetState(LOBBY_CLOSED);
}

void CQuorNetworkSession::OnGameSocketStatus(int state, int code)
{
    (void)code;
    CQuorSessionGuard guard(this);
    if (!Live()) return;
    switch (state) {
    case SOCKET_STATE_CONNECTED:
        SendPlayerState(kPlayerStateInRoom);
        if (Live()) SetStatusHigh(kGameConnected);
        break;
    case SOCKET_STATE_ERROR:
    case SOCKET_STATE_FAILED:
    case SOCKET_STATE_TIMEOUT: // the engine's threads ended: close, or sends would pile up
    case SOCKET_STATE_CLOSED:  // the server closed: the engine is done with this connection
        // Only the room's connection ends here; the lobby connection and its state are kept.
        CloseGameSocket();
        break;
    default: break;
    }
}

void CQuorNetworkSession::Update(float seconds)
{
    CQuorSessionGuard guard(this);
    if (!Live() || !m_host) return;
    m_silenceTimer += seconds;
    if (m_silenceTimer > kSilenceLimit) {
        // Zeroed before the cut, so the next one is a full limit away and does not repeat on every
        // frame while nothing is connected.
        m_silenceTimer = 0;
        Disconnect();
        if (!Live()) return;
    }
    if (m_loginTimer >= 0) {
        if (!m_loginObserver) {
            m_loginTimer = -1.0f;
        } else if (m_loginTimer < kLoginLimit) {
            m_loginTimer += seconds;
        } else {
            // Turned off before the call, so a timer started again inside the callback is not
            // wiped afterwards.
            m_loginTimer = -1.0f;
            m_loginObserver->OnLoginFailed(this, m_host->GetLanguageText(12));
            if (!Live()) return;
        }
    }
    if (m_imageTimer >= 0) {
        if (!m_imageCallback) {
            m_imageTimer = -1.0f;
        } else if (m_imageTimer < kImageLimit) {
            m_imageTimer += seconds;
        } else {
            StopImageRequest(nullptr);
            if (!Live()) return;
        }
    }
    // The engines are asked one after the other, so a single Update can send two keep-alives.
    if (m_lobbyEngine && m_lobbyEngine->CheckIdle()) SendKeepAlive();
    if (Live() && m_gameEngine && m_gameEngine->CheckIdle()) SendKeepAlive();
}

// Ends the request before answering it. The callback, its user data and the text are copied out
// and the members cleared first, so the callback may ask for another image without that request
// being wiped or its own text changing under it.
void CQuorNetworkSession::StopImageRequest(CTorvelSurface* image)
{
    CQuorImageCallback callback = m_imageCallback;
    void* userData = m_imageUserData;
    CTorvelString text = m_imageText;
    m_imageCallback = nullptr;
    m_imageRequest = 0;
    m_imageTimer = -1.0f;
    if (callback) callback(image, text, userData);
}

void CQuorNetworkSession::SendConnect()
{
    if (!m_lobbyEngine || !m_host) return;
    CQuorSessionDeviceTexts device = m_host->GetDeviceTexts();
    CTorvelString frameVersion(kFrameVersion);
    CQuorConnectFields f;
    // Builds a list of name:value pairs parted by semicolons; game id 7 makes it begin with
    // standalone-id:7;full-version:1. The arguments must keep the order of the format's fields.
    f.clientInfo.Format(L"standalone-id:%d;full-version:%d;standalone-version:%s;opengl:%d;"
                        L"user-agent:%s;frame-version:%s;lang_code:%s",
                        m_host->GetGameId(), kFullVersion, m_host->GetGameVersion(), kOpenGl,
                        device.userAgent, frameVersion, m_host->GetLanguageCode());
    f.version = 1;
    f.screenWidth = m_host->GetScreenWidth();
    f.screenHeight = m_host->GetScreenHeight();
    f.model = device.model;
    f.osVersion = device.osVersion;
    f.inputFlag = 1;
    f.displayFlag = 1;
    // Both addresses are sent as fixed text; none is looked up.
    f.localAddress = L"0.0.0.0";
    f.publicAddress = L"0.0.0.0";
    f.frameRate = 25;
    f.storeName = m_host->GetStoreName();
    f.deviceId = device.deviceId;
    f.clientType = 1;
    f.osName = device.osName;
    f.reserved = 0;
    f.protocolLevel = 3;
    CASN1Connect message(&f);
    // A connect whose block cannot be allocated is as lost as one on a dropped connection:
    // the lobby's connect time-out covers both.
    (void)message.Send(m_lobbyEngine);
}

// Stores text that begins with an ampersand, so it has to follow an earlier parameter of a link.
// Game 7 with store abc gives &game=7&rid=abc, and release 3 makes it &game=7&release=3&rid=abc.
// The text is kept, so it must be built again whenever m_release changes.
void CQuorNetworkSession::BuildQueryString()
{
    if (!m_host) return;
    m_queryString.Clear();
    if (m_release != 0)
        m_queryString.Format(L"&game=%d&release=%d&rid=%s", m_host->GetGameId(), m_release,
                             m_host->GetStoreName());
    else
        m_queryString.Format(L"&game=%d&rid=%s", m_host->GetGameId(), m_host->GetStoreName());
}

// Joins player id, application key, token, device id and release without separators and returns
// the MD5 of the result, so whoever compares it must join the same values in the same order. It is
// worked out anew on each call and follows a changed token or release at once. Without a host the
// string is empty.
CTorvelString CQuorNetworkSession::GetLinkCheck()
{
    static CTorvelString s_check;
    s_check.Clear();
    if (!m_host) return s_check;
    s_check.Format(L"%d%s%s%s%d", m_ownPlayerId, m_host->GetApplicationKey(), m_token,
                   m_host->GetDeviceTexts().deviceId, m_release);
    s_check.HashMD5();
    return s_check;
}

int CQuorNetworkSession::CanReachHost(const CTorvelString& host)
{
    (void)host;
    // No probe is made, so a 1 says nothing about whether the host answers.
    return 1;
}

// Drops the waiting callbacks without calling them; entries in m_imageRequests stay.
void CQuorNetworkSession::ClearPendingRequests() { m_pendingRequests.Clear(); }

int CQuorNetworkSession::GetLobbyPort()
{
    if (m_lobbyEngine && m_lobbyEngine->IsConnected(false)) return m_lobbyEngine->GetPort();
    // Stands for no lobby connection, so callers can test the port alone.
    return 0;
}
