#pragma once
// The shop's lists and dialogs as the end-to-end tests touch them: the rows of a list under
// its group header, the dialogs of a purchase, and a purchase made through them.
#include "tests/e2e/ThornetE2eOnline.h"

#include <string>

namespace thornet_e2e {
constexpr const char* kShopList = "shop_root/shop_page_list";
constexpr const char* kOwnList = "shop_my_items_root/my_items_page_list";

// A row of a list of the platform's pages: where the first item of a list under its group
// header stands.
Point FirstRow(const char* list);
// The light row face of an item there.
bool RowShown(const Shot& s, Point row);
// A box of an element inside a list's item template, where it stands in the list's first
// item.
Box InFirstItem(const char* list, const char* element);

// A dialog of the shop: its light panel with both buttons on it.
bool DialogShown(const Shot& s, const char* panel, const char* ok, const char* cancel);
// The purchase's confirmation, and the dialog of its options before it.
bool ConfirmShown(const Shot& s);
bool OptionsShown(const Shot& s);

// From a page with the shop's button, the shop with its first item opened: the list before
// and after, each saved under its name when one is given.
bool OpenShopItem(Player& p, Shot& list, Shot& open, const std::string& listPage,
                  const std::string& openPage,
                  const char* opener = "startscreen_root/startscreen_shop");
// A button of the opened first item asks for a confirmation, after the item's options when
// it has any (the first one ticked); its OK makes the lobby's `count`-th line of the kind,
// and the coins shown go down.
bool Purchase(Player& p, const CThornetLobby& lobby, const char* button, const std::string& page,
              const std::string& line, int count);
// A follows B from B's card in the global list of the players page shown; B hears of it by
// a toast, which goes again.
bool Follow(OnlinePair& pair);
} // namespace thornet_e2e
