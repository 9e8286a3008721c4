// The shop page and the own items: the two item lists, their icons, switching items on and
// off, the coins, and the owned-items table that the game and the data-pack check read.
#include "platform/frontend/shop/QuorShopRoom.h"

#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/graphics/TorvelSurface.h"
#include "engine/runtime/TorvelTypes.h"
#include "platform/application/QuorApplication.h"
#include "platform/application/QuorLanguage.h"
#include "platform/frontend/QuorActionTable.h"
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

using namespace quor_menu;

namespace {

// One unit of the duration texts: from `least` seconds on, counted in `unit` seconds.
struct DurationUnit {
    int least;
    int unit;
    // The text number for a count of exactly 1; `many` serves every other count.
    int one;
    int many;
};
// The rows must run from the longest unit to the shortest, because FormatDuration takes the first
// row whose `least` is not above the seconds. For 90000 seconds the month and week rows are
// skipped and the day row gives 90000 / 86400 = 1; the remaining 3600 seconds are dropped.
constexpr DurationUnit kDurationUnits[] = {
    {2628000, 2628000, kTextMonth, kTextMonths}, {604800, 604800, kTextWeek, kTextWeeks},
    {86400, 86400, kTextDay, kTextDays},         {3600, 3600, kTextHour, kTextHours},
    {60, 60, kTextMinute, kTextMinutes},
};
// One second less than 365 days, which is also 12 times the month unit of 2628000. The longest
// duration that is still counted therefore comes out as 11 months.
constexpr int kLongestDuration = 31535999;

// These list numbers are sent as the kind of a batch request and compared with the low byte of the
// kind in an answer.
constexpr int kListShop = 0;
constexpr int kListMyItems = 1;
constexpr int kPlayerStateShop = 0;
constexpr int kPlayerStateMyItems = 1;
constexpr uint32_t kOpaque = 0xFFFFFFFFu;
// With 256 steps a finished fade computes 256, one more than the alpha byte holds, so UpdateShop
// needs its test for values above 255.
constexpr int kAlphaSteps = 256;

// Kinds of the owned-items chain: 512-767 end with the item-list-done message, 1024-1279
// with the game's ready message.
bool IsOwnedChain(int kind)
{
    // The low byte of a chain kind can look like a list number: 512 & 0xFF is 0, the same as
    // kListShop. The answer handlers must therefore test for a chain before they look at the low
    // byte.
    return (kind >= 512 && kind <= 767) || (kind >= 1024 && kind <= 1279);
}
bool IsGameChain(int kind) { return kind >= 1024 && kind <= 1279; }

// What an own item of each group type shows and keeps.
struct GroupLook {
    int type;
    // Children taken out of the button grid; nullptr fills the unused places.
    const char* removed[3];
    // Applies to the toggle of the small face and the label of the big one. The grid's own toggle
    // goes through `removed`, so a row with 1 here must also list "enable-item" there, as the
    // plain and timed rows do.
    int enableRemoved;
    int amountShown;
};
// A group type without a row keeps all its grid buttons except the gift button, which FillMyItems
// hides.
constexpr GroupLook kGroupLooks[] = {
    {CQuorShopRoom::kGroupPlain, {"enable-item", "buy-button", "refill-button"}, 1, 0},
    {CQuorShopRoom::kGroupSwitch, {"buy-button", "refill-button", nullptr}, 0, 0},
    {CQuorShopRoom::kGroupTimed, {"enable-item", "refill-button", nullptr}, 1, 0},
    {CQuorShopRoom::kGroupPieces, {"refill-button", nullptr, nullptr}, 0, 1},
    {CQuorShopRoom::kGroupRefill, {"buy-button", nullptr, nullptr}, 0, 1},
};

void StoreItem(CQuorShopItemMap& records, const CQuorShopItemData& item)
{
    // There is one record per item id, shared by the shop and the own items, so whichever list was
    // answered last has its data in the record.
    const int at = records.Find(item.id);
    if (at >= 0)
        records.GetAt(at).value = item;
    else
        records.Add(item.id, item);
}

void ShowListWaiting(CWidget* list, int noResults, int loading)
{
    CWidget* parent = list ? list->GetParent() : nullptr;
    SetShown(Child(parent, "no_results"), noResults);
    SetShown(Child(parent, "loading"), loading);
}
} // namespace

const CTorvelString& CQuorShopRoom::ShownName(const CQuorShopItemData& item)
{
    // The result refers into `item` and is valid only as long as that item is.
    return item.text13.IsEmpty() ? item.name : item.text13;
}

CTorvelString CQuorShopRoom::IconName(int itemId, int sizeKind)
{
    CTorvelString name;
    // The key of an icon in the resource manager, such as "shop:icon:7:1" for item 7 and size kind
    // 1. The size is part of it so that the small and large icons of one item stay separate
    // entries.
    name.Format(L"shop:icon:%d:%d", itemId, sizeKind);
    return name;
}

void CQuorShopRoom::ShowCached(CQuorApplication* application, CWidget* widget,
                               const CTorvelString& name)
{
    CImageWidget* image = CImageWidget::Cast(widget);
    if (!image) return;
    CTorvelSurface* surface =
        application ? application->GetResourceManager().FindSurface(name) : nullptr;
    // A missing surface clears the image and shows the widget's children in its place. A found one
    // is released only after the widget has been given it.
    image->SetImage(surface);
    SetChildrenShown(image, surface ? 0 : 1);
    if (surface) application->GetResourceManager().ReleaseSurface(&surface);
}

CQuorShopRoom* CQuorShopRoom::Room(TorvelContext context)
{
    // The context is the room pointer that RegisterActions handed to the registry.
    return quor_actions::OwnerOf<CQuorShopRoom>(context);
}

CInfiniteList* CQuorShopRoom::ShopList() const { return m_menu.GetShopList(); }

CInfiniteList* CQuorShopRoom::MyItemsList() const { return m_menu.GetMyItemsList(); }

// --- per frame and lifetime ---------------------------------------------------------------

void CQuorShopRoom::UpdateShop(float seconds)
{
    // A positive delay means that a large icon is waiting to be requested. It is set to -1 once it
    // runs out, so each opening of an item leads to at most one request from here.
    if (m_largeIconDelay > 0.0f) {
        m_largeIconDelay -= seconds;
        if (m_largeIconDelay <= 0.0f) {
            m_largeIconDelay = -1.0f;
            CImageWidget* large = CImageWidget::Cast(Child(m_largeIconItem, "large-icon-item"));
            const int id = ItemIdOf(m_largeIconItem);
            CQuorNetworkSession* session = GetSession();
            // Much can change during the delay: the item may have been unloaded, or its icon may
            // have arrived by another way. Only an item that still lacks its image is asked for.
            if (large && !large->GetImage() && id > 0 && session) {
                CTorvelIntArray ids;
                ids.SetAt(0, id);
                session->RequestShopItemImages(ids, kIconLarge);
            }
        }
    }
    if (m_iconFade > 0.0f) {
        m_iconFade -= seconds;
        if (m_iconFade < 0.0f) m_iconFade = 0.0f;
        const float t = m_iconFade;
        // The time left runs down to 0, so the icon appears quickly at first and settles slowly.
        // At t = 0.5 the alpha is 256 * (1 - 0.0625) = 240; at t = 0 it is 256 and the opaque
        // colour is used instead.
        const int alpha = static_cast<int>(kAlphaSteps * (1.0f - t * t * t * t));
        if (CWidget* large = Child(m_largeIconItem, "large-icon-item"))
            large->SetBlendColour(alpha > 255 ? kOpaque
                                              : (static_cast<uint32_t>(alpha) << 24) | kClear);
    }
}

void CQuorShopRoom::ResetShopTables()
{
    // The tables and the large-icon pointer refer to widgets they do not own, so they must be
    // emptied before those widgets go. The item records and the owned items are left alone here.
    m_shopItems.Clear();
    m_myItems.Clear();
    m_players.ForgetExpandedItem(nullptr);
    m_largeIconItem = nullptr;
    m_largeIconDelay = -1.0f;
    m_iconFade = 0.0f;
}

void CQuorShopRoom::ClearOwnedItems()
{
    // The table stores untyped pointers, so each must be cast back to its real type before it is
    // deleted. A pointer taken from the table earlier is dangling after this call.
    for (int i = 0; i < m_ownedItems.count; ++i)
        delete static_cast<CQuorOwnedItem*>(m_ownedItems.items[i]);
    m_ownedItems.Clear();
}

void CQuorShopRoom::ReleaseShop()
{
    ResetShopTables();
    m_purchases.Release();
    m_shopItemRecords.Clear();
    m_ownedGroups.Clear();
    m_shopGroups.SetSize(0);
    ClearOwnedItems();
}

int CQuorShopRoom::GetShopGroupType(int groupId) const
{
    // Looks only in the groups of the last list answer, not in those of the owned-items chain. An
    // unknown group gives 0, so the groups must have arrived before FillMyItems can choose the
    // right look.
    for (int i = 0; i < m_shopGroups.Count(); ++i)
        if (m_shopGroups.At(i).id == groupId) return m_shopGroups.At(i).type;
    return 0;
}

// --- lists ----------------------------------------------------------------------------------

int CQuorShopRoom::OnShowShop(CWidget*, TorvelContext context)
{
    if (CQuorNetworkSession* session = Room(context)->GetSession()) session->RequestShopGroups();
    return UI_HANDLED;
}

int CQuorShopRoom::OnShowShopItems(CWidget*, TorvelContext context)
{
    CQuorShopRoom* room = Room(context);
    // The records are emptied here but not in OnShowMyItems. Until the next batch arrives,
    // OnEnableItem finds no record and does nothing.
    room->m_shopItemRecords.Clear();
    room->m_players.ForgetExpandedItem(nullptr);
    // Dropped before the reload, so that UpdateShop does not go on working with a row of the old
    // list.
    room->m_largeIconItem = nullptr;
    RequestReload(room->ShopList());
    ShowListWaiting(room->ShopList(), 0, 1);
    room->m_shopItems.Clear();
    if (CQuorNetworkSession* session = room->GetSession())
        session->SendPlayerState(kPlayerStateShop);
    return UI_HANDLED;
}

int CQuorShopRoom::OnShowMyItems(CWidget*, TorvelContext context)
{
    CQuorShopRoom* room = Room(context);
    room->m_players.ForgetExpandedItem(nullptr);
    RequestReload(room->MyItemsList());
    ShowListWaiting(room->MyItemsList(), 0, 1);
    room->m_myItems.Clear();
    if (CQuorNetworkSession* session = room->GetSession())
        session->SendPlayerState(kPlayerStateMyItems);
    return UI_HANDLED;
}

int CQuorShopRoom::OnLoadShopGroup(CWidget* sender, TorvelContext context)
{
    CQuorShopRoom* room = Room(context);
    CInfiniteList* list = sender ? sender->FindAncestorInfiniteList() : nullptr;
    const int index = list ? list->GetLoadingIndex(sender) : -1;
    // The list's index is checked against the current groups, because a newer answer may have
    // replaced them with a shorter array.
    if (index < 0 || index >= room->m_shopGroups.Count()) return UI_HANDLED;
    SetServerText(sender, "label", room->m_shopGroups.At(index).name);
    return UI_HANDLED;
}

namespace {
int LoadItem(CWidget* sender, CQuorItemWidgetMap& items)
{
    CInfiniteList* list = sender ? sender->FindAncestorInfiniteList() : nullptr;
    const int index = list ? list->GetLoadingIndex(sender) : -1;
    if (index < 0) return UI_HANDLED;
    if (CExpandable* expandable = CExpandable::Cast(sender)) {
        // The item is put through both states and back at once, so that it starts in state 0
        // whatever state it had before.
        expandable->SetStateImmediate(0);
        expandable->SetStateImmediate(1);
        expandable->SetStateImmediate(0);
    }
    // A placeholder made of the widget's name and its index. This child is "item-name" with a
    // hyphen; the name from the server goes to "item_name" on the two faces.
    if (CTextWidget* name = CTextWidget::Cast(Child(sender, "item-name"))) {
        CTorvelString text;
        text.Format(L"%s %d", sender->GetName(), index);
        name->SetText(text);
    }
    // The widget is recorded under its list index because answers carry positions, not widgets:
    // the fill methods look up `first` + i here. A row that is not recorded when its batch arrives
    // stays unfilled.
    Record(items, index, sender);
    return UI_HANDLED;
}
} // namespace

int CQuorShopRoom::OnLoadShopItem(CWidget* sender, TorvelContext context)
{
    return LoadItem(sender, Room(context)->m_shopItems);
}

int CQuorShopRoom::OnLoadMyItem(CWidget* sender, TorvelContext context)
{
    return LoadItem(sender, Room(context)->m_myItems);
}

namespace {
void RequestBatch(CQuorShopRoom* room, CWidget* sender, int kind)
{
    CInfiniteList* list = CInfiniteList::Cast(sender);
    CQuorNetworkSession* session = room->GetSession();
    if (!list || !session) return;
    int count = 0, first = -1;
    list->GetLoadedBatch(&count, &first);
    // The kind is the bare list number, outside both chain ranges, which leads to the fill methods
    // instead of the owned-items table.
    session->RequestShopItems(kind, count, first);
}
} // namespace

int CQuorShopRoom::OnLoadShopItemBatch(CWidget* sender, TorvelContext context)
{
    RequestBatch(Room(context), sender, kListShop);
    return UI_HANDLED;
}

int CQuorShopRoom::OnLoadMyItemBatch(CWidget* sender, TorvelContext context)
{
    RequestBatch(Room(context), sender, kListMyItems);
    return UI_HANDLED;
}

int CQuorShopRoom::OnUnloadShopItem(CWidget* sender, TorvelContext context)
{
    CQuorShopRoom* room = Room(context);
    if (!sender) return UI_HANDLED;
    room->m_players.ForgetExpandedItem(sender);
    if (room->m_largeIconItem == sender) room->m_largeIconItem = nullptr;
    CInfiniteList* list = sender->FindAncestorInfiniteList();
    const int index = list ? list->GetLoadingIndex(sender) : -1;
    // The entry is removed only if it still belongs to this widget. The index may already have
    // been recorded for a newer one, which would otherwise lose its answers.
    if (index >= 0 && Recorded(room->m_shopItems, index) == sender) room->m_shopItems.Remove(index);
    // The user data holds the item id set by the fill methods. Clearing it keeps an unloaded
    // widget from being taken for its former item.
    sender->SetUserData(0);
    return UI_HANDLED;
}

int CQuorShopRoom::OnUnloadMyItem(CWidget* sender, TorvelContext context)
{
    CQuorShopRoom* room = Room(context);
    if (!sender) return UI_HANDLED;
    room->m_players.ForgetExpandedItem(sender);
    CInfiniteList* list = sender->FindAncestorInfiniteList();
    const int index = list ? list->GetLoadingIndex(sender) : -1;
    // As in the shop list, an entry that a newer widget has taken over stays in place.
    if (index >= 0 && Recorded(room->m_myItems, index) == sender) room->m_myItems.Remove(index);
    sender->SetUserData(0);
    return UI_HANDLED;
}

// --- server answers ---------------------------------------------------------------------

void CQuorShopRoom::OnShopGroups(int kind, const CQuorShopGroupArray& groups)
{
    CQuorNetworkSession* session = GetSession();
    if (IsOwnedChain(kind)) {
        // Summed in a wider type, since the counts come from the server and could together exceed
        // an int; Clamped then brings the sum back. Counts of zero or less add nothing: 3, -1 and
        // 5 give 8.
        long long total = 0;
        for (int i = 0; i < groups.Count(); ++i) {
            const CQuorShopGroupData& group = groups.At(i);
            if (group.values[2] > 0) total += group.values[2];
            // Groups are merged by id, as the item batches that follow need them for their values.
            // They are kept apart from m_shopGroups, so a chain does not disturb the lists on
            // screen.
            const int at = m_ownedGroups.Find(group.id);
            if (at >= 0)
                m_ownedGroups.GetAt(at).value = group;
            else
                m_ownedGroups.Add(group.id, group);
        }
        m_ownedItemTotal = Clamped(total);
        // The chain rebuilds the table from position 0, so the old entries must go before the
        // first batch is requested, or the items would be in it twice.
        ClearOwnedItems();
        if (session) session->RequestShopItems(kind, kOwnedItemsBatch, 0);
        return;
    }
    m_shopGroups = groups;
    // Only the low byte names the list: a kind of 257 gives 1 and fills the own items.
    const int low = kind & 0xFF;
    CInfiniteList* list =
        low == kListShop ? ShopList() : (low == kListMyItems ? MyItemsList() : nullptr);
    if (!list) return;
    CTorvelIntArray sizes;
    // A negative count becomes 0 instead of being left out, so that the list's groups keep the
    // same indexes as m_shopGroups.
    for (int i = 0; i < groups.Count(); ++i)
        sizes.SetAt(i, groups.At(i).values[2] > 0 ? groups.At(i).values[2] : 0);
    list->SetGroups(sizes);
    // Drawing stays off until a fill method turns it on with the first batch, so the unfilled rows
    // are not seen. With no groups at all the "no_results" child is shown instead of "loading".
    list->SetDrawEnabled(0);
    ShowListWaiting(list, groups.Count() == 0, groups.Count() > 0);
}

void CQuorShopRoom::OnItemList(int kind, int first, const CQuorShopItemDataArray& items)
{
    if (IsOwnedChain(kind)) {
        for (int i = 0; i < items.Count(); ++i) {
            const CQuorShopItemData& item = items.At(i);
            // The table owns these records; ClearOwnedItems deletes them.
            CQuorOwnedItem* owned = new CQuorOwnedItem;
            owned->enabled = item.state != 0;
            owned->itemId = item.id;
            owned->count = item.amount;
            owned->dataId = item.value12;
            const int at = m_ownedGroups.Find(item.groupId);
            // An item whose group is unknown gets -1 here and 0 as its group value.
            owned->value = at >= 0 ? m_ownedGroups.GetAt(at).value.values[1] : -1;
            // The play screen reads the item kind in this slot and the group type after it.
            owned->groupType = item.value14;
            owned->groupValue = at >= 0 ? m_ownedGroups.GetAt(at).value.type : 0;
            m_ownedItems.Add(owned);
        }
        CQuorNetworkSession* session = GetSession();
        // Widened so that the sum cannot overflow; a position below the total fits an int again.
        // With a total of 120, 50 items at 0 lead to a request from 50, the next 50 to one from
        // 100, and the last 20 reach 120 and end the chain.
        const long long next = static_cast<long long>(first) + items.Count();
        // An empty batch ends the chain as the total would: asking again would get the same.
        if (items.Count() > 0 && next < m_ownedItemTotal) {
            if (session) session->RequestShopItems(kind, kOwnedItemsBatch, static_cast<int>(next));
            return;
        }
        // With the total at 0, a batch that arrives later cannot request further ones.
        m_ownedItemTotal = 0;
        if (IsGameChain(kind)) {
            if (session) session->SendGameReady();
        } else {
            if (session) session->SendItemListDone();
            // Only the chain outside the game marks the table as complete for the data packs, and
            // it does so even when there is no session to notify.
            m_dataPacks.SetOwnedItemsComplete(1);
        }
        return;
    }
    if ((kind & 0xFF) == kListShop)
        FillShopItems(first, items);
    else if ((kind & 0xFF) == kListMyItems)
        FillMyItems(first, items);
}

// Own items show the same icons as the shop; the answer fills both lists.
void CQuorShopRoom::RequestSmallIcon(CWidget* small, int itemId)
{
    CImageWidget* icon = CImageWidget::Cast(Child(small, "icon-item"));
    CQuorNetworkSession* session = GetSession();
    // An icon that already has its image is not requested again. The answer arrives in
    // OnShopItemIcon, which finds the row by item id, so the callers set the id on the widget
    // first.
    if (!icon || icon->GetImage() || !session) return;
    CTorvelIntArray ids;
    ids.SetAt(0, itemId);
    session->RequestShopItemImages(ids, kIconSmall);
}

void CQuorShopRoom::FillShopItems(int first, const CQuorShopItemDataArray& items)
{
    if (ShopList()) ShopList()->SetDrawEnabled(1);
    ShowListWaiting(ShopList(), 0, 0);
    for (int i = 0; i < items.Count(); ++i) {
        const CQuorShopItemData& item = items.At(i);
        // Stored before the widget is looked up, so an item has its record even if its row has
        // been unloaded in the meantime.
        StoreItem(m_shopItemRecords, item);
        CWidget* widget = Recorded(m_shopItems, static_cast<long long>(first) + i);
        if (!widget) continue;
        widget->SetUserData(static_cast<TorvelContext>(static_cast<intptr_t>(item.id)));
        CWidget* small = Child(widget, "list_item_small");
        RequestSmallIcon(small, item.id);
        SetServerText(small, "item_name", ShownName(item));
        SetNumber(small, "price-value", item.price);
        CWidget* big = Child(widget, "list_item_big");
        SetServerText(big, "item_name", ShownName(item));
        SetServerText(big, "item_descshort", item.shortDescription);
        SetServerText(big, "info_descfull", item.fullDescription);
        SetNumber(big, "item_price", item.price);
        SetNumber(big, "gift_price", item.giftPrice);
        // The refill button shows what its confirmation will ask.
        SetNumber(Child(Child(big, "button-grid"), "refill-button"), "refill_price",
                  item.refillPrice < 1 ? item.price : item.refillPrice);
    }
}

void CQuorShopRoom::FillMyItems(int first, const CQuorShopItemDataArray& items)
{
    if (MyItemsList()) MyItemsList()->SetDrawEnabled(1);
    ShowListWaiting(MyItemsList(), 0, 0);
    for (int i = 0; i < items.Count(); ++i) {
        const CQuorShopItemData& item = items.At(i);
        StoreItem(m_shopItemRecords, item);
        CWidget* widget = Recorded(m_myItems, static_cast<long long>(first) + i);
        if (!widget) continue;
        widget->SetUserData(static_cast<TorvelContext>(static_cast<intptr_t>(item.id)));
        const int type = GetShopGroupType(item.groupId);
        // Stays null for a type that has no row in the table, and the code below treats that as a
        // case of its own.
        const GroupLook* look = nullptr;
        for (const GroupLook& l : kGroupLooks)
            if (l.type == type) look = &l;
        // Left empty for types that show no amount, and still written to the widgets, so that a
        // text from earlier does not remain. An amount of 3 gives "x3".
        CTorvelString pieces;
        if (look && look->amountShown) pieces.Format(L"x%d", item.amount);

        CWidget* small = Child(widget, "list_item_small");
        RequestSmallIcon(small, item.id);
        SetServerText(small, "item_name", item.name);
        if (CTextWidget* text = CTextWidget::Cast(Child(small, "value_pcs"))) text->SetText(pieces);
        CWidget* big = Child(widget, "list_item_big");
        SetServerText(big, "item_name", item.name);
        if (CTextWidget* text = CTextWidget::Cast(Child(big, "value_pcs"))) text->SetText(pieces);
        CTorvelString info = pieces;
        // For timed items the amount is a number of seconds, and the duration replaces the piece
        // count in the info text.
        if (type == kGroupTimed) FormatDuration(item.amount, info);
        if (CTextWidget* text = CTextWidget::Cast(Child(big, "info_message"))) text->SetText(info);
        SetServerText(big, "item_descshort", item.shortDescription);
        SetServerText(big, "info_descfull", item.fullDescription);

        CWidget* grid = Child(big, "button-grid");
        if (look && look->enableRemoved) {
            RemoveChild(Child(small, "enable-item"));
            SetShown(Child(big, "enable_label"), 0);
        } else {
            SetShown(Child(big, "enable_label"), 1);
            // Both faces have a toggle for the same state, so they are set together. Types without
            // a row in the table come this way too.
            SetToggle(Child(small, "enable-item"), item.state);
            SetToggle(Child(grid, "enable-item"), item.state);
        }
        if (look) {
            for (const char* name : look->removed)
                if (name) RemoveChild(Child(grid, name));
        } else {
            SetShown(Child(grid, "gift-button"), 0);
        }
        SetNumber(Child(grid, "buy-button"), "item_price", item.price);
        SetNumber(Child(grid, "gift-button"), "gift_price", item.giftPrice);
        SetNumber(Child(grid, "refill-button"), "refill_price", item.refillPrice);
    }
}

void CQuorShopRoom::FormatDuration(int seconds, CTorvelString& out)
{
    CQuorLanguage* language = App() ? App()->GetLanguage() : nullptr;
    // Without a language the text is empty, so `out` is overwritten in every case.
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
        // The division rounds down, and the rounded count picks the singular: 7199 seconds is
        // still one hour, 7200 is two.
        const int n = seconds / unit.unit;
        // The texts are formats from the language pack: only the checked format fills them.
        out = language ? language->Format(n == 1 ? unit.one : unit.many, {n}) : CTorvelString();
        return;
    }
    // Only 1 to 59 seconds get this far.
    out = text(kTextUnderMinute);
}

void CQuorShopRoom::OnShopItemIcon(int itemId, int sizeKind, const char* bytes, int size)
{
    if (!App()) return;
    const CTorvelString name = IconName(itemId, sizeKind);
    CTorvelSurface* surface = App()->GetResourceManager().FindSurface(name);
    if (!surface) {
        // The bytes matter only when the surface is not in the resource manager yet; a known icon
        // is shown even if the answer carries none.
        if (!bytes || size <= 0) return;
        surface = new CTorvelSurface;
        if (CTorvelSurface::LoadFromMemory(surface, App(), bytes, static_cast<size_t>(size),
                                           nullptr) != TE_OK) {
            // Nobody else holds the surface yet, so it must be destroyed and deleted here. The
            // same goes for a surface that the resource manager refuses below.
            surface->Destroy();
            delete surface;
            return;
        }
        // A failed upload leaves the surface without a texture; it is kept as before.
        (void)surface->CreateTexture(TE_GL_RGBA, TE_GL_UNSIGNED_BYTE, 0);
        if (!App()->GetResourceManager().AddSurface(name, surface)) {
            surface->Destroy();
            delete surface;
            return;
        }
    }
    const CQuorItemWidgetMap* tables[] = {&m_shopItems, &m_myItems};
    for (const CQuorItemWidgetMap* table : tables) {
        // At most one row in each list is updated, the first that has this id.
        CWidget* item = FirstWithId(*table, itemId);
        if (!item) continue;
        if (sizeKind == kIconSmall) {
            for (const char* part : {"list_item_small", "list_item_big"}) {
                CImageWidget* icon = CImageWidget::Cast(Child(Child(item, part), "icon-item"));
                if (!icon) continue;
                icon->SetImage(surface);
                SetChildrenShown(icon, 0);
            }
        } else if (sizeKind == kIconLarge) {
            CImageWidget* large = CImageWidget::Cast(Child(item, "large-icon-item"));
            if (!large) continue;
            large->SetImage(surface);
            large->SetVisible(1);
            // Only the shop list fades its large icon in: it starts clear and UpdateShop raises
            // the alpha. In the own items the icon is shown at once.
            if (table == &m_shopItems) {
                large->SetBlendColour(kClear);
                m_iconFade = kIconFadeTime;
            }
        }
    }
    // Balances both ways of getting the surface, found or newly added, and must come after the
    // last widget has been given it.
    App()->GetResourceManager().ReleaseSurface(&surface);
}

// --- large icon -------------------------------------------------------------------------

int CQuorShopRoom::OnShopItemEndExpand(CWidget* sender, TorvelContext context)
{
    CQuorShopRoom* room = Room(context);
    CWidget* item = ItemOf(sender);
    if (!item) return UI_HANDLED;
    // As in the other lists, or an opened item is an empty panel.
    ShowItemFace(item);
    room->m_largeIconItem = item;
    // Opening another item restarts the delay for that one, so paging quickly through items does
    // not request a large icon for each.
    room->m_largeIconDelay = kLargeIconDelay;
    return UI_HANDLED;
}

int CQuorShopRoom::OnShopItemShowLargeIcon(CWidget* sender, TorvelContext context)
{
    CQuorShopRoom* room = Room(context);
    CWidget* item = ItemOf(sender);
    CImageWidget* large = CImageWidget::Cast(Child(item, "large-icon-item"));
    if (!item || !large) return UI_HANDLED;
    // An icon that is already loaded only needs its fade restarted. Otherwise it is requested, and
    // OnShopItemIcon shows it when it arrives.
    if (large->GetImage()) {
        // The fade runs on the item whose icon is shown.
        room->m_largeIconItem = item;
        large->SetVisible(1);
        room->m_iconFade = kIconFadeTime;
        sender->SetBlendColour(kClear);
        return UI_HANDLED;
    }
    const int id = ItemIdOf(item);
    CQuorNetworkSession* session = room->GetSession();
    if (id > 0 && session) {
        CTorvelIntArray ids;
        ids.SetAt(0, id);
        session->RequestShopItemImages(ids, kIconLarge);
    }
    return UI_HANDLED;
}

int CQuorShopRoom::OnShopItemHideLargeIcon(CWidget* sender, TorvelContext context)
{
    if (!sender) return UI_HANDLED;
    // A widget whose alpha is still 0, as at the start of a fade, is left visible. Setting the
    // fade time to 0 stops UpdateShop from changing the colour any further.
    if ((sender->GetBlendColour() >> 24) != 0) sender->SetVisible(0);
    Room(context)->m_iconFade = 0.0f;
    return UI_HANDLED;
}

// --- enabling, errors, coins ----------------------------------------------------------------

int CQuorShopRoom::OnEnableItem(CWidget* sender, TorvelContext context)
{
    CQuorShopRoom* room = Room(context);
    CToggleButton* toggle = CToggleButton::Cast(sender);
    const int id = ItemIdOf(sender);
    if (id <= 0 || !toggle) return UI_HANDLED;
    const int at = room->m_shopItemRecords.Find(id);
    // Without a record nothing is sent, so an item can be switched only after its batch has
    // arrived.
    if (at < 0) return UI_HANDLED;
    room->m_shopItemRecords.GetAt(at).value.state = toggle->GetState();
    if (CQuorNetworkSession* session = room->GetSession())
        session->SelectItem(id, toggle->GetState());
    return UI_HANDLED;
}

void CQuorShopRoom::OnUpdateItemStateResponse(int itemId, int state, const CTorvelString& error,
                                              int otherId)
{
    auto apply = [&](int id, int value) {
        CWidget* item = FirstWithId(m_myItems, id);
        if (!item) return;
        SetToggle(Child(Child(item, "list_item_small"), "enable-item"), value);
        SetToggle(Child(Child(item, "list_item_big"), "enable-item"), value);
    };
    // Applied even when there is an error, so the toggles show the state in the answer and not the
    // one the player tapped.
    apply(itemId, state);
    // A second item can be switched off by the same answer: with item 12, state 1 and other id 7,
    // the toggles of 12 go on and those of 7 go off. An id of 0 means there is no such item.
    if (otherId != 0) apply(otherId, 0);
    if (error.IsEmpty())
        m_menu.SetItemsChanged(1);
    else
        ShowErrorDialog(0, error);
}

void CQuorShopRoom::ShowErrorDialog(int code, const CTorvelString& text)
{
    const char* page = code < 0 ? "generic_error_dialog_more_coins" : "generic_error_dialog";
    // The page is opened first and then searched for its text widget. For code -1 the path is
    // "//generic_error_dialog_more_coins", the page on which OnCoinsChanged also keeps a coin
    // amount.
    if (Pages()) Pages()->Navigate(T(page));
    CTorvelString path("//");
    path.Append(T(page));
    SetServerText(Pages() ? Pages()->FindByPath(path) : nullptr, "error-text", text);
    if (code < 0)
        if (CQuorNetworkSession* session = GetSession()) session->RequestShopGroups();
}

void CQuorShopRoom::OnCoinsChanged(int coins)
{
    m_coins = coins;
    static const char* const kCoinWidgets[] = {"//shop_root//quorcoins_amount",
                                               "//list_me//quorcoins_amount",
                                               "//generic_error_dialog_more_coins//coins-value"};
    CTorvelString text;
    text.Format(L"%d", coins);
    // The amount appears on three pages; a widget that is not found is passed over.
    for (const char* path : kCoinWidgets)
        if (CTextWidget* widget = CTextWidget::Cast(FindInPages(path))) widget->SetText(text);
}

void CQuorShopRoom::RegisterActions(UIActionRegistry& registry)
{
    static const SQuorAction kActions[] = {
        {"show_shop", OnShowShop},
        {"show_shop_items", OnShowShopItems},
        {"show_my_items", OnShowMyItems},
        {"load_shop_item", OnLoadShopItem},
        {"load_shop_item_batch", OnLoadShopItemBatch},
        {"unload_shop_item", OnUnloadShopItem},
        {"load_my_item", OnLoadMyItem},
        {"load_my_item_batch", OnLoadMyItemBatch},
        {"unload_my_item", OnUnloadMyItem},
        {"load_shop_group", OnLoadShopGroup},
        {"enable_item", OnEnableItem},
        {"shop_item_end_expand", OnShopItemEndExpand},
        {"shop_item_hide_large_icon", OnShopItemHideLargeIcon},
        {"shop_item_show_large_icon", OnShopItemShowLargeIcon},
    };
    // The registry gets `this` as the context, and Room turns it back into the room in each
    // handler. The room must therefore live as long as these actions can be called.
    quor_actions::Register(registry, this, kActions);
}
