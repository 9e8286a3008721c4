/*
 * Answers what clients send, one whole message at a time. Handle reads the tag and elements,
 * records the message if asked, and passes it to HandleGame or, with the client's language in
 * force, to HandleLobby. There a switch on the tag answers at once or calls a handler. A playerId
 * below 0 means the client is not logged in, which bars the tags NeedsLogin names. Challenges live
 * in m_challenges and m_challengesBy between request and answer, and an accepted one opens a room.
 * The setters near the top only store what later answers use.
 */
#include "server/LobbyServer.h"
#include "platform/network/QuorMessageTags.h"
#include "server/LobbyDigest.h"
#include "server/LobbyMessageReader.h"
#include "server/LobbyFields.h"
#include "server/LobbyMessage.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <iterator>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/runtime/TorvelString.h"
#include "engine/runtime/TorvelTypes.h"

namespace {

// Player states that start the owned-items chains.
const int kStateInRoom = 1025;
const int kStateOwnItems = 513;
const int kStateShop = 0;
const int kStateMyItems = 1;
// Element 0 of a challenge answer. Only 1 opens a room; a challenger's withdrawal goes out as 0.
const int kAnswerAccept = 1;
const int kAnswerDecline = 0;

using Enc = CLobbyMessage;
using LobbyFields::IntOf;
using LobbyFields::IntsOf;
using LobbyFields::StrOf;

std::string Record(const Enc& fields) { return CLobbyMessage::Record(fields); }

} // namespace

// A store is opened at once, so one is in place before OpenStore is called. A constructor returns
// no status, so a failure is left in m_error.
CLobbyServer::CLobbyServer()
{
    if (m_store.Open("") != TE_OK) m_error = m_store.LastError();
}

// The shift strips the low kRoomMatchBits bits from the last kept result's number and leaves the
// room. If that room is 7, numbering goes on at 8, unless m_nextRoom is already higher: the max
// keeps it from going back and giving a number twice.
int CLobbyServer::OpenStore(const std::string& path)
{
    const int status = m_store.Open(path);
    if (status != TE_OK) m_error = m_store.LastError();
    // Rooms go on numbering after the last one whose results were kept.
    m_nextRoom = std::max<int64_t>(m_nextRoom, (m_store.LastResultRoom() >> kRoomMatchBits) + 1);
    return status;
}

CLobbyServer::~CLobbyServer() { Stop(); }

void CLobbyServer::Log(const std::string& line)
{
    // The callback may be unset; the line is then dropped.
    if (log) log(line);
}

// What text and code mean depends on the reply: the message to show, the address to go to or the
// reason for refusing. The code is used only by CONNECT_REFUSE.
void CLobbyServer::SetConnectReply(ConnectReply reply, const std::string& text, int code)
{
    m_connectReply = reply;
    m_connectText = text;
    m_connectCode = code;
}

// Only an id below 0 refuses logins; setting 0 or more lets them through again.
void CLobbyServer::SetLoginRefusal(int id, const std::string& text)
{
    m_refusalId = id;
    m_refusalText = text;
}

// Entries are not checked for duplicates: the same code and package added twice is listed twice
// and answered with two packs.
void CLobbyServer::AddLanguage(const std::string& code, const std::string& package,
                               const std::string& pack)
{
    m_languages.push_back({code, package, pack});
}

void CLobbyServer::SetTheme(const std::string& name, const std::string& pack)
{
    m_themeName = name;
    m_themePack = pack;
}

void CLobbyServer::SetChunking(Chunking chunking, int split)
{
    m_chunking = chunking;
    // Kept at 1 or more, so 0 or -5 is stored as 1.
    m_split = split > 0 ? split : 1;
}

// Counts only messages that came while m_recording was set, those of game clients included.
int CLobbyServer::Received(int tag) const
{
    int n = 0;
    for (int t : m_receivedTags) n += t == tag;
    return n;
}

int CLobbyServer::LobbyClients() const
{
    int n = 0;
    // Entries with fd below 0 have no connection and are passed over. Clients not yet logged in
    // are counted.
    for (const Client& c : m_clients) n += c.fd >= 0 && !c.game;
    return n;
}

int CLobbyServer::GameClients() const
{
    int n = 0;
    for (const Client& c : m_clients) n += c.fd >= 0 && c.game;
    return n;
}

std::string CLobbyServer::Md5Hex(const std::string& bytes) { return CLobbyDigest::Md5Hex(bytes); }

// Lays out a header, a table of names with offsets, then the data, with numbers lowest byte first.
// Offsets count from the start of the pack. For "a" with 3 bytes and "bc" with 5, the table ends
// at 8 + 7 + 8 = 23, so the entries start at 23 and at 23 + 8 + 3 = 34.
std::string CLobbyServer::MakePack(const std::vector<std::pair<std::string, std::string>>& entries)
{
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string head = "TVP2";
    u32(head, static_cast<uint32_t>(entries.size()));
    size_t tableSize = 8;
    // Added up in a pass of its own, because the first offset already needs the size of the whole
    // table. Each row takes 2 bytes of name length, the name and 4 bytes of offset.
    for (const auto& e : entries) tableSize += 2 + e.first.size() + 4;
    std::string data;
    for (const auto& e : entries) {
        // The name's length has 16 bits, so a name must stay below 65536 bytes.
        head.push_back(static_cast<char>(e.first.size() & 0xFF));
        head.push_back(static_cast<char>((e.first.size() >> 8) & 0xFF));
        head += e.first;
        // Taken before this entry's own 8-byte header is appended to data; the offset points at
        // that header, not at the content behind it.
        u32(head, static_cast<uint32_t>(tableSize + data.size()));
        u32(data, 0);
        u32(data, static_cast<uint32_t>(e.second.size()));
        data += e.second;
    }
    return head + data;
}

std::string CLobbyServer::PlayerName(int playerId)
{
    // Null when no lobby client has this id, which gives an empty name.
    Client* c = LobbyClient(playerId);
    return c ? c->name : std::string();
}

void CLobbyServer::Handle(Client& client, const std::string& message)
{
    const int tag = CLobbyMessageReader::Tag(message);
    if (m_recording) {
        // Both lists grow together, so that index i means the same message in each; ReceivedOf
        // relies on it.
        m_receivedTags.push_back(tag);
        m_receivedMessages.push_back(message);
    }
    const Elements e = CLobbyMessageReader::ElementsOf(message);
    if (client.game) {
        HandleGame(client, tag, e, message);
        return;
    }
    // The client's texts in its language; the file's own put back afterwards for the next
    // client, so that a change of language comes into force with the next message.
    UseLanguage(client.language);
    HandleLobby(client, tag, e, message);
    UseLanguage(std::string());
}

void CLobbyServer::HandleLobby(Client& client, int tag, const Elements& elements,
                               const std::string& message)
{
    // Lists, purchases and challenges are a player's: nothing is told before a login.
    if (client.playerId < 0 && NeedsLogin(tag)) return;
    // IntOf and StrOf read plain contents by number, so the constructed flag is left out here.
    // Handlers that take the elements whole get the original map.
    std::map<int, std::string> e;
    for (auto& [n, el] : elements) e[n] = el.content;
    switch (tag) {
    case QUOR_MSG_CONNECT:
        // The client names its language among its details: "...;lang_code:de".
        for (const auto& [n, text] : e) {
            const size_t at = text.find("lang_code:");
            if (at == std::string::npos) continue;
            // The label is 10 characters long. In "x;lang_code:de;y" it starts at 2, the code at
            // 12 and the next semicolon is at 14, so 14 - 2 - 10 = 2 characters are taken. With no
            // semicolon the count is huge and substr takes the rest. A code that is not a plain
            // name leaves the language as it was.
            const std::string code = text.substr(at + 10, text.find(';', at) - at - 10);
            if (CLobbyCatalogue::IsPlainName(code)) client.language = code;
        }
        // Element 1 tells the outcome: 0 accepts, -1 carries a server message, -3 redirects, and a
        // refusal has the code that was set. The text travels in element 2, but in element 0 for a
        // refusal.
        switch (m_connectReply) {
        case CONNECT_ACCEPT:
            Send(client,
                 Enc().Str(0, "").Int(1, 0).Int(3, kAcceptRelease).Message(QUOR_MSG_CONNECT_ACK));
            break;
        case CONNECT_SERVER_MESSAGE:
            Send(client,
                 Enc().Str(0, "").Int(1, -1).Str(2, m_connectText).Message(QUOR_MSG_CONNECT_ACK));
            break;
        case CONNECT_REDIRECT:
            // With no text set, the client is sent to m_redirectPort on its own machine.
            Send(client,
                 Enc()
                     .Str(0, "")
                     .Int(1, -3)
                     .Str(2, m_connectText.empty() ? "127.0.0.1:" + std::to_string(m_redirectPort)
                                                   : m_connectText)
                     .Message(QUOR_MSG_CONNECT_ACK));
            break;
        case CONNECT_REFUSE:
            Send(client,
                 Enc().Str(0, m_connectText).Int(1, m_connectCode).Message(QUOR_MSG_CONNECT_ACK));
            break;
        }
        return;
    case QUOR_MSG_LOGIN: Login(client, elements); return;
    case QUOR_MSG_NAME_LOGIN: NameLogin(client, elements); return;
    case QUOR_MSG_CONFIRM_USER_NAME: ConfirmUserName(client, elements); return;
    case QUOR_MSG_CONFIRM_EMAIL: ConfirmEmail(client, elements); return;
    case QUOR_MSG_GET_KEY_VALUE:
        // Any other key gets no answer.
        if (StrOf(e, 0) == "guestLogin")
            Send(client, Enc().Str(0, "guestLogin").Str(1, "1").Message(QUOR_MSG_KEY_VALUE));
        return;
    case QUOR_MSG_KEEP_ALIVE:
        // Only a negative value asks for an answer. The answer carries 0, which asks for none, so
        // two ends cannot go on replying to each other. A missing element reads as 0 and is not
        // answered.
        if (IntOf(e, 0, 0) < 0) Send(client, Enc().Int(0, 0).Message(QUOR_MSG_KEEP_ALIVE));
        return;
    case QUOR_MSG_PLAYER_LIST_REQUEST: SendPlayerList(client, e); return;
    case QUOR_MSG_FOLLOW: ChangeFollow(client, e); return;
    case QUOR_MSG_BLOCK_USER: ChangeBlock(client, e); return;
    case QUOR_MSG_GET_LANGUAGES: {
        // The records are joined into one list. Each carries the digest of its pack, not the pack,
        // which has to be asked for by code and package.
        std::string items;
        for (const Language& l : m_languages)
            items +=
                Record(Enc().Str(0, l.code).Str(1, l.package).Str(2, Md5Hex(l.pack)).Int(3, 0));
        Send(client, Enc().List(0, items).Message(QUOR_MSG_LANGUAGES));
        return;
    }
    case QUOR_MSG_GET_LANGUAGE_PACK:
        for (const Language& l : m_languages)
            if (l.code == StrOf(e, 0) && l.package == StrOf(e, 1)) {
                // An override, when set, goes out in place of the pack of whichever language was
                // asked for.
                const std::string& pack = m_languageOverride.empty() ? l.pack : m_languageOverride;
                Send(client, Enc()
                                 .Str(0, l.code)
                                 .Str(1, l.package)
                                 .Str(2, "")
                                 .Int(3, 0)
                                 .Str(4, pack)
                                 .Message(QUOR_MSG_LANGUAGE_PACK));
            }
        return;
    case QUOR_MSG_CHANGE_LANGUAGE: OnChangeLanguage(client, elements); return;
    case QUOR_MSG_GET_THEME_PACK:
        // The client sends the digest of the theme it has. An equal one means it is up to date,
        // and it gets no answer, just as when no theme is set.
        if (!m_themeName.empty() && StrOf(e, 0) != Md5Hex(m_themePack))
            Send(client, Enc()
                             .Str(0, m_themeName)
                             .Str(1, "")
                             .Str(2, m_themePack)
                             .Message(QUOR_MSG_THEME_PACK));
        return;
    case QUOR_MSG_CHALLENGE: MatchRequest(client, e); return;
    case QUOR_MSG_CANCEL_CHALLENGE: SetMatchWanted(client, false); return;
    case QUOR_MSG_CHAT_AVATARS_REQUEST: AnswerChatAvatars(client); return;
    case QUOR_MSG_CHALLENGE_REQUEST: {
        auto list = elements.find(1);
        std::vector<int> ids =
            list == elements.end() ? std::vector<int>() : IntsOf(list->second.content);
        // Each id stands alone: one who is absent or has blocked the challenger is skipped and the
        // rest are still asked. The challenger is sent nothing about it here.
        for (int id : ids) {
            Client* target = LobbyClient(id);
            if (!target) {
                Log("challenge of " + std::to_string(client.playerId) + " to nobody");
                continue;
            }
            // The one who blocked the challenger never hears of it.
            if (m_store.Blocks(id, client.playerId)) {
                Log("challenge of " + std::to_string(client.playerId) + " to " +
                    std::to_string(id) + " not passed on: blocked");
                continue;
            }
            AddChallenge(id, client.playerId);
            Log("challenge of " + std::to_string(client.playerId) + " to " + std::to_string(id));
            Send(*target, Enc()
                              .Int(0, 0)
                              .Int(1, client.playerId)
                              .Str(2, client.name)
                              .Str(3, "")
                              .Int(4, 1)
                              .Int(5, 100)
                              .Message(QUOR_MSG_CHALLENGE_RECEIVED));
        }
        return;
    }
    case QUOR_MSG_CHALLENGE_ANSWER: {
        // Element 3 names the challenger, so a player who finds its own id there is withdrawing
        // and not answering. The fallback -1 is no logged-in player's id.
        int challenger = static_cast<int>(IntOf(e, 3, -1));
        if (challenger == client.playerId) {
            // The challenger withdraws: each challenged player hears it, so a toast does not
            // stay up offering an answer to nobody.
            auto own = m_challengesBy.find(challenger);
            // A copy, so the loop does not depend on what DropChallenge does to the set while it
            // runs.
            const std::set<int> targets =
                own == m_challengesBy.end() ? std::set<int>() : own->second;
            for (int challenged : targets) {
                if (Client* target = LobbyClient(challenged))
                    Send(*target, Enc()
                                      .Int(0, kAnswerDecline)
                                      .Int(1, IntOf(e, 1))
                                      .Int(2, challenger)
                                      .Int(3, challenger)
                                      .Str(4, client.name)
                                      .Str(5, "")
                                      .Str(6, "")
                                      .Message(QUOR_MSG_CHALLENGE_ANSWER));
                // Outside the test for a connected target, so the challenge of a player who has
                // left goes too.
                DropChallenge(challenged);
            }
            return;
        }
        // m_challenges holds the challenger under the challenged player's id. If 7 challenged 9,
        // entry 9 is 7, and an answer from 9 must name 7. Without this check a player could open a
        // room with someone who never challenged it.
        auto it = m_challenges.find(client.playerId);
        if (it == m_challenges.end() || it->second != challenger) {
            Log("answer of " + std::to_string(client.playerId) + " to no challenge of " +
                std::to_string(challenger));
            return;
        }
        // Dropped before the challenger is looked up, so the entry goes even when that player has
        // left and nobody can be told.
        DropChallenge(client.playerId);
        Client* target = LobbyClient(challenger);
        if (!target) return;
        int answer = static_cast<int>(IntOf(e, 0, 0));
        Send(*target, Enc()
                          .Int(0, answer)
                          .Int(1, IntOf(e, 1))
                          .Int(2, client.playerId)
                          .Int(3, challenger)
                          .Str(4, client.name)
                          .Str(5, StrOf(e, 5))
                          .Str(6, StrOf(e, 5))
                          .Message(QUOR_MSG_CHALLENGE_ANSWER));
        // The answer goes out before the room opens. Any value other than 1 is only passed on.
        if (answer == kAnswerAccept) OpenRoom({challenger, client.playerId});
        return;
    }
    case QUOR_MSG_PLAYER_STATE: {
        // The state picks what is sent: 1025 the groups of 1024, 513 those of 512 with the data
        // file list and the advertisement, and 0 and 1 the groups of their own number. Other
        // states get nothing. A missing element reads as 0 and so counts as the shop.
        int64_t state = IntOf(e, 0, 0);
        if (state == kStateInRoom) {
            SendShopGroups(client, 1024);
        } else if (state == kStateOwnItems) {
            SendShopGroups(client, 512);
            Send(client, DataFileListMessage());
            SendAdvertisement(client);
        } else if (state == kStateShop || state == kStateMyItems) {
            SendShopGroups(client, static_cast<int>(state));
        }
        return;
    }
    case QUOR_MSG_GET_DATA_CHUNK:
        // A missing or oversized integer arrives as 0 in each of the three places.
        SendDataChunk(client, static_cast<int>(IntOf(e, 0)), static_cast<int>(IntOf(e, 1)),
                      static_cast<int>(IntOf(e, 2)));
        return;
    case QUOR_MSG_GET_SHOP_ITEMS:
        SendShopItems(client, static_cast<int>(IntOf(e, 0)), static_cast<int>(IntOf(e, 1)),
                      static_cast<int>(IntOf(e, 2)));
        return;
    case QUOR_MSG_GET_SHOP_GROUPS:
        // The shop's groups, and the coins the client's pages show from the same request.
        SendShopGroups(client, kStateShop);
        SendCoins(client);
        return;
    case QUOR_MSG_GET_SHOP_ITEM_IMAGE:
        // Element 0 is a list of 02 items: 02 01 05 02 01 07 asks for 5 and 7. Reading stops at
        // the first item that does not fit, and those before it are still used.
        SendShopIcons(client, IntsOf(StrOf(e, 0)), (int)IntOf(e, 1));
        return;
    case QUOR_MSG_SET_ITEM_STATE:
        SendBuyOptions(client, (int)IntOf(e, 0), (int)IntOf(e, 1));
        return;
    case QUOR_MSG_CONFIRM_BUY_ITEM:
        SendBuyResponse(client, (int)IntOf(e, 0), (int)IntOf(e, 1), IntsOf(StrOf(e, 2)));
        return;
    case QUOR_MSG_SELECT_ITEM: SendItemState(client, (int)IntOf(e, 0), (int)IntOf(e, 1)); return;
    // A missing player becomes -1, so that it is not taken for player 0.
    case QUOR_MSG_GET_GIFT_PLAYERS: SendGiftItems(client, (int)IntOf(e, 0, -1)); return;
    case QUOR_MSG_CONFIRM_BUY_PLAYER_ITEMS:
        SendGiftBuyResponse(client, (int)IntOf(e, 0, -1), IntsOf(StrOf(e, 2)));
        return;
    case QUOR_MSG_PLAYER_QUERY: SendMatchResults(client); return;
    case QUOR_MSG_GET_ACHIEVEMENT_LIST: SendAchievements(client); return;
    case QUOR_MSG_GET_TOURNAMENT_SCORES:
        SendTournamentScores(client, IntsOf(StrOf(e, 0)), (int)IntOf(e, 1));
        return;
    case QUOR_MSG_GET_IMAGE_AND_LINK: SendImageAndLink(client, StrOf(e, 0)); return;
    case QUOR_MSG_GET_DATA_FILE: Send(client, DataFileListMessage()); return;
    case QUOR_MSG_ITEM_LIST_DONE:
        // Only logged; the client gets no answer.
        Log("player " + std::to_string(client.playerId) + " has its own items");
        return;
    case QUOR_MSG_ADVERTISEMENT_DONE:
        Log("player " + std::to_string(client.playerId) + " closed the advertisement");
        return;
    case QUOR_MSG_LOGOUT:
        Log("player " + std::to_string(client.playerId) + " logged out");
        // Out of the lobby until it logs in again on this connection.
        ForgetChallenges(client.playerId);
        SetMatchWanted(client, false);
        // Cleared only after ForgetChallenges has been given the old id, and before
        // TellWaitingPlayers, so that call already finds this client logged out. The connection
        // stays open.
        client.playerId = -1;
        TellWaitingPlayers();
        return;
    // A tag with no case is ignored and the connection kept.
    default: (void)message; return;
    }
}

void CLobbyServer::Login(Client& client, const Elements& elements)
{
    std::map<int, std::string> e;
    for (auto& [n, el] : elements) e[n] = el.content;
    std::string user = StrOf(e, 0);
    std::string password = StrOf(e, 1);
    // Comes before the name is looked at, so a refusal in force turns away guests and accounts
    // alike.
    if (m_refusalId < 0) {
        Send(client, Enc().Int(0, m_refusalId).Str(1, m_refusalText).Message(QUOR_MSG_LOGIN_REPLY));
        return;
    }
    // A search from position 0 can only match at the start: "guest7" goes to GuestLogin, "myguest"
    // to AccountLogin. The case must match, and a guest's password is not looked at.
    if (user.rfind("guest", 0) == 0) return GuestLogin(client);
    AccountLogin(client, user, password);
}

// Flattens a whole message as HandleLobby does: contents by number, the last of a repeated number
// winning. A message that cannot be read gives an empty map.
std::map<int, std::string> CLobbyServer::FieldsOf(const std::string& message)
{
    std::map<int, std::string> out;
    for (const auto& [n, element] : CLobbyMessageReader::ElementsOf(message))
        out[n] = element.content;
    return out;
}

// Returns copies of the recorded messages with this tag, in the order they came.
std::vector<std::string> CLobbyServer::ReceivedOf(int tag) const
{
    std::vector<std::string> out;
    for (size_t i = 0; i < m_receivedTags.size(); ++i)
        if (m_receivedTags[i] == tag) out.push_back(m_receivedMessages[i]);
    return out;
}
