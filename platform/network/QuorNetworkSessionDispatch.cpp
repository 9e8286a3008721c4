// The network session's side of the incoming streams: reassembly and the dispatch of every
// message by its tag.
#include <cstdio>
#include <vector>

#include "engine/runtime/TorvelTypes.h"
#include "platform/network/ASN1Messages.h"
#include "platform/network/ASN1SessionMessages.h"
#include "platform/network/Ber.h"
#include "platform/network/QuorMessageTags.h"
#include "platform/network/QuorNetworkSession.h"
#include "platform/network/QuorSessionEngine.h"
#include "platform/network/QuorSessionGuard.h"
#include "platform/network/QuorPackFile.h"
#include "platform/network/QuorServerAddress.h"

namespace {

// Language texts the dispatch reports logins with.
const int kTextLoginFailed = 12;
// Covers login reply codes -2 and -3, and also a login challenge that arrives with an empty
// challenge string.
const int kTextBadAccount = 18;
const int kTextNameTaken = 31;
const int kTextBanned = 32;

// Connect acknowledgement results.
const int kAckServerMessage = -1;
// With this result the acknowledgement's text field holds a server address instead of a message
// for the user; OnConnectAck parses it and hands host and port to the host object.
const int kAckRedirect = -3;

// Player-list kinds that choose the tournament scores asked for with a list.
const int kKindRanked = 0xC0;
// The kinds are masks tested with a bitwise and, so a kind may carry several of them at once. The
// order of the tests in OnPlayerListReply then decides which one wins.
const int kKindFollowed = 0x100;
const int kKindFriends = 0x20;
// Used by OnChallenge when it asks for one challenger's scores; it differs from the modes 1, 2, 4
// and 32 that player lists use.
const int kChallengerScoreMode = 8;

// Wrapping sums of server integers (the server may send any value).
int WrapAdd(int a, int b)
{
    // Adding the ints directly would be undefined behaviour on overflow, while unsigned addition
    // is defined to wrap. WrapAdd(2147483647, 2) gives -2147483647.
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

// Builds the key that ties a language pack to the digest announced for it. Lower case makes the
// announcement and the later reply meet even when their spelling differs: package "Game" with code
// "EN" gives "game/en". OnAvailableLanguages and OnLanguagePack must both build their keys here,
// or the lookup fails.
CTorvelString PackKey(const CTorvelString& package, const CTorvelString& code)
{
    CTorvelString key;
    key.Format(L"%s/%s", package, code);
    key.ToLower();
    return key;
}

// The comparison ignores case, as PackKey does, so "Game" and "game" select the same language
// object. Callers turn the result into the 1 or 0 they pass to the host's language calls.
bool IsGamePackage(const CTorvelString& package)
{
    return package.CompareNoCase(CTorvelString(L"game")) == 0;
}

// Decoding failures are not reported: what a message does not carry, or carries in a form
// that does not read, keeps the starting value its handler gave it, and the observers hear
// those. The readers' results are taken here to say so.
void AcceptPartial(int consumedOrStatus) { (void)consumedOrStatus; }

// Frees what a decode allocated when the handler leaves.
struct CBlock {
    // The decoders receive the addresses of these two fields and fill them in. The block must come
    // from new[], because the destructor uses delete[]; the null start makes leaving early
    // harmless when nothing was decoded. Observers and callbacks borrow the pointer and must copy
    // the bytes if they need them after their call returns.
    char* bytes = nullptr;
    int length = 0;
    ~CBlock() { delete[] bytes; }
    // Gives 0 for a missing block as well as for a zero or negative length, so handlers can pass
    // the result on without checking the pointer and the length separately.
    int Size() const { return bytes && length > 0 ? length : 0; }
};

} // namespace

// The lobby stream and the game stream each have their own record, so half a message waiting on
// one connection is never joined to bytes of the other. The last argument to Reassemble tells it
// which connection to close when the stream is beyond repair.
void CQuorNetworkSession::OnData(const char* data, int size)
{
    CQuorSessionGuard guard(this);
    if (!Live()) return;
    Reassemble(m_lobbyRecord, data, size, &LobbyMessageThunk, true);
}

void CQuorNetworkSession::OnGameSocketData(const char* data, int size)
{
    CQuorSessionGuard guard(this);
    if (!Live()) return;
    Reassemble(m_gameRecord, data, size, &GameMessageThunk, false);
}

void CQuorNetworkSession::Reassemble(CQuorStreamRecord& record, const char* data, int size,
                                     CQuorStreamRecord::Handler handler, bool lobby)
{
    // Complete messages are handled from inside Feed, through the thunk, with this session as the
    // context pointer. A handler may therefore have ended the session by the time Feed returns
    // false, which is why Live() is asked before anything is closed.
    if (record.Feed(data, size, handler, this)) return;
    // A length that cannot be, a tag or a size no message of the protocol has: the stream
    // can never be cut again, so its connection closes.
    if (!Live()) return;
    std::fprintf(stderr, "Thornet: the %s connection carried a message that cannot be; closed\n",
                 lobby ? "lobby" : "game");
    // A broken lobby stream ends the lobby connection and is recorded as LOBBY_CLOSED. A broken
    // game stream closes the game socket and sets no lobby state here.
    if (lobby) {
        Disconnect();
        SetState(LOBBY_CLOSED);
    } else {
        CloseGameSocket();
    }
}

// The stream record knows a plain function pointer and a void pointer, not a member function. The
// cast is valid because Reassemble passes this, a CQuorNetworkSession pointer, as the context;
// passing another type there would break both thunks.
void CQuorNetworkSession::LobbyMessageThunk(void* session, const char* message, int size)
{
    static_cast<CQuorNetworkSession*>(session)->HandleLobbyMessage(message, size);
}

void CQuorNetworkSession::GameMessageThunk(void* session, const char* message, int size)
{
    static_cast<CQuorNetworkSession*>(session)->HandleGameMessage(message, size);
}

// Replaces the whole player list instead of merging into it, so players absent from the new list
// disappear and player pointers kept from before must not be used. Each player's index is its
// position in the server's list, counted from 0.
void CQuorNetworkSession::RebuildLobby(const CQuorLobbyPlayerItemArray& players)
{
    if (!m_lobby) return;
    m_lobby->DeleteAll();
    for (int i = 0; i < players.Count(); ++i) {
        const CQuorLobbyPlayerItem& item = players.At(i);
        // A repeated id updates the player already added, so the last entry wins. For the ids 7,
        // 9, 7 the lobby ends with two players: 9 with index 1, and 7 with the data of the third
        // entry and index 2.
        if (CQuorPlayer* known = m_lobby->FindPlayer(item.id)) {
            known->Set(item);
            known->index = i;
            continue;
        }
        // An allocation that fails costs one player and not the whole list, since the non-throwing
        // form returns null and the loop goes on. Indexes of the following players still match the
        // server's positions.
        CQuorPlayer* player = new (std::nothrow) CQuorPlayer;
        if (!player) continue;
        // Until AddPlayer accepts it, the new player belongs to this loop, which has to delete it
        // on refusal. After acceptance the lobby holds it and it must not be deleted here.
        if (!m_lobby->AddPlayer(player)) {
            delete player;
            continue;
        }
        player->Set(item);
        player->index = i;
    }
}

// Messages of the game connection come here first. Room and keep-alive tags exist on both
// connections but are treated differently: a room here starts the match, while a room on the lobby
// connection names the game server to join. Tags without a case go on to the lobby dispatch.
void CQuorNetworkSession::HandleGameMessage(const char* message, int size)
{
    CQuorSessionGuard guard(this);
    if (size <= 0 || !Live()) return;
    switch (BerReadTag(message, size)) {
    case QUOR_MSG_ROOM: {
        int64_t roomId = 0;
        CQuorLobbyPlayerItemArray players;
        int serverFlag = 0, flag3 = 0, value5 = 0;
        CTorvelString address;
        // Only a room that reads whole starts a match.
        CASN1Room decoder(&roomId, &players, &serverFlag, &flag3, &address, &value5);
        if (decoder.Decode(message, size) == 0) return;
        // The lobby is rebuilt before the observers are called, so that OnMatchStarted already
        // finds the players of this match in it.
        RebuildLobby(players);
        ForEach(m_gameObservers,
                [&](GameObserver* o) { o->OnMatchStarted(this, m_ownPlayerId, m_gameServerFlag); });
        return;
    }
    case QUOR_MSG_RELAY_DATA: {
        // The decoder writes into the session's own buffer, so no memory is allocated per message.
        // The length goes in as the capacity and comes out as the payload size. The next relay
        // message overwrites the buffer, so an observer that wants to keep the data must copy it
        // during OnGameData.
        char* buffer = m_relayBuffer;
        int length = kRelayCapacity;
        // A payload larger than the buffer is refused whole, never cut.
        CASN1RelayData decoder(&buffer, &length);
        if (decoder.Decode(message, size) == 0 || length < 0) return;
        ForEach(m_gameObservers,
                [&](GameObserver* o) { o->OnGameData(this, m_relayBuffer, length); });
        return;
    }
    case QUOR_MSG_KEEP_ALIVE: {
        // Starting at -1 makes a message that leaves the value unread fail the same test as a
        // negative number, and neither is echoed. The echo is the received message itself, byte
        // for byte, so nothing is encoded again.
        int value = -1;
        // Only the newest echo waits to be sent: a server's burst of keep-alives never
        // queues ahead of the messages after it.
        if (BerReadKeepAlive(message, size, &value) == TE_OK && value >= 0 && m_gameEngine)
            m_gameEngine->SendLatest(message, size);
        return;
    }
    case QUOR_MSG_PLAYER_LEFT: {
        int64_t roomId = 0;
        int playerId = 0;
        CASN1PlayerLeft decoder(&roomId, &playerId);
        // Here a failed decode is dropped, because the starting id 0 would otherwise be reported
        // as a player who left. The room comparison drops a notice that belongs to another room
        // than the one joined last.
        if (decoder.Decode(message, size) != 0 && roomId == m_roomId)
            ForEach(m_gameObservers, [&](GameObserver* o) { o->OnPlayerLeft(this, playerId); });
        return;
    }
    default: HandleLobbyMessage(message, size); return;
    }
}

void CQuorNetworkSession::HandleLobbyMessage(const char* message, int size)
{
    CQuorSessionGuard guard(this);
    if (size <= 0 || !Live()) return;
    // Any non-empty message that gets this far restarts the silence count, even one whose tag is
    // not in the table. Game messages passed on by HandleGameMessage count too, but those it
    // handles itself do not.
    m_silenceTimer = 0;
    struct Handler {
        int tag;
        void (CQuorNetworkSession::*handle)(const char* message, int size);
    };
    // Every tag the lobby dispatch reads; any other is ignored.
    static const Handler kHandlers[] = {
        {QUOR_MSG_CONNECT_ACK, &CQuorNetworkSession::OnConnectAck},
        {QUOR_MSG_LOGIN_REPLY, &CQuorNetworkSession::OnLoginReply},
        {QUOR_MSG_LOBBY_PLAYERS, &CQuorNetworkSession::HandleLobbyPlayers},
        {QUOR_MSG_ACHIEVEMENT_LIST, &CQuorNetworkSession::HandleAchievementList},
        {QUOR_MSG_ROOM, &CQuorNetworkSession::HandleRoom},
        {QUOR_MSG_TOURNAMENT_SCORES, &CQuorNetworkSession::HandleTournamentScores},
        {QUOR_MSG_KEY_VALUE, &CQuorNetworkSession::HandleKeyValue},
        {QUOR_MSG_PLAYER_LIST, &CQuorNetworkSession::OnPlayerListReply},
        {QUOR_MSG_FOLLOW, &CQuorNetworkSession::HandleFollow},
        {QUOR_MSG_FOLLOW_BACK, &CQuorNetworkSession::HandleFollow},
        {QUOR_MSG_LANGUAGES, &CQuorNetworkSession::OnAvailableLanguages},
        {QUOR_MSG_LANGUAGE_PACK, &CQuorNetworkSession::OnLanguagePack},
        {QUOR_MSG_THEME_PACK, &CQuorNetworkSession::OnThemePack},
        {QUOR_MSG_CHALLENGE_RECEIVED, &CQuorNetworkSession::OnChallenge},
        {QUOR_MSG_CHALLENGE_ANSWER, &CQuorNetworkSession::HandleChallengeAnswer},
        {QUOR_MSG_KEEP_ALIVE, &CQuorNetworkSession::HandleKeepAlive},
        {QUOR_MSG_NOTIFICATION, &CQuorNetworkSession::HandleNotification},
        {QUOR_MSG_IMAGE_AND_LINK, &CQuorNetworkSession::HandleImageAndLink},
        {QUOR_MSG_LOGIN_CHALLENGE, &CQuorNetworkSession::HandleLoginChallenge},
        {QUOR_MSG_CHAT, &CQuorNetworkSession::HandleChat},
        {QUOR_MSG_ROOM_CLOSED, &CQuorNetworkSession::HandleRoomClosed},
        {QUOR_MSG_MATCH_RESULTS, &CQuorNetworkSession::HandleMatchResults},
        {QUOR_MSG_ADVERTISEMENT, &CQuorNetworkSession::HandleAdvertisement},
        {QUOR_MSG_IMAGE, &CQuorNetworkSession::OnPlayerImage},
        {QUOR_MSG_DATA_FILE_LIST, &CQuorNetworkSession::HandleDataFileList},
        {QUOR_MSG_DATA_CHUNK, &CQuorNetworkSession::HandleDataChunk},
        {QUOR_MSG_COINS, &CQuorNetworkSession::HandleCoins},
        {QUOR_MSG_SHOP_GROUPS, &CQuorNetworkSession::HandleShopGroups},
        {QUOR_MSG_SHOP_ITEMS, &CQuorNetworkSession::HandleShopItems},
        {QUOR_MSG_SHOP_ITEM_ICON, &CQuorNetworkSession::HandleShopItemIcon},
        {QUOR_MSG_BUY_ITEM_OPTIONS, &CQuorNetworkSession::HandleBuyItemOptions},
        {QUOR_MSG_CONFIRM_BUY_ITEM_RESPONSE, &CQuorNetworkSession::HandleConfirmBuyItemResponse},
        {QUOR_MSG_UPDATE_ITEM_STATE_RESPONSE, &CQuorNetworkSession::HandleUpdateItemStateResponse},
        {QUOR_MSG_CONFIRM_USER_NAME_ACK, &CQuorNetworkSession::HandleConfirmAck},
        {QUOR_MSG_CONFIRM_EMAIL_ACK, &CQuorNetworkSession::HandleConfirmAck},
        {QUOR_MSG_PLAYER_GIFT_ITEMS, &CQuorNetworkSession::HandlePlayerGiftItems},
        {QUOR_MSG_CONFIRM_BUY_PLAYER_ITEMS_RESPONSE,
         &CQuorNetworkSession::HandleConfirmBuyPlayerItemsResponse},
    };
    // The two follow tags share one handler and so do the two confirmation tags; those handlers
    // read the tag again to tell their messages apart. A new message needs a row in the table, and
    // the first row with a matching tag is the one that runs.
    const int tag = BerReadTag(message, size);
    for (const Handler& h : kHandlers)
        if (h.tag == tag) {
            (this->*h.handle)(message, size);
            return;
        }
}

void CQuorNetworkSession::HandleLobbyPlayers(const char* message, int size)
{
    CQuorLobbyPlayerItemArray players;
    int v1 = -1, v2 = -1, v3 = -1;
    CASN1LobbyPlayers decoder(&players, &v1, &v2, &v3);
    AcceptPartial(decoder.Decode(message, size));
    // If v3 was not read it is still -1, and the current lobby is kept instead of being replaced
    // by an empty or partial list. The observers are told in either case and can see the -1
    // themselves.
    if (v3 >= 0) RebuildLobby(players);
    ForEach(m_lobbyObservers, [&](LobbyObserver* o) { o->OnPlayerList(this, v1, v2, v3); });
}

void CQuorNetworkSession::HandleAchievementList(const char* message, int size)
{
    int v0 = 0, v1 = 0, v2 = 0, v4 = -1;
    CQuorAchievementInfoArray list;
    CASN1AchievementList decoder(&v0, &v1, &v2, &list, &v4);
    AcceptPartial(decoder.Decode(message, size));
    // The list belongs to this handler and is passed to the observers in turn; it goes away when
    // the handler returns, so an observer must not keep a pointer into it. The same holds for the
    // arrays and texts of the other handlers.
    ForEach(m_lobbyObservers,
            [&](LobbyObserver* o) { o->OnAchievementList(v0, v1, v2, list, v4); });
}

void CQuorNetworkSession::HandleRoom(const char* message, int size)
{
    // While the game engine reports a connection, a further room from the lobby is ignored, so it
    // cannot replace the lobby's players, the room id or the game stream record in the middle of a
    // match.
    if (m_gameEngine && m_gameEngine->IsConnected(false)) return;
    int64_t roomId = 0;
    CQuorLobbyPlayerItemArray players;
    int serverFlag = 0, flag3 = 0, value5 = 0;
    CTorvelString address;
    CASN1Room decoder(&roomId, &players, &serverFlag, &flag3, &address, &value5);
    if (decoder.Decode(message, size) != 0) JoinGameServer(roomId, players, address, serverFlag);
}

void CQuorNetworkSession::HandleTournamentScores(const char* message, int size)
{
    CTorvelStringArray names;
    CQuorTournamentScoresArray scores;
    int mode = 0;
    CASN1TournamentScores decoder(&names, &scores, &mode);
    AcceptPartial(decoder.Decode(message, size));
    ForEach(m_lobbyObservers,
            [&](LobbyObserver* o) { o->OnTournamentScores(names, scores, mode); });
    // The scores need this explicit release, and it has to come after the last observer has
    // returned. Whatever it frees is valid for observers just during OnTournamentScores.
    FreeTournamentScores(scores);
}

void CQuorNetworkSession::HandleKeyValue(const char* message, int size)
{
    CTorvelString key, value;
    CASN1KeyValue decoder(&key, &value);
    AcceptPartial(decoder.Decode(message, size));
    int index = m_keyValueCallbacks.Find(key);
    if (index < 0) return;
    // The entry is copied out of the table before the call, so a callback that adds or removes
    // keys cannot pull the function pointer and user data away from under this handler. Keys
    // nobody registered are dropped above.
    CQuorKeyValueEntry entry = m_keyValueCallbacks.GetAt(index).value;
    if (entry.callback) entry.callback(key, value, entry.userData);
}

void CQuorNetworkSession::HandleFollow(const char* message, int size)
{
    int v[4] = {0, 0, 0, 0};
    CTorvelString text4, text5;
    bool follow = BerReadTag(message, size) == QUOR_MSG_FOLLOW;
    CASN1Follow decoder(follow ? QUOR_MSG_FOLLOW : QUOR_MSG_FOLLOW_BACK, &v[0], &v[1], &v[2], &v[3],
                        &text4, &text5);
    AcceptPartial(decoder.Decode(message, size));
    // The two directions carry the reported player in different fields, and the follow-back kinds
    // are shifted by 2 so observers can tell them apart. With v = {5, 8, 1, 0}, a follow reports
    // player 8 with kind 1, and a follow-back reports player 5 with kind 3.
    int playerId = follow ? v[1] : v[0];
    int kind = follow ? v[2] : WrapAdd(v[2], 2);
    ForEach(m_lobbyObservers, [&](LobbyObserver* o) {
        o->OnFollowChanged(this, playerId, kind, v[3], text4, text5);
    });
}

void CQuorNetworkSession::HandleChallengeAnswer(const char* message, int size)
{
    int v0 = 0, v1 = 0, v2 = 0, v3 = 0;
    CTorvelString name, text;
    CASN1ChallengeAnswerReply decoder(&v0, &v1, &v2, &v3, &name, &text);
    AcceptPartial(decoder.Decode(message, size));
    ForEach(m_lobbyObservers,
            [&](LobbyObserver* o) { o->OnChallengeAnswer(this, v2, name, text, v0); });
}

void CQuorNetworkSession::HandleKeepAlive(const char* message, int size)
{
    // Works like the game connection's echo, but answers through the lobby engine, so each
    // connection confirms its own keep-alives. A negative or unreadable value gets no answer.
    int value = -1;
    if (BerReadKeepAlive(message, size, &value) == TE_OK && value >= 0 && m_lobbyEngine)
        m_lobbyEngine->SendLatest(message, size);
}

void CQuorNetworkSession::HandleNotification(const char* message, int size)
{
    int kind = 0, value = 0;
    CTorvelString text;
    CASN1Notification decoder(&kind, &text, &value);
    AcceptPartial(decoder.Decode(message, size));
    ForEach(m_statusObservers,
            [&](StatusObserver* o) { o->OnNotification(this, kind, value, text); });
}

void CQuorNetworkSession::HandleImageAndLink(const char* message, int size)
{
    CTorvelString key, link, label, text;
    CBlock image;
    CASN1ImageAndLink decoder(&key, &image.bytes, &image.length, &link, &label, &text);
    AcceptPartial(decoder.Decode(message, size));
    ForEach(m_lobbyObservers, [&](LobbyObserver* o) {
        o->OnImageAndLink(key, image.Size(), image.bytes, link, label, text);
    });
}

void CQuorNetworkSession::HandleLoginChallenge(const char* message, int size)
{
    LoginObserver* observer = m_loginObserver;
    if (!observer) return;
    // The member is cleared before the observer is called, so one login attempt gets one answer.
    // It also lets the observer start a new login from inside the callback without the new
    // registration being wiped out afterwards.
    m_loginObserver = nullptr;
    CTorvelString challenge, second;
    CASN1LoginChallenge decoder(&challenge, &second);
    AcceptPartial(decoder.Decode(message, size));
    // An unreadable message leaves the challenge empty and is therefore reported as a failed
    // login. The text for that comes from the host object, which is why this branch needs m_host.
    if (!challenge.IsEmpty())
        observer->OnLoginChallenge(this, challenge);
    else if (m_host)
        observer->OnLoginFailed(this, m_host->GetLanguageText(kTextBadAccount));
}

void CQuorNetworkSession::HandleChat(const char* message, int size)
{
    CQuorChatEntry entry;
    CASN1ChatMessage decoder(&entry.kind, &entry.text, &entry.playerId);
    AcceptPartial(decoder.Decode(message, size));
    if (m_host) m_host->OnChatMessage(entry, 1);
}

void CQuorNetworkSession::HandleRoomClosed(const char* message, int size)
{
    int flags = 0;
    CASN1IntMessage decoder(QUOR_MSG_ROOM_CLOSED, &flags);
    AcceptPartial(decoder.Decode(message, size));
    ForEach(m_lobbyObservers, [&](LobbyObserver* o) { o->OnRoomClosed(flags); });
}

void CQuorNetworkSession::HandleMatchResults(const char* message, int size)
{
    CQuorMatchResultArray results;
    CASN1MatchResults decoder(&results);
    AcceptPartial(decoder.Decode(message, size));
    // Results are reported one at a time with their position in the list. The Live() test between
    // them stops the rest once an observer has ended the session.
    for (int i = 0; i < results.Count() && Live(); ++i)
        ForEach(m_lobbyObservers,
                [&](LobbyObserver* o) { o->OnMatchResult(this, i, results.At(i)); });
}

void CQuorNetworkSession::HandleAdvertisement(const char* message, int size)
{
    CTorvelString title, link, text6, text8, text9;
    CBlock image;
    int time1 = 0, time2 = 0, flags = 0;
    CTorvelIntArray frames;
    CASN1AdvertisementInfo decoder(&title, &link, &image.bytes, &image.length, &time1, &time2,
                                   &frames, &text6, &flags, &text8, &text9);
    AcceptPartial(decoder.Decode(message, size));
    ForEach(m_advertisementObservers, [&](AdvertisementObserver* o) {
        o->OnAdvertisement(title, link, image.Size(), image.bytes, time1, time2, frames, text6,
                           flags, text8, text9);
    });
}

void CQuorNetworkSession::HandleDataFileList(const char* message, int size)
{
    CQuorItemDataArray packs;
    CASN1DataFileList decoder(&packs);
    AcceptPartial(decoder.Decode(message, size));
    ForEach(m_lobbyObservers, [&](LobbyObserver* o) { o->OnDataFileList(packs); });
}

void CQuorNetworkSession::HandleDataChunk(const char* message, int size)
{
    int packId = -1, offset = -1, remaining = 0;
    CBlock chunk;
    CASN1DataChunk decoder(&packId, &offset, &chunk.bytes, &chunk.length, &remaining);
    AcceptPartial(decoder.Decode(message, size));
    // Unlike most lobby messages, a chunk without bytes is not reported, since its offset would
    // describe no data. HandleShopItemIcon treats an icon without bytes the same way.
    if (chunk.Size() > 0)
        ForEach(m_lobbyObservers, [&](LobbyObserver* o) {
            o->OnDataFileChunk(packId, offset, chunk.bytes, chunk.Size(), remaining);
        });
}

void CQuorNetworkSession::HandleCoins(const char* message, int size)
{
    // Starting at -1 lets observers tell a balance that could not be read from a real balance of
    // 0.
    int coins = -1;
    CASN1IntMessage decoder(QUOR_MSG_COINS, &coins);
    AcceptPartial(decoder.Decode(message, size));
    ForEach(m_lobbyObservers, [&](LobbyObserver* o) { o->OnCoinsChanged(coins); });
}

void CQuorNetworkSession::HandleShopGroups(const char* message, int size)
{
    int kind = -1;
    CQuorShopGroupArray groups;
    CASN1ShopGroups decoder(&kind, &groups);
    AcceptPartial(decoder.Decode(message, size));
    ForEach(m_lobbyObservers, [&](LobbyObserver* o) { o->OnShopGroups(kind, groups); });
}

void CQuorNetworkSession::HandleShopItems(const char* message, int size)
{
    int kind = -1, first = -1;
    CQuorShopItemDataArray items;
    CASN1ShopItems decoder(&kind, &first, &items);
    AcceptPartial(decoder.Decode(message, size));
    ForEach(m_lobbyObservers, [&](LobbyObserver* o) { o->OnShopItems(kind, first, items); });
}

void CQuorNetworkSession::HandleShopItemIcon(const char* message, int size)
{
    int itemId = -1, kind = -1;
    CBlock image;
    CASN1ShopItemIcon decoder(&itemId, &kind, &image.bytes, &image.length);
    AcceptPartial(decoder.Decode(message, size));
    if (image.Size() > 0)
        ForEach(m_lobbyObservers, [&](LobbyObserver* o) {
            o->OnShopItemIcon(itemId, kind, image.bytes, image.Size());
        });
}

void CQuorNetworkSession::HandleBuyItemOptions(const char* message, int size)
{
    int v0 = -1, v1 = 0;
    CTorvelString error;
    CQuorBuyItemPlayerInfoArray options;
    CASN1BuyItemOptions decoder(&v0, &v1, &error, &options);
    AcceptPartial(decoder.Decode(message, size));
    ForEach(m_lobbyObservers,
            [&](LobbyObserver* o) { o->OnBuyItemOptions(v0, v1, error, options); });
}

void CQuorNetworkSession::HandleConfirmBuyItemResponse(const char* message, int size)
{
    int itemId = -1, kind = 0;
    CTorvelString error;
    CASN1ConfirmBuyItemResponse decoder(&itemId, &kind, &error);
    AcceptPartial(decoder.Decode(message, size));
    ForEach(m_lobbyObservers,
            [&](LobbyObserver* o) { o->OnConfirmBuyItemResponse(itemId, kind, error); });
}

void CQuorNetworkSession::HandleUpdateItemStateResponse(const char* message, int size)
{
    int itemId = -1, state = 0, cleared = -1;
    CTorvelString error;
    CASN1UpdateItemStateResponse decoder(&itemId, &state, &error, &cleared);
    AcceptPartial(decoder.Decode(message, size));
    ForEach(m_lobbyObservers,
            [&](LobbyObserver* o) { o->OnUpdateItemStateResponse(itemId, state, error, cleared); });
}

void CQuorNetworkSession::HandleConfirmAck(const char* message, int size)
{
    LoginObserver* observer = m_loginObserver;
    if (!observer) return;
    // As in the login handlers, the observer is taken out of the member before it is called, so it
    // hears one answer and can register again during the call.
    m_loginObserver = nullptr;
    int code = 0;
    CTorvelString text;
    bool name = BerReadTag(message, size) == QUOR_MSG_CONFIRM_USER_NAME_ACK;
    int used = 0;
    if (name) {
        CASN1ConfirmUserNameACK decoder(&code, &text);
        used = decoder.Decode(message, size);
    } else {
        CASN1ConfirmEmailACK decoder(&code, &text);
        used = decoder.Decode(message, size);
    }
    // A message that does not decode stops here. Otherwise the starting code 0 would reach the
    // observer as if the server had sent it.
    if (used <= 0) return;
    if (name)
        observer->OnUserNameConfirmed(this, code, text);
    else
        observer->OnEmailConfirmed(this, code, text);
}

void CQuorNetworkSession::HandlePlayerGiftItems(const char* message, int size)
{
    int value = -1;
    CTorvelString error;
    CQuorShopItemDataArray items;
    CASN1PlayerGiftItems decoder(&value, &error, &items);
    AcceptPartial(decoder.Decode(message, size));
    ForEach(m_lobbyObservers, [&](LobbyObserver* o) { o->OnPlayerGiftItems(value, error, items); });
}

void CQuorNetworkSession::HandleConfirmBuyPlayerItemsResponse(const char* message, int size)
{
    int v0 = -1, v1 = -1;
    CTorvelString error;
    CASN1ConfirmBuyPlayerItemsResponse decoder(&v0, &v1, &error);
    AcceptPartial(decoder.Decode(message, size));
    ForEach(m_lobbyObservers,
            [&](LobbyObserver* o) { o->OnConfirmBuyPlayerItemsResponse(v0, v1, error); });
}

void CQuorNetworkSession::OnConnectAck(const char* message, int size)
{
    CTorvelString error, text;
    int result = -2; // an acknowledgement without a result accepts nothing
    int release = 0;
    CASN1ConnectACK decoder(&error, &result, &text, &release);
    AcceptPartial(decoder.Decode(message, size));
    // The release is taken over before the result is looked at, so an acknowledgement that refuses
    // or redirects the connection updates the query string as well. A missing, zero or negative
    // release leaves the earlier one in place.
    if (release > 0) {
        m_release = release;
        BuildQueryString();
    }
    if (result >= 0) {
        SetState(LOBBY_ACCEPTED);
        return;
    }
    // The observer is read but not cleared, since after an accepted acknowledgement it still waits
    // for the login reply, where OnLoginReply takes it. Without an observer there is nobody to
    // tell about a refusal, so the connection is simply closed.
    LoginObserver* observer = m_loginObserver;
    if (!observer) {
        Disconnect();
        return;
    }
    if (result == kAckServerMessage) {
        observer->OnServerMessage(this, text);
        // The callback may already have ended the session, so Live() is asked before
        // disconnecting.
        if (Live()) Disconnect();
        return;
    }
    if (result == kAckRedirect) {
        CTorvelString host;
        int port = 0;
        // A redirect to an unreadable address ends the connection. With a readable one the host
        // object is asked to log in again there, and this handler leaves the present connection as
        // it is. Other negative results, such as the starting -2, skip this branch and are
        // reported as a failed login with the error text.
        if (!CQuorServerAddress::Parse(text, &host, &port)) {
            Disconnect();
            return;
        }
        if (m_host) m_host->ScheduleRelogin(host, port);
        return;
    }
    observer->OnLoginFailed(this, error);
    if (Live()) Disconnect();
}

void CQuorNetworkSession::OnLoginReply(const char* message, int size)
{
    // The timer is set before the early returns, so this also happens for a reply that no observer
    // is waiting for.
    m_loginTimer = -1.0f;
    LoginObserver* observer = m_loginObserver;
    if (!observer || !m_host) return;
    m_loginObserver = nullptr;
    // The start value is negative, so a reply whose player id cannot be read takes the failure
    // path below and never counts as a login.
    int playerId = -1;
    CTorvelString token, text2, name, text5;
    int value4 = 0;
    CASN1LoginReply decoder(&playerId, &token, &text2, &name, &value4, &text5);
    AcceptPartial(decoder.Decode(message, size));
    m_ownPlayerId = playerId;
    m_token = token;
    if (playerId < 0) {
        CTorvelString reason;
        // A negative player id is an error code. For -1 and -8 the token field holds the server's
        // own explanation and is shown as it is; the other codes choose a text in the user's
        // language. A code without a case, such as -5, gets the general login failure text.
        switch (playerId) {
        case -8:
        case -1: reason = token; break;
        case -7: reason = m_host->GetLanguageText(kTextBanned); break;
        case -4: reason = m_host->GetLanguageText(kTextNameTaken); break;
        case -3:
        case -2: reason = m_host->GetLanguageText(kTextBadAccount); break;
        default: reason = m_host->GetLanguageText(kTextLoginFailed); break;
        }
        observer->OnLoginFailed(this, reason);
        return;
    }
    // The languages are requested first, then the state changes, then the observer is told, so
    // OnLoggedIn already sees LOBBY_LOGGED_IN. Each of these steps can end the session, hence the
    // Live() test after each one before the next request goes out.
    RequestLanguageList();
    if (!Live()) return;
    SetState(LOBBY_LOGGED_IN);
    if (!Live()) return;
    observer->OnLoggedIn(this, playerId, name, token, text2, text5, value4);
    if (!Live()) return;
    RequestThemePack();
}

void CQuorNetworkSession::OnPlayerListReply(const char* message, int size)
{
    int total = -1, first = -1, kind = 0;
    CQuorPlayerListItemArray players;
    CQuorGroupListItemArray groups;
    CASN1PlayerList decoder(&total, &first, &kind, &players, &groups);
    AcceptPartial(decoder.Decode(message, size));
    // Kind and first position together identify the request this reply answers. A reply that
    // matches no pending request is dropped before any callback or image request is made.
    int64_t key = MakeRequestKey(kind, first);
    int index = m_pendingRequests.Find(key);
    if (index < 0) return;
    CQuorRequestEntry entry = m_pendingRequests.GetAt(index).value;
    // A negative first position marks a reply about groups and not about a page of players. The
    // callback is made even when no group came, with a null list, so the requester learns that the
    // answer is there.
    if (first < 0 && entry.callback)
        entry.callback(entry.userData, kind, first, total, groups.Count() > 0 ? &groups : nullptr,
                       nullptr, nullptr, 0);
    CTorvelIntArray ids;
    for (int j = 0; j < players.Count() && Live(); ++j) {
        // Each player is passed on with its position in the full list, not in this page: with
        // first = 20, the entry at j = 3 is reported as 23. The item pointer leads into the local
        // array and is valid during the callback.
        const CQuorPlayerListItem& item = players.At(j);
        ids.SetAt(ids.Count(), item.id);
        if (entry.callback)
            entry.callback(entry.userData, kind, WrapAdd(first, j), total, nullptr, &item, nullptr,
                           0);
        int64_t imageKey = item.id;
        // The requester's entry is stored under the player's id so OnPlayerImage can deliver the
        // picture to the same callback. An entry already waiting for that player is kept, so the
        // earlier requester is not displaced.
        if (Live() && !m_imageRequests.Contains(imageKey)) m_imageRequests.Get(imageKey) = entry;
    }
    if (!Live()) return;
    if (first >= 0) {
        // The first matching mask wins. A kind of 0x60 has a bit of 0xC0 set and gives mode 4
        // although the friends bit is set too; 0x120 gives 32; 0x20 alone gives mode 1 with flag
        // 0. A kind with none of these bits keeps mode 2 and flag 1.
        int mode = 2, flag = 1;
        if (kind & kKindRanked) {
            mode = 4;
        } else if (kind & kKindFollowed) {
            mode = 32;
        } else if (kind & kKindFriends) {
            mode = 1;
            flag = 0;
        }
        RequestTournamentScores(ids, mode, flag);
        if (!Live()) return;
    }
    m_pendingRequests.Remove(key);
}

void CQuorNetworkSession::OnPlayerImage(const char* message, int size)
{
    int playerId = -1, unread = 0;
    CBlock image;
    CASN1Image decoder(&playerId, &unread, &image.bytes, &image.length);
    AcceptPartial(decoder.Decode(message, size));
    // A message without image bytes still ends the single image request, with a null surface, so
    // it does not stay open. The handler then goes on, because the same picture may also be
    // awaited by a player list entry or a challenge.
    if (m_imageRequest && m_host) {
        CTorvelSurface* surface =
            image.Size() > 0 ? m_host->LoadImageFromMemory(image.bytes, image.Size()) : nullptr;
        StopImageRequest(surface);
        if (!Live()) return;
    }
    int index = m_imageRequests.Find(playerId);
    if (index >= 0) {
        // The entry is copied and removed before the callback runs, so the callback can ask for
        // the same player's image again without that new entry being deleted. It is also called
        // when no image came, with size 0.
        CQuorRequestEntry entry = m_imageRequests.GetAt(index).value;
        m_imageRequests.Remove(playerId);
        if (entry.callback)
            entry.callback(entry.userData, 0, playerId, 0, nullptr, nullptr, image.bytes,
                           image.Size());
        return;
    }
    // The test for a non-negative challenger matters because -1 means both that no challenger is
    // awaited and that the player id could not be read; without it the two would match. Clearing
    // the member first means the picture is reported once per challenge.
    if (m_lastChallenger >= 0 && playerId == m_lastChallenger) {
        m_lastChallenger = -1;
        ForEach(m_lobbyObservers, [&](LobbyObserver* o) {
            o->OnChallengerImage(this, playerId, image.bytes, image.Size());
        });
    }
}

void CQuorNetworkSession::OnChallenge(const char* message, int size)
{
    int64_t value = 0;
    int challengerId = 0, rank = -1, score = -1;
    CTorvelString name, text;
    CASN1ChallengeReceived decoder(&value, &challengerId, &name, &text, &rank, &score);
    AcceptPartial(decoder.Decode(message, size));
    // A challenge counts as welcome when no other one is pending and no game connection is up.
    // Otherwise it is answered with 0 right here and the observers never hear of it.
    bool free = !m_challengePending && !(m_gameEngine && m_gameEngine->IsConnected(false));
    if (!free) {
        AnswerChallenge(challengerId, 0, CTorvelString());
        return;
    }
    ForEach(m_lobbyObservers, [&](LobbyObserver* o) {
        o->OnChallengeReceived(this, challengerId, name, text, rank, score);
    });
    if (!Live()) return;
    CTorvelIntArray ids;
    ids.SetAt(0, challengerId);
    RequestTournamentScores(ids, kChallengerScoreMode, 1);
    // Set last, and only if the session outlived the observers and the score request. From here on
    // OnPlayerImage reports this player's picture as the challenger's.
    if (Live()) m_lastChallenger = challengerId;
}

void CQuorNetworkSession::JoinGameServer(int64_t roomId, const CQuorLobbyPlayerItemArray& players,
                                         const CTorvelString& address, int serverFlag)
{
    RebuildLobby(players);
    CTorvelString host;
    int port = 0;
    m_roomId = roomId;
    // Bytes left over from an earlier game connection would be read as the start of the first
    // message of the new one, so the record is emptied before connecting.
    m_gameRecord.Reset();
    // An address that is not a plain host and port connects nowhere; the observers hear of
    // the failed room as of a closed game connection.
    if (!m_gameEngine || !CQuorServerAddress::Parse(address, &host, &port) ||
        m_gameEngine->Connect(host, port) != TE_OK) {
        // The condition above runs from left to right, so host and port are filled by Parse before
        // Connect uses them. On failure the new players and room id stay in place, while the
        // server flag and the pending challenge keep their earlier values.
        if (Live()) NotifyGameStatus(0);
        return;
    }
    // Kept until the room message arrives on the game connection, where it is handed to
    // OnMatchStarted. Clearing the pending challenge is fine at this point because OnChallenge
    // refuses new ones while the game engine is connected.
    m_gameServerFlag = serverFlag;
    m_challengePending = 0;
}

void CQuorNetworkSession::OnAvailableLanguages(const char* message, int size)
{
    if (!m_host) return;
    CQuorLanguageInfoArray languages;
    CASN1AvailableLanguagesList decoder(&languages);
    AcceptPartial(decoder.Decode(message, size));
    for (int i = 0; i < languages.Count() && Live(); ++i) {
        const CQuorLanguageInfo& info = languages.At(i);
        // Names from the server become file names: only plain ones are taken.
        if (!CQuorPackFile::IsSafeName(info.code) || !CQuorPackFile::IsSafeName(info.pack))
            continue;
        int game = IsGamePackage(info.pack) ? 1 : 0;
        if (game && !m_host->HasGameLanguage()) continue;
        if (m_host->NeedsLanguagePack(game, info.code, info.md5) != 1) continue;
        // The digest is stored before the request is sent, since OnLanguagePack accepts a pack
        // only if it finds its key here and then checks the file against this value.
        m_languageRequests.Get(PackKey(info.pack, info.code)) = info.md5;
        RequestLanguagePack(info.code, info.pack);
    }
}

void CQuorNetworkSession::OnLanguagePack(const char* message, int size)
{
    CTorvelString code, package, text;
    int value = 0;
    CBlock file;
    CASN1LanguagePack decoder(&code, &package, &text, &value, &file.bytes, &file.length);
    AcceptPartial(decoder.Decode(message, size));
    if (!m_host || !CQuorPackFile::IsSafeName(code) || !CQuorPackFile::IsSafeName(package)) return;
    int game = IsGamePackage(package) ? 1 : 0;
    if (game && !m_host->HasGameLanguage()) return;
    // Only a pack this session asked for, with the digest the list announced.
    CTorvelString key = PackKey(package, code);
    int index = m_languageRequests.Find(key);
    if (index < 0) return;
    CTorvelString digest = m_languageRequests.GetAt(index).value;
    // Removing the key before writing means one request admits one file. A second copy, or another
    // try after a failed write, is ignored until a language list leads to a new request.
    m_languageRequests.Remove(key);
    // The file is the language object's own: a package named like another channel's file
    // (a theme's, a data pack's) must not replace it.
    CTorvelString base = m_host->GetLanguageBaseName(game);
    if (!CQuorPackFile::IsSafeName(base)) return;
    CTorvelString fileName;
    // The file name is built from the host's base name and not from the package name the server
    // sent. A base name "app" with code "de" gives "app_de.tvp".
    fileName.Format(L"%s_%s.tvp", base, code);
    if (CQuorPackFile::WriteVerified(m_host->GetSettingsPath(), fileName, file.bytes, file.Size(),
                                     digest, CTorvelString()) != TE_OK)
        return;
    // The host is told after the file has been written successfully, so it never looks for a pack
    // that was refused. A pack it already lists has its header read again; a new one is added.
    if (m_host->HasLanguagePack(game, code))
        m_host->ReloadLanguagePackHeader(game, code);
    else
        m_host->AddLanguagePack(game, code);
    // When the pack is for the language in use, the language is set again so that the new texts
    // take effect. The codes are compared without regard to case, as in PackKey.
    if (Live() && code.CompareNoCase(m_host->GetLanguageCode()) == 0) m_host->ChangeLanguage(code);
}

void CQuorNetworkSession::OnThemePack(const char* message, int size)
{
    CTorvelString name, text;
    CBlock file;
    CASN1ThemePack decoder(&name, &text, &file.bytes, &file.length);
    AcceptPartial(decoder.Decode(message, size));
    if (!m_host || !m_themeRequested || !CQuorPackFile::IsSafeName(name)) return;
    // Cleared before writing, so one theme request admits one file even if the write then fails. A
    // reply with an unusable name returns above and leaves the request open.
    m_themeRequested = 0;
    CTorvelString fileName, entry;
    // For the name "dark" the file is "quortheme_dark.tvp" and the entry is "theme_dark.xml".
    // Where a language pack passes an announced digest to WriteVerified, a theme passes this entry
    // name, and the theme is switched only after the write reports TE_OK.
    fileName.Format(L"quortheme_%s.tvp", name);
    entry.Format(L"theme_%s.xml", name);
    if (CQuorPackFile::WriteVerified(m_host->GetSettingsPath(), fileName, file.bytes, file.Size(),
                                     CTorvelString(), entry) == TE_OK)
        m_host->SetTheme(name);
}
