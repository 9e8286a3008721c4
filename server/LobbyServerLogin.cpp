// The lobby's own accounts: a name-only login is answered with the account's fixed
// challenge text, and a login is accepted only with the MD5 of the password followed by that
// text, checked here; a player name is checked and an account registered with the response
// the client made from the name check's text.
#include "server/LobbyNames.h"
#include "platform/network/QuorMessageTags.h"
#include "server/LobbyMessage.h"
#include "server/LobbyServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "engine/runtime/TorvelTypes.h"

namespace {

// The registration's answers.
enum : int {
    kRegistered = 0,
    kNameTaken = -1,
    kEmailInUse = -2,
    kEmailRefused = -3,
    kNotOwnAccount = -4,
    // Codes the client shows with its general text.
    kStorageFailed = -5,
    kNameRefused = -6,
};
const int kLoginRefusedBadAccount = -2;
const int kLoginFailed = -5;

using Enc = CLobbyMessage;

// The address a client connects from, the key its login tries are counted under.
std::string PeerAddress(int fd)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    char text[INET_ADDRSTRLEN] = "?";
    if (fd >= 0 && getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0)
        inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return text;
}
} // namespace

bool CLobbyServer::NeedsLogin(int tag)
{
    switch (tag) {
    case QUOR_MSG_GET_ACHIEVEMENT_LIST:
    case QUOR_MSG_GET_TOURNAMENT_SCORES:
    case QUOR_MSG_CHAT_AVATARS_REQUEST:
    case QUOR_MSG_PLAYER_LIST_REQUEST:
    case QUOR_MSG_FOLLOW:
    case QUOR_MSG_CHALLENGE_REQUEST:
    case QUOR_MSG_CHALLENGE_ANSWER:
    case QUOR_MSG_PLAYER_QUERY:
    case QUOR_MSG_BLOCK_USER:
    case QUOR_MSG_GET_SHOP_GROUPS:
    case QUOR_MSG_SELECT_ITEM:
    case QUOR_MSG_SET_ITEM_STATE:
    case QUOR_MSG_CONFIRM_BUY_ITEM:
    case QUOR_MSG_GET_GIFT_PLAYERS:
    case QUOR_MSG_CONFIRM_BUY_PLAYER_ITEMS: return true;
    default: return false;
    }
}

std::string CLobbyServer::ElementText(const Elements& e, int n)
{
    auto it = e.find(n);
    return it == e.end() ? std::string() : it->second.content;
}

int64_t CLobbyServer::ElementInt(const Elements& e, int n, int64_t otherwise)
{
    const std::string octets = ElementText(e, n);
    if (octets.empty() || octets.size() > 8) return otherwise;
    int64_t v = static_cast<signed char>(octets[0]);
    for (size_t i = 1; i < octets.size(); ++i) v = (v << 8) | static_cast<unsigned char>(octets[i]);
    return v;
}

void CLobbyServer::AddAccount(const std::string& name, const std::string& password, int id,
                              const std::string& token)
{
    const std::string salt = "salt-" + std::to_string(id);
    if (m_store.AddAccount(name, salt, Md5Hex(password + salt), "", token, shop.coins, &id) !=
        TE_OK)
        Log("account " + name + " not added: " + m_store.LastError());
}

bool CLobbyServer::AcceptsResponse(const std::string& name, const std::string& response)
{
    return m_store.CheckResponse(name, response) == TE_OK;
}

bool CLobbyServer::HasAccount(const std::string& name)
{
    CLobbyStore::Player player;
    return m_store.FindAccount(name, &player) == TE_OK;
}

void CLobbyServer::NameLogin(Client& client, const Elements& e)
{
    CLobbyStore::Player account;
    // An unknown name gets a challenge too, so that only the login itself is refused; the
    // challenge is the account's fixed text because the client keeps the response it
    // makes from it for its automatic logins.
    const std::string text = m_store.FindAccount(ElementText(e, 0), &account) == TE_OK
                                 ? account.salt
                                 : "c" + std::to_string(++m_challengeCounter) + "x";
    Send(client, Enc().Str(0, text).Message(QUOR_MSG_LOGIN_CHALLENGE));
}

void CLobbyServer::GuestLogin(Client& client)
{
    int id = 0;
    if (m_store.AddGuest(shop.coins, &id) != TE_OK) {
        Send(client, Enc()
                         .Int(0, kLoginFailed)
                         .Str(1, "server storage failed")
                         .Message(QUOR_MSG_LOGIN_REPLY));
        Log("guest login failed: " + m_store.LastError());
        return;
    }
    CLobbyStore::Player guest;
    client.playerId = id;
    client.name =
        m_store.FindPlayer(id, &guest) == TE_OK ? guest.name : "Guest" + std::to_string(id);
    Send(client, Enc()
                     .Int(0, client.playerId)
                     .Str(1, "g" + std::to_string(id))
                     .Str(3, client.name)
                     .Message(QUOR_MSG_LOGIN_REPLY));
    Log("guest " + client.name + " logged in");
    TellWaitingPlayers();
}

void CLobbyServer::AccountLogin(Client& client, const std::string& user,
                                const std::string& response)
{
    CLobbyStore::Player account;
    const std::string address = PeerAddress(client.fd);
    // A try within its wait is refused unchecked, as a wrong password is, so that a guesser
    // learns nothing from it; nothing waits here.
    const std::string who = CLobbyNames::ForLog(user);
    const bool allowed = m_loginThrottle.Allowed(address, who);
    if (!allowed || m_store.CheckResponse(user, response) != TE_OK ||
        m_store.FindAccount(user, &account) != TE_OK) {
        Send(client, Enc()
                         .Int(0, kLoginRefusedBadAccount)
                         .Str(1, "wrong name or password")
                         .Message(QUOR_MSG_LOGIN_REPLY));
        if (allowed) {
            const std::string line = m_loginThrottle.Missed(address, who);
            if (!line.empty()) Log(line);
        }
        return;
    }
    m_loginThrottle.Succeeded(who);
    client.playerId = account.id;
    client.name = user;
    Send(client, Enc()
                     .Int(0, client.playerId)
                     .Str(1, account.token)
                     .Str(3, user)
                     .Message(QUOR_MSG_LOGIN_REPLY));
    Log(who + " logged in");
    TellWaitingPlayers();
}

void CLobbyServer::ConfirmUserName(Client& client, const Elements& e)
{
    const std::string name = ElementText(e, 0);
    const std::string refusal = CLobbyNames::Refusal(name);
    const int code = !refusal.empty() ? kNameRefused : m_store.NameInUse(name) ? kNameTaken : 0;
    if (code != 0) {
        client.registerName.clear();
        Send(client, Enc().Int(0, code).Str(1, "").Message(QUOR_MSG_CONFIRM_USER_NAME_ACK));
        Log("name " + CLobbyNames::ForLog(name) +
            " refused: " + (refusal.empty() ? "taken" : refusal));
        return;
    }
    client.registerName = name;
    client.registerSalt = "s" + m_store.RandomText();
    Send(client, Enc()
                     .Int(0, kRegistered)
                     .Str(1, client.registerSalt)
                     .Message(QUOR_MSG_CONFIRM_USER_NAME_ACK));
}

void CLobbyServer::ConfirmEmail(Client& client, const Elements& e)
{
    const std::string name = ElementText(e, 0);
    const std::string email = ElementText(e, 1);
    const std::string response = ElementText(e, 2);
    int code = kRegistered;
    if (ElementInt(e, 3, -1) != 0)
        code = kNotOwnAccount;
    else if (!CLobbyNames::Refusal(name).empty())
        code = kNameRefused;
    else if (name != client.registerName || m_store.NameInUse(name))
        code = kNameTaken;
    else if (email.find('@') == std::string::npos || response.empty())
        code = kEmailRefused;
    else if (m_store.EmailInUse(email))
        code = kEmailInUse;
    if (code != kRegistered) {
        Send(client, Enc().Int(0, code).Str(1, "").Message(QUOR_MSG_CONFIRM_EMAIL_ACK));
        Log("registration of " + CLobbyNames::ForLog(name) + " refused");
        return;
    }
    // The password itself never reaches the server; only the response made from it, of
    // which the store keeps a digest.
    int id = 0;
    const int status =
        m_store.AddAccount(name, client.registerSalt, response, email, "", shop.coins, &id);
    if (status != TE_OK) {
        // Only a name taken meanwhile is the player's to mend; anything else is the server's.
        const bool taken = status == TE_ERR_ARGUMENT;
        Send(client, Enc()
                         .Int(0, taken ? kNameTaken : kStorageFailed)
                         .Str(1, "")
                         .Message(QUOR_MSG_CONFIRM_EMAIL_ACK));
        Log("registration of " + CLobbyNames::ForLog(name) +
            " failed: " + (taken ? "name taken" : m_store.LastError()));
        return;
    }
    client.registerName.clear();
    Send(client, Enc().Int(0, kRegistered).Str(1, name).Message(QUOR_MSG_CONFIRM_EMAIL_ACK));
    Log(CLobbyNames::ForLog(name) + " registered");
}
