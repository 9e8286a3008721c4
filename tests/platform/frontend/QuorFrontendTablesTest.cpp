// The front end's tables: what an absent id gives, and the order they keep.
#include "platform/frontend/QuorChatLine.h"
#include "platform/frontend/QuorDataFile.h"
#include "platform/frontend/QuorItemMaps.h"
#include "platform/frontend/QuorPurchaseOption.h"

#include <gtest/gtest.h>

TEST(QuorFrontendTables, AbsentIdsGiveEmptyRecordsAndIdsStaySorted)
{
    CQuorItemWidgetMap widgets;
    EXPECT_EQ(nullptr, widgets.Get(7)); // a null slot for an absent id
    EXPECT_EQ(1, widgets.Size());

    CQuorShopItemMap items;
    for (int id : {30, -4, 12}) items.Get(id).price = id * 10;
    ASSERT_EQ(3, items.Size());
    EXPECT_EQ(-4, items.GetAt(0).key);
    EXPECT_EQ(30, items.GetAt(2).key);
    EXPECT_TRUE(items.Get(99).name.IsEmpty());

    CQuorIdValueMap chosen;
    EXPECT_EQ(1, chosen.Add(5, 5));
    EXPECT_EQ(0, chosen.Add(5, 6)); // a chosen player is chosen once
    EXPECT_EQ(5u, chosen.GetAt(0).value);

    CQuorDataFileArray files;
    files.SetAt(files.Count(), CQuorDataFile{});
    EXPECT_EQ(-1, files.At(0).result); // announced, not yet checked

    CQuorChatLineArray lines;
    lines.SetAt(lines.Count(), CQuorChatLine{CTorvelString("hi"), 0xFF00FF00u});
    CQuorBuyOptionArray buy;
    CQuorGiftOptionArray gifts;
    CQuorShopItemSummaryArray owned;
    EXPECT_EQ(1, lines.Count());
    EXPECT_EQ(0, buy.Count() + gifts.Count() + owned.Count());
}
