// The network session's requests: every message the application, the game and the front
// end send, each behind its connection test.
#include <cstdlib>
#include <ctime>

#include "engine/runtime/TorvelTypes.h"
#include "platform/network/ASN1Messages.h"
#include "platform/network/ASN1SessionMessages.h"
#include "platform/network/QuorMessageTags.h"
#include "platform/network/QuorNetworkSession.h"
#include "platform/network/QuorSessionEngine.h"
#include "platform/network/QuorSessionGuard.h"

namespace {

// A request here opens a CQuorSessionGuard, tests its engine and Live(), copies its arguments into
// locals, builds a message over their addresses and passes it to SendClass. Most go to the lobby
// engine, while game traffic such as relay data, chat and match results goes to the game engine.
// Live() is tested again after steps that may end the session, before members are touched.
// Requests that expect an answer leave their callback in session state, either in a map under a
// key or in a single slot. The login calls share one observer and one timer.
const int kFollowKind = 1;
const int kFollowedKind = 3;
// RequestChatAvatars stores its callback in the same map as the player list requests, so this kind
// has to stay apart from the kinds passed to RequestPlayerList.
const int kChatAvatarKind = 256;
const int kKeepAliveValue = -1;
// Largest encoded size, in bytes, that RequestShopItemImages sends; it is also the size of its
// stack buffer.
const int kShopImageRoom = 128;
const wchar_t* const kGameReadyVersion = L"2.05";
const wchar_t kNameAlphabet[] = L"AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz0123456789-_";
// Must equal the number of characters in kNameAlphabet without its terminator: 52 letters, 10
// digits and 2 signs. A larger value would let a name pick up the terminator or read past the
// array.
const int kNameAlphabetSize = 64;

} // namespace

// The first index is the low word, the kind the high word with the first index's sign bits.
int64_t CQuorNetworkSession::MakeRequestKey(int kind, int first)
{
    uint32_t high = static_cast<uint32_t>(kind) | (first < 0 ? 0xFFFFFFFFu : 0u);
    // Joining the halves as unsigned values keeps the shift well defined for any high word. Kind 3
    // with first index 20 gives 0x0000000300000014.
    return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | static_cast<uint32_t>(first));
}

// The stricter lobby test: besides an engine and a live session it wants IsConnected(true) to
// succeed. Requests that test only the engine and Live() go ahead without asking about the
// connection.
bool CQuorNetworkSession::LobbyReport()
{
    if (!m_lobbyEngine || !Live()) return false;
    // The answer is kept in a local because Live() has to be asked again after this call; a
    // session that ended during it counts as not connected.
    bool connected = m_lobbyEngine->IsConnected(true);
    return connected && Live();
}

// A template, so that each message class is sent through its own Send. A null engine is ignored,
// and callers that need the outcome, as GetKeyValue does, must call Send themselves.
template <class Message>
void CQuorNetworkSession::SendClass(Message& message, CSocketEngine* engine)
{
    // Requests are not answered by a result: a message whose block cannot be allocated is
    // as lost as one on a dropped connection, which the request's own time-outs cover.
    if (engine) (void)message.Send(engine);
}

// For messages the caller has already encoded, which lets SendKeepAlive encode once and send the
// same bytes on two connections.
void CQuorNetworkSession::SendBytes(CSocketEngine* engine, const char* data, int size)
{
    if (engine) engine->Send(data, size);
}

// Login and ExternalLogin: refused while the lobby is closed; otherwise state 4, the
// login timer from 0 and the observer pending.
bool CQuorNetworkSession::BeginLogin(LoginObserver* observer)
{
    // Only the low byte of m_statusWord holds the lobby state, so it is masked before the
    // comparison.
    if (!m_lobbyEngine || !Live() || (m_statusWord & 0xFF) == LOBBY_CLOSED) return false;
    SetState(LOBBY_LOGIN_SENT);
    // SetState may have ended the session. In that case the attempt is refused before the timer
    // and the observer are touched.
    if (!Live()) return false;
    m_loginTimer = 0;
    // Replaces whatever observer was pending, without the ownership test that the other login
    // steps make.
    m_loginObserver = observer;
    return true;
}

// Returns 0 when BeginLogin refuses. TE_OK means only that the message was passed to the engine,
// since SendClass drops the send result; the real outcome comes later.
int CQuorNetworkSession::Login(const CTorvelString& user, const CTorvelString& password,
                               LoginObserver* observer)
{
    CQuorSessionGuard guard(this);
    if (!BeginLogin(observer)) return 0;
    // The message takes the addresses of its fields, so the const arguments are copied into locals
    // that stay in scope until the send is over.
    CTorvelString name = user, secret = password, empty;
    int value2 = 1;
    CASN1Login message(&name, &secret, &value2, &empty);
    SendClass(message, m_lobbyEngine);
    return TE_OK;
}

// Unlike Login, this step neither looks at the lobby state nor changes it, so it can run within an
// attempt that is already under way.
int CQuorNetworkSession::SendNameLogin(const CTorvelString& user, LoginObserver* observer)
{
    CQuorSessionGuard guard(this);
    if (!m_lobbyEngine || !Live()) return 0;
    // One observer owns the login at a time. The pending observer may continue, and anyone may
    // start when none is pending, but a different one is turned away.
    if (m_loginObserver && m_loginObserver != observer) return 0;
    m_loginObserver = observer;
    // The challenge is a login answer like any other: without one the attempt fails in time.
    m_loginTimer = 0;
    CTorvelString name = user;
    CASN1NameLogin message(&name);
    SendClass(message, m_lobbyEngine);
    return TE_OK;
}

int CQuorNetworkSession::ExternalLogin(int loginType, const CTorvelString& externalId,
                                       const CTorvelString& externalToken,
                                       const CTorvelString& text, const CTorvelString& email,
                                       LoginObserver* observer)
{
    CQuorSessionGuard guard(this);
    if (!BeginLogin(observer)) return 0;
    int type = loginType;
    CTorvelString id = externalId, token = externalToken, third = text, mail = email;
    CASN1ExternalLogin message(&type, &id, &token, &third, &mail);
    SendClass(message, m_lobbyEngine);
    return TE_OK;
}

// Continues a login under the same single-observer rule as SendNameLogin, but needs a connected
// lobby and leaves the login timer running. A refusal is silent, so the observer hears nothing
// from this call.
void CQuorNetworkSession::ConfirmUserName(const CTorvelString& name, LoginObserver* observer)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    if (m_loginObserver && m_loginObserver != observer) return;
    m_loginObserver = observer;
    CTorvelString value = name;
    CASN1ConfirmUserName message(&value);
    SendClass(message, m_lobbyEngine);
}

// Follows the same rules as ConfirmUserName: connected lobby, no foreign observer pending, timer
// untouched, silent refusal.
void CQuorNetworkSession::ConfirmEmail(const CTorvelString& name, const CTorvelString& email,
                                       const CTorvelString& response, int loginType,
                                       const CTorvelString& text4, const CTorvelString& text5,
                                       LoginObserver* observer)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    if (m_loginObserver && m_loginObserver != observer) return;
    m_loginObserver = observer;
    CTorvelString n = name, e = email, r = response, t4 = text4, t5 = text5;
    int type = loginType;
    CASN1ConfirmEmail message(&n, &e, &r, &type, &t4, &t5);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::SendLogout()
{
    CQuorSessionGuard guard(this);
    if (!m_lobbyEngine || !Live() || !m_lobbyEngine->IsConnected(false)) return;
    // A logout is sent only from states numbered above LOBBY_ACCEPTED, so the numeric order of the
    // state constants matters here. The state itself is not changed by this method.
    if ((m_statusWord & 0xFF) <= LOBBY_ACCEPTED) return;
    CASN1_Message message(QUOR_MSG_LOGOUT);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::SendPlayerState(int value)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    int v = value;
    CASN1IntMessage message(QUOR_MSG_PLAYER_STATE, &v);
    SendClass(message, m_lobbyEngine);
}

// Serves both connections independently: a lobby that is down does not stop the game connection
// from getting its bytes.
void CQuorNetworkSession::SendKeepAlive()
{
    CQuorSessionGuard guard(this);
    char bytes[16];
    int value = kKeepAliveValue;
    CASN1KeepAlive message(&value);
    int size = message.Encode(bytes, sizeof bytes);
    // Zero or less from Encode means there is nothing usable in the buffer, so neither connection
    // gets anything.
    if (size <= 0) return;
    if (LobbyReport()) SendBytes(m_lobbyEngine, bytes, size);
    // The lobby send may have ended the session, so Live() comes before the game engine pointer is
    // read.
    if (Live() && m_gameEngine && m_gameEngine->IsConnected(false))
        SendBytes(m_gameEngine, bytes, size);
}

void CQuorNetworkSession::RequestLanguageList()
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CASN1_Message message(QUOR_MSG_GET_LANGUAGES);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::RequestLanguagePack(const CTorvelString& code,
                                              const CTorvelString& package)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CTorvelString c = code, p = package;
    CASN1GetLanguagePack message(&c, &p);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::ChangeLanguage(const CTorvelString& code)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CTorvelString c = code;
    CASN1ChangeLanguageMessage message(&c);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::RequestThemePack()
{
    CQuorSessionGuard guard(this);
    // The host is required as well as the connection, because the request carries the digest of
    // the theme pack that the host reports.
    if (!LobbyReport() || !m_host) return;
    CTorvelString digest = m_host->GetThemePackDigest();
    CASN1GetThemePack message(&digest);
    SendClass(message, m_lobbyEngine);
    m_themeRequested = 1;
}

void CQuorNetworkSession::SendAdvertisementDone()
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CASN1_Message message(QUOR_MSG_ADVERTISEMENT_DONE);
    SendClass(message, m_lobbyEngine);
}

// Returns the key under which the callback is stored, or -1 when the request is refused. The
// caller can use the key to recognise its request.
int64_t CQuorNetworkSession::RequestPlayerList(int kind, const CTorvelString& search, int value,
                                               int b, int first, int d,
                                               CQuorPlayerListCallback callback, void* userData)
{
    CQuorSessionGuard guard(this);
    if (!m_lobbyEngine || !Live()) return -1;
    int64_t key = MakeRequestKey(kind, first);
    // Only kind and first index identify a request. While kind 2 from index 0 is pending, a second
    // one is refused even if its search text differs, so the first caller's callback is not
    // overwritten.
    if (m_pendingRequests.Contains(key)) return -1;
    // Clears the mark that RequestImage sets, so starting a player list withdraws the image
    // request's claim.
    m_imageRequest = 0;
    CTorvelString text = search;
    CASN1PlayerListRequest message(&kind, &first, &d, &text, &value, &b);
    SendClass(message, m_lobbyEngine);
    if (!Live()) return -1;
    // The entry is created only after the send and a further Live() test, so a session that ended
    // on the way leaves no callback behind.
    CQuorRequestEntry& entry = m_pendingRequests.Get(key);
    entry.callback = callback;
    entry.userData = userData;
    return key;
}

void CQuorNetworkSession::RequestChatAvatars(CQuorPlayerListCallback callback, void* userData)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    int64_t room = m_roomId;
    CASN1LongIntMessage message(QUOR_MSG_CHAT_AVATARS_REQUEST, &room);
    SendClass(message, m_lobbyEngine);
    if (!Live()) return;
    // The index is fixed at 0, so there is one slot for chat avatars, with key 0x0000010000000000.
    // Without a Contains test, a second call replaces the callback and user data of the first.
    CQuorRequestEntry& entry = m_pendingRequests.Get(MakeRequestKey(kChatAvatarKind, 0));
    entry.callback = callback;
    entry.userData = userData;
}

void CQuorNetworkSession::SendPlayerQuery(int a, int b)
{
    CQuorSessionGuard guard(this);
    if (!m_lobbyEngine || !Live() || !m_host) return;
    int gameId = m_host->GetGameId();
    CASN1PlayerQuery message(&gameId, &a, &b);
    SendClass(message, m_lobbyEngine);
}

// Sends a follow for kind 1 and a follow back for kind 3; any other kind is dropped without a
// message.
void CQuorNetworkSession::SetFollow(int targetId, int kind, int value, const CTorvelString& text)
{
    CQuorSessionGuard guard(this);
    if (!m_lobbyEngine || !Live()) return;
    if (kind != kFollowKind && kind != kFollowedKind) return;
    // A follow names the target first, a follow back the own player.
    bool follow = kind == kFollowKind;
    // With own player 7 and target 42, a follow sends 42 then 7, and a follow back sends 7 then
    // 42.
    int first = follow ? targetId : m_ownPlayerId;
    int second = follow ? m_ownPlayerId : targetId;
    int one = 1;
    CTorvelString copy = text;
    CASN1Follow message(follow ? QUOR_MSG_FOLLOW : QUOR_MSG_FOLLOW_BACK, &first, &second, &one,
                        &value, &copy);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::BlockUser(int playerId, int flag)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    // Any nonzero flag is sent as 1, so callers need not normalise it.
    int id = playerId, block = flag ? 1 : 0;
    CASN1BlockUser message(&id, &block);
    SendClass(message, m_lobbyEngine);
}

// Keeps at most one challenge pending: an earlier one is cancelled before the new one goes out.
void CQuorNetworkSession::SendChallenge(int a, int playerCount)
{
    CQuorSessionGuard guard(this);
    if (!m_lobbyEngine || !Live() || !m_host) return;
    if (m_challengePending) CancelChallenge();
    // CancelChallenge sends a message of its own, so the session has to be tested again before the
    // host is used.
    if (!Live()) return;
    int gameId = m_host->GetGameId();
    CASN1Challenge message(&gameId, &a, &playerCount);
    SendClass(message, m_lobbyEngine);
    // The mark is what later allows CancelChallenge to send, and it is set only if the session
    // outlived the send.
    if (Live()) m_challengePending = 1;
}

// Does nothing unless SendChallenge has left its mark, so repeated calls send a single
// cancellation.
void CQuorNetworkSession::CancelChallenge()
{
    CQuorSessionGuard guard(this);
    if (!m_lobbyEngine || !Live() || !m_host || !m_challengePending) return;
    int gameId = m_host->GetGameId();
    CASN1CancelChallenge message(&gameId);
    SendClass(message, m_lobbyEngine);
    m_challengePending = 0;
}

void CQuorNetworkSession::SendChallengeRequest(const CTorvelIntArray& playerIds,
                                               const CTorvelString& text)
{
    CQuorSessionGuard guard(this);
    if (!m_lobbyEngine || !Live() || !m_host) return;
    int gameId = m_host->GetGameId();
    CTorvelIntArray players = playerIds;
    CTorvelString copy = text;
    CASN1ChallengeRequest message(&gameId, &players, &copy);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::AnswerChallenge(int challengerId, int answer, const CTorvelString& text)
{
    CQuorSessionGuard guard(this);
    if (!m_lobbyEngine || !Live() || !m_host) return;
    int gameId = m_host->GetGameId();
    int own = m_ownPlayerId;
    CTorvelString empty, copy = text;
    // The own player goes before the challenger, and the caller's text fills the last field, after
    // an empty string.
    CASN1ChallengeAnswer message(&answer, &gameId, &own, &challengerId, &empty, &copy);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::RequestTournamentScores(const CTorvelIntArray& playerIds, int mode,
                                                  int flag)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CTorvelIntArray ids;
    ids.Assign(playerIds);
    int m = mode, f = flag;
    CASN1GetTournamentScores message(&ids, &m, &f);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::RequestAchievements(int a, int b, int c, int d)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CASN1GetAchievementList message(&a, &b, &c, &d);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::RequestImageAndLink(const CTorvelString& text, const CTorvelString& text2)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CTorvelString a = text, b = text2;
    CASN1String2Message message(QUOR_MSG_GET_IMAGE_AND_LINK, &a, &b);
    SendClass(message, m_lobbyEngine);
}

// The request goes out even without a callback; the callback is only recorded afterwards, under
// the key's text.
void CQuorNetworkSession::GetKeyValue(const CTorvelString& key, CQuorKeyValueCallback callback,
                                      void* userData)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CTorvelString k = key;
    CASN1GetKeyValue message(&k);
    // Send is called directly rather than through SendClass because its result decides whether a
    // callback is recorded.
    int sent = message.Send(m_lobbyEngine);
    // Both the callback and its user data must be non-null to be recorded; a null user data
    // pointer means the caller is not called back.
    if (!Live() || sent != TE_OK || !callback || !userData) return;
    // The first registration for a key wins. A second request for the same key is still sent, but
    // its callback is not stored.
    if (m_keyValueCallbacks.Contains(key)) return;
    CQuorKeyValueEntry& entry = m_keyValueCallbacks.Get(key);
    entry.callback = callback;
    entry.userData = userData;
}

// There is one image slot, so a new request overwrites the callback, user data and text of the one
// before. The slot is filled before the send, and the timer restarts from 0.
void CQuorNetworkSession::RequestImage(int a, int b, const CTorvelString& text,
                                       CQuorImageCallback callback, void* userData)
{
    CQuorSessionGuard guard(this);
    if (!m_lobbyEngine || !Live()) return;
    m_imageCallback = callback;
    m_imageUserData = userData;
    m_imageText = text;
    m_imageRequest = 1;
    m_imageTimer = 0;
    CASN1ImageRequest message(&a, &b);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::RequestShopGroups()
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CASN1_Message message(QUOR_MSG_GET_SHOP_GROUPS);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::RequestShopItems(int a, int count, int offset)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CASN1ThreeIntMessage message(QUOR_MSG_GET_SHOP_ITEMS, &a, &count, &offset);
    SendClass(message, m_lobbyEngine);
}

// Encodes into a fixed stack buffer instead of using SendClass. A list whose message would not fit
// is dropped whole, so callers with many items have to split them.
void CQuorNetworkSession::RequestShopItemImages(const CTorvelIntArray& itemIds, int value)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CTorvelIntArray ids;
    ids.Assign(itemIds);
    int kind = value;
    CASN1GetShopItemImage message(&ids, &kind);
    char bytes[kShopImageRoom];
    // With no buffer this call only measures: the result is the size needed, checked against the
    // room before the real encoding. A need of 128 bytes still passes, while 129 does not.
    int need = message.Encode(nullptr, 0);
    if (need <= 0 || need > kShopImageRoom) return;
    int size = message.Encode(bytes, sizeof bytes);
    if (size > 0) SendBytes(m_lobbyEngine, bytes, size);
}

void CQuorNetworkSession::BuyItem(int a, int b, const CTorvelIntArray* itemIds)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    // The list is optional: null and empty both lead to the plain two-number message below, and
    // only a list with entries uses the longer form.
    if (itemIds && itemIds->Count() > 0) {
        CTorvelIntArray ids;
        ids.Assign(*itemIds);
        CASN1ConfirmBuyItem message(&a, &b, &ids);
        SendClass(message, m_lobbyEngine);
        return;
    }
    CASN1TwoIntMessage message(QUOR_MSG_CONFIRM_BUY_ITEM, &a, &b);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::BuyPlayerItems(int a, int b, const CTorvelIntArray& itemIds)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CTorvelIntArray ids;
    ids.Assign(itemIds);
    CASN1ConfirmBuyPlayerItems message(&a, &b, &ids);
    SendClass(message, m_lobbyEngine);
}

// The flag is reduced to 0 or 1 here, whereas SetItemState passes its state on unchanged.
void CQuorNetworkSession::SelectItem(int itemId, int flag)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    int selected = flag ? 1 : 0;
    CASN1TwoIntMessage message(QUOR_MSG_SELECT_ITEM, &itemId, &selected);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::SetItemState(int itemId, int state)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CASN1TwoIntMessage message(QUOR_MSG_SET_ITEM_STATE, &itemId, &state);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::SendItemListDone()
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CASN1_Message message(QUOR_MSG_ITEM_LIST_DONE);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::RequestGiftPlayers(int a)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CASN1IntMessage message(QUOR_MSG_GET_GIFT_PLAYERS, &a);
    SendClass(message, m_lobbyEngine);
}

// The result says only whether the lobby was connected when asked: 0 if not, TE_OK once the
// request was passed on.
int CQuorNetworkSession::RequestDataFile(int a, int b)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return 0;
    CASN1TwoIntMessage message(QUOR_MSG_GET_DATA_FILE, &a, &b);
    SendClass(message, m_lobbyEngine);
    return TE_OK;
}

void CQuorNetworkSession::RequestDataChunk(int file, int offset, int size)
{
    CQuorSessionGuard guard(this);
    if (!LobbyReport()) return;
    CASN1ThreeIntMessage message(QUOR_MSG_GET_DATA_CHUNK, &file, &offset, &size);
    SendClass(message, m_lobbyEngine);
}

void CQuorNetworkSession::SendGameReady()
{
    CQuorSessionGuard guard(this);
    if (!m_gameEngine || !Live() || !m_host) return;
    int one = 1;
    int64_t room = m_roomId;
    // Without a lobby object the player count is sent as 0 instead of the message being held back.
    int players = m_lobby ? m_lobby->Count() : 0;
    int flag = m_gameServerFlag ? 1 : 0;
    int own = m_ownPlayerId;
    int gameId = m_host->GetGameId();
    CTorvelString version(kGameReadyVersion);
    CASN1GameReady message(&one, &room, &players, &flag, &own, &gameId, &version);
    SendClass(message, m_gameEngine);
}

int CQuorNetworkSession::SendRelayData(const char* bytes, int size)
{
    CQuorSessionGuard guard(this);
    // The peer's buffer holds kRelayCapacity bytes: a longer payload could never arrive.
    if (!m_gameEngine || !Live() || !m_gameEngine->IsConnected(false)) return 0;
    // An empty payload is allowed, even with a null pointer; a null pointer with a positive size
    // is refused, as is a negative size.
    if (size < 0 || size > kRelayCapacity || (size > 0 && !bytes)) return 0;
    // The message only reads the bytes it is given.
    char* data = const_cast<char*>(bytes);
    int length = size;
    // The message takes the address of the pointer and of the length, not the bytes themselves, so
    // the caller's buffer must stay valid until the send is over.
    CASN1RelayData message(&data, &length);
    SendClass(message, m_gameEngine);
    return TE_OK;
}

void CQuorNetworkSession::SendChatMessage(const CQuorChatEntry* entry)
{
    CQuorSessionGuard guard(this);
    if (!entry || !m_gameEngine || !Live()) return;
    if (!m_gameEngine->IsConnected(true) || !Live()) return;
    // The message wants addresses of non-const fields, so it works on a copy and the caller's
    // entry is left alone.
    CQuorChatEntry copy = *entry;
    CASN1ChatMessage message(&copy.kind, &copy.text, &copy.playerId);
    SendClass(message, m_gameEngine);
    // The sender's own line is shown through the host at once, whatever the send returned. The
    // caller's entry is read here again, so it must stay valid throughout the call.
    if (Live() && m_host) m_host->OnChatMessage(*entry, 0);
}

void CQuorNetworkSession::SendMatchResult(const CTorvelIntArray& playerIds,
                                          const CTorvelIntArray& ranks, int leaving)
{
    CQuorSessionGuard guard(this);
    if (!m_gameEngine || !Live() || !m_host || !m_gameEngine->IsConnected(false)) return;
    int gameId = m_host->GetGameId();
    int64_t roomId = m_roomId;
    // The third field is always sent as 0, and any nonzero leaving value becomes 1.
    int zero = 0, leaves = leaving ? 1 : 0;
    CTorvelIntArray players = playerIds, places = ranks;
    CASN1MatchResult message(&roomId, &gameId, &zero, &players, &places, &leaves);
    SendClass(message, m_gameEngine);
}

// A flag of 0 also tears down the game side after the message; any other value sends the message
// and keeps the connection and the lobby.
void CQuorNetworkSession::SendMatchEnd(int flag)
{
    CQuorSessionGuard guard(this);
    if (!m_gameEngine || !Live() || !m_gameEngine->IsConnected(false)) return;
    int64_t room = m_roomId;
    int f = flag ? 1 : 0;
    int value = 1;
    CASN1MatchEnd message(&room, &f, &value);
    SendClass(message, m_gameEngine);
    // The teardown has to follow the send, because closing the socket first would leave no
    // connection to carry the message.
    if (flag == 0 && Live()) {
        CloseGameSocket();
        if (m_lobby) m_lobby->DeleteAll();
    }
}

// Joins the texts with no separator and hashes the result in place: "ab" and "c" give the digest
// of "abc". Changing the order or adding a separator would change the digests that stored
// responses are compared with.
CTorvelString CQuorNetworkSession::HashJoinedStrings(const CTorvelString& a, const CTorvelString& b)
{
    CTorvelString joined = a;
    joined.Append(b);
    // Each character is taken as its low 8 bits: stored password responses depend on it.
    joined.HashMD5();
    return joined;
}

// Builds a name from kNameAlphabet with a length between the two limits, both included.
CTorvelString CQuorNetworkSession::MakeRandomName(int minLength, int maxLength, int seed)
{
    // Reseeds the process-wide rand() sequence. The clock counts in seconds, so calls within the
    // same second need different seeds to get different names.
    std::srand(static_cast<unsigned>(std::time(nullptr)) + static_cast<unsigned>(seed));
    int span = maxLength - minLength + 1;
    // Limits 5 and 8 give a span of 4, so the remainder is 0 to 3 and the length 5 to 8. If the
    // maximum is below the minimum, the span is not positive and the minimum is used, which also
    // avoids a division by zero.
    int length = minLength + (span > 0 ? std::rand() % span : 0);
    CTorvelString name;
    // A length of zero or less skips the loop and returns an empty name.
    for (int i = 0; i < length; ++i)
        name.AppendChar(static_cast<char16_t>(kNameAlphabet[std::rand() % kNameAlphabetSize]));
    return name;
}
