/*
 * Sits between one network session and the application and forwards calls both ways. MakeSession
 * creates and wires the session. After that the application drives it through the link, while the
 * session queries the bridge as its host and reports events to it as an observer. Both directions
 * go through the shared pointers m_session and m_application and test them for null, so a call
 * that arrives without a session or an application does nothing or returns a fallback value. The
 * Internet connection object has its own lifetime, separate from the session's.
 */
#include "platform/application/QuorSessionBridge.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorDevice.h"
#include "platform/application/gameinterface/QuorGameState.h"
#include "platform/application/QuorHallixApplication.h"
#include "platform/application/QuorLanguage.h"
#include "platform/application/QuorMenu.h"
#include "platform/network/QuorChatEntry.h"
#include "platform/network/QuorNetConnection.h"
#include "platform/ui/loader/QuorTheme.h"

namespace {
constexpr int kPlatformLanguage = 0;
} // namespace

// The session goes first and its pointer is cleared, so a link call made later in the teardown
// would find no session. The connection object may never have been created, and deleting null has
// no effect.
CQuorSessionBridge::~CQuorSessionBridge()
{
    if (m_session) CQuorNetworkSession::Release(m_session);
    m_session = nullptr;
    delete m_connection;
}

// --- making and ending -----------------------------------------------------------------------

IQuorSessionLink* CQuorSessionBridge::MakeSession(CQuorHallixApplication* application, int* result)
{
    // Stored before Init runs, so a host query that Init makes on the bridge already reaches the
    // application.
    m_application = application;
    // A second call replaces the running session: the old one is released before the new one
    // exists, so two never overlap.
    if (m_session) CQuorNetworkSession::Release(m_session);
    m_session = new CQuorNetworkSession;
    // The bridge is handed over twice, in its roles towards the session. The game and
    // advertisement roles are registered only after Init has succeeded.
    const int init = m_session->Init(this, this);
    if (init != TE_OK) {
        CQuorNetworkSession::Release(m_session);
        m_session = nullptr;
        // Keeps a failure from being reported as 0: an Init result of 0 becomes TE_ERR_NOTHING,
        // while a result of 7 is passed on as 7. The caller may pass a null result if it needs no
        // code.
        if (result) *result = init ? init : TE_ERR_NOTHING;
        return nullptr;
    }
    // Lobby events go straight to the application's router and do not pass through this class, so
    // without an application no lobby observer is added.
    if (m_application) m_session->AddLobbyObserver(m_application->GetLobbyRouter());
    m_session->AddGameObserver(this);
    m_session->AddAdvertisementObserver(this);
    if (result) *result = TE_OK;
    // The link is a member of the bridge, so the caller must not delete it. Each successful call
    // returns the same address, even though the session behind it is new.
    return &m_link;
}

// The argument is ignored because there is only one session to end. The link itself stays valid,
// and its methods fall back to their no-session answers until MakeSession runs again.
void CQuorSessionBridge::ReleaseSession(IQuorSessionLink*)
{
    if (m_session) CQuorNetworkSession::Release(m_session);
    m_session = nullptr;
}

// The connection object is created on first use and kept for later calls until Disconnect deletes
// it.
int CQuorSessionBridge::Connect()
{
    if (!m_connection) m_connection = new CQuorNetConnection;
    return m_connection->Connect();
}

// Creates the object when needed, just as Connect does, so it also works when no Connect came
// before it or after a Disconnect.
int CQuorSessionBridge::Reconnect()
{
    if (!m_connection) m_connection = new CQuorNetConnection;
    return m_connection->Reconnect();
}

void CQuorSessionBridge::Disconnect()
{
    if (!m_connection) return;
    m_connection->Disconnect();
    // Deleted only after it has disconnected, then cleared, so that the next Connect or Reconnect
    // starts with a fresh object.
    delete m_connection;
    m_connection = nullptr;
}

// --- the link --------------------------------------------------------------------------------

void CQuorSessionBridge::Link::Update(float seconds)
{
    // Session() reads the bridge's pointer at the time of each call, so a link kept across a
    // reconnect drives the new session and never the released one.
    if (Session()) Session()->Update(seconds);
}

void CQuorSessionBridge::Link::Shutdown()
{
    if (Session()) Session()->Shutdown();
}

// Without a session the status is 0, so bit 0 is clear and callers see the lobby connection as
// down.
int CQuorSessionBridge::Link::GetStatus() { return Session() ? Session()->GetStatusWord() : 0; }

void CQuorSessionBridge::Link::ChangeLanguage(const CTorvelString& code)
{
    if (Session()) Session()->ChangeLanguage(code);
}

// Returns 0 when there is no session. TE_OK means only that the request was handed to the session,
// as no result of the send is looked at here.
int CQuorSessionBridge::Link::SendChallenge(int kind, int players)
{
    if (!Session()) return 0;
    Session()->SendChallenge(kind, players);
    return TE_OK;
}

int CQuorSessionBridge::Link::CancelChallenge()
{
    if (!Session()) return 0;
    Session()->CancelChallenge();
    return TE_OK;
}

void CQuorSessionBridge::Link::CloseGameSocket()
{
    if (Session()) Session()->CloseGameSocket();
}

void CQuorSessionBridge::Link::SendRelayData(const uint8_t* bytes, int length)
{
    // The relay is fire and forget: a payload the peer could not take is dropped.
    if (Session()) (void)Session()->SendRelayData(reinterpret_cast<const char*>(bytes), length);
}

void CQuorSessionBridge::Link::SendMatchResult(const CTorvelIntArray& playerIds,
                                               const CTorvelIntArray& ranks, int leaving)
{
    if (Session()) Session()->SendMatchResult(playerIds, ranks, leaving);
}

void CQuorSessionBridge::Link::SendMatchEnd(int rematch)
{
    if (Session()) Session()->SendMatchEnd(rematch);
}

void CQuorSessionBridge::Link::SendChatMessage(const CTorvelString& text, int kind)
{
    if (!Session()) return;
    // The entry lives on the stack, so the pointer given to the session is valid only during the
    // call. With kind 2, text "hi" and own player id 7, the session gets {2, "hi", 7}.
    CQuorChatEntry entry;
    entry.kind = kind;
    entry.text = text;
    entry.playerId = Session()->GetOwnPlayerId();
    Session()->SendChatMessage(&entry);
}

CTorvelString CQuorSessionBridge::Link::GetQueryString()
{
    return Session() ? Session()->GetQueryString() : CTorvelString();
}

CTorvelString CQuorSessionBridge::Link::GetLinkCheck()
{
    return Session() ? Session()->GetLinkCheck() : CTorvelString();
}

CTorvelString CQuorSessionBridge::Link::GetToken()
{
    return Session() ? Session()->GetToken() : CTorvelString();
}

int CQuorSessionBridge::Link::GetOwnPlayerId()
{
    // The fallback is -1 here, not the 0 that the other integer getters of the link return.
    return Session() ? Session()->GetOwnPlayerId() : -1;
}

int CQuorSessionBridge::Link::GetRelease() { return Session() ? Session()->GetRelease() : 0; }

int CQuorSessionBridge::Link::IsChallengePending()
{
    return Session() ? Session()->IsChallengePending() : 0;
}

CQuorLobby* CQuorSessionBridge::Link::GetLobby()
{
    return Session() ? Session()->GetLobby() : nullptr;
}

// --- what the session asks of its host -------------------------------------------------------

ITorvelRunnableHost* CQuorSessionBridge::GetRunnableHost() { return m_application; }

int CQuorSessionBridge::GetGameId() { return m_application ? m_application->GetGameId() : 0; }

CTorvelString CQuorSessionBridge::GetGameVersion()
{
    return m_application ? m_application->GetGameVersion() : CTorvelString();
}

CTorvelString CQuorSessionBridge::GetApplicationKey()
{
    // Two things can be absent: the application, and a current game within it. Either one gives an
    // empty key, and the two player counts below follow the same pattern with 0.
    IQuorGameState* game = m_application ? m_application->GetGame() : nullptr;
    return game ? game->GetApplicationKey() : CTorvelString();
}

int CQuorSessionBridge::GetLobbyPlayers()
{
    IQuorGameState* game = m_application ? m_application->GetGame() : nullptr;
    return game ? game->GetLobbyPlayers() : 0;
}

int CQuorSessionBridge::GetMatchPlayers()
{
    IQuorGameState* game = m_application ? m_application->GetGame() : nullptr;
    return game ? game->GetMatchPlayers() : 0;
}

int CQuorSessionBridge::GetScreenWidth()
{
    // The size is read from the graphics context on each call, so it follows a change of size; 0
    // means there is no context yet.
    ITorvelGraphicsContext* c = m_application ? m_application->GetGraphicsContext() : nullptr;
    return c ? c->GetWidth() : 0;
}

int CQuorSessionBridge::GetScreenHeight()
{
    ITorvelGraphicsContext* c = m_application ? m_application->GetGraphicsContext() : nullptr;
    return c ? c->GetHeight() : 0;
}

CQuorSessionDeviceTexts CQuorSessionBridge::GetDeviceTexts()
{
    CQuorSessionDeviceTexts texts;
    CQuorDevice* device = m_application ? m_application->GetDevice() : nullptr;
    // Without a device the session still gets a usable object, with its texts as the type's
    // constructor left them.
    if (!device) return texts;
    const CQuorDevice::Info& info = device->GetInfo();
    texts.model = info.model;
    texts.osVersion = info.osVersion;
    texts.osName = info.os;
    texts.userAgent = info.maker;
    texts.deviceId = info.imei;
    return texts;
}

CTorvelString CQuorSessionBridge::GetStoreName()
{
    // The fixed name stands in only when there is no application. An empty name from the
    // application is passed on unchanged.
    return m_application ? m_application->GetStoreName() : CTorvelString("Ezu");
}

// Chooses the language object for the pack methods below. 0 selects the platform's own; any other
// number selects the game's, so 1 and 5 give the same object. Null means there is no application
// or, for the game's language, no current game, and each caller must test for it.
CQuorLanguage* CQuorSessionBridge::LanguageOf(int game)
{
    if (!m_application) return nullptr;
    if (game == kPlatformLanguage) return m_application->GetLanguage();
    // The platform keeps the game's language object among the game's services.
    IQuorGameState* state = m_application->GetGame();
    return state ? m_application->GetGameServices().GetGameLanguage() : nullptr;
}

CTorvelString CQuorSessionBridge::GetLanguageText(int number)
{
    CQuorLanguage* language = LanguageOf(kPlatformLanguage);
    return language ? language->GetString(number) : CTorvelString();
}

CTorvelString CQuorSessionBridge::GetLanguageCode()
{
    CQuorLanguage* language = LanguageOf(kPlatformLanguage);
    // A language object may have no current pack, so both steps are tested before the code is
    // read. If either is absent the answer is "en", never an empty code.
    const CQuorLanguage::Pack* pack = language ? language->GetCurrentPack() : nullptr;
    return pack ? pack->code : CTorvelString("en");
}

// Any number other than kPlatformLanguage would do here. The answer can change during a run, as it
// depends on a game being current.
bool CQuorSessionBridge::HasGameLanguage() { return LanguageOf(1) != nullptr; }

CTorvelString CQuorSessionBridge::GetLanguageBaseName(int game)
{
    CQuorLanguage* language = LanguageOf(game);
    return language ? language->GetBaseName() : CTorvelString();
}

int CQuorSessionBridge::NeedsLanguagePack(int game, const CTorvelString& code,
                                          const CTorvelString& digest)
{
    CQuorLanguage* language = LanguageOf(game);
    // With no language object to hold a pack, the answer is 0, meaning none is needed.
    return language ? language->NeedsPack(code, digest) : 0;
}

bool CQuorSessionBridge::HasLanguagePack(int game, const CTorvelString& code)
{
    CQuorLanguage* language = LanguageOf(game);
    return language && language->IsPackKnown(code);
}

void CQuorSessionBridge::ReloadLanguagePackHeader(int game, const CTorvelString& code)
{
    if (CQuorLanguage* language = LanguageOf(game)) language->ReloadPackHeader(code);
}

void CQuorSessionBridge::AddLanguagePack(int game, const CTorvelString& code)
{
    // A received pack that does not read leaves the languages as they were.
    if (CQuorLanguage* language = LanguageOf(game)) (void)language->AddPack(code);
}

// Runs from the session to the application. The link's method of the same name carries a language
// change the other way.
void CQuorSessionBridge::ChangeLanguage(const CTorvelString& code)
{
    if (m_application) m_application->ChangeLanguage(code);
}

CTorvelString CQuorSessionBridge::GetThemePackDigest()
{
    CTorvelString digest;
    CQuorTheme* theme = m_application ? m_application->GetTheme() : nullptr;
    // The theme writes into the string passed to it; without a theme the digest stays empty.
    if (theme) theme->GetPackDigest(digest);
    return digest;
}

void CQuorSessionBridge::SetTheme(const CTorvelString& name)
{
    if (m_application) m_application->SetTheme(name);
}

CTorvelString CQuorSessionBridge::GetSettingsPath()
{
    CTorvelString path;
    // The second argument is the file name, which CQuorStats fills with its own. It is empty here,
    // so no particular file is named.
    if (m_application) m_application->GetSettingsPath(path, CTorvelString());
    return path;
}

void CQuorSessionBridge::ScheduleRelogin(const CTorvelString& host, int port)
{
    if (m_application) m_application->ScheduleRelogin(host, port);
}

void CQuorSessionBridge::OnChatMessage(const CQuorChatEntry& entry, int incoming)
{
    // The application takes a pointer it may write through, while the session's entry is const.
    // The copy keeps such changes away from the session and ends with this call, so its address
    // must not be kept.
    CQuorChatEntry copy = entry;
    if (m_application) m_application->OnChatMessage(&copy, incoming);
}

CTorvelSurface* CQuorSessionBridge::LoadImageFromMemory(const char* bytes, int size)
{
    // The size is tested while it is still signed: cast to size_t, -1 would become an enormous
    // length.
    if (!bytes || size <= 0) return nullptr;
    CTorvelSurface* surface = new CTorvelSurface;
    if (CTorvelSurface::LoadFromMemory(surface, m_application, bytes, (size_t)size, nullptr) !=
        TE_OK) {
        // A failed load may have left the surface partly set up, so it is destroyed before it is
        // deleted. On success the caller owns the returned surface.
        surface->Destroy();
        delete surface;
        return nullptr;
    }
    return surface;
}

// --- observers -------------------------------------------------------------------------------

void CQuorSessionBridge::OnStatusChanged(CQuorNetworkSession*, int lobbyState)
{
    // The observer methods drop the session argument, since the bridge has just one session.
    // Events that arrive without an application are discarded, not queued.
    if (m_application) m_application->OnStatusChanged(lobbyState);
}

void CQuorSessionBridge::OnGameStatusChanged(CQuorNetworkSession*, int gameBits)
{
    if (m_application) m_application->OnGameStatusChanged(gameBits);
}

void CQuorSessionBridge::OnNotification(CQuorNetworkSession*, int kind, int value,
                                        const CTorvelString& text)
{
    if (m_application) m_application->OnNotification(kind, value, text);
}

void CQuorSessionBridge::OnGameData(CQuorNetworkSession*, const char* bytes, int size)
{
    // Only the pointer type changes. The bytes are not copied here, so they are still the
    // session's buffer.
    if (m_application) m_application->OnGameData(reinterpret_cast<const uint8_t*>(bytes), size);
}

void CQuorSessionBridge::OnMatchStarted(CQuorNetworkSession*, int ownPlayerId, int gameServer)
{
    if (m_application) m_application->OnMatchStarted(ownPlayerId, gameServer);
}

void CQuorSessionBridge::OnPlayerLeft(CQuorNetworkSession*, int playerId)
{
    if (m_application) m_application->OnPlayerLeft(playerId);
}

void CQuorSessionBridge::OnAdvertisement(const CTorvelString& name, const CTorvelString& link,
                                         int imageSize, const char* imageBytes, int displayMs,
                                         int closeDelayMs, const CTorvelIntArray& frameTimesMs,
                                         const CTorvelString& secondLink, int flags,
                                         const CTorvelString& title,
                                         const CTorvelString& forwardLink)
{
    // The arguments are passed on in the order received, and imageBytes goes through uncopied
    // together with its length in imageSize.
    if (m_application)
        m_application->OnAdvertisement(name, link, imageSize, imageBytes, displayMs, closeDelayMs,
                                       frameTimesMs, secondLink, flags, title, forwardLink);
}
