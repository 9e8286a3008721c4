// The lobby's scripted shop, own-items, own-page and tournament answers.
#include "server/LobbyMessage.h"
#include "platform/network/QuorMessageTags.h"
#include "server/LobbyServer.h"

namespace {
// The kind is chosen by the client's request and echoed in the answer; ListFor turns it into a
// list, and a kind that is neither of these two reads the owned list.
constexpr int kListShop = 0;
constexpr int kListMyItems = 1;
// From this kind on, SendShopItems may answer one scripted offset with an empty batch.
constexpr int kOwnedChainFirst = 512;
// Bounds the index into shop.icons, so the valid size kinds are 0 and 1.
constexpr int kIconKinds = 2;
// Stands in scripted scores for whoever asks; SendTournamentScores replaces it with the client's
// own id.
constexpr int kAskingPlayer = -1;
// The own page shows the last results, newest first.
constexpr int kResultsShown = 10;

using Enc = CLobbyMessage;

// The fields are positional, so their order and the constant zeros must stay as they are. For a
// stored item, amount and state are the player's own values, put there by ListFor.
std::string ItemRecord(const CLobbyServer::ShopItem& item)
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

} // namespace

// Stops at the end of the list, so a batch may be shorter than asked or empty. With 5 items, first
// 3 and count 4 give items 3 and 4; first 5 gives an empty string.
std::string CLobbyServer::ShopItemRecords(const std::vector<ShopItem>& items, size_t first,
                                          size_t count)
{
    std::string out;
    for (size_t i = first; i < items.size() && i < first + count; ++i) out += ItemRecord(items[i]);
    return out;
}

// The list is returned by value, so a caller can't alter the script. For the two owned kinds a
// scripted list wins, and the store is read only when that list has neither groups nor items.
CLobbyServer::ShopList CLobbyServer::ListFor(const Client& client, int kind)
{
    if (kind == kListShop) return shop.shop;
    const ShopList& scripted = kind == kListMyItems ? shop.mine : shop.owned;
    if (!scripted.groups.empty() || !scripted.items.empty()) return scripted;
    // The player's own items, in the shop's group order.
    ShopList own;
    const std::vector<CLobbyStore::Item> owned = m_store.Items(client.playerId);
    // The group is a copy, because its count is rewritten here to what the player owns.
    for (ShopGroup group : shop.shop.groups) {
        group.count = 0;
        for (const ShopItem& item : shop.shop.items) {
            if (item.groupId != group.id) continue;
            // The store keeps one row for each player and item, so one shop item matches at most
            // once.
            for (const CLobbyStore::Item& mine : owned)
                if (mine.itemId == item.id) {
                    ShopItem copy = item;
                    copy.amount = mine.amount;
                    copy.state = mine.enabled ? 1 : 0;
                    own.items.push_back(copy);
                    ++group.count;
                }
        }
        // A group in which the player owns nothing is left out. An owned item that the shop no
        // longer lists appears in no group and is left out too.
        if (group.count > 0) own.groups.push_back(group);
    }
    return own;
}

void CLobbyServer::SendShopGroups(Client& client, int kind)
{
    const ShopList list = ListFor(client, kind);
    std::string groups;
    for (const ShopGroup& g : list.groups)
        groups += Enc::Record(Enc()
                                  .Int(0, g.id)
                                  .Str(1, g.name)
                                  .Int(2, g.type)
                                  .Int(3, 0)
                                  .Int(4, g.value)
                                  .Int(5, g.count));
    Send(client, Enc().Int(0, kind).List(1, groups).Message(QUOR_MSG_SHOP_GROUPS));
}

void CLobbyServer::SendShopItems(Client& client, int kind, int count, int offset)
{
    const ShopList list = ListFor(client, kind);
    std::string items;
    // The empty batch depends on the exact offset: the same list asked from another offset is
    // answered as usual.
    const bool emptied = kind >= kOwnedChainFirst && offset == shop.emptyOwnedBatchAt;
    // A negative offset must be stopped before the cast to size_t, which would make it a huge
    // number. The answer still goes out, with an empty list.
    if (offset >= 0 && count > 0 && !emptied)
        items =
            ShopItemRecords(list.items, static_cast<size_t>(offset), static_cast<size_t>(count));
    Send(client, Enc().Int(0, kind).Int(1, offset).List(2, items).Message(QUOR_MSG_SHOP_ITEMS));
}

// Sends one message for each icon found. An id without an icon is passed over silently, so fewer
// answers than ids may arrive.
void CLobbyServer::SendShopIcons(Client& client, const std::vector<int>& ids, int sizeKind)
{
    if (sizeKind < 0 || sizeKind >= kIconKinds) return;
    for (int id : ids) {
        auto it = shop.icons[sizeKind].find(id);
        if (it == shop.icons[sizeKind].end()) continue;
        Send(client,
             Enc().Int(0, id).Int(1, sizeKind).Str(2, it->second).Message(QUOR_MSG_SHOP_ITEM_ICON));
    }
}

void CLobbyServer::SendCoins(Client& client)
{
    Send(client, Enc().Int(0, m_store.Coins(client.playerId)).Message(QUOR_MSG_COINS));
}

void CLobbyServer::SendMatchResults(Client& client)
{
    // Scripted results come first and don't count towards the limit: 2 scripted and 12 stored
    // results give 12 entries.
    std::vector<MatchResult> shown = shop.results;
    for (const CLobbyStore::Result& r : m_store.Results(client.playerId, kResultsShown))
        shown.push_back({r.outcome, r.points, r.opponentName});
    std::string results;
    for (const MatchResult& r : shown)
        results += Enc::Record(
            Enc().Int(0, 0).Int(1, r.outcome).Int(2, r.points).Int(3, 0).Str(4, r.opponent));
    Send(client, Enc().List(0, results).Message(QUOR_MSG_MATCH_RESULTS));
}

void CLobbyServer::SendAchievements(Client& client)
{
    std::vector<Achievement> shown;
    for (const std::string& title : shop.achievements) shown.push_back({"", title, 0, 0, ""});
    // The store keeps only the key, so title and text come from the rule, put through
    // AchievementIn for this client. A stored key whose rule is gone is not shown.
    for (const std::string& key : m_store.Achievements(client.playerId))
        for (const Achievement& rule : shop.achievementRules)
            if (rule.key == key) shown.push_back(AchievementIn(client, rule));
    std::string entries;
    for (const Achievement& a : shown)
        entries += Enc::Record(
            Enc().Int(0, 0).Int(1, 0).Str(2, a.title).Str(3, a.text).Str(4, "").Str(5, ""));
    Send(client, Enc()
                     .Int(0, 0)
                     .Int(1, static_cast<int>(shown.size()))
                     .Int(2, 0)
                     .List(3, entries)
                     .Int(4, 0)
                     .Message(QUOR_MSG_ACHIEVEMENT_LIST));
}

// Scripted scores are sent as they are and the asked ids are then ignored; without them the scores
// of the asked ids come from the store.
void CLobbyServer::SendTournamentScores(Client& client, const std::vector<int>& ids, int mode)
{
    std::vector<std::string> titles = shop.scoreNames;
    std::vector<PlayerScores> scores = shop.scores;
    if (scores.empty()) {
        // The stored tournament: the points of every result and the wins, for the players
        // who have played in it.
        if (titles.empty())
            titles = {Word(client, CLobbyCatalogue::kWordPoints),
                      Word(client, CLobbyCatalogue::kWordWins)};
        for (int id : ids) {
            // The default of -1 tells a player without a score row from one whose score is 0: the
            // first is left out, the second is listed.
            const int points = m_store.Score(id, kTournamentPoints, -1);
            if (points >= 0) scores.push_back({id, {points, m_store.RecordOf(id).wins}});
        }
    }
    // Names and scores are bare elements, each a tag octet, a length and the content, with no
    // record around them. The length counts bytes, not characters.
    std::string names;
    for (const std::string& name : titles)
        names += std::string(1, '\x0c') + Enc::Length(name.size()) + name;
    std::string users;
    for (const PlayerScores& user : scores) {
        std::string userScores;
        for (int score : user.scores) {
            const std::string octets = Enc::IntOctets(score);
            userScores += std::string(1, '\x02') + Enc::Length(octets.size()) + octets;
        }
        // Done while writing, so the scripted entry keeps its placeholder for the next client.
        const int id = user.playerId == kAskingPlayer ? client.playerId : user.playerId;
        users += Enc::Record(Enc().Int(0, id).Prim(1, userScores));
    }
    Send(client, Enc()
                     .List(0, names)
                     .List(1, users)
                     .Int(2, shop.scoreMode < 0 ? mode : shop.scoreMode)
                     .Message(QUOR_MSG_TOURNAMENT_SCORES));
}

// A key without a scripted image and link gets no answer at all. The label common to all keys wins
// when it is set; otherwise the key's own label is used, and with neither the label is empty.
void CLobbyServer::SendImageAndLink(Client& client, const std::string& key)
{
    auto it = shop.imageLinks.find(key);
    if (it == shop.imageLinks.end()) return;
    auto label = shop.imageLinkLabels.find(key);
    Send(client, Enc()
                     .Str(0, key)
                     .Str(1, it->second.first)
                     .Str(2, it->second.second)
                     .Str(3, !shop.imageLinkLabel.empty() || label == shop.imageLinkLabels.end()
                                 ? shop.imageLinkLabel
                                 : label->second)
                     .Str(4, "")
                     .Message(QUOR_MSG_IMAGE_AND_LINK));
}
