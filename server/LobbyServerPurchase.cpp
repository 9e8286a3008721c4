// Buying, refilling and giving items for coins, and switching own items on and off. The
// coins and items change in the store in one transaction each, so a refused purchase
// changes nothing. Tests may script an answer; a scripted one goes out as it is.
#include "server/LobbyMessage.h"
#include "platform/network/QuorMessageTags.h"
#include "server/LobbyServer.h"

#include <set>

#include "engine/runtime/TorvelTypes.h"

namespace {
// The low byte of a purchase's kind.
enum : int { kOpBuy = 0, kOpGift = 1, kOpRefill = 2 };
// A gift answer's code that makes the client offer the shop for more coins.
const int kCodeMoreCoins = -1;
// Items of this group type are worn one at a time.
const int kGroupOneAtATime = 2;
const int kNotifyPlain = 0;

// The refusals, in the language of the player who reads them.
using Words = CLobbyCatalogue;

using Enc = CLobbyMessage;

int Price(const CLobbyServer::ShopItem& item, int op)
{
    if (op == kOpGift) return item.giftPrice;
    if (op == kOpRefill && item.refillPrice > 0) return item.refillPrice;
    return item.price;
}

int Pieces(const CLobbyServer::ShopItem& item) { return item.amount > 0 ? item.amount : 1; }

// Whether a player holding this many can take the item's pieces without the count passing
// the largest the wire carries.
bool Fits(int held, const CLobbyServer::ShopItem& item)
{
    return held <= CLobbyStore::kMaxAmount - Pieces(item);
}
} // namespace

const CLobbyServer::ShopItem* CLobbyServer::FindShopItem(int id) const
{
    for (const ShopItem& item : shop.shop.items)
        if (item.id == id) return &item;
    return nullptr;
}

void CLobbyServer::Notify(Client& to, const std::string& text)
{
    Send(to, Enc().Int(0, kNotifyPlain).Str(1, text).Int(2, 0).Message(QUOR_MSG_NOTIFICATION));
}

void CLobbyServer::SendBuyOptions(Client& client, int itemId, int kind)
{
    const ShopItem* item = FindShopItem(itemId);
    std::string error = shop.buyOptionsError;
    std::vector<std::pair<int, std::string>> options = shop.buyOptions;
    if (error.empty() && options.empty()) {
        if (!item)
            error = Word(client, Words::kWordNoItem);
        else if ((kind & 0xFF) == kOpGift) {
            // A gift from the shop goes to players this player follows.
            for (int id : m_store.Following(client.playerId)) {
                CLobbyStore::Player p;
                if (m_store.FindPlayer(id, &p) == TE_OK) options.push_back({id, p.name});
            }
            if (options.empty()) error = Word(client, Words::kWordNoFriends);
            if (item->giftPrice <= 0) error = Word(client, Words::kWordNotGiftable);
        } else if ((kind & 0xFF) == kOpRefill && !m_store.Owns(client.playerId, itemId))
            error = Word(client, Words::kWordNotOwned);
        else
            options = item->options;
    }
    std::string records;
    for (const auto& [type, text] : options)
        records += Enc::Record(Enc().Int(0, type).Str(1, text).Str(2, ""));
    Send(client, Enc()
                     .Int(0, itemId)
                     .Int(1, kind)
                     .Str(2, error)
                     .List(3, records)
                     .Message(QUOR_MSG_BUY_ITEM_OPTIONS));
}

std::string CLobbyServer::Gift(Client& client, int receiver, const ShopItem& item)
{
    // The callers let a gift go only where the options offered it; here the item must have
    // a gift price and the receiver room for it.
    if (receiver == client.playerId) return Word(client, Words::kWordNoPlayer);
    if (item.giftPrice <= 0) return Word(client, Words::kWordNotGiftable);
    if (!Fits(m_store.Amount(receiver, item.id), item)) return Word(client, Words::kWordTooMany);
    const int status =
        m_store.GiveItem(client.playerId, receiver, item.id, item.giftPrice, Pieces(item));
    if (status == TE_ERR_NOT_FOUND || (status == TE_ERR_ARGUMENT && receiver == client.playerId))
        return Word(client, Words::kWordNoPlayer);
    if (status == TE_ERR_ARGUMENT) return Word(client, Words::kWordNoCoins);
    if (status != TE_OK) {
        Log("gift not kept: " + m_store.LastError());
        return Word(client, Words::kWordGiftNotKept);
    }
    // The gift is kept already; a switch that fails leaves it off, which the log tells.
    if (item.startsEnabled && m_store.SetItemEnabled(receiver, item.id, true) != TE_OK)
        Log("gift not switched on: " + m_store.LastError());
    // The receiver hears of it in its own language, the item's name too.
    if (Client* to = LobbyClient(receiver)) {
        std::string name = item.name;
        for (const ShopItem& mine : ShopIn(to->language).items)
            if (mine.id == item.id) name = mine.name;
        Notify(*to, Words::Fill(Word(*to, Words::kWordGaveYou), client.name, name));
    }
    Log("player " + std::to_string(client.playerId) + " gave item " + std::to_string(item.id) +
        " to player " + std::to_string(receiver));
    return "";
}

void CLobbyServer::SendBuyResponse(Client& client, int itemId, int kind,
                                   const std::vector<int>& choices)
{
    std::string error = shop.buyError;
    const ShopItem* item = FindShopItem(itemId);
    const int op = kind & 0xFF;
    if (error.empty() && !item) error = Word(client, Words::kWordNoItem);
    if (error.empty() && op == kOpGift) {
        // Only to the players the buy options offered: those followed (or a test's own).
        std::set<int> offered;
        for (const auto& [id, text] : shop.buyOptions) offered.insert(id);
        if (shop.buyOptions.empty())
            for (int id : m_store.Following(client.playerId)) offered.insert(id);
        for (int receiver : choices)
            if (error.empty())
                error = offered.count(receiver) ? Gift(client, receiver, *item)
                                                : Word(client, Words::kWordNoFriends);
        if (choices.empty()) error = Word(client, Words::kWordNoPlayer);
    } else if (error.empty() && op == kOpRefill && !m_store.Owns(client.playerId, itemId)) {
        error = Word(client, Words::kWordNotOwned);
    } else if (error.empty() && !Fits(m_store.Amount(client.playerId, itemId), *item)) {
        error = Word(client, Words::kWordTooMany);
    } else if (error.empty()) {
        const int status =
            op == kOpRefill
                ? m_store.RefillItem(client.playerId, itemId, Price(*item, op), Pieces(*item))
                : m_store.BuyItem(client.playerId, itemId, Price(*item, op), Pieces(*item));
        if (status == TE_ERR_ARGUMENT)
            error = Word(client, Words::kWordNoCoins);
        else if (status != TE_OK) {
            error = Word(client, Words::kWordPurchaseNotKept);
            Log("purchase not kept: " + m_store.LastError());
        } else
            Log("player " + std::to_string(client.playerId) + " bought item " +
                std::to_string(itemId));
    }
    Send(client, Enc().Int(0, itemId).Int(1, kind).Str(2, error).Message(
                     QUOR_MSG_CONFIRM_BUY_ITEM_RESPONSE));
    SendCoins(client);
}

void CLobbyServer::SendItemState(Client& client, int itemId, int state)
{
    if (!shop.stateError.empty() || shop.otherItemOff != 0) {
        Send(client, Enc()
                         .Int(0, itemId)
                         .Int(1, state)
                         .Str(2, shop.stateError)
                         .Int(3, shop.otherItemOff)
                         .Message(QUOR_MSG_UPDATE_ITEM_STATE_RESPONSE));
        return;
    }
    std::string error;
    int other = 0;
    const ShopItem* item = FindShopItem(itemId);
    if (m_store.SetItemEnabled(client.playerId, itemId, state != 0) != TE_OK) {
        // The client switches on whatever it just paid for, a gift for another player
        // too: an item sold here but not owned stays off without an error dialog.
        if (!item) error = Word(client, Words::kWordNotOwned);
        state = 0;
    } else if (state && item) {
        // One worn at a time in its group: the one worn before comes off.
        for (const ShopItem& mate : shop.shop.items) {
            bool kind = false;
            for (const ShopGroup& g : shop.shop.groups)
                kind |= g.id == item->groupId && g.type == kGroupOneAtATime;
            if (!kind || mate.groupId != item->groupId || mate.id == itemId) continue;
            for (const CLobbyStore::Item& mine : m_store.Items(client.playerId))
                if (mine.itemId == mate.id && mine.enabled) {
                    if (m_store.SetItemEnabled(client.playerId, mate.id, false) != TE_OK)
                        Log("item not switched off: " + m_store.LastError());
                    if (other == 0) other = mate.id;
                }
        }
    }
    Send(client, Enc().Int(0, itemId).Int(1, state).Str(2, error).Int(3, other).Message(
                     QUOR_MSG_UPDATE_ITEM_STATE_RESPONSE));
}

void CLobbyServer::SendGiftItems(Client& client, int playerId)
{
    if (!shop.giftItems.empty() || !shop.giftError.empty()) {
        Send(client, Enc()
                         .Int(0, shop.giftValue)
                         .Str(1, shop.giftError)
                         .List(2, ShopItemRecords(shop.giftItems, 0, shop.giftItems.size()))
                         .Message(QUOR_MSG_PLAYER_GIFT_ITEMS));
        return;
    }
    CLobbyStore::Player receiver;
    std::vector<ShopItem> giftable;
    const bool known =
        playerId != client.playerId && m_store.FindPlayer(playerId, &receiver) == TE_OK;
    const bool followed = known && m_store.Follows(client.playerId, playerId);
    if (followed)
        for (const ShopItem& item : shop.shop.items)
            if (item.giftPrice > 0) giftable.push_back(item);
    Send(client, Enc()
                     .Int(0, followed ? playerId : 0)
                     .Str(1, followed ? ""
                             : known  ? Word(client, Words::kWordNoFriends)
                                      : Word(client, Words::kWordNoPlayer))
                     .List(2, ShopItemRecords(giftable, 0, giftable.size()))
                     .Message(QUOR_MSG_PLAYER_GIFT_ITEMS));
}

void CLobbyServer::SendGiftBuyResponse(Client& client, int playerId,
                                       const std::vector<int>& itemIds)
{
    std::string error = shop.giftBuyError;
    int code = shop.giftValue;
    if (error.empty() && shop.giftItems.empty()) {
        code = 0;
        // The card offers gifts to followed players only.
        if (!m_store.Follows(client.playerId, playerId))
            error = Word(client, Words::kWordNoFriends);
        for (int id : itemIds) {
            const ShopItem* item = FindShopItem(id);
            if (error.empty())
                error = item ? Gift(client, playerId, *item) : Word(client, Words::kWordNoItem);
        }
        if (error == Word(client, Words::kWordNoCoins)) code = kCodeMoreCoins;
    }
    Send(client, Enc().Int(0, code).Int(1, 0).Str(2, error).Message(
                     QUOR_MSG_CONFIRM_BUY_PLAYER_ITEMS_RESPONSE));
    SendCoins(client);
}
