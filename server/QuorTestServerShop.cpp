// The test server's scripted shop, own-items, own-page and tournament answers.
#include "server/QuorTestMessage.h"
#include "server/QuorTestServer.h"

namespace {
// These numbers go out as the message tags, so they must match what the client expects.
enum : int {
    TAG_ACHIEVEMENTS = 11,
    TAG_COINS = 91,
    TAG_TOURNAMENT_SCORES = 16,
    TAG_IMAGE_AND_LINK = 52,
    TAG_MATCH_RESULTS = 75,
    TAG_SHOP_GROUPS = 93,
    TAG_SHOP_ITEMS = 97,
    TAG_SHOP_ICON = 100,
    TAG_BUY_OPTIONS = 103,
    TAG_BUY_RESPONSE = 105,
    TAG_ITEM_STATE = 106,
    TAG_GIFT_ITEMS = 114,
    TAG_GIFT_BUY_RESPONSE = 116,
};
// Kind 0 picks the shop list and 1 the player's own; any other kind falls through to the owned
// list.
constexpr int kListShop = 0;
constexpr int kListMyItems = 1;
// From this kind upwards an owned list can be given a scripted empty batch, see SendShopItems.
constexpr int kOwnedChainFirst = 512;
// Bounds the index into shop.icons: the valid size kinds are 0 and 1.
constexpr int kIconKinds = 2;
// In scripted scores this stands for whichever player asks; SendTournamentScores puts in the real
// id.
constexpr int kAskingPlayer = -1;
// The own page shows the last results, newest first.
constexpr int kResultsShown = 10;

using Enc = CQuorTestMessage;

// The first argument of each call is the field's number, running from 0 to 14 without a gap.
// Fields 8 and 10 are sent as 0, and keep the later fields in their places.
std::string ItemRecord(const CQuorTestServer::ShopItem& item)
{
    return Enc::Record(Enc()
                           .Int(0, item.id)
                           .Str(1, item.name)
                           .Str(2, item.shortText)
                           .Str(3, item.fullText)
                           .Int(4, item.price)
                           .Int(5, item.giftPrice)
                           .Int(6, item.refillPrice)
                           .Int(7, item.groupId)
                           .Int(8, 0)
                           .Int(9, item.amount)
                           .Int(10, 0)
                           .Int(11, item.state)
                           .Int(12, item.packId)
                           .Str(13, item.displayName)
                           .Int(14, item.kind));
}

// Joins the records of at most count items from first on and stops at the end of the list: with 5
// items, first 3 and count 4 give items 3 and 4. A first past the end gives an empty string.
std::string ItemRecords(const std::vector<CQuorTestServer::ShopItem>& items, size_t first,
                        size_t count)
{
    std::string out;
    for (size_t i = first; i < items.size() && i < first + count; ++i) out += ItemRecord(items[i]);
    return out;
}
} // namespace

// The kind is sent back in field 0, so the answer names the list it is for. A list without groups
// still gets an answer, with an empty list in it.
void CQuorTestServer::SendShopGroups(Client& client, int kind)
{
    const ShopList& list = kind == kListShop      ? shop.shop
                           : kind == kListMyItems ? shop.mine
                                                  : shop.owned;
    std::string groups;
    for (const ShopGroup& g : list.groups)
        groups += Enc::Record(Enc()
                                  .Int(0, g.id)
                                  .Str(1, g.name)
                                  .Int(2, g.type)
                                  .Int(3, 0)
                                  .Int(4, g.value)
                                  .Int(5, g.count));
    Send(client, Enc().Int(0, kind).List(1, groups).Message(TAG_SHOP_GROUPS));
}

void CQuorTestServer::SendShopItems(Client& client, int kind, int count, int offset)
{
    const ShopList& list = kind == kListShop      ? shop.shop
                           : kind == kListMyItems ? shop.mine
                                                  : shop.owned;
    std::string items;
    // Lets a test script one batch of an owned list to come back empty although items exist at
    // that offset. The shop and own-items lists are not affected.
    const bool emptied = kind >= kOwnedChainFirst && offset == shop.emptyOwnedBatchAt;
    // A negative offset or count would turn into a huge size_t, so it leads to an empty list
    // instead. The answer is sent in either case and repeats the offset asked for.
    if (offset >= 0 && count > 0 && !emptied)
        items = ItemRecords(list.items, static_cast<size_t>(offset), static_cast<size_t>(count));
    Send(client, Enc().Int(0, kind).Int(1, offset).List(2, items).Message(TAG_SHOP_ITEMS));
}

void CQuorTestServer::SendShopIcons(Client& client, const std::vector<int>& ids, int sizeKind)
{
    // Checked before shop.icons is indexed; a size kind outside the range gets no answer at all.
    if (sizeKind < 0 || sizeKind >= kIconKinds) return;
    for (int id : ids) {
        auto it = shop.icons[sizeKind].find(id);
        // An id without an icon is passed over, and the others still go out, one message per icon.
        // Asking for 3 ids of which 1 is unknown gives 2 messages.
        if (it == shop.icons[sizeKind].end()) continue;
        Send(client, Enc().Int(0, id).Int(1, sizeKind).Str(2, it->second).Message(TAG_SHOP_ICON));
    }
}

// The options and the error text travel in the same message, both from the script, whatever item
// is asked for; the item id and kind are only repeated.
void CQuorTestServer::SendBuyOptions(Client& client, int itemId, int kind)
{
    std::string options;
    for (const auto& [type, text] : shop.buyOptions)
        options += Enc::Record(Enc().Int(0, type).Str(1, text).Str(2, ""));
    Send(client, Enc()
                     .Int(0, itemId)
                     .Int(1, kind)
                     .Str(2, shop.buyOptionsError)
                     .List(3, options)
                     .Message(TAG_BUY_OPTIONS));
}

// The outcome is the scripted buyError alone: nothing is bought, and no coins or items change
// here.
void CQuorTestServer::SendBuyResponse(Client& client, int itemId, int kind)
{
    Send(client, Enc().Int(0, itemId).Int(1, kind).Str(2, shop.buyError).Message(TAG_BUY_RESPONSE));
}

// The caller decides the state; the error text and the last field come from the script.
void CQuorTestServer::SendItemState(Client& client, int itemId, int state)
{
    Send(client, Enc()
                     .Int(0, itemId)
                     .Int(1, state)
                     .Str(2, shop.stateError)
                     .Int(3, shop.otherItemOff)
                     .Message(TAG_ITEM_STATE));
}

// All gift items go out in one message, unlike the shop items, which are asked for in batches.
void CQuorTestServer::SendGiftItems(Client& client)
{
    Send(client, Enc()
                     .Int(0, shop.giftValue)
                     .Str(1, shop.giftError)
                     .List(2, ItemRecords(shop.giftItems, 0, shop.giftItems.size()))
                     .Message(TAG_GIFT_ITEMS));
}

void CQuorTestServer::SendGiftBuyResponse(Client& client)
{
    Send(client, Enc()
                     .Int(0, shop.giftValue)
                     .Int(1, 0)
                     .Str(2, shop.giftBuyError)
                     .Message(TAG_GIFT_BUY_RESPONSE));
}

// Read from the store at each call, so the amount is the current one and not a scripted value.
void CQuorTestServer::SendCoins(Client& client)
{
    Send(client, Enc().Int(0, m_store.Coins(client.playerId)).Message(TAG_COINS));
}

void CQuorTestServer::SendMatchResults(Client& client)
{
    // A copy, so the stored results added below do not pile up in the script. Scripted results
    // come first, and kResultsShown is passed only to the store: 2 scripted and 10 stored ones
    // make 12 entries.
    std::vector<MatchResult> shown = shop.results;
    for (const CLobbyStore::Result& r : m_store.Results(client.playerId, kResultsShown))
        shown.push_back({r.outcome, r.points, r.opponentName});
    std::string results;
    for (const MatchResult& r : shown)
        results += Enc::Record(
            Enc().Int(0, 0).Int(1, r.outcome).Int(2, r.points).Int(3, 0).Str(4, r.opponent));
    Send(client, Enc().List(0, results).Message(TAG_MATCH_RESULTS));
}

void CQuorTestServer::SendAchievements(Client& client)
{
    // Again a copy of the script. The store holds keys, and the rules turn them into titles; a key
    // that no rule names adds nothing.
    std::vector<std::string> titles = shop.achievements;
    for (const std::string& key : m_store.Achievements(client.playerId))
        for (const Achievement& rule : shop.achievementRules)
            if (rule.key == key) titles.push_back(rule.title);
    std::string entries;
    for (const std::string& title : titles)
        entries +=
            Enc::Record(Enc().Int(0, 0).Int(1, 0).Str(2, title).Str(3, "").Str(4, "").Str(5, ""));
    // Field 1 carries the number of titles, so it has to stay equal to the number of records in
    // field 3.
    Send(client, Enc()
                     .Int(0, 0)
                     .Int(1, static_cast<int>(titles.size()))
                     .Int(2, 0)
                     .List(3, entries)
                     .Int(4, 0)
                     .Message(TAG_ACHIEVEMENTS));
}

void CQuorTestServer::SendTournamentScores(Client& client, const std::vector<int>& ids, int mode)
{
    // Copies, since the defaults filled in below must not change the script for later requests.
    std::vector<std::string> titles = shop.scoreNames;
    std::vector<PlayerScores> scores = shop.scores;
    // Any scripted score replaces the stored tournament completely; the two are not mixed.
    if (scores.empty()) {
        // The stored tournament: the points of every result and the wins, for the players
        // who have played in it.
        if (titles.empty()) titles = {"Points", "Wins"};
        for (int id : ids) {
            // The fallback of -1 tells a player without a score from one with 0 points, who is
            // still listed.
            const int points = m_store.Score(id, kTournamentPoints, -1);
            // Points, then wins: the same order as the default titles. Scripted titles used with
            // stored scores need these two columns too.
            if (points >= 0) scores.push_back({id, {points, m_store.RecordOf(id).wins}});
        }
    }
    // Names are bare strings rather than records, so each is built by hand from a tag byte, its
    // length and its bytes: "Wins" becomes the tag, the length of 4 and four letters.
    std::string names;
    for (const std::string& name : titles)
        names += std::string(1, '\x0c') + Enc::Length(name.size()) + name;
    std::string users;
    for (const PlayerScores& user : scores) {
        // Hides the vector of the same name inside this loop. It collects one player's scores in
        // the order of the titles, each as tag, length and octets.
        std::string scores;
        for (int score : user.scores) {
            const std::string octets = Enc::IntOctets(score);
            scores += std::string(1, '\x02') + Enc::Length(octets.size()) + octets;
        }
        const int id = user.playerId == kAskingPlayer ? client.playerId : user.playerId;
        users += Enc::Record(Enc().Int(0, id).Prim(1, scores));
    }
    // A negative scoreMode in the script means the mode of the request is sent back; 0 or more
    // overrides it.
    Send(client, Enc()
                     .List(0, names)
                     .List(1, users)
                     .Int(2, shop.scoreMode < 0 ? mode : shop.scoreMode)
                     .Message(TAG_TOURNAMENT_SCORES));
}

void CQuorTestServer::SendImageAndLink(Client& client, const std::string& key)
{
    auto it = shop.imageLinks.find(key);
    // An unknown key gets no answer, not even an empty one.
    if (it == shop.imageLinks.end()) return;
    Send(client, Enc()
                     .Str(0, key)
                     .Str(1, it->second.first)
                     .Str(2, it->second.second)
                     .Str(3, shop.imageLinkLabel)
                     .Str(4, "")
                     .Message(TAG_IMAGE_AND_LINK));
}
