// The shop's purchases: buying with options, refills, gifts for the chosen recipients or for
// a player of the lists, and their confirm dialogs.
#include "platform/frontend/shop/QuorPurchaseRoom.h"

#include "engine/runtime/TorvelTypes.h"
#include "platform/frontend/QuorActionTable.h"
#include "platform/frontend/QuorMenuState.h"
#include "platform/frontend/QuorMenuWidgets.h"
#include "platform/frontend/shop/QuorShopRoom.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "platform/ui/layouts/PageView.h"
#include "platform/ui/widgets/Widget.h"

using namespace quor_menu;

namespace {
// Request kinds: the low byte is the operation, 256 marks the own-items list.
enum RequestKind { kBuyFromShop = 0, kGiftFromShop = 1, kRefill = 258, kFromMyItems = 256 };
// The operation is the request kind's low byte, so the list mark does not disturb it: 257 & 0xFF
// is 1, a gift, and 258 & 0xFF is 2, a refill.
constexpr int kOpBuy = 0, kOpGift = 1, kOpRefill = 2;
} // namespace

// Turns the context bound in RegisterActions back into the room. The pending purchase and its
// options live in the room, which is how the separate dialog handlers share them.
CQuorPurchaseRoom* CQuorPurchaseRoom::Room(TorvelContext context)
{
    return quor_actions::OwnerOf<CQuorPurchaseRoom>(context);
}

// Drops both pending purchases and their option lists. The confirm handlers return early once the
// pending record is gone, so a late press sends nothing.
void CQuorPurchaseRoom::Release()
{
    m_pendingBuy.reset();
    m_pendingGift.reset();
    m_buyOptions.SetSize(0);
    m_giftOptions.SetSize(0);
}

void CQuorPurchaseRoom::ShowErrorDialog(int code, const CTorvelString& text)
{
    m_shop.ShowErrorDialog(code, text);
}

// --- buying -------------------------------------------------------------------------------

namespace {
// Sends the item id with the request kind and keeps nothing locally. The pending purchase is made
// later, in OnBuyItemOptions, which also opens the dialog.
void AskOptions(CQuorPurchaseRoom* room, CWidget* sender, int kind)
{
    const int id = ItemIdOf(sender);
    CQuorNetworkSession* session = room->GetSession();
    if (id <= 0 || !session) return;
    session->SetItemState(id, kind);
}

// Decides by the list the sender sits in, not by the item. The null test on the list matters:
// without it, a sender outside any list would count as "mine" whenever the own-items list is
// missing too.
int InMyItems(CQuorPurchaseRoom* room, CWidget* sender)
{
    CInfiniteList* list = sender ? sender->FindAncestorInfiniteList() : nullptr;
    return list && list == room->Menu().GetMyItemsList();
}
} // namespace

// The same button works in both lists; the kind becomes 256 in the own-items list and 0 elsewhere.
int CQuorPurchaseRoom::OnBuyItem(CWidget* sender, TorvelContext context)
{
    CQuorPurchaseRoom* room = Room(context);
    AskOptions(room, sender, InMyItems(room, sender) ? kFromMyItems + kOpBuy : kBuyFromShop);
    return UI_HANDLED;
}

// A refill carries the own-items mark wherever the button sits, so its confirmation reloads the
// own-items list.
int CQuorPurchaseRoom::OnRefillItem(CWidget* sender, TorvelContext context)
{
    AskOptions(Room(context), sender, kRefill);
    return UI_HANDLED;
}

int CQuorPurchaseRoom::OnBuyGift(CWidget* sender, TorvelContext context)
{
    CQuorPurchaseRoom* room = Room(context);
    if (ItemIdOf(sender) <= 0) return UI_HANDLED;
    // Chooses between kind 257 for the own-items list and kind 1 for the shop.
    const int mine = InMyItems(room, sender);
    RequestReload(sender->FindAncestorInfiniteList());
    // The options double as the gift's recipients, so those of an earlier request must not be
    // counted in this one's price.
    room->m_buyOptions.SetSize(0);
    AskOptions(room, sender, mine ? kFromMyItems + kOpGift : kGiftFromShop);
    return UI_HANDLED;
}

// Starts a purchase or restarts the one pending. On an error the earlier record and options stay
// as they were. Otherwise the item, kind, selection and options are replaced together, because the
// dialogs that follow read them as one set.
void CQuorPurchaseRoom::OnBuyItemOptions(int itemId, int kind, const CTorvelString& error,
                                         const CQuorBuyItemPlayerInfoArray& options)
{
    if (!error.IsEmpty()) {
        ShowErrorDialog(kind, error);
        return;
    }
    if (!m_pendingBuy) m_pendingBuy = std::make_unique<PendingBuy>();
    m_pendingBuy->itemId = itemId;
    m_pendingBuy->kind = kind;
    // Choices made for an earlier item must not be sent with this one; OnOkListSelection fills the
    // selection anew.
    m_pendingBuy->selection.SetSize(0);
    // The dialog lists this answer's options only.
    m_buyOptions.SetSize(0);
    // Writing at index Count() appends, so the options keep the order of the answer, and list
    // index i stays option i.
    for (int i = 0; i < options.Count(); ++i) {
        CQuorBuyOption option;
        option.type = options.At(i).type;
        option.text = options.At(i).text;
        m_buyOptions.SetAt(m_buyOptions.Count(), option);
    }
    // With options to choose from, the selection list comes first; with none, the confirm dialog
    // opens straight away.
    if (Pages())
        Pages()->Navigate(T(options.Count() > 0 ? "dialog_list_selection" : "confirm_buy_dialog"));
}

namespace {
// Selection items keep their option as index + 1 in the select button's user data, so that
// a list emptied under them leaves nothing dangling.
template <class Options>
void LoadSelection(CWidget* sender, const Options& options, bool withPrice)
{
    CInfiniteList* list = sender ? sender->FindAncestorInfiniteList() : nullptr;
    // An item outside a list gets -1 and is left unfilled by the range check, as is one whose
    // index lies past the current options.
    const int index = list ? list->GetLoadingIndex(sender) : -1;
    if (index < 0 || index >= options.Count()) return;
    const auto& option = options.At(index);
    // Chosen at compile time, because the two option types name their label differently: buy
    // options have `text`, gift options have `name`.
    if constexpr (requires { option.text; })
        SetServerText(sender, "item-name", option.text);
    else
        SetServerText(sender, "item-name", option.name);
    // The outer test keeps the price line out of the instantiation for buy options, which have no
    // giftPrice and would not compile with it.
    if constexpr (requires { option.giftPrice; })
        if (withPrice) SetNumber(sender, "price-value", option.giftPrice);
    CWidget* button = Child(sender, "select-button");
    if (!button) return;
    // Option 0 is stored as 1, so that 0 can mean "no option". ToggleSelection subtracts the 1
    // again.
    button->SetUserData(static_cast<TorvelContext>(index + 1));
    // Two child widgets show the choice and exactly one is visible, so both have to be set each
    // time.
    SetShown(Child(button, "selected"), option.selected);
    SetShown(Child(button, "unselected"), !option.selected);
}

// The sender is the select button itself, since LoadSelection puts the index in the button's user
// data. The option is changed first and the marks follow it, so the array stays the record of what
// is chosen.
template <class Options>
void ToggleSelection(CWidget* sender, Options& options)
{
    if (!sender) return;
    // The subtraction is done in a signed type, so a cleared button's 0 becomes -1 and is refused
    // below.
    const long long index = static_cast<long long>(sender->GetUserData()) - 1;
    if (index < 0 || index >= options.Count()) return;
    auto& option = options.At(static_cast<int>(index));
    option.selected = !option.selected;
    SetShown(Child(sender, "selected"), option.selected);
    SetShown(Child(sender, "unselected"), !option.selected);
}

// Clears the button's index so that a press on an unloaded item toggles nothing. The option keeps
// its `selected` flag, and LoadSelection shows it again when the item is loaded anew.
void ClearSelectionItem(CWidget* sender)
{
    if (!sender) return;
    sender->SetUserData(0);
    if (CWidget* button = Child(sender, "select-button")) button->SetUserData(0);
}
} // namespace

// Sizes the list to the options held now; OnLoadSelectionListItem then fills the items by index.
int CQuorPurchaseRoom::OnShowSelectionList(CWidget* sender, TorvelContext context)
{
    ReloadList(sender, Room(context)->m_buyOptions.Count());
    return UI_HANDLED;
}

int CQuorPurchaseRoom::OnLoadSelectionListItem(CWidget* sender, TorvelContext context)
{
    LoadSelection(sender, Room(context)->m_buyOptions, false);
    return UI_HANDLED;
}

int CQuorPurchaseRoom::OnUnloadSelectionListItem(CWidget* sender, TorvelContext)
{
    ClearSelectionItem(sender);
    return UI_HANDLED;
}

int CQuorPurchaseRoom::OnUnloadSelectionGiftListItem(CWidget* sender, TorvelContext)
{
    ClearSelectionItem(sender);
    return UI_HANDLED;
}

int CQuorPurchaseRoom::OnSelectListItem(CWidget* sender, TorvelContext context)
{
    ToggleSelection(sender, Room(context)->m_buyOptions);
    return UI_HANDLED;
}

// Collects the types of the chosen options: of types 7, 9 and 12 with the first and last chosen,
// the selection is 7, 12. It is emptied first, so a second OK does not add them twice. The options
// stay, because the confirm dialog counts the recipients from them.
int CQuorPurchaseRoom::OnOkListSelection(CWidget*, TorvelContext context)
{
    CQuorPurchaseRoom* room = Room(context);
    if (!room->m_pendingBuy) return UI_HANDLED;
    CTorvelIntArray& selection = room->m_pendingBuy->selection;
    selection.SetSize(0);
    for (int i = 0; i < room->m_buyOptions.Count(); ++i)
        if (room->m_buyOptions.At(i).selected)
            selection.SetAt(selection.Count(), room->m_buyOptions.At(i).type);
    return UI_HANDLED;
}

// Empties the options only. The pending record stays until the next answer overwrites it, or until
// it is confirmed or released.
int CQuorPurchaseRoom::OnCancelListSelection(CWidget*, TorvelContext context)
{
    Room(context)->m_buyOptions.SetSize(0);
    return UI_HANDLED;
}

// Fills the dialog from the pending purchase and the shop's record of the item. Without either,
// the widgets keep what they show.
int CQuorPurchaseRoom::OnShowConfirmBuyDialog(CWidget* sender, TorvelContext context)
{
    CQuorPurchaseRoom* room = Room(context);
    const PendingBuy* buy = room->m_pendingBuy.get();
    const int at = buy ? room->m_shop.GetShopItemRecords().Find(buy->itemId) : -1;
    if (at < 0 || !sender) return UI_HANDLED;
    const CQuorShopItemData& item = room->m_shop.GetShopItemRecords().GetAt(at).value;
    CQuorShopRoom::ShowCached(room->App(), Child(sender, "item-icon"),
                              CQuorShopRoom::IconName(item.id, CQuorShopRoom::kIconSmall));
    SetServerText(sender, "item-name", CQuorShopRoom::ShownName(item));
    long long price = 0;
    // Masking off the list mark gives an item the same price whether it was requested from the
    // shop or from the own items.
    switch (buy->kind & 0xFF) {
    case kOpBuy: price = item.price; break;
    case kOpGift: {
        int selected = 0;
        for (int i = 0; i < room->m_buyOptions.Count(); ++i)
            selected += room->m_buyOptions.At(i).selected ? 1 : 0;
        // A gift is paid once per chosen recipient: a gift price of 150 for three recipients shows
        // 450, and with no one chosen it shows 0.
        price = static_cast<long long>(item.giftPrice) * selected;
        break;
    }
    // A refill price below 1 means the item has none of its own, so the full price applies: price
    // 200 with refill price 0 shows 200, with refill price 50 it shows 50.
    case kOpRefill: price = item.refillPrice < 1 ? item.price : item.refillPrice; break;
    default: price = 0; break;
    }
    SetNumber(sender, "value_price", price);
    return UI_HANDLED;
}

int CQuorPurchaseRoom::OnOkBuyConfirm(CWidget*, TorvelContext context)
{
    CQuorPurchaseRoom* room = Room(context);
    // The record is dropped after the first OK, so a second press does not buy again.
    if (!room->m_pendingBuy) return UI_HANDLED;
    // A reference into the pending record, so it must not be used after the reset below.
    const PendingBuy& buy = *room->m_pendingBuy;
    // An empty selection is passed as a null pointer, not as an empty array.
    if (CQuorNetworkSession* session = room->GetSession())
        session->BuyItem(buy.itemId, buy.kind,
                         buy.selection.Count() > 0 ? &buy.selection : nullptr);
    // Freed here and nowhere else: the pointer goes with it.
    room->m_pendingBuy.reset();
    room->m_buyOptions.SetSize(0);
    return UI_HANDLED;
}

// Sends nothing and leaves the pending purchase in place; the next options answer overwrites it.
int CQuorPurchaseRoom::OnCancelBuyConfirm(CWidget*, TorvelContext) { return UI_HANDLED; }

// Handles the answer to BuyItem. An error only shows its dialog; a success reloads the selection
// list and the list the request came from.
void CQuorPurchaseRoom::OnConfirmBuyItemResponse(int itemId, int kind, const CTorvelString& error)
{
    if (!error.IsEmpty()) {
        ShowErrorDialog(kind, error);
        return;
    }
    RequestReload(FindInPages("//dialog_list_selection//selection_list_content"));
    // The kind's upper part names the list: 0 to 255 is the shop and 256 to 511 the own items, so
    // a refill, 258, reloads the own items. Other kinds reload neither.
    if (kind >= 0 && kind <= 255)
        RequestReload(Menu().GetShopList());
    else if (kind >= 256 && kind <= 511)
        RequestReload(Menu().GetMyItemsList());
    if (CQuorNetworkSession* session = GetSession()) session->SelectItem(itemId, 1);
}

// --- gifts for a player --------------------------------------------------------------------

int CQuorPurchaseRoom::OnBuyPlayerGift(CWidget* sender, TorvelContext context)
{
    CQuorPurchaseRoom* room = Room(context);
    CWidget* item = ItemOf(sender);
    // The list item's user data is read as a pointer to its player record, so this handler belongs
    // on player items only; a cleared item gives null and is ignored.
    const CQuorPlayerListItem* player =
        item ? reinterpret_cast<const CQuorPlayerListItem*>(item->GetUserData()) : nullptr;
    if (!player) return UI_HANDLED;
    // Kept now because OnPlayerGiftItems brings the player's id and the items but no name, and the
    // confirm dialog shows one.
    room->m_giftPlayerName = player->name;
    if (CQuorNetworkSession* session = room->GetSession()) session->RequestGiftPlayers(player->id);
    return UI_HANDLED;
}

// On success `value` is the player's id, on an error it may be a code. The pending gift is
// restarted with nothing chosen and a total of 0, and the options are rebuilt from the items
// offered.
void CQuorPurchaseRoom::OnPlayerGiftItems(int value, const CTorvelString& error,
                                          const CQuorShopItemDataArray& items)
{
    if (!error.IsEmpty()) {
        // Only a negative value is passed on as a code: -3 stays -3, while 17 is reported as 0.
        ShowErrorDialog(value < 0 ? value : 0, error);
        return;
    }
    if (!m_pendingGift) m_pendingGift = std::make_unique<PendingGift>();
    m_pendingGift->playerId = value;
    m_pendingGift->items.SetSize(0);
    m_pendingGift->total = 0;
    m_giftOptions.SetSize(0);
    for (int i = 0; i < items.Count(); ++i) {
        CQuorGiftOption option;
        option.itemId = items.At(i).id;
        option.giftPrice = items.At(i).giftPrice;
        option.name = CQuorShopRoom::ShownName(items.At(i));
        m_giftOptions.SetAt(m_giftOptions.Count(), option);
    }
    // With no items on offer no dialog opens.
    if (items.Count() > 0 && Pages()) Pages()->Navigate(T("dialog_gift_list_selection"));
}

int CQuorPurchaseRoom::OnShowSelectionGiftList(CWidget* sender, TorvelContext context)
{
    ReloadList(sender, Room(context)->m_giftOptions.Count());
    return UI_HANDLED;
}

// Shares LoadSelection with the buy options but asks for the price, which differs from gift to
// gift.
int CQuorPurchaseRoom::OnLoadSelectionGiftListItem(CWidget* sender, TorvelContext context)
{
    LoadSelection(sender, Room(context)->m_giftOptions, true);
    return UI_HANDLED;
}

int CQuorPurchaseRoom::OnSelectGiftListItem(CWidget* sender, TorvelContext context)
{
    ToggleSelection(sender, Room(context)->m_giftOptions);
    return UI_HANDLED;
}

// Turns the chosen options into the item ids to send and the total to show: gifts of 120 and 80
// give 200. Both start from zero, so a repeated OK does not count them twice.
int CQuorPurchaseRoom::OnOkGiftListSelection(CWidget*, TorvelContext context)
{
    CQuorPurchaseRoom* room = Room(context);
    if (!room->m_pendingGift) return UI_HANDLED;
    PendingGift& gift = *room->m_pendingGift;
    gift.items.SetSize(0);
    long long total = 0;
    for (int i = 0; i < room->m_giftOptions.Count(); ++i) {
        const CQuorGiftOption& option = room->m_giftOptions.At(i);
        if (!option.selected) continue;
        gift.items.SetAt(gift.items.Count(), option.itemId);
        total += option.giftPrice;
    }
    // The sum is built in long long and narrowed only here, so adding up many prices does not
    // overflow on the way.
    gift.total = Clamped(total);
    return UI_HANDLED;
}

int CQuorPurchaseRoom::OnCancelGiftListSelection(CWidget*, TorvelContext context)
{
    Room(context)->m_giftOptions.SetSize(0);
    return UI_HANDLED;
}

// Shows the total stored by OnOkGiftListSelection, so that handler has to run first; until then
// the total is 0. OnShowConfirmBuyDialog, in contrast, works its price out on the spot.
int CQuorPurchaseRoom::OnShowConfirmBuyPlayerGiftDialog(CWidget* sender, TorvelContext context)
{
    CQuorPurchaseRoom* room = Room(context);
    const PendingGift* gift = room->m_pendingGift.get();
    if (!gift || !sender) return UI_HANDLED;
    CTorvelString avatar;
    // The avatar is looked up by a name built from the id: player 42 gives
    // "player_avatar_icon_42".
    avatar.Format(L"player_avatar_icon_%d", gift->playerId);
    CQuorShopRoom::ShowCached(room->App(), Child(sender, "player-icon"), avatar);
    SetServerText(sender, "player-name", room->m_giftPlayerName);
    SetNumber(sender, "value_price", gift->total);
    return UI_HANDLED;
}

// Sends the player id and the chosen item ids; the total is for display and is not sent. The
// record is dropped afterwards, so a second press does nothing.
int CQuorPurchaseRoom::OnOkBuyPlayerGiftConfirm(CWidget*, TorvelContext context)
{
    CQuorPurchaseRoom* room = Room(context);
    if (!room->m_pendingGift) return UI_HANDLED;
    if (CQuorNetworkSession* session = room->GetSession())
        session->BuyPlayerItems(room->m_pendingGift->playerId, 0, room->m_pendingGift->items);
    room->m_pendingGift.reset();
    room->m_giftOptions.SetSize(0);
    return UI_HANDLED;
}

int CQuorPurchaseRoom::OnCancelBuyPlayerGiftConfirm(CWidget*, TorvelContext) { return UI_HANDLED; }

// Unlike the answer to BuyItem, this one reloads only the gift selection list, not the shop or
// own-items list.
void CQuorPurchaseRoom::OnConfirmBuyPlayerItemsResponse(int code, int, const CTorvelString& error)
{
    if (!error.IsEmpty()) {
        ShowErrorDialog(code, error);
        return;
    }
    RequestReload(FindInPages("//dialog_gift_list_selection//selection_gift_list_content"));
}

// The buy and gift confirm dialogs share their handlers, because the pending record's kind tells
// them apart. Gifts for a player of the lists have handlers of their own, as they work on the
// pending gift instead.
void CQuorPurchaseRoom::RegisterActions(UIActionRegistry& registry)
{
    static const SQuorAction kActions[] = {
        {"buy_item", OnBuyItem},
        {"refill_item", OnRefillItem},
        {"buy_gift", OnBuyGift},
        {"show_confirm_buy_dialog", OnShowConfirmBuyDialog},
        {"show_confirm_buy_gift_dialog", OnShowConfirmBuyDialog},
        {"ok_buy_confirm", OnOkBuyConfirm},
        {"cancel_buy_confirm", OnCancelBuyConfirm},
        {"ok_buy_gift_confirm", OnOkBuyConfirm},
        {"cancel_buy_gift_confirm", OnCancelBuyConfirm},
        {"buy_player_gift", OnBuyPlayerGift},
        {"show_selection_list", OnShowSelectionList},
        {"load_selection_list_item", OnLoadSelectionListItem},
        {"unload_selection_list_item", OnUnloadSelectionListItem},
        {"ok_list_selection", OnOkListSelection},
        {"cancel_list_selection", OnCancelListSelection},
        {"select_list_item", OnSelectListItem},
        {"show_selection_gift_list", OnShowSelectionGiftList},
        {"load_selection_gift_list_item", OnLoadSelectionGiftListItem},
        {"unload_selection_gift_list_item", OnUnloadSelectionGiftListItem},
        {"ok_gift_list_selection", OnOkGiftListSelection},
        {"cancel_gift_list_selection", OnCancelGiftListSelection},
        {"select_gift_list_item", OnSelectGiftListItem},
        {"show_confirm_buy_player_gift_dialog", OnShowConfirmBuyPlayerGiftDialog},
        {"ok_buy_player_gift_confirm", OnOkBuyPlayerGiftConfirm},
        {"cancel_buy_player_gift_confirm", OnCancelBuyPlayerGiftConfirm},
    };
    quor_actions::Register(registry, this, kActions);
}
