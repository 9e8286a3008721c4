// The lobby's player lists (19 answered by 20), avatars (85), follows (21 answered
// by 22) and blocks (76).
#include "server/LobbyFields.h"
#include "platform/network/QuorMessageTags.h"
#include "server/LobbyMessage.h"
#include "server/LobbyServer.h"

#include <algorithm>
#include <set>

#include "engine/runtime/TorvelTypes.h"
#include <cctype>

namespace {
// The two flag values are ORed into a record's flags for one asker. kGlobalListKind is zero, so a
// kind is compared with it rather than masked, while either bit of kFollowListBits makes a list a
// follow list. kFollow is zero too: any other value in a follow request ends the follow.
enum : int {
    kFlagFollowed = 0x10,
    kFlagBlocked = 0x100,
    kGlobalListKind = 0,
    kFollowListBits = 0xC0,
    kFollow = 0,
    kOwnRecordKind = 32,
};
using Enc = CLobbyMessage;
using LobbyFields::IntOf;
using LobbyFields::StrOf;

// Folds one byte at a time, so a letter encoded in several bytes does not match its other case.
// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF.
std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

// Nothing is checked here: a duplicate is listed twice, and an out-of-range group is clamped only
// when Directory copies the entry. The order of adding is the order shown within a group.
void CLobbyServer::AddListedPlayer(const ListedPlayer& player)
{
    m_listedPlayers.push_back(player);
}

bool CLobbyServer::Follows(int follower, int target) { return m_store.Follows(follower, target); }

bool CLobbyServer::Blocks(int player, int target) { return m_store.Blocks(player, target); }

// Builds the ordered set of players one request can page through. The view borrows the online
// index and its clients by pointer, so it must be used up before either changes; only the listed
// players are copied.
CLobbyServer::DirectoryView CLobbyServer::Directory(const Client& asker, int kind,
                                                    const std::string& search)
{
    // A page is asked for often and by many: the logged-in players come from the index of
    // them, by pointer; names and figures are read for the page sent only.
    const std::string wanted = Lower(search);
    std::set<int> followed;
    const bool followsOnly = kind & kFollowListBits;
    if (followsOnly)
        for (int id : m_store.Following(asker.playerId)) followed.insert(id);
    // Both tests must pass. An empty search matches every name, otherwise the text may stand
    // anywhere in it: "AN" finds "Hannah".
    auto listed = [&](int id, const std::string& name) {
        return (wanted.empty() || Lower(name).find(wanted) != std::string::npos) &&
               (!followsOnly || followed.count(id));
    };
    DirectoryView view;
    const std::vector<Client*>& online = Online();
    if (!followsOnly && wanted.empty()) {
        // Everyone here: the index itself, less the asker's own connections, found by theirs.
        view.all = &online;
        // A player may have several connections, and each one found in the index is skipped. The
        // binary search relies on the index being ordered by seq.
        auto own = m_byPlayer.find(asker.playerId);
        if (own != m_byPlayer.end())
            for (const Client* c : own->second) {
                const auto at = std::lower_bound(
                    online.begin(), online.end(), c,
                    [](const Client* a, const Client* b) { return a->seq < b->seq; });
                // A connection absent from the index yields the place of another one or the end,
                // so the pointer itself must match before the place is skipped.
                if (at != online.end() && *at == c)
                    view.skipped.push_back(static_cast<size_t>(at - online.begin()));
            }
        // DirectoryView::At walks these places once in ascending order and would land on a wrong
        // client if they were unsorted.
        std::sort(view.skipped.begin(), view.skipped.end());
    } else if (followsOnly && wanted.empty()) {
        // The followed ones that are here, in the order they connected.
        for (int id : followed) {
            // An asker who follows itself is treated as not found, which keeps it out of its own
            // list as in the other branches.
            auto it = id == asker.playerId ? m_byPlayer.end() : m_byPlayer.find(id);
            if (it != m_byPlayer.end())
                for (const Client* c : it->second)
                    if (c->fd >= 0 && !c->game && c->playerId == id) view.kept.push_back(c);
        }
        // The set above was walked by player id, so the connection order has to be restored here.
        std::sort(view.kept.begin(), view.kept.end(),
                  [](const Client* a, const Client* b) { return a->seq < b->seq; });
    } else {
        // Any search, within follows or not, needs a scan of the whole index. The scan keeps the
        // index's order, so no sort follows.
        for (const Client* c : online)
            if (c->fd >= 0 && c->playerId >= 0 && c->playerId != asker.playerId &&
                listed(c->playerId, c->name))
                view.kept.push_back(c);
    }
    // Never below zero, since std::clamp needs an upper bound no lower than its lower one. With
    // three groups the last is 2, so group 7 becomes 2 and group -1 becomes 0.
    const int lastGroup = std::max(static_cast<int>(m_playerGroups.size()) - 1, 0);
    bool grouped = false;
    for (const ListedPlayer& p : m_listedPlayers)
        if (listed(p.id, p.name)) {
            view.listed.push_back(p);
            view.listed.back().group = std::clamp(p.group, 0, lastGroup);
            grouped |= view.listed.back().group != 0;
        }
    // The logged-in players are in group 0, first; only listed ones of later groups move.
    if (grouped)
        std::stable_sort(
            view.listed.begin(), view.listed.end(),
            [](const ListedPlayer& a, const ListedPlayer& b) { return a.group < b.group; });
    return view;
}

// Logged-in players take the first places and listed ones follow. The index must be below Size(),
// as nothing here checks it.
CLobbyServer::ListedPlayer CLobbyServer::DirectoryView::At(size_t i) const
{
    if (i >= Online()) return listed[i - Online()];
    const Client* c = nullptr;
    // With places 1 and 3 skipped, i = 2 passes 1 and becomes 3, then passes 3 and becomes 4: the
    // third player left is at index 4.
    if (all) {
        // The i-th of the index once the skipped places are left out.
        for (size_t s : skipped)
            if (s <= i) ++i;
        c = (*all)[i];
    } else {
        c = kept[i];
    }
    // Only identity is filled in; stored tells SendPlayerList to read the figures from the store.
    ListedPlayer p;
    p.id = c->playerId;
    p.name = c->name;
    p.stored = true;
    return p;
}

namespace {
// The flags come separately because they depend on who asks, while p.flags holds only the player's
// own.
std::string RecordOf(const CLobbyServer::ListedPlayer& p, int flags)
{
    const std::string nested = Enc().Int(0, 0).Int(1, 0).Int(2, 0).Content();
    // Fixed order; losses come before ties on the wire.
    return CLobbyMessage::Record(Enc()
                                     .Int(0, p.id)
                                     .Str(1, p.name)
                                     .Str(2, "")
                                     .Str(3, "")
                                     .Str(4, p.location)
                                     .Int(5, flags)
                                     .Str(6, p.comment)
                                     .List(7, nested)
                                     .Int(8, p.wins)
                                     .Int(9, p.losses)
                                     .Int(10, p.ties)
                                     .Int(11, p.followers)
                                     .Int(12, p.followers2));
}
} // namespace

// Makes two store lookups per call, which suits a single record; SendPlayerList reads both lists
// once instead. The figures must already be in p.
std::string CLobbyServer::PlayerRecord(const Client& asker, const ListedPlayer& p)
{
    int flags = p.flags;
    if (Follows(asker.playerId, p.id)) flags |= kFlagFollowed;
    if (Blocks(asker.playerId, p.id)) flags |= kFlagBlocked;
    return RecordOf(p, flags);
}

// A player's own avatar wins over the shared pictures. Otherwise the id picks one, the same each
// time while their number stays the same: id 12 of 5 pictures gets index 2. Negative ids are
// refused first, as the cast would turn them into huge ones. Null means there is no image to send.
const std::string* CLobbyServer::AvatarOf(int playerId) const
{
    auto it = m_avatars.find(playerId);
    if (it != m_avatars.end()) return &it->second;
    if (m_avatarPictures.empty() || playerId < 0) return nullptr;
    return &m_avatarPictures[static_cast<size_t>(playerId) % m_avatarPictures.size()];
}

void CLobbyServer::SendAvatars(Client& client, const std::vector<ListedPlayer>& players)
{
    for (const ListedPlayer& p : players)
        if (const std::string* image = AvatarOf(p.id))
            Send(client, Enc().Int(0, p.id).Int(1, 0).Str(2, *image).Message(QUOR_MSG_IMAGE));
}

// A negative or absent first asks for the total and the group counts; a later request with a real
// first fetches a page. Each request builds the directory anew, so positions can shift between
// them as players come and go.
void CLobbyServer::SendPlayerList(Client& client, const std::map<int, std::string>& e)
{
    const int kind = static_cast<int>(IntOf(e, 0));
    // Must come before the filter below: 32 shares no bit with 0xC0 and would be dropped there.
    if (kind == kOwnRecordKind) return SendOwnRecord(client, static_cast<int>(IntOf(e, 1, -1)));
    // Only the players page's two lists are scripted; other kinds stay unanswered.
    if (kind != kGlobalListKind && !(kind & kFollowListBits)) return;
    const int first = static_cast<int>(IntOf(e, 1, -1));
    const int count = static_cast<int>(IntOf(e, 2));
    const DirectoryView players = Directory(client, kind, StrOf(e, 3));
    const int total = static_cast<int>(players.Size());
    if (first < 0) {
        std::string groups;
        // Without configured groups there is still one, named in the client's language.
        const size_t named = std::max<size_t>(1, m_playerGroups.size());
        for (size_t g = 0; g < named; ++g) {
            // Clamped groups make these counts add up to the total. With 4 online and listed
            // players in groups 0, 2 and 2, the groups count 5, 0 and 2, and the empty one is left
            // out.
            const int n =
                (g == 0 ? static_cast<int>(players.Online()) : 0) +
                static_cast<int>(std::count_if(
                    players.listed.begin(), players.listed.end(),
                    [&](const ListedPlayer& p) { return p.group == static_cast<int>(g); }));
            const std::string& name = g < m_playerGroups.size()
                                          ? m_playerGroups[g]
                                          : Word(client, CLobbyCatalogue::kWordPlayers);
            if (n > 0) groups += CLobbyMessage::Record(Enc().Str(0, name).Int(1, n));
        }
        Send(client,
             Enc().Int(0, total).Int(1, first).Int(2, kind).List(3, "").List(4, groups).Message(
                 QUOR_MSG_PLAYER_LIST));
        return;
    }
    // One read of the asker's follows and blocks and one of each listed player's figures,
    // which the store keeps up to date: a page costs the same whatever the history.
    const std::vector<int> followingList = m_store.Following(client.playerId);
    const std::vector<int> blockingList = m_store.Blocking(client.playerId);
    const std::set<int> following(followingList.begin(), followingList.end());
    const std::set<int> blocking(blockingList.begin(), blockingList.end());
    std::vector<ListedPlayer> batch;
    std::string records;
    // Added in 64 bits so that a large first and count cannot overflow. With 25 players, first 20
    // and count 10 end at 25; a first past the total gives an empty page, which is still answered.
    const int64_t end = std::min<int64_t>(total, int64_t(first) + count);
    for (int64_t i = first; i < end; ++i) {
        ListedPlayer p = players.At(static_cast<size_t>(i));
        // Listed players not marked as stored keep the figures they were added with.
        if (p.stored) {
            const CLobbyStore::Record record = m_store.RecordOf(p.id);
            p.wins = record.wins;
            p.ties = record.ties;
            p.losses = record.losses;
            p.followers = record.followers;
        }
        const int flags = p.flags | (following.count(p.id) ? kFlagFollowed : 0) |
                          (blocking.count(p.id) ? kFlagBlocked : 0);
        records += RecordOf(p, flags);
        // Moved only once the record has been built from it; the batch then tells SendAvatars
        // whose images this page needs.
        batch.push_back(std::move(p));
    }
    Send(client, Enc()
                     .Int(0, total)
                     .Int(1, first)
                     .Int(2, kind)
                     .List(3, records)
                     .List(4, "")
                     .Message(QUOR_MSG_PLAYER_LIST));
    SendAvatars(client, batch);
}

// The store changes before anyone is told, so a follow that could not be kept produces a log line
// and no messages.
void CLobbyServer::ChangeFollow(Client& client, const std::map<int, std::string>& e)
{
    const int target = static_cast<int>(IntOf(e, 0, -1));
    const int value = static_cast<int>(IntOf(e, 3, kFollow));
    if (target < 0 || client.playerId < 0) return;
    if (m_store.SetFollow(client.playerId, target, value == kFollow) != TE_OK)
        return Log("follow of " + std::to_string(target) + " not kept: " + m_store.LastError());
    // The notice tells the follower the list's record changed.
    Send(client, Enc()
                     .Int(0, target)
                     .Int(1, client.playerId)
                     .Int(2, 1)
                     .Int(3, value)
                     .Str(4, "")
                     .Str(5, "")
                     .Message(QUOR_MSG_FOLLOW_BACK));
    // The followed player hears of it, unless it blocks the follower.
    Client* followed = LobbyClient(target);
    // The block that counts is the target's on the follower, not the reverse. The follower already
    // has its answer by now and does not learn of the block from this.
    if (!followed || m_store.Blocks(target, client.playerId)) return;
    Send(*followed, Enc()
                        .Int(0, target)
                        .Int(1, client.playerId)
                        .Int(2, 1)
                        .Int(3, value)
                        .Str(4, client.name)
                        .Message(QUOR_MSG_FOLLOW));
    // The end of a follow is sent as a message above but raises no notification text.
    if (value == kFollow)
        Notify(*followed, CLobbyCatalogue::Fill(Word(*followed, CLobbyCatalogue::kWordFollowsYou),
                                                client.name));
}

// Sends the client nothing, whether or not the change is kept. A block shows as a flag in lists
// built later and silences follow notices from the blocked player; follows already made are not
// touched here.
void CLobbyServer::ChangeBlock(Client& client, const std::map<int, std::string>& e)
{
    const int target = static_cast<int>(IntOf(e, 0, -1));
    if (target < 0 || client.playerId < 0) return;
    if (m_store.SetBlock(client.playerId, target, IntOf(e, 1) != 0) != TE_OK)
        Log("block of " + std::to_string(target) + " not kept: " + m_store.LastError());
}
