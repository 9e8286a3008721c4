// The shop page and the own items: the two item lists, buying with options, gifts for the
// chosen recipients or for a player of the lists, switching items on and off, the coins,
// and the owned-items table that the game and the data-pack check read.
#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorLanguage.h"
#include "platform/frontend/QuorMenuHandlers.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/frontend/QuorMenuTexts.h"
#include "platform/frontend/QuorMenuWidgets.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/Expandable.h"
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/TextWidget.h"
#include "platform/ui/widgets/ToggleButton.h"

#include <climits>
#include <cstdint>

namespace {

// One unit of the duration texts: from `least` seconds on, counted in `unit` seconds.
struct DurationUnit {
    int least;
    int unit;
    // Text numbers for the language pack, not strings: `one` is taken when the count is exactly 1,
    // `many` for the other counts.
    int one;
    int many;
};
// The rows run from the longest unit to the shortest because FormatDuration stops at the first row
// whose `least` is reached. With minutes first, 7200 seconds would come out as 120 minutes instead
// of 2 hours.
constexpr DurationUnit kDurationUnits[] = {
    {2628000, 2628000, kTextMonth, kTextMonths}, {604800, 604800, kTextWeek, kTextWeeks},
    {86400, 86400, kTextDay, kTextDays},         {3600, 3600, kTextHour, kTextHours},
    {60, 60, kTextMinute, kTextMinutes},
};
// One second short of twelve month units (12 * 2628000 = 31536000), so the month row counts to 11
// at most before the over-a-year text takes over.
constexpr int kLongestDuration = 31535999;

// Request kinds: the low byte is the operation, 256 marks the own-items list.
constexpr int kBuyFromShop = 0;
constexpr int kGiftFromShop = 1;
// 256 + kOpRefill: a refill is asked for as an own-items request, and its low byte still gives the
// operation when the price is worked out.
constexpr int kRefill = 258;
constexpr int kFromMyItems = 256;
constexpr int kOpBuy = 0;
constexpr int kOpGift = 1;
constexpr int kOpRefill = 2;
// The list requests use the low byte for the list instead of the operation, so these two share
// values with kOpBuy and kOpGift but are compared in other methods.
constexpr int kListShop = 0;
constexpr int kListMyItems = 1;
constexpr int kPlayerStateShop = 0;
constexpr int kPlayerStateMyItems = 1;
constexpr int kIconSmall = 0;
constexpr int kIconLarge = 1;
constexpr uint32_t kOpaque = 0xFFFFFFFFu;
// White with an alpha of zero. The fade puts its own alpha into the top byte and leaves the colour
// bytes full, so the picture's colours don't change while it appears.
constexpr uint32_t kClear = 0x00FFFFFFu;
constexpr int kAlphaSteps = 256;

// Kinds of the owned-items chain: 512-767 end with the item-list-done message, 1024-1279
// with the game's ready message.
bool IsOwnedChain(int kind)
{
    // Both ranges lie above the page lists' kinds. OnShopGroups and OnItemList must test for them
    // before they look at the low byte, since 512 and 1024 have a low byte of 0 and would pass for
    // the shop list.
    return (kind >= 512 && kind <= 767) || (kind >= 1024 && kind <= 1279);
}
// The upper half of IsOwnedChain. It is asked once the chain has ended, to choose which closing
// message is sent.
bool IsGameChain(int kind) { return kind >= 1024 && kind <= 1279; }

// What an own item of each group type shows and keeps.
struct GroupLook {
    int type;
    // Children deleted from the big view's button grid; unused places are null and are skipped.
    const char* removed[3];
    // Also deletes the small view's switch, which `removed` doesn't reach because it covers the
    // grid alone.
    int enableRemoved;
    // Shows the amount as pieces, so an amount of 3 reads "x3".
    int amountShown;
};
// One row for each group type that has a look of its own. A type without a row gets no look in
// FillMyItems: its buttons stay, except that the gift button is hidden.
constexpr GroupLook kGroupLooks[] = {
    {CQuorMenuState::kGroupPlain, {"enable-item", "buy-button", "refill-button"}, 1, 0},
    {CQuorMenuState::kGroupSwitch, {"buy-button", "refill-button", nullptr}, 0, 0},
    {CQuorMenuState::kGroupTimed, {"enable-item", "refill-button", nullptr}, 1, 0},
    {CQuorMenuState::kGroupPieces, {"refill-button", nullptr, nullptr}, 0, 1},
    {CQuorMenuState::kGroupRefill, {"buy-button", nullptr, nullptr}, 0, 1},
};

using quor_menu::Child;
using quor_menu::SetServerText;

CTorvelString T(const char* text) { return CTorvelString(text); }

// The handlers get the menu itself as their context, so they must be registered with a
// CQuorMenuState pointer; nothing here can tell another value apart.
CQuorMenuState* MenuOf(TorvelContext context) { return reinterpret_cast<CQuorMenuState*>(context); }

// Takes a long long so that totals can be passed unclamped. The value is limited to the int range
// before formatting because %d reads an int: 3000000000 is shown as 2147483647.
void SetNumber(CWidget* parent, const char* name, long long value, const wchar_t* format = L"%d")
{
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    CTorvelString text;
    text.Format(format, static_cast<int>(value));
    if (CTextWidget* widget = CTextWidget::Cast(Child(parent, name))) widget->SetText(text);
}

void SetShown(CWidget* widget, int shown)
{
    if (widget) widget->SetVisible(shown);
}

void SetChildrenShown(CWidget* widget, int shown)
{
    if (!widget) return;
    CTorvelArray<CWidget*>& children = widget->GetChildren();
    for (int i = 0; i < children.Count(); ++i) SetShown(children.At(i), shown);
}

// Deletes the widget through its parent, so pointers to it are dead afterwards. A null widget, or
// one without a parent, is left alone, which lets callers pass the result of a lookup straight in.
void RemoveChild(CWidget* widget)
{
    if (widget && widget->GetParent()) widget->GetParent()->DeleteChild(widget);
}

void SetToggle(CWidget* widget, int state)
{
    if (CToggleButton* toggle = CToggleButton::Cast(widget)) toggle->SetState(state ? 1 : 0);
}

// The name to show for an item: text13 when the server filled it, else the plain name. The
// returned reference points into `item` and lives no longer than it.
const CTorvelString& ShownName(const CQuorShopItemData& item)
{
    return item.text13.IsEmpty() ? item.name : item.text13;
}

// The item an action's sender sits in: the nearest expandable.
CWidget* ItemOf(CWidget* sender)
{
    if (!sender) return nullptr;
    // A sender that is itself the expandable counts as its own item, so handlers can pass on
    // either a button or an item they have already found.
    if (CExpandable::Cast(sender)) return sender;
    return sender->FindAncestorExpandable();
}

// The fill methods store the item id in the expandable's user data and the unload handlers reset
// it to 0, so callers take 0 or less as "no item" and send nothing. It must not be used on player
// lists, whose user data holds a pointer.
int ItemIdOf(CWidget* sender)
{
    CWidget* item = ItemOf(sender);
    return item ? static_cast<int>(static_cast<intptr_t>(item->GetUserData())) : 0;
}

int Clamped(long long value)
{
    return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : static_cast<int>(value));
}

void ReloadList(CWidget* widget, int count)
{
    CInfiniteList* list = CInfiniteList::Cast(widget);
    if (!list) return;
    list->RequestReload();
    list->SetItemCount(count < 0 ? 0 : count);
}

void RequestReload(CWidget* widget)
{
    if (CInfiniteList* list = CInfiniteList::Cast(widget)) list->RequestReload();
}

// The widget recorded under an index; reply indexes come from the server, so an index
// without a loaded item finds nothing and records nothing.
CWidget* Recorded(const CQuorItemWidgetMap& map, long long index)
{
    // The check comes before the narrowing cast; without it an index beyond the int range would
    // wrap and could hit the widget of another row.
    if (index < INT_MIN || index > INT_MAX) return nullptr;
    const int at = map.Find(static_cast<int>(index));
    return at >= 0 ? map.GetAt(at).value : nullptr;
}

// Searches by the id in the user data, not by the map's key, which is the row index. If an id is
// recorded under several rows, the first one in the map is returned.
CWidget* FirstWithId(const CQuorItemWidgetMap& map, int id)
{
    for (int i = 0; i < map.Size(); ++i) {
        CWidget* w = map.GetAt(i).value;
        if (w && static_cast<int>(static_cast<intptr_t>(w->GetUserData())) == id) return w;
    }
    return nullptr;
}

// Keeps one entry per index: a row loaded again replaces the widget recorded for it instead of
// adding a second entry that Find might not reach.
void Record(CQuorItemWidgetMap& map, int index, CWidget* widget)
{
    const int at = map.Find(index);
    if (at >= 0)
        map.GetAt(at).value = widget;
    else
        map.Add(index, widget);
}

// Keeps one record per item id, with the latest data winning. Both item lists write here, and the
// confirm dialog and the enable switch read their item from it.
void StoreItem(CQuorShopItemMap& records, const CQuorShopItemData& item)
{
    const int at = records.Find(item.id);
    if (at >= 0)
        records.GetAt(at).value = item;
    else
        records.Add(item.id, item);
}

// The two notices are looked up beside the list, as children of its parent, so they can show while
// the list itself isn't drawn.
void ShowListWaiting(CWidget* list, int noResults, int loading)
{
    CWidget* parent = list ? list->GetParent() : nullptr;
    SetShown(Child(parent, "no_results"), noResults);
    SetShown(Child(parent, "loading"), loading);
}

// The cache key for an icon: item 42 in the small size is "shop:icon:42:0". OnShopItemIcon stores
// under it and the confirm dialog looks it up, so both must build it here.
CTorvelString IconName(int itemId, int sizeKind)
{
    CTorvelString name;
    name.Format(L"shop:icon:%d:%d", itemId, sizeKind);
    return name;
}

// Shows a cached surface in an image, its children hidden; without it the children show.
void ShowCached(CQuorApplication* application, CWidget* widget, const CTorvelString& name)
{
    CImageWidget* image = CImageWidget::Cast(widget);
    if (!image) return;
    // A surface that is found has to be handed back with ReleaseSurface, which is done at the end,
    // after the image has been given it.
    CTorvelSurface* surface = application ? application->FindSurface(name) : nullptr;
    image->SetImage(surface);
    SetChildrenShown(image, surface ? 0 : 1);
    if (surface) application->ReleaseSurface(&surface);
}
} // namespace

// --- per frame and lifetime ---------------------------------------------------------------

void CQuorMenuState::UpdateShop(float seconds)
{
    // A delay above zero means a large icon is waited for. It is counted down and set to -1 once
    // it runs out, so the request below goes out once for each expansion.
    if (m_largeIconDelay > 0.0f) {
        m_largeIconDelay -= seconds;
        if (m_largeIconDelay <= 0.0f) {
            m_largeIconDelay = -1.0f;
            CImageWidget* large = CImageWidget::Cast(Child(m_largeIconItem, "large-icon-item"));
            const int id = ItemIdOf(m_largeIconItem);
            CQuorNetworkSession* session = GetSession();
            // The item may have been unloaded during the delay. Its pointer is then null and its
            // id 0, and no request is sent. An icon that is already set isn't asked for again.
            if (large && !large->GetImage() && id > 0 && session) {
                CTorvelIntArray ids;
                ids.SetAt(0, id);
                session->RequestShopItemImages(ids, kIconLarge);
            }
        }
    }
    // m_iconFade is the time left, so it falls to 0 as the icon appears. Zero means no fade is
    // running.
    if (m_iconFade > 0.0f) {
        m_iconFade -= seconds;
        if (m_iconFade < 0.0f) m_iconFade = 0.0f;
        const float t = m_iconFade;
        // The fourth power makes the icon appear fast and settle slowly. With t = 0.5 the alpha is
        // 256 * (1 - 0.0625) = 240; at t = 0 it is 256, which doesn't fit a byte and is therefore
        // replaced by kOpaque below.
        const int alpha = static_cast<int>(kAlphaSteps * (1.0f - t * t * t * t));
        if (CWidget* large = Child(m_largeIconItem, "large-icon-item"))
            large->SetBlendColour(alpha > 255 ? kOpaque
                                              : (static_cast<uint32_t>(alpha) << 24) | kClear);
    }
}

// Forgets the list widgets and stops the icon timers that work on them, but keeps the item and
// group data. It has to run whenever the widget tree goes, or UpdateShop would go on using a
// deleted item.
void CQuorMenuState::ResetShopTables()
{
    // The own item goes with the tree; the list's drop of it frees its record.
    m_selfItem = nullptr;
    m_shopItems.Clear();
    m_myItems.Clear();
    m_expandedShopItem = nullptr;
    m_largeIconItem = nullptr;
    m_largeIconDelay = -1.0f;
    m_iconFade = 0.0f;
}

// The array holds plain pointers to items that OnItemList allocates, so they are deleted here
// before the array is emptied. The cast gives delete the real type.
void CQuorMenuState::ClearOwnedItems()
{
    for (int i = 0; i < m_ownedItems.count; ++i)
        delete static_cast<CQuorOwnedItem*>(m_ownedItems.items[i]);
    m_ownedItems.Clear();
}

// Full release: the widget tables first, then unfinished purchases, the option lists, and the item
// and group data, ending with the owned items this object allocated.
void CQuorMenuState::ReleaseShop()
{
    ResetShopTables();
    m_pendingBuy.reset();
    m_pendingGift.reset();
    m_buyOptions.SetSize(0);
    m_giftOptions.SetSize(0);
    m_shopItemRecords.Clear();
    m_ownedGroups.Clear();
    m_shopGroups.SetSize(0);
    ClearOwnedItems();
}

// Hands out the live array, not a copy. The menu keeps ownership of the entries, and they are
// deleted when the next owned-items chain starts, so a reader must not hold on to one across that
// point.
CTorvelPtrArray* CQuorMenuState::GetOwnedItems() { return &m_ownedItems; }

// Searches the groups of the latest page answer, not those of the owned-items chain, which are
// kept apart in m_ownedGroups. An unknown group gives 0.
int CQuorMenuState::GetShopGroupType(int groupId) const
{
    for (int i = 0; i < m_shopGroups.Count(); ++i)
        if (m_shopGroups.At(i).id == groupId) return m_shopGroups.At(i).type;
    return 0;
}

// --- lists ----------------------------------------------------------------------------------

int CQuorMenuState::OnShowShop(CWidget*, TorvelContext context)
{
    // Asks for the groups alone; the items follow later, batch by batch, as the list loads its
    // rows.
    if (CQuorNetworkSession* session = MenuOf(context)->GetSession()) session->RequestShopGroups();
    return 1;
}

// Starts the shop list from nothing: the records, the item pointers and the row table belong to
// the rows shown before. Both notices are set so that only "loading" shows until an answer
// arrives.
int CQuorMenuState::OnShowShopItems(CWidget*, TorvelContext context)
{
    CQuorMenuState* menu = MenuOf(context);
    menu->m_shopItemRecords.Clear();
    menu->m_expandedShopItem = nullptr;
    menu->m_largeIconItem = nullptr;
    RequestReload(menu->m_shopList);
    ShowListWaiting(menu->m_shopList, 0, 1);
    menu->m_shopItems.Clear();
    if (CQuorNetworkSession* session = menu->GetSession())
        session->SendPlayerState(kPlayerStateShop);
    return 1;
}

// Works as OnShowShopItems does for the other list, but keeps m_shopItemRecords: FillMyItems
// overwrites by id whatever it receives.
int CQuorMenuState::OnShowMyItems(CWidget*, TorvelContext context)
{
    CQuorMenuState* menu = MenuOf(context);
    menu->m_expandedShopItem = nullptr;
    RequestReload(menu->m_myItemsList);
    ShowListWaiting(menu->m_myItemsList, 0, 1);
    menu->m_myItems.Clear();
    if (CQuorNetworkSession* session = menu->GetSession())
        session->SendPlayerState(kPlayerStateMyItems);
    return 1;
}

int CQuorMenuState::OnLoadShopGroup(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = MenuOf(context);
    CInfiniteList* list = sender ? sender->FindAncestorInfiniteList() : nullptr;
    // The list tells which row the sender is being loaded for. The index is checked against the
    // present groups, because a newer answer may have made that array shorter.
    const int index = list ? list->GetLoadingIndex(sender) : -1;
    if (index < 0 || index >= menu->m_shopGroups.Count()) return 1;
    SetServerText(sender, "label", menu->m_shopGroups.At(index).name);
    return 1;
}

namespace {
// Prepares a row before its data is there: the item is brought to state 0, gets a placeholder
// name, and is recorded under its index. That entry is how a later batch answer finds the widget.
int LoadItem(CWidget* sender, CQuorItemWidgetMap& items)
{
    CInfiniteList* list = sender ? sender->FindAncestorInfiniteList() : nullptr;
    const int index = list ? list->GetLoadingIndex(sender) : -1;
    if (index < 0) return 1;
    // Ends in state 0 whatever state the widget had, after passing through state 1 once, all
    // without waiting for an animation.
    if (CExpandable* expandable = CExpandable::Cast(sender)) {
        expandable->SetStateImmediate(0);
        expandable->SetStateImmediate(1);
        expandable->SetStateImmediate(0);
    }
    if (CTextWidget* name = CTextWidget::Cast(Child(sender, "item-name"))) {
        CTorvelString text;
        text.Format(L"%s %d", sender->GetName(), index);
        name->SetText(text);
    }
    Record(items, index, sender);
    return 1;
}
} // namespace

int CQuorMenuState::OnLoadShopItem(CWidget* sender, TorvelContext context)
{
    return LoadItem(sender, MenuOf(context)->m_shopItems);
}

int CQuorMenuState::OnLoadMyItem(CWidget* sender, TorvelContext context)
{
    return LoadItem(sender, MenuOf(context)->m_myItems);
}

namespace {
// Asks for the rows the list has just loaded. The answer comes to OnItemList with its own first
// index, so it doesn't matter here whether the batches are answered in order.
void RequestBatch(CQuorMenuState* menu, CWidget* sender, int kind)
{
    CInfiniteList* list = CInfiniteList::Cast(sender);
    CQuorNetworkSession* session = menu->GetSession();
    if (!list || !session) return;
    int count = 0, first = -1;
    list->GetLoadedBatch(&count, &first);
    // `kind` is the bare list number, so OnItemList finds the right fill method in its low byte.
    session->RequestShopItems(kind, count, first);
}
} // namespace

int CQuorMenuState::OnLoadShopItemBatch(CWidget* sender, TorvelContext context)
{
    RequestBatch(MenuOf(context), sender, kListShop);
    return 1;
}

int CQuorMenuState::OnLoadMyItemBatch(CWidget* sender, TorvelContext context)
{
    RequestBatch(MenuOf(context), sender, kListMyItems);
    return 1;
}

// Removes what still points to the row before it goes, so that neither the fade nor a late server
// answer reaches it.
int CQuorMenuState::OnUnloadShopItem(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = MenuOf(context);
    if (!sender) return 1;
    if (menu->m_expandedShopItem == sender) menu->m_expandedShopItem = nullptr;
    if (menu->m_largeIconItem == sender) menu->m_largeIconItem = nullptr;
    CInfiniteList* list = sender->FindAncestorInfiniteList();
    const int index = list ? list->GetLoadingIndex(sender) : -1;
    // The entry goes only if it still names this widget. If the index has meanwhile been recorded
    // for another widget, removing it would cut that one off from its data.
    if (index >= 0 && Recorded(menu->m_shopItems, index) == sender) menu->m_shopItems.Remove(index);
    // With the id gone, a late icon no longer matches this widget by its old item, and its buttons
    // send nothing.
    sender->SetUserData(0);
    return 1;
}

int CQuorMenuState::OnUnloadMyItem(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = MenuOf(context);
    if (!sender) return 1;
    if (menu->m_expandedShopItem == sender) menu->m_expandedShopItem = nullptr;
    CInfiniteList* list = sender->FindAncestorInfiniteList();
    const int index = list ? list->GetLoadingIndex(sender) : -1;
    if (index >= 0 && Recorded(menu->m_myItems, index) == sender) menu->m_myItems.Remove(index);
    sender->SetUserData(0);
    return 1;
}

// --- server answers ---------------------------------------------------------------------

void CQuorMenuState::OnShopGroups(int kind, const CQuorShopGroupArray& groups)
{
    CQuorNetworkSession* session = GetSession();
    // First step of the owned-items chain: keep the groups, add up how many items they hold, and
    // ask for the first batch. OnItemList carries on from there, and no page is touched.
    if (IsOwnedChain(kind)) {
        long long total = 0;
        for (int i = 0; i < groups.Count(); ++i) {
            const CQuorShopGroupData& group = groups.At(i);
            // values[2] is the number of items in the group. Negative counts are left out, so
            // counts of 3, -1 and 5 give a total of 8.
            if (group.values[2] > 0) total += group.values[2];
            const int at = m_ownedGroups.Find(group.id);
            if (at >= 0)
                m_ownedGroups.GetAt(at).value = group;
            else
                m_ownedGroups.Add(group.id, group);
        }
        m_ownedItemTotal = Clamped(total);
        // The old items must go before the first batch arrives, because OnItemList appends and the
        // table would otherwise hold them twice.
        ClearOwnedItems();
        if (session) session->RequestShopItems(kind, kOwnedItemsBatch, 0);
        return;
    }
    // One array serves both page lists, so it holds the groups of whichever list was answered
    // last.
    m_shopGroups = groups;
    const int low = kind & 0xFF;
    CInfiniteList* list =
        low == kListShop ? m_shopList : (low == kListMyItems ? m_myItemsList : nullptr);
    if (!list) return;
    CTorvelIntArray sizes;
    // A negative size becomes 0 but keeps its place, so position i in the sizes stays group i in
    // m_shopGroups.
    for (int i = 0; i < groups.Count(); ++i)
        sizes.SetAt(i, groups.At(i).values[2] > 0 ? groups.At(i).values[2] : 0);
    list->SetGroups(sizes);
    // Drawing stays off until the first items arrive, and the fill methods turn it on again; until
    // then the rows would show their placeholder names. With no groups at all, "no_results" shows
    // instead of "loading".
    list->SetDrawEnabled(0);
    ShowListWaiting(list, groups.Count() == 0, groups.Count() > 0);
}

void CQuorMenuState::OnItemList(int kind, int first, const CQuorShopItemDataArray& items)
{
    // One batch of the owned-items chain. Its items are appended, then either the next batch is
    // requested or the chain is closed with a message that depends on the kind.
    if (IsOwnedChain(kind)) {
        for (int i = 0; i < items.Count(); ++i) {
            const CQuorShopItemData& item = items.At(i);
            CQuorOwnedItem* owned = new CQuorOwnedItem;
            owned->enabled = item.state != 0;
            owned->itemId = item.id;
            owned->count = item.amount;
            owned->dataId = item.value12;
            // The groups were stored by the chain's first step. An item whose group isn't among
            // them is kept all the same, with -1 as its value and 0 as its group type.
            const int at = m_ownedGroups.Find(item.groupId);
            owned->value = at >= 0 ? m_ownedGroups.GetAt(at).value.values[1] : -1;
            // The play screen reads the item kind in this slot and the group type after it.
            owned->groupType = item.value14;
            owned->groupValue = at >= 0 ? m_ownedGroups.GetAt(at).value.type : 0;
            // From here the array owns the item; ClearOwnedItems deletes it.
            m_ownedItems.Add(owned);
        }
        CQuorNetworkSession* session = GetSession();
        // Where the next batch starts, added up in 64 bits so that a large `first` can't overflow.
        // With a total of 120, a batch of 50 from 50 gives 100 and another request; 20 more items
        // give 120 and the chain ends.
        const long long next = static_cast<long long>(first) + items.Count();
        // An empty batch ends the chain as the total would: asking again would get the same.
        if (items.Count() > 0 && next < m_ownedItemTotal) {
            if (session) session->RequestShopItems(kind, kOwnedItemsBatch, static_cast<int>(next));
            return;
        }
        // The chain is over, either because the total was reached or because a batch came back
        // empty.
        m_ownedItemTotal = 0;
        if (IsGameChain(kind)) {
            if (session) session->SendGameReady();
        } else {
            if (session) session->SendItemListDone();
            // Set on this branch alone: a game chain reports that the game is ready and leaves the
            // flag as it was.
            m_ownedItemsComplete = 1;
        }
        return;
    }
    if ((kind & 0xFF) == kListShop)
        FillShopItems(first, items);
    else if ((kind & 0xFF) == kListMyItems)
        FillMyItems(first, items);
}

void CQuorMenuState::FillShopItems(int first, const CQuorShopItemDataArray& items)
{
    // Undoes the SetDrawEnabled(0) of OnShopGroups, and both notices go, even when the answer
    // holds no items.
    if (m_shopList) m_shopList->SetDrawEnabled(1);
    ShowListWaiting(m_shopList, 0, 0);
    CQuorNetworkSession* session = GetSession();
    for (int i = 0; i < items.Count(); ++i) {
        const CQuorShopItemData& item = items.At(i);
        // The record is stored before the widget is looked for, so a row that has been unloaded
        // meanwhile still leaves its data for the confirm dialog.
        StoreItem(m_shopItemRecords, item);
        // Answers count rows from `first`: item 2 of a batch that starts at 20 belongs to row 22.
        CWidget* widget = Recorded(m_shopItems, static_cast<long long>(first) + i);
        if (!widget) continue;
        widget->SetUserData(static_cast<TorvelContext>(static_cast<intptr_t>(item.id)));
        CWidget* small = Child(widget, "list_item_small");
        CImageWidget* icon = CImageWidget::Cast(Child(small, "icon-item"));
        // An icon is requested if the small view has none yet. The answer goes to OnShopItemIcon,
        // which sets it in the small and the big view, so one request covers both.
        if (icon && !icon->GetImage() && session) {
            CTorvelIntArray ids;
            ids.SetAt(0, item.id);
            session->RequestShopItemImages(ids, kIconSmall);
        }
        SetServerText(small, "item_name", ShownName(item));
        SetNumber(small, "price-value", item.price);
        CWidget* big = Child(widget, "list_item_big");
        SetServerText(big, "item_name", ShownName(item));
        SetServerText(big, "item_descshort", item.shortDescription);
        SetServerText(big, "info_descfull", item.fullDescription);
        SetNumber(big, "item_price", item.price);
        SetNumber(big, "gift_price", item.giftPrice);
    }
}

void CQuorMenuState::FillMyItems(int first, const CQuorShopItemDataArray& items)
{
    // Fills own items as FillShopItems does the shop's, then fits the buttons to the item's group
    // type.
    if (m_myItemsList) m_myItemsList->SetDrawEnabled(1);
    ShowListWaiting(m_myItemsList, 0, 0);
    for (int i = 0; i < items.Count(); ++i) {
        const CQuorShopItemData& item = items.At(i);
        StoreItem(m_shopItemRecords, item);
        CWidget* widget = Recorded(m_myItems, static_cast<long long>(first) + i);
        if (!widget) continue;
        widget->SetUserData(static_cast<TorvelContext>(static_cast<intptr_t>(item.id)));
        // The type comes from the groups OnShopGroups stored last, so the list's groups must have
        // arrived before its items. An unknown group gives 0.
        const int type = GetShopGroupType(item.groupId);
        const GroupLook* look = nullptr;
        for (const GroupLook& l : kGroupLooks)
            if (l.type == type) look = &l;
        // Stays empty for types that don't show an amount, which also clears any text the row had
        // before.
        CTorvelString pieces;
        if (look && look->amountShown) pieces.Format(L"x%d", item.amount);

        CWidget* small = Child(widget, "list_item_small");
        SetServerText(small, "item_name", item.name);
        if (CTextWidget* text = CTextWidget::Cast(Child(small, "value_pcs"))) text->SetText(pieces);
        CWidget* big = Child(widget, "list_item_big");
        SetServerText(big, "item_name", item.name);
        if (CTextWidget* text = CTextWidget::Cast(Child(big, "value_pcs"))) text->SetText(pieces);
        CTorvelString info = pieces;
        // For timed items the amount is the number of seconds left, so the message shows a
        // duration instead of pieces.
        if (type == kGroupTimed) FormatDuration(item.amount, info);
        if (CTextWidget* text = CTextWidget::Cast(Child(big, "info_message"))) text->SetText(info);

        CWidget* grid = Child(big, "button-grid");
        // The switch is deleted from the small view here; the one in the button grid goes through
        // the `removed` names below. Where the type keeps the switch, both copies get the same
        // state.
        if (look && look->enableRemoved) {
            RemoveChild(Child(small, "enable-item"));
        } else {
            SetToggle(Child(small, "enable-item"), item.state);
            SetToggle(Child(grid, "enable-item"), item.state);
        }
        if (look) {
            for (const char* name : look->removed)
                if (name) RemoveChild(Child(grid, name));
        } else {
            SetShown(Child(grid, "gift-button"), 0);
        }
        // The prices are set without asking which buttons are left. A deleted button is simply not
        // found, so this relies on the lookup accepting a null parent.
        SetNumber(Child(grid, "buy-button"), "item_price", item.price);
        SetNumber(Child(grid, "gift-button"), "gift_price", item.giftPrice);
        SetNumber(Child(grid, "refill-button"), "refill_price", item.refillPrice);
    }
}

// Gives the duration in its largest fitting unit, rounded down: 172799 seconds is 1 day, 172800 is
// 2 days, 59 is the under-a-minute text, and 0 or less is the ended text. Without a language the
// result is an empty string.
void CQuorMenuState::FormatDuration(int seconds, CTorvelString& out)
{
    CQuorLanguage* language = m_application ? m_application->GetLanguage() : nullptr;
    auto text = [&](int number) {
        return language ? language->Format(number, {}) : CTorvelString();
    };
    if (seconds <= 0) {
        out = text(kTextEnded);
        return;
    }
    if (seconds > kLongestDuration) {
        out = text(kTextOverYear);
        return;
    }
    for (const DurationUnit& unit : kDurationUnits) {
        if (seconds < unit.least) continue;
        // At least 1, because `least` and `unit` are equal in each row, so a count of 0 can't come
        // up.
        const int n = seconds / unit.unit;
        // The texts are formats from the language pack: only the checked format fills them.
        out = language ? language->Format(n == 1 ? unit.one : unit.many, {n}) : CTorvelString();
        return;
    }
    out = text(kTextUnderMinute);
}

void CQuorMenuState::OnShopItemIcon(int itemId, int sizeKind, const char* bytes, int size)
{
    // Puts an icon from the server into the cache and shows it in the rows that hold the item. A
    // surface already cached under the name is used again and the bytes are then ignored.
    if (!m_application) return;
    const CTorvelString name = IconName(itemId, sizeKind);
    CTorvelSurface* surface = m_application->FindSurface(name);
    if (!surface) {
        if (!bytes || size <= 0) return;
        surface = new CTorvelSurface;
        if (CTorvelSurface::LoadFromMemory(surface, m_application, bytes, static_cast<size_t>(size),
                                           nullptr) != TE_OK) {
            // The cache hasn't taken the surface at this point, nor when AddSurface fails below,
            // so both paths must destroy and delete it themselves.
            surface->Destroy();
            delete surface;
            return;
        }
        surface->CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 0);
        if (!m_application->AddSurface(name, surface)) {
            surface->Destroy();
            delete surface;
            return;
        }
    }
    // The same item can be loaded in the shop and among the own items, so both tables are
    // searched; in each, the first matching row gets the icon.
    const CQuorItemWidgetMap* tables[] = {&m_shopItems, &m_myItems};
    for (const CQuorItemWidgetMap* table : tables) {
        CWidget* item = FirstWithId(*table, itemId);
        if (!item) continue;
        if (sizeKind == kIconSmall) {
            for (const char* part : {"list_item_small", "list_item_big"}) {
                CImageWidget* icon = CImageWidget::Cast(Child(Child(item, part), "icon-item"));
                if (!icon) continue;
                // The children are hidden once there is a picture, as ShowCached does too.
                icon->SetImage(surface);
                SetChildrenShown(icon, 0);
            }
        } else if (sizeKind == kIconLarge) {
            CImageWidget* large = CImageWidget::Cast(Child(item, "large-icon-item"));
            if (!large) continue;
            large->SetImage(surface);
            large->SetVisible(1);
            if (table == &m_shopItems) {
                // In the shop the icon starts at zero alpha and UpdateShop fades it in. An own
                // item's icon is shown at once.
                large->SetBlendColour(kClear);
                m_iconFade = kIconFadeTime;
            }
        }
    }
    // Handed back after both tables are done, for a surface found in the cache as well as for one
    // just added.
    m_application->ReleaseSurface(&surface);
}

// --- large icon -------------------------------------------------------------------------

int CQuorMenuState::OnShopItemEndExpand(CWidget* sender, TorvelContext context)
{
    // Starts the wait for the large icon. Expanding another item before it runs out replaces the
    // item and restarts the delay, so quickly browsed items cause no requests.
    CQuorMenuState* menu = MenuOf(context);
    CWidget* item = ItemOf(sender);
    if (!item) return 1;
    menu->m_largeIconItem = item;
    menu->m_largeIconDelay = kLargeIconDelay;
    return 1;
}

int CQuorMenuState::OnShopItemShowLargeIcon(CWidget* sender, TorvelContext context)
{
    // Shows the large icon again if the item already has it, else requests it at once without the
    // delay. In the second case OnShopItemIcon shows it when the answer arrives.
    CQuorMenuState* menu = MenuOf(context);
    CWidget* item = ItemOf(sender);
    CImageWidget* large = CImageWidget::Cast(Child(item, "large-icon-item"));
    if (!item || !large) return 1;
    if (large->GetImage()) {
        // The fade runs on the item whose icon is shown.
        menu->m_largeIconItem = item;
        large->SetVisible(1);
        menu->m_iconFade = kIconFadeTime;
        // Starts at zero alpha so that the sender isn't drawn opaque before UpdateShop has set its
        // first alpha.
        sender->SetBlendColour(kClear);
        return 1;
    }
    const int id = ItemIdOf(item);
    CQuorNetworkSession* session = menu->GetSession();
    if (id > 0 && session) {
        CTorvelIntArray ids;
        ids.SetAt(0, id);
        session->RequestShopItemImages(ids, kIconLarge);
    }
    return 1;
}

int CQuorMenuState::OnShopItemHideLargeIcon(CWidget* sender, TorvelContext context)
{
    if (!sender) return 1;
    // The top byte is the alpha. A sender at zero alpha stays as it is; one with a higher alpha is
    // hidden. Either way the running fade stops.
    if ((sender->GetBlendColour() >> 24) != 0) sender->SetVisible(0);
    MenuOf(context)->m_iconFade = 0.0f;
    return 1;
}

// --- buying -------------------------------------------------------------------------------

namespace {
// Despite the name of the call it uses, this is the first step of a purchase: it sends the item
// and the kind. OnBuyItemOptions goes on from the answer, and nothing is bought before
// OnOkBuyConfirm.
void AskOptions(CQuorMenuState* menu, CWidget* sender, int kind)
{
    const int id = ItemIdOf(sender);
    CQuorNetworkSession* session = menu->GetSession();
    if (id <= 0 || !session) return;
    session->SetItemState(id, kind);
}

// Tells from the list around the sender which page the button is on, since both pages use the same
// handlers. Outside a list the answer is 0, which counts as the shop.
int InMyItems(CQuorMenuState* menu, CWidget* sender)
{
    CInfiniteList* list = sender ? sender->FindAncestorInfiniteList() : nullptr;
    return list && list == menu->GetMyItemsList();
}
} // namespace

int CQuorMenuState::OnBuyItem(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = MenuOf(context);
    AskOptions(menu, sender, InMyItems(menu, sender) ? kFromMyItems + kOpBuy : kBuyFromShop);
    return 1;
}

// No check for the page is needed: the kind already carries the own-items mark.
int CQuorMenuState::OnRefillItem(CWidget* sender, TorvelContext context)
{
    AskOptions(MenuOf(context), sender, kRefill);
    return 1;
}

int CQuorMenuState::OnBuyGift(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = MenuOf(context);
    // Also guards the sender: a null one has id 0 and stops here, before its list is asked for
    // below.
    if (ItemIdOf(sender) <= 0) return 1;
    const int mine = InMyItems(menu, sender);
    RequestReload(sender->FindAncestorInfiniteList());
    // Drops options left from an earlier purchase, so that they can't count in the price of this
    // gift.
    menu->m_buyOptions.SetSize(0);
    // 257 for an own item, 1 for one in the shop; both have the low byte kOpGift, so the price is
    // counted per selected option.
    AskOptions(menu, sender, mine ? kFromMyItems + kOpGift : kGiftFromShop);
    return 1;
}

void CQuorMenuState::OnBuyItemOptions(int itemId, int kind, const CTorvelString& error,
                                      const CQuorBuyItemPlayerInfoArray& options)
{
    // On an error nothing pending is touched. The kind is passed as the dialog's code, so a
    // negative one leads to the page for buying more coins.
    if (!error.IsEmpty()) {
        ShowErrorDialog(kind, error);
        return;
    }
    // A purchase left over from a cancelled dialog is reused, and its item, kind and selection are
    // all overwritten.
    if (!m_pendingBuy) m_pendingBuy = std::make_unique<PendingBuy>();
    m_pendingBuy->itemId = itemId;
    m_pendingBuy->kind = kind;
    m_pendingBuy->selection.SetSize(0);
    // The dialog lists this answer's options only.
    m_buyOptions.SetSize(0);
    for (int i = 0; i < options.Count(); ++i) {
        CQuorBuyOption option;
        option.type = options.At(i).type;
        option.text = options.At(i).text;
        m_buyOptions.SetAt(m_buyOptions.Count(), option);
    }
    if (m_pages)
        m_pages->Navigate(T(options.Count() > 0 ? "dialog_list_selection" : "confirm_buy_dialog"));
}

namespace {
// Selection items keep their option as index + 1 in the select button's user data, so that
// a list emptied under them leaves nothing dangling.
template <class Options>
void LoadSelection(CWidget* sender, const Options& options, bool withPrice)
{
    // Fills one row of a selection dialog. Both option lists share it: the checks on `text` and
    // `giftPrice` are made at compile time, so each option type needs just the fields it has.
    CInfiniteList* list = sender ? sender->FindAncestorInfiniteList() : nullptr;
    const int index = list ? list->GetLoadingIndex(sender) : -1;
    if (index < 0 || index >= options.Count()) return;
    const auto& option = options.At(index);
    if constexpr (requires { option.text; })
        SetServerText(sender, "item-name", option.text);
    else
        SetServerText(sender, "item-name", option.name);
    if constexpr (requires { option.giftPrice; })
        if (withPrice) SetNumber(sender, "price-value", option.giftPrice);
    CWidget* button = Child(sender, "select-button");
    if (!button) return;
    // Stored as index + 1 so that 0 can mean "no option": row 3 is stored as 4, and
    // ToggleSelection subtracts the 1 again.
    button->SetUserData(static_cast<TorvelContext>(index + 1));
    SetShown(Child(button, "selected"), option.selected);
    SetShown(Child(button, "unselected"), !option.selected);
}

template <class Options>
void ToggleSelection(CWidget* sender, Options& options)
{
    if (!sender) return;
    const long long index = static_cast<long long>(sender->GetUserData()) - 1;
    // The options may have been replaced or emptied since the row was loaded, so the stored index
    // is checked against the present count.
    if (index < 0 || index >= options.Count()) return;
    auto& option = options.At(static_cast<int>(index));
    option.selected = !option.selected;
    SetShown(Child(sender, "selected"), option.selected);
    SetShown(Child(sender, "unselected"), !option.selected);
}

// Clears the row and its button. A press that still arrives then gives index -1 in ToggleSelection
// and changes nothing.
void ClearSelectionItem(CWidget* sender)
{
    if (!sender) return;
    sender->SetUserData(0);
    if (CWidget* button = Child(sender, "select-button")) button->SetUserData(0);
}
} // namespace

int CQuorMenuState::OnShowSelectionList(CWidget* sender, TorvelContext context)
{
    ReloadList(sender, MenuOf(context)->m_buyOptions.Count());
    return 1;
}

int CQuorMenuState::OnLoadSelectionListItem(CWidget* sender, TorvelContext context)
{
    LoadSelection(sender, MenuOf(context)->m_buyOptions, false);
    return 1;
}

int CQuorMenuState::OnUnloadSelectionListItem(CWidget* sender, TorvelContext)
{
    ClearSelectionItem(sender);
    return 1;
}

int CQuorMenuState::OnUnloadSelectionGiftListItem(CWidget* sender, TorvelContext)
{
    ClearSelectionItem(sender);
    return 1;
}

int CQuorMenuState::OnSelectListItem(CWidget* sender, TorvelContext context)
{
    ToggleSelection(sender, MenuOf(context)->m_buyOptions);
    return 1;
}

// Copies the ticked options into the pending purchase. The selection is emptied first, so
// confirming twice doesn't list an option twice. m_buyOptions is kept because the confirm dialog
// counts the ticks in it.
int CQuorMenuState::OnOkListSelection(CWidget*, TorvelContext context)
{
    CQuorMenuState* menu = MenuOf(context);
    if (!menu->m_pendingBuy) return 1;
    CTorvelIntArray& selection = menu->m_pendingBuy->selection;
    selection.SetSize(0);
    for (int i = 0; i < menu->m_buyOptions.Count(); ++i)
        if (menu->m_buyOptions.At(i).selected)
            selection.SetAt(selection.Count(), menu->m_buyOptions.At(i).type);
    return 1;
}

// Empties the options but leaves the pending purchase in place; the next answer overwrites it.
int CQuorMenuState::OnCancelListSelection(CWidget*, TorvelContext context)
{
    MenuOf(context)->m_buyOptions.SetSize(0);
    return 1;
}

int CQuorMenuState::OnShowConfirmBuyDialog(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = MenuOf(context);
    const PendingBuy* buy = menu->m_pendingBuy.get();
    // Needs both a pending purchase and a record of its item; if either is missing the dialog is
    // left as it is.
    const int at = buy ? menu->m_shopItemRecords.Find(buy->itemId) : -1;
    if (at < 0 || !sender) return 1;
    const CQuorShopItemData& item = menu->m_shopItemRecords.GetAt(at).value;
    ShowCached(menu->m_application, Child(sender, "item-icon"), IconName(item.id, kIconSmall));
    SetServerText(sender, "item-name", ShownName(item));
    long long price = 0;
    // The mark for own items is cut off, so 1 and 257 are both priced as gifts.
    switch (buy->kind & 0xFF) {
    case kOpBuy: price = item.price; break;
    case kOpGift: {
        int selected = 0;
        for (int i = 0; i < menu->m_buyOptions.Count(); ++i)
            selected += menu->m_buyOptions.At(i).selected ? 1 : 0;
        // The gift price counts once for each ticked option: 250 with three ticks is 750. It is
        // multiplied in 64 bits, and SetNumber limits it for display.
        price = static_cast<long long>(item.giftPrice) * selected;
        break;
    }
    // A refill price below 1 means that the item has none of its own, so the normal price is
    // shown.
    case kOpRefill: price = item.refillPrice < 1 ? item.price : item.refillPrice; break;
    default: price = 0; break;
    }
    SetNumber(sender, "value_price", price);
    return 1;
}

int CQuorMenuState::OnOkBuyConfirm(CWidget*, TorvelContext context)
{
    CQuorMenuState* menu = MenuOf(context);
    if (!menu->m_pendingBuy) return 1;
    // A reference into m_pendingBuy, not a copy, so it must not be used after the reset below.
    const PendingBuy& buy = *menu->m_pendingBuy;
    if (CQuorNetworkSession* session = menu->GetSession())
        session->BuyItem(buy.itemId, buy.kind,
                         buy.selection.Count() > 0 ? &buy.selection : nullptr);
    // Freed here and nowhere else: the pointer goes with it.
    menu->m_pendingBuy.reset();
    // The ticks belong to the purchase just sent; left here, they would count in the next price.
    menu->m_buyOptions.SetSize(0);
    return 1;
}

int CQuorMenuState::OnCancelBuyConfirm(CWidget*, TorvelContext) { return 1; }

void CQuorMenuState::OnConfirmBuyItemResponse(int itemId, int kind, const CTorvelString& error)
{
    // The server's answer to the purchase. On success the list it was made from is loaded anew:
    // kinds 0 to 255 mean the shop, 256 to 511 the own items.
    if (!error.IsEmpty()) {
        ShowErrorDialog(kind, error);
        return;
    }
    RequestReload(FindInPages("//dialog_list_selection//selection_list_content"));
    if (kind >= 0 && kind <= 255)
        RequestReload(m_shopList);
    else if (kind >= 256 && kind <= 511)
        RequestReload(m_myItemsList);
    // The same call OnEnableItem makes for its switch, here with state 1, so a successful purchase
    // or refill also asks for the item to be switched on.
    if (CQuorNetworkSession* session = GetSession()) session->SelectItem(itemId, 1);
}

// --- enabling, errors, coins ----------------------------------------------------------------

int CQuorMenuState::OnEnableItem(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = MenuOf(context);
    CToggleButton* toggle = CToggleButton::Cast(sender);
    const int id = ItemIdOf(sender);
    if (id <= 0 || !toggle) return 1;
    // The state is kept in the item's record as well as sent, so an item without a record is
    // neither changed nor reported.
    const int at = menu->m_shopItemRecords.Find(id);
    if (at < 0) return 1;
    menu->m_shopItemRecords.GetAt(at).value.state = toggle->GetState();
    if (CQuorNetworkSession* session = menu->GetSession())
        session->SelectItem(id, toggle->GetState());
    return 1;
}

void CQuorMenuState::OnUpdateItemStateResponse(int itemId, int state, const CTorvelString& error,
                                               int otherId)
{
    // Sets the switches of the small and the big view together, so the two don't differ. An own
    // item that isn't loaded is skipped.
    auto apply = [&](int id, int value) {
        CWidget* item = FirstWithId(m_myItems, id);
        if (!item) return;
        SetToggle(Child(Child(item, "list_item_small"), "enable-item"), value);
        SetToggle(Child(Child(item, "list_item_big"), "enable-item"), value);
    };
    // Done before the error is looked at: the state in the answer is shown even when the change
    // was refused, in place of what the press left on the switch.
    apply(itemId, state);
    // A second item named in the answer is switched off; 0 means there is none.
    if (otherId != 0) apply(otherId, 0);
    if (error.IsEmpty())
        m_itemsChanged = 1;
    else
        ShowErrorDialog(0, error);
}

void CQuorMenuState::ShowErrorDialog(int code, const CTorvelString& text)
{
    // The sign of the code picks the page: negative means the player is short of coins, and the
    // other codes get the plain error page. The callers pass a request kind, a server code or 0.
    const char* page = code < 0 ? "generic_error_dialog_more_coins" : "generic_error_dialog";
    if (m_pages) m_pages->Navigate(T(page));
    CTorvelString path("//");
    path.Append(T(page));
    SetServerText(m_pages ? m_pages->FindByPath(path) : nullptr, "error-text", text);
    // The page for more coins also has the shop groups requested anew.
    if (code < 0)
        if (CQuorNetworkSession* session = GetSession()) session->RequestShopGroups();
}

void CQuorMenuState::OnCoinsChanged(int coins)
{
    // The amount is stored, then written to the places that show it. A page that doesn't have the
    // widget is passed over.
    m_coins = coins;
    static const char* const kCoinWidgets[] = {"//shop_root//quorcoins_amount",
                                               "//list_me//quorcoins_amount",
                                               "//generic_error_dialog_more_coins//coins-value"};
    CTorvelString text;
    text.Format(L"%d", coins);
    for (const char* path : kCoinWidgets)
        if (CTextWidget* widget = CTextWidget::Cast(FindInPages(path))) widget->SetText(text);
}

// --- gifts for a player --------------------------------------------------------------------

int CQuorMenuState::OnBuyPlayerGift(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = MenuOf(context);
    // The sender sits in a player list here, so the item's user data is a pointer to the player
    // and not an item id. ItemIdOf must not be used on it.
    CWidget* item = ItemOf(sender);
    const CQuorPlayerListItem* player =
        item ? reinterpret_cast<const CQuorPlayerListItem*>(item->GetUserData()) : nullptr;
    if (!player) return 1;
    // Kept for the confirm dialog, since the answer in OnPlayerGiftItems brings only a number for
    // the player.
    menu->m_giftPlayerName = player->name;
    if (CQuorNetworkSession* session = menu->GetSession()) session->RequestGiftPlayers(player->id);
    return 1;
}

void CQuorMenuState::OnPlayerGiftItems(int value, const CTorvelString& error,
                                       const CQuorShopItemDataArray& items)
{
    // `value` has two meanings: with an error it is a code, otherwise the player's id. Of the
    // codes, only negative ones are passed on; the others become 0, the plain error page.
    if (!error.IsEmpty()) {
        ShowErrorDialog(value < 0 ? value : 0, error);
        return;
    }
    if (!m_pendingGift) m_pendingGift = std::make_unique<PendingGift>();
    m_pendingGift->playerId = value;
    m_pendingGift->items.SetSize(0);
    m_pendingGift->total = 0;
    // Options of another player must go first, as the new ones are appended.
    m_giftOptions.SetSize(0);
    for (int i = 0; i < items.Count(); ++i) {
        CQuorGiftOption option;
        option.itemId = items.At(i).id;
        option.giftPrice = items.At(i).giftPrice;
        option.name = ShownName(items.At(i));
        m_giftOptions.SetAt(m_giftOptions.Count(), option);
    }
    // With no items to give, no page opens, but the pending gift stays, empty.
    if (items.Count() > 0 && m_pages) m_pages->Navigate(T("dialog_gift_list_selection"));
}

int CQuorMenuState::OnShowSelectionGiftList(CWidget* sender, TorvelContext context)
{
    ReloadList(sender, MenuOf(context)->m_giftOptions.Count());
    return 1;
}

int CQuorMenuState::OnLoadSelectionGiftListItem(CWidget* sender, TorvelContext context)
{
    LoadSelection(sender, MenuOf(context)->m_giftOptions, true);
    return 1;
}

int CQuorMenuState::OnSelectGiftListItem(CWidget* sender, TorvelContext context)
{
    ToggleSelection(sender, MenuOf(context)->m_giftOptions);
    return 1;
}

// Turns the ticks into the list of item ids and their total price. Both are rebuilt on each
// confirmation, so going back and changing the ticks leaves nothing behind.
int CQuorMenuState::OnOkGiftListSelection(CWidget*, TorvelContext context)
{
    CQuorMenuState* menu = MenuOf(context);
    if (!menu->m_pendingGift) return 1;
    PendingGift& gift = *menu->m_pendingGift;
    gift.items.SetSize(0);
    long long total = 0;
    for (int i = 0; i < menu->m_giftOptions.Count(); ++i) {
        const CQuorGiftOption& option = menu->m_giftOptions.At(i);
        if (!option.selected) continue;
        gift.items.SetAt(gift.items.Count(), option.itemId);
        total += option.giftPrice;
    }
    // Added up in 64 bits and limited once at the end, so the sum can't wrap on the way.
    gift.total = Clamped(total);
    return 1;
}

int CQuorMenuState::OnCancelGiftListSelection(CWidget*, TorvelContext context)
{
    MenuOf(context)->m_giftOptions.SetSize(0);
    return 1;
}

int CQuorMenuState::OnShowConfirmBuyPlayerGiftDialog(CWidget* sender, TorvelContext context)
{
    CQuorMenuState* menu = MenuOf(context);
    const PendingGift* gift = menu->m_pendingGift.get();
    if (!gift || !sender) return 1;
    CTorvelString avatar;
    // The avatar is taken from the surface cache under this name and isn't requested here. If it
    // isn't cached, the widget's own children show instead.
    avatar.Format(L"player_avatar_icon_%d", gift->playerId);
    ShowCached(menu->m_application, Child(sender, "player-icon"), avatar);
    SetServerText(sender, "player-name", menu->m_giftPlayerName);
    SetNumber(sender, "value_price", gift->total);
    return 1;
}

// Sends the gift and then frees it, so a second press finds nothing pending and doesn't buy twice.
int CQuorMenuState::OnOkBuyPlayerGiftConfirm(CWidget*, TorvelContext context)
{
    CQuorMenuState* menu = MenuOf(context);
    if (!menu->m_pendingGift) return 1;
    if (CQuorNetworkSession* session = menu->GetSession())
        session->BuyPlayerItems(menu->m_pendingGift->playerId, 0, menu->m_pendingGift->items);
    menu->m_pendingGift.reset();
    menu->m_giftOptions.SetSize(0);
    return 1;
}

// Cancelling keeps the pending gift and its ticks; the next OnPlayerGiftItems replaces them.
int CQuorMenuState::OnCancelBuyPlayerGiftConfirm(CWidget*, TorvelContext) { return 1; }

void CQuorMenuState::OnConfirmBuyPlayerItemsResponse(int code, int, const CTorvelString& error)
{
    // The code goes to the dialog unchanged, so a negative one opens the page for more coins. On
    // success the selection list is reloaded, now without options because the confirmation emptied
    // them.
    if (!error.IsEmpty()) {
        ShowErrorDialog(code, error);
        return;
    }
    RequestReload(FindInPages("//dialog_gift_list_selection//selection_gift_list_content"));
}
