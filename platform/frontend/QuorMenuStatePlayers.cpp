// The players page: the global and the follow list filled in batches from the lobby, the
// expandable player items with their follow, block and report controls, and the avatars.
#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorHallixApplication.h"
#include "platform/application/QuorLanguage.h"
#include "platform/frontend/QuorMenuHandlers.h"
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

// Being static, the mode is shared by all menu states. It decides what the next request asks for
// and also which list a reply is filed in, so it has to be set before a search starts.
int CQuorMenuState::PlayerListMode = CQuorMenuState::kModeFollow;

namespace {
using H = CQuorMenuState::Handlers;

// Bits of a player record's flags, combined freely: 0x11 is a followed player whose status and
// challenge controls are shown, 0x100 alone a blocked one without them.
enum PlayerFlags {
    kFlagControls = 0x1,
    kFlagFollowed = 0x10,
    kFlagBlocked = 0x100,
};
constexpr int kFollowKind = 1;
constexpr int kFollowNotice = 3;
// Following is the zero value, so code must compare with this constant; a plain truth test would
// swap follow and unfollow.
constexpr int kFollow = 0;
constexpr int kUnfollow = 1;
constexpr int kBorderTop = 1;
constexpr int kBorderBottom = 3;
constexpr float kScrollSeconds = 0.5f;
constexpr int kPercent = 100;

using quor_menu::Child;

CTorvelString T(const char* text) { return CTorvelString(text); }

// An item's user data holds the address of a heap record that the item owns. It is zero until the
// player's data has arrived and again after unloading, and the result is then null, so each caller
// has to check it.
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
    // The flag is added to those the widget already has, and before the text is set, so the new
    // text is not first taken in with colour codes active.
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

// A plain function that the session can call back; the menu travels as the untyped last argument
// of the request and is cast back here. That pointer must still be valid when a reply comes in.
void PlayerListReply(void* menu, int kind, int index, int count,
                     const CQuorGroupListItemArray* groups, const CQuorPlayerListItem* player,
                     const char* image, int imageSize)
{
    static_cast<CQuorMenuState*>(menu)->OnPlayerListReply(kind, index, count, groups, player, image,
                                                          imageSize);
}

// Drops every entry that points at the widget; a widget sits under one index at most.
void ForgetWidget(CQuorItemWidgetMap& items, const CWidget* widget)
{
    // Runs from the end so that removing an entry cannot make the loop skip the one after it.
    for (int i = items.Size() - 1; i >= 0; --i)
        if (items.GetAt(i).value == widget) items.RemoveAt(i);
}
} // namespace

// --- lists ------------------------------------------------------------------------------------

CInfiniteList* CQuorMenuState::GetPlayerList(int follow)
{
    return CInfiniteList::Cast(
        Find(follow ? "//players_root//playerlist_follow" : "//players_root//playerlist_global"));
}

// Drawing of the two player lists stays off until a reply brings groups or a player, which
// switches it on again. The other two lists are only emptied.
void CQuorMenuState::ResetPlayerLists()
{
    for (int follow = 0; follow < 2; ++follow)
        if (CInfiniteList* list = GetPlayerList(follow)) {
            list->SetItemCount(0);
            list->SetDrawEnabled(0);
        }
    for (const char* path : {"//me_root//list_me", "//chat_avatars_root//avatar_list"})
        if (CInfiniteList* list = CInfiniteList::Cast(Find(path))) list->SetItemCount(0);
}

// Both the field and the stored search have to be emptied: a new search reads the field again,
// while later batches use the stored text. The stored text is cleared even when the field is not
// found.
void CQuorMenuState::ClearSearchText()
{
    if (CTextWidget* field = CTextWidget::Cast(m_tree ? Child(m_tree, "search_text") : nullptr)) {
        field->SetText(CTorvelString());
        field->ReloadLocalizedTexts();
    }
    m_playerSearch.Clear();
}

// Starts the list over for the current mode and search text. It drops all that refers to the old
// results, shows the loading sign and sends the opening request; items are then asked for batch by
// batch as the list loads them. Returns 0 only when there is no page view.
int CQuorMenuState::NewPlayerSearch()
{
    if (!m_pages) return 0;
    // The expanded widget may be reused for another player, so it must not be closed later as if
    // it were still the old item.
    m_expandedItem = nullptr;
    m_challengeTargets.Free();
    CTextWidget* field = CTextWidget::Cast(Child(m_tree, "search_text"));
    m_playerSearch = field ? field->GetText() : CTorvelString();
    ResetPlayerLists();
    const int follow = (PlayerListMode & kModeFollowBits) != 0;
    CWidget* page = Find(follow ? "//players_root//follow_page" : "//players_root//global_page");
    SetShown(page, "no_results", 0);
    SetShown(page, "loading", 1);
    CQuorNetworkSession* session = GetSession();
    if (!session) return 1;
    // Indexes restart with each search. An entry left from the old one would let a reply for index
    // 5 fill the widget that showed the former fifth entry.
    m_globalItems.Free();
    m_followItems.Free();
    // Clearing comes before the new request, which would otherwise be among those cleared.
    session->ClearPendingRequests();
    // First index -1 and count 0 mark the opening request; batch requests carry a first index of
    // at least 0 and a positive count.
    session->RequestPlayerList(PlayerListMode, m_playerSearch, 0, 0, -1, 0, PlayerListReply, this);
    return 1;
}

// One callback takes four kinds of reply, told apart by their arguments: an image, or a bare index
// of 0 or more, is an avatar; a player is one list item; non-empty groups give the sections; the
// rest give the total count. The target list comes from the current mode, not from the reply.
void CQuorMenuState::OnPlayerListReply(int, int index, int count,
                                       const CQuorGroupListItemArray* groups,
                                       const CQuorPlayerListItem* player, const char* image,
                                       int imageSize)
{
    const int follow = (PlayerListMode & kModeFollowBits) != 0;
    CInfiniteList* list = GetPlayerList(follow);
    CQuorItemWidgetMap& items = GetPlayerItems(follow);
    CWidget* page = list ? list->GetParent() : nullptr;
    // The second half catches an avatar reply without picture bytes. A count reply must therefore
    // have a negative index: index -1 with count 40 passes on to the end and sizes the list to 40.
    if (image || (!player && !groups && index >= 0)) {
        // An avatar: the index is the player's id.
        for (int i = 0; i < items.Size(); ++i) {
            CWidget* item = items.GetAt(i).value;
            const CQuorPlayerListItem* record = RecordOf(item);
            if (!record || record->id != index) continue;
            // The first call registers the picture under the player's id, so the small image can
            // be served by id alone, without the bytes. If the first one fails there is nothing to
            // share and the small one is left as it is.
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
        // A player whose item was unloaded before the reply came is dropped here; the item is
        // requested again when it is next loaded.
        if (at < 0 || !list) return;
        CWidget* item = items.GetAt(at).value;
        SetShown(page, "no_results", 0);
        SetShown(page, "loading", 0);
        list->SetDrawEnabled(1);
        CQuorPlayerListItem* record = RecordOf(item);
        // The record is created with the first reply and overwritten by later ones; unloading the
        // item deletes it.
        if (!record) {
            record = new CQuorPlayerListItem;
            item->SetUserData(reinterpret_cast<TorvelContext>(record));
        }
        *record = *player;
        FillPlayerItem(item);
        // Unloading a global item disables it, so it has to be enabled again once it holds a
        // player.
        item->SetEnabled(1);
        if (m_challengeTargets.Contains(record->id)) SetToggle(item, "player_invite_button", 1);
        // A recycled item still holds its former player's link: start from the layout's.
        CWebButton* report = CWebButton::Cast(Child(item, "button-report"));
        CWebButton* pattern = CWebButton::Cast(Child(list->GetItemTemplate(), "button-report"));
        if (report && pattern) {
            CTorvelString url = pattern->GetURL();
            CTorvelString id;
            id.SetInt(record->id, 10);
            url.ReplaceFirst(m_playerIdPlaceholder, id);
            report->SetURL(url);
        }
        return;
    }
    // An empty group array does not count as groups and falls through to the count handling below.
    if (groups && groups->Count() > 0) {
        CTorvelStringArray& names = follow ? m_followGroups : m_globalGroups;
        names.Free();
        CTorvelIntArray sizes;
        // The sum is kept in 64 bits because the group sizes are plain ints and may overflow one
        // when added up.
        int64_t total = 0;
        for (int i = 0; i < groups->Count(); ++i) {
            names.SetAt(i, groups->At(i).name);
            sizes.SetAt(i, groups->At(i).players);
            total += groups->At(i).players;
        }
        if (!list) return;
        // The names are stored before the list gets its groups, because group headers look up
        // their label in that array by index as they load.
        list->SetGroups(sizes);
        list->SetDrawEnabled(1);
        // With players to come, the loading sign stays until the first of them arrives. With a
        // total of 0 no such reply follows, so the sign is removed here.
        if (total == 0) SetShown(page, "loading", 0);
        return;
    }
    if (!list) return;
    // A count of 0 means nothing was found and says so. A negative count empties the list without
    // that message. A positive count leaves the loading sign on until the first player's data is
    // in.
    if (count < 1) {
        list->SetItemCount(0);
        if (count == 0) SetShown(page, "no_results", 1);
        SetShown(page, "loading", 0);
    } else {
        list->SetItemCount(count);
    }
}

// Rewrites the whole item from its record, so code that changes a record only has to call this
// afterwards. An item without a record is left untouched.
void CQuorMenuState::FillPlayerItem(CWidget* item)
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
    // A layout without a separate big part gets the detailed texts on the item itself.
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
    // Follow and gift take turns: a followed player offers the gift button, any other player the
    // follow button.
    SetShown(big, "button_follow", !followed);
    SetShown(big, "text_follow", !followed);
    SetShown(big, "button_gift", followed);
    SetShown(big, "text_gift", followed);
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
    // The sum and the products are computed in 64 bits, since three large ints, or one times 100,
    // can exceed an int.
    const int64_t games = static_cast<int64_t>(record->wins) + record->ties + record->losses;
    for (const auto& r : results) {
        SetNumber(big, r.count, r.value);
        // Percentages are cut, not rounded, so they need not add up to 100: 5 wins, 1 tie and 2
        // losses give 62, 12 and 25. With no games the value is 0, which also avoids dividing by
        // zero.
        SetNumber(big, r.percent, games > 0 ? kPercent * static_cast<int64_t>(r.value) / games : 0);
    }
}

// Sends the change and updates the record and the item at once, without waiting for an answer.
// Nothing happens for an item that has no record yet, without a session, or for the player's own
// entry.
void CQuorMenuState::SendFollow(CWidget* sender, int kind, int value)
{
    CExpandable* item = ItemOf(sender);
    CQuorPlayerListItem* record = RecordOf(item);
    CQuorNetworkSession* session = GetSession();
    if (!record || !session || record->id == session->GetOwnPlayerId()) return;
    session->SetFollow(record->id, kind, value, CTorvelString());
    if (value == kFollow)
        record->flags |= kFlagFollowed;
    else
        record->flags &= ~kFlagFollowed;
    FillPlayerItem(item);
    CQuorLanguage* language = m_application ? m_application->GetLanguage() : nullptr;
    if (language)
        ShowStatusMessage(
            language->Format(value == kFollow ? kTextFollowed : kTextUnfollowed, {record->name}));
}

// Brings a follow notice into the loaded global items; other kinds are ignored. Items still
// waiting for their data have no record and are passed over, and the search ends at the first
// match.
void CQuorMenuState::UpdatePlayerItem(int playerId, int kind, int value, const CTorvelString&,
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

// Pictures are kept in the application under a name made from the player's id, such as
// player_avatar_icon_42. Bytes are decoded only when that name is not registered yet; null bytes
// mean use the registered picture or fail. Returns 1 only when the widget received an image.
int CQuorMenuState::ShowAvatar(CImageWidget* image, int playerId, const char* bytes, int size)
{
    if (!image || !m_application) return 0;
    CTorvelString name;
    name.Format(L"player_avatar_icon_%d", playerId);
    CTorvelSurface* surface = m_application->FindSurface(name);
    if (!surface && bytes && size > 0) {
        surface = new CTorvelSurface;
        // Until registration succeeds the surface belongs to this method, so both a failed decode
        // and a failed registration have to destroy and delete it here.
        if (CTorvelSurface::LoadFromMemory(surface, m_application, bytes, static_cast<size_t>(size),
                                           nullptr) != TE_OK ||
            !m_application->AddSurface(name, surface)) {
            surface->Destroy();
            delete surface;
            return 0;
        }
        surface->CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 0);
    }
    if (!surface) return 0;
    image->SetImage(surface);
    // Released only after the widget has been given the surface, and not used afterwards.
    m_application->ReleaseSurface(&surface);
    return 1;
}

// --- expanding items ----------------------------------------------------------------------

int CQuorMenuState::CloseExpandedItem(CExpandable* except)
{
    CExpandable* old = m_expandedItem;
    // The item about to be toggled is not closed here; its own state change is left to the caller.
    if (!old || old == except) return 0;
    m_expandedItem = nullptr;
    // The open height has to be read before the state changes, as the result below depends on it.
    const int openHeight = old->GetCurrentHeight();
    const int above = except && old->GetParent() == except->GetParent() &&
                      old->GetRect().top < except->GetRect().top;
    old->SetState(0);
    SetShown(old, "playerlist-item-nasty-buttons", 0);
    SetToggle(old, "arrow", 0);
    // Tells the caller how far its item will move: an item above it that shrinks from 200 to 60
    // gives -140. An item below, or under another parent, does not move it, so the result is 0.
    return above ? old->GetStateHeight(0) - openHeight : 0;
}

// Scrolls only when the item sticks out of the visible part, and adds shift to make up for an item
// closing above. With scroll 100, grid height 400, item top 450, height 120 and a bottom border of
// 10, the bottom 570 lies past 500, so the target is 160, or 20 with a shift of -140. The upper
// edge is tested first and wins when the item sticks out at both ends.
void CQuorMenuState::KeepItemInView(CExpandable* item, int shift, int details)
{
    CGridLayout* grid = item ? CGridLayout::Cast(item->GetParent()) : nullptr;
    if (!grid) return;
    const int y = item->GetRect().top;
    const int h = item->GetCurrentHeight();
    const int s = grid->GetScrollY();
    const int top = grid->GetBorder(kBorderTop);
    if (y < s)
        grid->ScrollTo(grid->GetScrollX(), shift + y + (details ? top : -top), kScrollSeconds);
    else if (s + grid->GetHeight() < y + h)
        grid->ScrollTo(grid->GetScrollX(),
                       shift + y + h - grid->GetHeight() - grid->GetBorder(kBorderBottom),
                       kScrollSeconds);
}

// --- actions ----------------------------------------------------------------------------------

int H::ShowPlayersRoot(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    if (CPageView* content = CPageView::Cast(menu->Find("//players_root//players_content_root")))
        content->Navigate(T("global_page"));
    // This goes on to clear the search and set the global mode, so entering the page starts with
    // the full global list.
    return ShowPlayerlistItems(sender, context);
}

// The field is emptied and the mode set before filtering, because the new search reads both.
int H::ShowPlayerlistItems(CWidget* sender, TorvelContext context)
{
    Menu(context)->ClearSearchText();
    PlayerListMode = kModeGlobal;
    return FilterPlayers(sender, context);
}

int H::ShowFollowItems(CWidget* sender, TorvelContext context)
{
    Menu(context)->ClearSearchText();
    PlayerListMode = kModeFollow;
    return FilterPlayers(sender, context);
}

int H::FilterPlayers(CWidget*, TorvelContext context)
{
    Menu(context)->NewPlayerSearch();
    return 1;
}

namespace {
// Labels a group header from the names saved with the last group reply. A header outside any list,
// or an index beyond the saved names, keeps its present text.
void LoadGroup(CWidget* header, const CTorvelStringArray& names)
{
    CInfiniteList* list = header ? header->FindAncestorInfiniteList() : nullptr;
    const int index = list ? list->GetLoadingIndex(header) : -1;
    if (index >= 0 && index < names.Count()) SetPlayerText(header, "label", names.At(index));
}

void LoadItem(CWidget* sender, CQuorItemWidgetMap& items)
{
    // Steps through the open state without animation and ends closed, so a reused item does not
    // come back expanded.
    if (CExpandable* item = CExpandable::Cast(sender))
        for (int state : {0, 1, 0}) item->SetStateImmediate(state);
    CInfiniteList* list = sender ? sender->FindAncestorInfiniteList() : nullptr;
    const int index = list ? list->GetLoadingIndex(sender) : -1;
    if (index < 0) return;
    // A reused widget may still be filed under its former index. That entry goes first, or a late
    // reply for the old index would write another player into this item.
    ForgetWidget(items, sender);
    items.Get(index) = sender;
}
} // namespace

int H::LoadPlayerlistGroup(CWidget* sender, TorvelContext context)
{
    LoadGroup(sender, Menu(context)->m_globalGroups);
    return 1;
}

int H::LoadFollowGroup(CWidget* sender, TorvelContext context)
{
    LoadGroup(sender, Menu(context)->m_followGroups);
    return 1;
}

int H::LoadPlayerlistItem(CWidget* sender, TorvelContext context)
{
    LoadItem(sender, Menu(context)->m_globalItems);
    return 1;
}

int H::LoadFollowItem(CWidget* sender, TorvelContext context)
{
    LoadItem(sender, Menu(context)->m_followItems);
    return 1;
}

namespace {
// Uses the search text stored when the search began, not what the field holds now, so typing in
// the field does not mix two searches in one list.
int RequestBatch(CQuorMenuState* menu, CWidget* sender)
{
    CInfiniteList* list = CInfiniteList::Cast(sender);
    CQuorNetworkSession* session = menu->GetSession();
    if (!list || !session) return 1;
    int count = 0, first = -1;
    list->GetLoadedBatch(&count, &first);
    // An empty batch needs no request, and a negative first index must not go out because that
    // marks the opening request of a new search.
    if (count <= 0 || first < 0) return 1;
    session->RequestPlayerList(CQuorMenuState::PlayerListMode, menu->GetPlayerSearch(), 0, 0, first,
                               count, PlayerListReply, menu);
    return 1;
}
} // namespace

int H::LoadPlayerlistItemBatch(CWidget* sender, TorvelContext context)
{
    return RequestBatch(Menu(context), sender);
}

int H::LoadFollowItemBatch(CWidget* sender, TorvelContext context)
{
    return RequestBatch(Menu(context), sender);
}

namespace {
// Ends the item's ownership of its record. The user data must be zeroed along with the delete, as
// it would otherwise lead to freed memory when the widget is reused. Global items are also
// disabled until new data arrives; follow items stay enabled.
void UnloadItem(CWidget* item, CQuorItemWidgetMap& items, int follow)
{
    if (!item) return;
    ForgetWidget(items, item);
    delete RecordOf(item);
    item->SetUserData(0);
    if (!follow) item->SetEnabled(0);
}
} // namespace

int H::UnloadPlayerlistItem(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    // Without this, opening another item would close a widget that may by then show a different
    // player.
    if (sender && menu->m_expandedItem == sender) menu->m_expandedItem = nullptr;
    UnloadItem(sender, menu->m_globalItems, 0);
    return 1;
}

int H::UnloadFollowItem(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    if (sender && menu->m_expandedItem == sender) menu->m_expandedItem = nullptr;
    UnloadItem(sender, menu->m_followItems, 1);
    return 1;
}

// Unlike a new search, this also drops the group names and sends no request, so the lists stay
// empty until a search is started.
void H::ResetPlayerTables(CQuorMenuState* menu)
{
    menu->ResetPlayerLists();
    menu->m_globalItems.Free();
    menu->m_followItems.Free();
    menu->m_globalGroups.Free();
    menu->m_followGroups.Free();
}

// Toggles an item between closed and open, closing the item that was expanded before. The item is
// remembered as the expanded one in both directions.
int H::ExpandListItem(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    CExpandable* item = ItemOf(sender);
    if (!item) return 1;
    const int shift = menu->CloseExpandedItem(item);
    menu->m_expandedItem = item;
    const int open = item->GetState() > 0;
    // Hides the part that is going away as the change starts; the handler for the end of the
    // change shows the part that fits the final state.
    SetShown(item, open ? "list_item_big" : "list_item_small", 0);
    SetToggle(item, "arrow", open ? 1 : 0);
    item->SetState(open ? 0 : 1);
    menu->KeepItemInView(item, shift, 0);
    return 1;
}

// Makes the parts agree with the state reached: 0 shows the small part, higher states the big one,
// and the extra buttons may stay visible only from state 2 on.
int H::EndExpandListItem(CWidget* sender, TorvelContext)
{
    CExpandable* item = CExpandable::Cast(sender);
    if (!item) return 1;
    const int state = item->GetState();
    SetShown(item, "list_item_big", state != 0);
    SetShown(item, "list_item_small", state == 0);
    if (state < 2) SetShown(item, "playerlist-item-nasty-buttons", 0);
    return 1;
}

int H::PlayerDetails(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    CExpandable* item = ItemOf(sender);
    if (!item) return 1;
    const int shift = menu->CloseExpandedItem(item);
    menu->m_expandedItem = item;
    const int state = item->GetState();
    // A closed item opens to state 1; after that it alternates between 1 and 2, since 1 % 2 + 1 is
    // 2 and 2 % 2 + 1 is 1. This handler thus never closes the item.
    item->SetState(state <= 0 ? 1 : state % 2 + 1);
    menu->KeepItemInView(item, shift, 1);
    return 1;
}

// Acts on the remembered expanded item, whatever the sender is, and returns 0 if there is none.
// The buttons are shown before the item grows to state 2; on the way back they stay until the
// change has ended, when they are hidden.
int H::ExpandNastybuttons(CWidget*, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    CExpandable* item = menu->m_expandedItem;
    if (!item) return 0;
    if (item->GetState() == 1) {
        SetShown(item, "playerlist-item-nasty-buttons", 1);
        item->SetState(2);
    } else if (item->GetState() == 2) {
        item->SetState(1);
    }
    // No other item was closed here, so there is no shift to make up for.
    menu->KeepItemInView(item, 0, 0);
    return 1;
}

int H::Follow(CWidget* sender, TorvelContext context)
{
    Menu(context)->SendFollow(sender, kFollowKind, kFollow);
    return 1;
}

int H::Unfollow(CWidget* sender, TorvelContext context)
{
    Menu(context)->SendFollow(sender, kFollowKind, kUnfollow);
    return 1;
}

// The toggle's present state is the wanted one: nonzero blocks the player, zero unblocks, and the
// status message follows the same value. A sender that is no toggle, or an item without a record,
// gives 0.
int H::Block(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = Menu(context);
    CToggleButton* toggle = CToggleButton::Cast(sender);
    const CQuorPlayerListItem* record = RecordOf(ItemOf(sender));
    if (!toggle || !record) return 0;
    CQuorNetworkSession* session = menu->GetSession();
    if (!session) return 1;
    const int state = toggle->GetState();
    session->BlockUser(record->id, state);
    if (CQuorLanguage* language =
            menu->m_application ? menu->m_application->GetLanguage() : nullptr)
        menu->ShowStatusMessage(
            language->Format(state ? kTextBlocked : kTextUnblocked, {record->name}));
    return 1;
}
