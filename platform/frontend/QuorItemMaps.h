#pragma once
// The menu's tables keyed by id: chosen players, list-item widgets, shop items, item groups,
// and the owned-items table.
#include "engine/runtime/TorvelArray.h"
#include "engine/runtime/TorvelSortedMap.h"
#include "platform/application/QuorOwnedItem.h"
#include "platform/network/QuorListItems.h"

#include <cstdint>

class CWidget;

using CQuorIdValueMap = CTorvelSortedMap<int32_t, uint32_t>;
using CQuorItemWidgetMap = CTorvelSortedMap<int32_t, CWidget*>;
using CQuorShopItemMap = CTorvelSortedMap<int32_t, CQuorShopItemData>;
using CQuorItemGroupMap = CTorvelSortedMap<int32_t, CQuorShopGroupData>;
using CQuorShopItemSummaryArray = CTorvelArray<CQuorOwnedItem>;
