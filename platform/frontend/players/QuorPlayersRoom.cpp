// The players page: the global and the follow list filled in batches from the lobby, the
// expandable player items with their follow, block and report controls, and the avatars.
#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/gameinterface/QuorGameState.h"
#include "platform/application/QuorMenuHost.h"
#include "platform/application/QuorLanguage.h"
#include "platform/frontend/QuorActionTable.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/frontend/QuorMenuTexts.h"
#include "platform/frontend/QuorMenuWidgets.h"
#include "platform/network/QuorNetworkSession.h"
#include "platform/ui/layouts/GridLayout.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/Expandable.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/ToggleButton.h"
#include "platform/ui/widgets/WebButton.h"

#include <cstdint>
#include <string>

namespace {
// Separate bits of a record's flags, tested one by one in FillPlayerItem. A value of 0x11 shows
// the status and challenge controls, offers unfollow and gift instead of follow, and leaves the
// block toggle off.
enum PlayerFlags {
    kFlagControls = 0x1,
    kFlagFollowed = 0x10,
    kFlagBlocked = 0x100,
};
// A follow request's kinds and values.
enum Follows { kFollowKind = 1, kFollowNotice = 3, kFollow = 0, kUnfollow = 1 };
// The item's borders, by the grid's edges.
enum Borders { kBorderTop = 1, kBorderBottom = 3 };
// The codes of a refused player list.
enum PlayerListRefusals { kPlayerListRelogin = -1, kPlayerListLogout = -2 };
constexpr float kScrollSeconds = 0.5f;
constexpr int kPercent = 100;

using quor_menu::Child;
using quor_menu::T;
using quor_menu::ShowItemFace;

// The item owns this record through its user data: OnPlayerListReply creates it and UnloadItem
// deletes it. Between loading and the lobby's reply it is null, so callers check for that.
CQuorPlayerListItem* RecordOf(const CWidget* item)
{
    return item ? reinterpret_cast<CQuorPlayerListItem*>(item->GetUserData()) : nullptr;
}

// Names, locations, comments and group names come from other players and the server: their
// colour codes are shown as typed, never obeyed.
void SetPlayerText(CWidget* parent, const char* name, const CTorvelString& text)
{
    CTextWidget* widget = CTextWidget::Cast(Child(parent, name));
    if (!widget) return;
    // Set before the text, so the new text is never shown with its codes obeyed; the widget's
    // other flags are kept.
    widget->SetTextFlags(widget->GetTextFlags() | TE_TEXT_NO_COLOR_CODES);
    widget->SetText(text);
}

void SetNumber(CWidget* parent, const char* name, int64_t value)
{
    CTextWidget* widget = CTextWidget::Cast(Child(parent, name));
    if (widget) widget->SetText(T(std::to_string(value).c_str()));
}

void SetShown(CWidget* parent, const char* name, int shown)
{
    if (CWidget* widget = Child(parent, name)) widget->SetVisible(shown ? 1 : 0);
}

void SetToggle(CWidget* parent, const char* name, int state)
{
    if (CToggleButton* toggle = CToggleButton::Cast(Child(parent, name))) toggle->SetState(state);
}

// The list item a control belongs to: the expandable itself or the one around it.
CExpandable* ItemOf(CWidget* sender)
{
    if (!sender) return nullptr;
    if (CExpandable* item = CExpandable::Cast(sender)) return item;
    return sender->FindAncestorExpandable();
}

// Adapts the session's plain callback to the method. The room travels as a raw pointer, so it must
// outlive the requests made with it.
void PlayerListReply(void* room, int kind, int index, int count,
                     const CQuorGroupListItemArray* groups, const CQuorPlayerListItem* player,
                     const char* image, int imageSize)
{
    static_cast<CQuorPlayersRoom*>(room)->OnPlayerListReply(kind, index, count, groups, player,
                                                            image, imageSize);
}

// Drops every entry that points at the widget; a widget sits under one index at most.
void ForgetWidget(CQuorItemWidgetMap& items, const CWidget* widget)
{
    // Runs backwards because RemoveAt moves the later entries down; going forwards would skip the
    // one after each removal.
    for (int i = items.Size() - 1; i >= 0; --i)
        if (items.GetAt(i).value == widget) items.RemoveAt(i);
}
} // namespace

CQuorPlayersRoom* CQuorPlayersRoom::Room(TorvelContext context)
{
    return quor_actions::OwnerOf<CQuorPlayersRoom>(context);
}

// --- lists ------------------------------------------------------------------------------------

CInfiniteList* CQuorPlayersRoom::GetPlayerList(int follow)
{
    return CInfiniteList::Cast(
        Find(follow ? "//players_root//playerlist_follow" : "//players_root//playerlist_global"));
}

// Empties the two player lists, the own list and the chat avatars. The player lists also stop
// drawing until OnPlayerListReply has group sizes or a first player to show.
void CQuorPlayersRoom::ResetPlayerLists()
{
    for (int follow = 0; follow < 2; ++follow)
        if (CInfiniteList* list = GetPlayerList(follow)) {
            list->SetItemCount(0);
            list->SetDrawEnabled(0);
        }
    for (const char* path : {"//me_root//list_me", "//chat_avatars_root//avatar_list"})
        if (CInfiniteList* list = CInfiniteList::Cast(Find(path))) list->SetItemCount(0);
}

void CQuorPlayersRoom::ClearSearchText()
{
    if (CTextWidget* field = CTextWidget::Cast(Tree() ? Child(Tree(), "search_text") : nullptr)) {
        field->SetText(CTorvelString());
        field->ReloadLocalizedTexts();
    }
    // Cleared even when the field is missing, because RequestBatch sends this stored text and not
    // the field's.
    m_playerSearch.Clear();
}

// Starts over with the current mode and search text: the lists are emptied, the loading sign is
// shown, outstanding requests are dropped and the size of the new result is asked for. The players
// themselves are requested later, batch by batch, as the list loads its items.
void CQuorPlayersRoom::NewPlayerSearch()
{
    if (!Pages()) return;
    // The lists are about to give up their items, so the pointer to the open one must go first.
    m_expandedItem = nullptr;
    m_challenges.ClearTargets();
    CTextWidget* field = CTextWidget::Cast(Child(Tree(), "search_text"));
    m_playerSearch = field ? field->GetText() : CTorvelString();
    ResetPlayerLists();
    const int follow = IsFollowMode();
    CWidget* page = Find(follow ? "//players_root//follow_page" : "//players_root//global_page");
    SetShown(page, "no_results", 0);
    SetShown(page, "loading", 1);
    CQuorNetworkSession* session = GetSession();
    if (!session) return;
    // The maps are keyed by position in the old result, and the same positions will mean other
    // players in the new one.
    m_globalItems.Free();
    m_followItems.Free();
    // Replies carry a position but no search text, so a late answer to the old search would land
    // in the new list. Dropping the old requests has to come before the new one is sent.
    session->ClearPendingRequests();
    // A first position of -1 with a count of 0 asks for no particular players. RequestBatch fills
    // the same two arguments with a real range.
    session->RequestPlayerList(m_listMode, m_playerSearch, 0, 0, -1, 0, PlayerListReply, this);
    return;
}

// One callback takes four kinds of reply, told apart by what they carry: an avatar, a player, the
// groups, or just a total. The tests run in that order. Replies are applied to the list of the
// current mode, whichever list asked for them.
void CQuorPlayersRoom::OnPlayerListReply(int, int index, int count,
                                         const CQuorGroupListItemArray* groups,
                                         const CQuorPlayerListItem* player, const char* image,
                                         int imageSize)
{
    const int follow = IsFollowMode();
    CInfiniteList* list = GetPlayerList(follow);
    CQuorItemWidgetMap& items = GetPlayerItems(follow);
    CWidget* page = list ? list->GetParent() : nullptr;
    // A reply with an index but no data counts as an avatar too, and ShowAvatar can then still use
    // a cached picture. The index test keeps out replies such as index -1 with count 0, which
    // report an empty result.
    if (image || (!player && !groups && index >= 0)) {
        // An avatar: the index is the player's id.
        for (int i = 0; i < items.Size(); ++i) {
            CWidget* item = items.GetAt(i).value;
            const CQuorPlayerListItem* record = RecordOf(item);
            if (!record || record->id != index) continue;
            // The first call decodes and caches the picture, so the small one needs no bytes and
            // takes it from the cache. If the first call fails, the small picture is left as it
            // is.
            if (ShowAvatar(CImageWidget::Cast(Child(item, "player_avatar")), index, image,
                           imageSize))
                ShowAvatar(CImageWidget::Cast(
                               item->FindByPath(T("//list_item_small//player_avatar_small"))),
                           index, nullptr, 0);
            return;
        }
        return;
    }
    if (player) {
        // The server's index names an item only while that item is loaded.
        const int at = items.Find(index);
        // The item may have scrolled away while the request was under way. UnloadItem has then
        // removed its entry, and the reply is dropped.
        if (at < 0 || !list) return;
        CWidget* item = items.GetAt(at).value;
        SetShown(page, "no_results", 0);
        SetShown(page, "loading", 0);
        list->SetDrawEnabled(1);
        CQuorPlayerListItem* record = RecordOf(item);
        // A repeated reply for a loaded item overwrites its record in place; only the first one
        // allocates. From then on the record belongs to the item.
        if (!record) {
            record = new CQuorPlayerListItem;
            item->SetUserData(reinterpret_cast<TorvelContext>(record));
        }
        *record = *player;
        FillPlayerItem(item);
        // UnloadItem disables global items, so one without a record takes no input until this
        // point.
        item->SetEnabled(1);
        // The choice lives in the challenge room's map and not in the item, so the mark returns
        // when a chosen player scrolls back into view.
        if (m_challenges.GetChallengeTargets().Contains(record->id))
            SetToggle(item, "player_invite_button", 1);
        // A recycled item still holds its former player's link: start from the layout's.
        CWebButton* report = CWebButton::Cast(Child(item, "button-report"));
        CWebButton* pattern = CWebButton::Cast(Child(list->GetItemTemplate(), "button-report"));
        if (report && pattern) {
            CTorvelString url = pattern->GetURL();
            CTorvelString id;
            id.SetInt(record->id, 10);
            // For a record with id 42, the first placeholder in the layout's link becomes 42. Only
            // the local copy changes, so the template keeps its placeholder for the next item.
            url.ReplaceFirst(m_menu.GetPlayerIdPlaceholder(), id);
            report->SetURL(url);
        }
        return;
    }
    if (groups && groups->Count() > 0) {
        CTorvelStringArray& names = follow ? m_followGroups : m_globalGroups;
        // The names must be stored before SetGroups below, because LoadGroup reads them by index
        // when a header loads. Emptying the array first keeps names of a longer earlier result
        // from staying behind.
        names.Free();
        CTorvelIntArray sizes;
        // Summed in 64 bits so that many large groups cannot overflow.
        int64_t total = 0;
        for (int i = 0; i < groups->Count(); ++i) {
            names.SetAt(i, groups->At(i).name);
            sizes.SetAt(i, groups->At(i).players);
            total += groups->At(i).players;
        }
        if (!list) return;
        list->SetGroups(sizes);
        list->SetDrawEnabled(1);
        // With groups of 3 and 5 players the loading sign stays until the first player arrives.
        // With a total of 0 no player will come to hide it, so it is hidden here.
        if (total == 0) SetShown(page, "loading", 0);
        return;
    }
    if (!list) return;
    // Zero means that nothing matched and shows the notice. A negative count only empties the list
    // and ends the loading sign, without claiming that there were no results.
    if (count < 1) {
        list->SetItemCount(0);
        if (count == 0) SetShown(page, "no_results", 1);
        SetShown(page, "loading", 0);
    } else {
        list->SetItemCount(count);
    }
}

// Redraws the whole item from its record. Code that changes a record calls this afterwards instead
// of touching single widgets, so the follow buttons and the flags stay in step.
void CQuorPlayersRoom::FillPlayerItem(CWidget* item)
{
    const CQuorPlayerListItem* record = RecordOf(item);
    if (!record) return;
    const int controls = (record->flags & kFlagControls) != 0;
    const int followed = (record->flags & kFlagFollowed) != 0;
    if (CWidget* small = Child(item, "list_item_small")) {
        SetPlayerText(small, "player_name", record->name);
        SetShown(small, "player_status", controls);
        SetShown(small, "challenge_button", controls);
    }
    CWidget* big = Child(item, "list_item_big");
    // In a layout without a separate large face, the item itself carries the detailed widgets.
    if (!big) big = item;
    SetPlayerText(big, "player_name", record->name);
    CTorvelString followers;
    followers.Format(L"%d/%d", record->followers, record->followers2);
    SetPlayerText(big, "player_followers", followers);
    SetPlayerText(big, "player_location", record->location);
    SetPlayerText(big, "player_comment", record->comment);
    for (const char* name :
         {"player_status", "player_invite_button", "button_challenge", "text_challenge"})
        SetShown(big, name, controls);
    SetShown(big, "button_follow", !followed);
    SetShown(big, "text_follow", !followed);
    SetShown(big, "button_gift", followed);
    SetShown(big, "text_gift", followed);
    // These controls are looked up from the expandable and not from the large face, so they are
    // also found when they sit beside it.
    if (CExpandable* expandable = ItemOf(item)) {
        SetShown(expandable, "button_unfollow", followed);
        SetShown(expandable, "text_unfollow", followed);
        SetToggle(expandable, "button_block", (record->flags & kFlagBlocked) != 0);
    }
    const struct {
        const char* count;
        const char* percent;
        int value;
    } results[] = {{"player_wins", "player_wins_percent", record->wins},
                   {"my_ties", "my_ties_percent", record->ties},
                   {"my_losses", "my_losses_percent", record->losses}};
    // The first operand is widened, so the sum of the three counters is formed in 64 bits.
    const int64_t games = static_cast<int64_t>(record->wins) + record->ties + record->losses;
    for (const auto& r : results) {
        SetNumber(big, r.count, r.value);
        // Multiplying before dividing keeps the integer result from being 0 for nearly every
        // player. The fraction is cut off: one win, one tie and one loss give 33 each, 99 in
        // total. No games at all give 0 instead of a division by zero.
        SetNumber(big, r.percent, games > 0 ? kPercent * static_cast<int64_t>(r.value) / games : 0);
    }
}

// Sends the request and updates the record, the buttons and the status line at once, without
// waiting for the lobby. Nothing happens for an item that has no record yet or for the player's
// own entry.
void CQuorPlayersRoom::SendFollow(CWidget* sender, int kind, int value)
{
    CExpandable* item = ItemOf(sender);
    CQuorPlayerListItem* record = RecordOf(item);
    CQuorNetworkSession* session = GetSession();
    if (!record || !session || record->id == session->GetOwnPlayerId()) return;
    session->SetFollow(record->id, kind, value, CTorvelString());
    // Following is the value 0 and unfollowing is 1, so the value must be compared and not tested
    // as a truth value.
    if (value == kFollow)
        record->flags |= kFlagFollowed;
    else
        record->flags &= ~kFlagFollowed;
    FillPlayerItem(item);
    CQuorLanguage* language = App() ? App()->GetLanguage() : nullptr;
    if (language)
        m_menu.ShowStatusMessage(
            language->Format(value == kFollow ? kTextFollowed : kTextUnfollowed, {record->name}));
}

// Applies a follow notice from the lobby to the loaded global item of that player. Players out of
// view have no record to change and are passed over.
void CQuorPlayersRoom::UpdatePlayerItem(int playerId, int kind, int value, const CTorvelString&,
                                        const CTorvelString&)
{
    if (kind != kFollowNotice) return;
    for (int i = 0; i < m_globalItems.Size(); ++i) {
        CWidget* item = m_globalItems.GetAt(i).value;
        CQuorPlayerListItem* record = RecordOf(item);
        if (!record || record->id != playerId) continue;
        if (value == kFollow)
            record->flags |= kFlagFollowed;
        else
            record->flags &= ~kFlagFollowed;
        FillPlayerItem(item);
        return;
    }
}

// Shows the player's picture from the cache, decoding and caching the given bytes first when it is
// not there. Null bytes mean that only the cache is tried. The result is true only when the widget
// received a picture.
bool CQuorPlayersRoom::ShowAvatar(CImageWidget* image, int playerId, const char* bytes, int size)
{
    if (!image || !App()) return false;
    CTorvelString name;
    name.Format(L"player_avatar_icon_%d", playerId);
    CTorvelSurface* surface = App()->GetResourceManager().FindSurface(name);
    if (!surface && bytes && size > 0) {
        surface = new CTorvelSurface;
        // Until AddSurface succeeds, the surface belongs to this method alone, so a failed decode
        // or a failed add has to destroy and delete it here.
        if (CTorvelSurface::LoadFromMemory(surface, App(), bytes, static_cast<size_t>(size),
                                           nullptr) != TE_OK ||
            !App()->GetResourceManager().AddSurface(name, surface)) {
            surface->Destroy();
            delete surface;
            return false;
        }
        // A failed upload leaves the surface without a texture; it is kept as before.
        (void)surface->CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 0);
    }
    if (!surface) return false;
    image->SetImage(surface);
    // Found and newly added surfaces both reach this point with a reference held by this method,
    // which is given back once the widget has the picture.
    App()->GetResourceManager().ReleaseSurface(&surface);
    return true;
}

// --- expanding items ----------------------------------------------------------------------

void CQuorPlayersRoom::ForgetExpandedItem(const CWidget* item)
{
    // A null item forgets the open one whichever it is; otherwise only a matching item is
    // forgotten.
    if (!item || item == m_expandedItem) m_expandedItem = nullptr;
}

// Closes the open item unless it is `except`, and returns how far `except` will move as a result.
// If an item above it shrinks from 300 to 80, the result is -220; if the closed item lies below it
// or in another parent, the result is 0.
int CQuorPlayersRoom::CloseExpandedItem(CExpandable* except)
{
    CExpandable* old = m_expandedItem;
    if (!old || old == except) return 0;
    m_expandedItem = nullptr;
    // Height and position are read before SetState, which begins to change them.
    const int openHeight = old->GetCurrentHeight();
    const int above = except && old->GetParent() == except->GetParent() &&
                      old->GetRect().top < except->GetRect().top;
    old->SetState(0);
    SetShown(old, "playerlist-item-nasty-buttons", 0);
    SetToggle(old, "arrow", 0);
    // Uses the height of the closed state instead of the current one, so the result does not
    // depend on how far the item has shrunk so far.
    return above ? old->GetStateHeight(0) - openHeight : 0;
}

// Scrolls just far enough to show the item and does nothing when it is already in view. The checks
// use the present positions, while the targets add `shift` because an item above is still closing.
void CQuorPlayersRoom::KeepItemInView(CExpandable* item, int shift, int details)
{
    CGridLayout* grid = item ? CGridLayout::Cast(item->GetParent()) : nullptr;
    if (!grid) return;
    const int y = item->GetRect().top;
    const int h = item->GetCurrentHeight();
    const int s = grid->GetScrollY();
    const int top = grid->GetBorder(kBorderTop);
    // The item's top is hidden. The details view stops past the item's top by the border's width,
    // and the other callers stop the same distance before it.
    if (y < s)
        grid->ScrollTo(grid->GetScrollX(), shift + y + (details ? top : -top), kScrollSeconds);
    else if (s + grid->GetHeight() < y + h)
        grid->ScrollTo(grid->GetScrollX(),
                       shift + y + h - grid->GetHeight() - grid->GetBorder(kBorderBottom),
                       kScrollSeconds);
}

// --- actions ----------------------------------------------------------------------------------

int CQuorPlayersRoom::OnShowPlayersRoot(CWidget* sender, TorvelContext context)
{
    CQuorPlayersRoom* room = Room(context);
    if (CPageView* content = CPageView::Cast(room->Find("//players_root//players_content_root")))
        content->Navigate(T("global_page"));
    return OnShowPlayerlistItems(sender, context);
}

int CQuorPlayersRoom::OnShowPlayerlistItems(CWidget* sender, TorvelContext context)
{
    // Search text and mode are set before OnFilterPlayers, since NewPlayerSearch reads both to
    // choose the list and build its request.
    Room(context)->ClearSearchText();
    Room(context)->SetListMode(kModeGlobal);
    return OnFilterPlayers(sender, context);
}

int CQuorPlayersRoom::OnShowFollowItems(CWidget* sender, TorvelContext context)
{
    Room(context)->ClearSearchText();
    Room(context)->SetListMode(kModeFollow);
    return OnFilterPlayers(sender, context);
}

// Searches again with the mode and text as they stand, so the one action serves both the global
// and the follow page.
int CQuorPlayersRoom::OnFilterPlayers(CWidget*, TorvelContext context)
{
    Room(context)->NewPlayerSearch();
    return UI_HANDLED;
}

namespace {
// Labels a group header with the name stored by the last groups reply. A header whose index has no
// stored name keeps its label.
void LoadGroup(CWidget* header, const CTorvelStringArray& names)
{
    CInfiniteList* list = header ? header->FindAncestorInfiniteList() : nullptr;
    const int index = list ? list->GetLoadingIndex(header) : -1;
    if (index >= 0 && index < names.Count()) SetPlayerText(header, "label", names.At(index));
}

void LoadItem(CWidget* sender, CQuorItemWidgetMap& items)
{
    // Ends in state 0, so a recycled item that was open for its former player starts out closed.
    if (CExpandable* item = CExpandable::Cast(sender))
        for (int state : {0, 1, 0}) item->SetStateImmediate(state);
    CInfiniteList* list = sender ? sender->FindAncestorInfiniteList() : nullptr;
    const int index = list ? list->GetLoadingIndex(sender) : -1;
    if (index < 0) return;
    // A recycled widget may still be listed under its former position. Without this, a reply for
    // that position would write another player into it.
    ForgetWidget(items, sender);
    items.Get(index) = sender;
}
} // namespace

int CQuorPlayersRoom::OnLoadPlayerlistGroup(CWidget* sender, TorvelContext context)
{
    LoadGroup(sender, Room(context)->m_globalGroups);
    return UI_HANDLED;
}

int CQuorPlayersRoom::OnLoadFollowGroup(CWidget* sender, TorvelContext context)
{
    LoadGroup(sender, Room(context)->m_followGroups);
    return UI_HANDLED;
}

int CQuorPlayersRoom::OnLoadPlayerlistItem(CWidget* sender, TorvelContext context)
{
    LoadItem(sender, Room(context)->m_globalItems);
    return UI_HANDLED;
}

int CQuorPlayersRoom::OnLoadFollowItem(CWidget* sender, TorvelContext context)
{
    LoadItem(sender, Room(context)->m_followItems);
    return UI_HANDLED;
}

namespace {
// Asks for the players of the items the list has just loaded, with the same mode and search text
// as the first request, so that the positions refer to the same result. The players come back
// through PlayerListReply.
int RequestBatch(CQuorPlayersRoom* room, CWidget* sender)
{
    CInfiniteList* list = CInfiniteList::Cast(sender);
    CQuorNetworkSession* session = room->GetSession();
    if (!list || !session) return UI_HANDLED;
    int count = 0, first = -1;
    list->GetLoadedBatch(&count, &first);
    // An empty batch asks for nothing. A first position of -1 must not be sent from here, because
    // NewPlayerSearch uses it to ask for the result's size.
    if (count <= 0 || first < 0) return UI_HANDLED;
    session->RequestPlayerList(room->GetListMode(), room->GetPlayerSearch(), 0, 0, first, count,
                               PlayerListReply, room);
    return UI_HANDLED;
}
} // namespace

int CQuorPlayersRoom::OnLoadPlayerlistItemBatch(CWidget* sender, TorvelContext context)
{
    return RequestBatch(Room(context), sender);
}

// The mode sent comes from the room and not from the list that fired, so this handler and the
// global one behave alike.
int CQuorPlayersRoom::OnLoadFollowItemBatch(CWidget* sender, TorvelContext context)
{
    return RequestBatch(Room(context), sender);
}

namespace {
void UnloadItem(CWidget* item, CQuorItemWidgetMap& items, int follow)
{
    if (!item) return;
    // With its entry gone, a late reply can no longer reach the item. The user data is cleared
    // right after the delete so that RecordOf does not return a freed record.
    ForgetWidget(items, item);
    delete RecordOf(item);
    item->SetUserData(0);
    // Only global items are disabled while they hold no player; OnPlayerListReply enables them
    // again.
    if (!follow) item->SetEnabled(0);
}
} // namespace

int CQuorPlayersRoom::OnUnloadPlayerlistItem(CWidget* sender, TorvelContext context)
{
    CQuorPlayersRoom* room = Room(context);
    // The widget is about to lose its player and may be reused for another, so CloseExpandedItem
    // must not find it here later.
    if (sender && room->m_expandedItem == sender) room->m_expandedItem = nullptr;
    UnloadItem(sender, room->m_globalItems, 0);
    return UI_HANDLED;
}

int CQuorPlayersRoom::OnUnloadFollowItem(CWidget* sender, TorvelContext context)
{
    CQuorPlayersRoom* room = Room(context);
    if (sender && room->m_expandedItem == sender) room->m_expandedItem = nullptr;
    UnloadItem(sender, room->m_followItems, 1);
    return UI_HANDLED;
}

// Drops everything the lobby has filled in, group names included. Unlike NewPlayerSearch, it works
// without a session and sends no request. The lists are emptied while the maps still exist, as
// unloading items looks them up there.
void CQuorPlayersRoom::ResetPlayerTables()
{
    ResetPlayerLists();
    m_globalItems.Free();
    m_followItems.Free();
    m_globalGroups.Free();
    m_followGroups.Free();
}

int CQuorPlayersRoom::OnExpandListItem(CWidget* sender, TorvelContext context)
{
    CQuorPlayersRoom* room = Room(context);
    CExpandable* item = ItemOf(sender);
    if (!item) return UI_HANDLED;
    const int shift = room->CloseExpandedItem(item);
    // Remembered even when this click closes it. Once it has closed, its current height equals
    // that of state 0, so a later CloseExpandedItem returns a shift of 0.
    room->m_expandedItem = item;
    const int open = item->GetState() > 0;
    // Hides the face being left before the height changes; OnEndExpandListItem settles which face
    // is shown when the change is over.
    SetShown(item, open ? "list_item_big" : "list_item_small", 0);
    SetToggle(item, "arrow", open ? 1 : 0);
    // Both open states, 1 and 2, go straight back to closed.
    item->SetState(open ? 0 : 1);
    room->KeepItemInView(item, shift, 0);
    return UI_HANDLED;
}

int CQuorPlayersRoom::OnEndExpandListItem(CWidget* sender, TorvelContext)
{
    CExpandable* item = CExpandable::Cast(sender);
    if (!item) return UI_HANDLED;
    const int state = ShowItemFace(item);
    // The extra buttons belong to state 2. Hiding them at the end of the change, and not at its
    // start, keeps them visible while the item shrinks.
    if (state < 2) SetShown(item, "playerlist-item-nasty-buttons", 0);
    return UI_HANDLED;
}

int CQuorPlayersRoom::OnPlayerDetails(CWidget* sender, TorvelContext context)
{
    CQuorPlayersRoom* room = Room(context);
    CExpandable* item = ItemOf(sender);
    if (!item) return UI_HANDLED;
    const int shift = room->CloseExpandedItem(item);
    room->m_expandedItem = item;
    const int state = item->GetState();
    // A closed item opens to state 1, and after that the clicks alternate: 1 % 2 + 1 is 2, and 2 %
    // 2 + 1 is 1. This action never closes the item.
    item->SetState(state <= 0 ? 1 : state % 2 + 1);
    room->KeepItemInView(item, shift, 1);
    return UI_HANDLED;
}

int CQuorPlayersRoom::OnExpandNastybuttons(CWidget*, TorvelContext context)
{
    CQuorPlayersRoom* room = Room(context);
    // Acts on the remembered open item and not on the sender's, so without an open item the action
    // is left unhandled.
    CExpandable* item = room->m_expandedItem;
    if (!item) return UI_NOT_HANDLED;
    if (item->GetState() == 1) {
        // Shown before the item grows to state 2, so the buttons are there while it opens. On the
        // way back OnEndExpandListItem hides them. A closed item keeps its state.
        SetShown(item, "playerlist-item-nasty-buttons", 1);
        item->SetState(2);
    } else if (item->GetState() == 2) {
        item->SetState(1);
    }
    // No other item closes here, so there is no shift to allow for.
    room->KeepItemInView(item, 0, 0);
    return UI_HANDLED;
}

int CQuorPlayersRoom::OnFollow(CWidget* sender, TorvelContext context)
{
    Room(context)->SendFollow(sender, kFollowKind, kFollow);
    return UI_HANDLED;
}

int CQuorPlayersRoom::OnUnfollow(CWidget* sender, TorvelContext context)
{
    Room(context)->SendFollow(sender, kFollowKind, kUnfollow);
    return UI_HANDLED;
}

int CQuorPlayersRoom::OnBlock(CWidget* sender, TorvelContext context)
{
    CQuorPlayersRoom* room = Room(context);
    CToggleButton* toggle = CToggleButton::Cast(sender);
    const CQuorPlayerListItem* record = RecordOf(ItemOf(sender));
    if (!toggle || !record) return UI_NOT_HANDLED;
    CQuorNetworkSession* session = room->GetSession();
    if (!session) return UI_HANDLED;
    // The toggle's state is taken as the player's new choice: nonzero blocks and 0 unblocks, both
    // in the request and in the message.
    const int state = toggle->GetState();
    session->BlockUser(record->id, state);
    if (CQuorLanguage* language = room->App() ? room->App()->GetLanguage() : nullptr)
        room->Menu().ShowStatusMessage(
            language->Format(state ? kTextBlocked : kTextUnblocked, {record->name}));
    return UI_HANDLED;
}

void CQuorPlayersRoom::RegisterActions(UIActionRegistry& registry)
{
    // The shop's items share OnExpandListItem with the player items, which works because that
    // handler needs only an expandable and never reads a player record.
    static const SQuorAction kActions[] = {
        {"load_playerlist_item", OnLoadPlayerlistItem},
        {"load_playerlist_item_batch", OnLoadPlayerlistItemBatch},
        {"unload_playerlist_item", OnUnloadPlayerlistItem},
        {"load_playerlist_group", OnLoadPlayerlistGroup},
        {"load_follow_item", OnLoadFollowItem},
        {"load_follow_item_batch", OnLoadFollowItemBatch},
        {"unload_follow_item", OnUnloadFollowItem},
        {"load_follow_group", OnLoadFollowGroup},
        {"filter_players", OnFilterPlayers},
        {"show_players_root", OnShowPlayersRoot},
        {"show_playerlist_items", OnShowPlayerlistItems},
        {"show_follow_items", OnShowFollowItems},
        {"expand_list_item", OnExpandListItem},
        {"end_expand_list_item", OnEndExpandListItem},
        {"expand_nastybuttons", OnExpandNastybuttons},
        {"player_details", OnPlayerDetails},
        {"action_player_buddy", OnActionPlayerBuddy},
        {"action_player_rival", OnActionPlayerRival},
        {"follow", OnFollow},
        {"unfollow", OnUnfollow},
        {"block", OnBlock},
        {"action_accept_buddy", OnActionAcceptBuddy},
        {"action_reject_buddy", OnActionRejectBuddy},
        {"expand_shop_item", OnExpandListItem},
    };
    quor_actions::Register(registry, this, kActions);
}

// Handles the two refusals that concern the login and ignores every other code. A match request
// still waiting is ended first, and the message is shown before the login changes: -2 logs the
// player out, and -1 logs in again.
void CQuorPlayersRoom::OnPlayerListStatus(int, int, int code)
{
    if (code != kPlayerListLogout && code != kPlayerListRelogin) return;
    if (IQuorGameState* game = Game()) game->MatchRequestFailed();
    m_menu.ShowStatusMessage(
        Text(code == kPlayerListLogout ? kTextPlayerListFailed : kTextPlayerListBusy));
    if (code == kPlayerListLogout)
        m_login.Logout();
    else
        m_login.Relogin();
}
