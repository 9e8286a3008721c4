// Grid positions in each mode, and a running list that drops its oldest items.
#include "platform/ui/layouts/GridLayout.h"
#include "platform/ui/layouts/RunningList.h"
#include "tests/platform/ui/ProbeWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
// A 300 by 300 grid inside a larger root, with items that belong to nobody until Fill attaches
// them. The owner is declared after the root it is built from, and takes the attached widgets down
// with it.
struct Grid {
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 600, 600));
    TreeOwner owner{root};
    CGridLayout* grid = Make<CGridLayout>(root, "grid", R(0, 0, 300, 300));
    std::vector<CWidget*> items;
    Grid(int mode, int columns, int rows, std::vector<CRect> sizes)
    {
        grid->SetLayoutMode(mode);
        grid->SetColumns(columns);
        grid->SetRows(rows);
        for (size_t i = 0; i < sizes.size(); ++i)
            items.push_back(Make(nullptr, ("i" + std::to_string(i)).c_str(), sizes[i]));
    }
    void Fill(int hidden = -1)
    {
        for (size_t i = 0; i < items.size(); ++i) {
            // Hidden before it is attached, so the first layout already sees it as invisible; -1
            // matches no item.
            if (static_cast<int>(i) == hidden) items[i]->SetVisible(0);
            grid->AddChild(items[i]);
        }
        // Positions are worked out during the update, so rectangles read before Fill are still the
        // items' original ones.
        EXPECT_EQ(TE_OK, root->Update(0.0f));
    }
    std::vector<CRect> Rects() const
    {
        std::vector<CRect> out;
        for (CWidget* w : items) out.push_back(w->GetRect());
        return out;
    }
};

std::vector<CRect> Same(int n, CRect r) { return std::vector<CRect>(static_cast<size_t>(n), r); }
} // namespace

TEST(GridLayout, GridModeFillsRowsOrColumnsWithEqualCells)
{
    Grid byRows(UI_GRID_MODE_GRID, 3, 0, Same(7, R(0, 0, 5, 5)));
    byRows.Fill();
    // Seven items in three columns need three rows, so each cell is 100 by 100. Item 6 opens the
    // third row at top 200, and item 4 is second in the second row.
    EXPECT_EQ(byRows.items[6]->GetRect(), R(0, 200, 100, 300));
    EXPECT_EQ(byRows.items[4]->GetRect(), R(100, 100, 200, 200));

    Grid byColumns(UI_GRID_MODE_GRID, 0, 2, Same(5, R(0, 0, 5, 5)));
    byColumns.Fill();
    // Two rows and five items need three columns of 100 by 150. Cells are filled down a column
    // before moving right, so item 1 sits below item 0.
    const std::vector<CRect> expected = {R(0, 0, 100, 150), R(0, 150, 100, 300),
                                         R(100, 0, 200, 150), R(100, 150, 200, 300),
                                         R(200, 0, 300, 150)};
    EXPECT_EQ(byColumns.Rects(), expected);
}

TEST(GridLayout, HiddenChildTakesNoCellButCountsForTheCellSize)
{
    Grid g(UI_GRID_MODE_GRID, 2, 0, Same(5, R(0, 0, 5, 5)));
    g.grid->SetBorder(0, 10);
    g.grid->SetBorder(1, 20);
    g.grid->SetHorizontalSpacing(10);
    g.grid->SetVerticalSpacing(6);
    g.Fill(1);
    // Cells: (300 - 10 - 10) / 2 = 140 wide, (300 - 20 - 12) / 3 = 89 high.
    EXPECT_EQ(g.items[0]->GetRect(), R(10, 20, 150, 109));
    // Item 2 moves into the place that hidden item 1 leaves free, at left 10 + 140 + 10 = 160. The
    // row count still comes from all five children, which gives three rows.
    EXPECT_EQ(g.items[2]->GetRect(), R(160, 20, 300, 109));
    // Fourth among the visible items, so second row and second column, with its top at 20 + 89 + 6
    // = 115.
    EXPECT_EQ(g.items[4]->GetRect(), R(160, 115, 300, 204));
}

TEST(GridLayout, ListModesKeepSizesAndPlaceThePartialLastRow)
{
    Grid list(UI_GRID_MODE_LIST, 1, 0,
              {R(0, 0, 50, 20), R(0, 0, 50, 30), R(0, 0, 50, 20), R(0, 0, 50, 40)});
    list.grid->SetVerticalSpacing(5);
    list.grid->SetBorder(1, 3);
    list.Fill();
    std::vector<int> tops;
    for (CWidget* w : list.items) tops.push_back(w->GetRect().top);
    // Each top is the previous top plus that item's height plus the spacing, starting at the
    // border: 3, 3 + 20 + 5 = 28, 28 + 30 + 5 = 63, 63 + 20 + 5 = 88.
    EXPECT_EQ(tops, std::vector<int>({3, 28, 63, 88}));
    EXPECT_EQ(list.items[3]->GetHeight(), 40);

    // Three in two columns: the third child starts a second row.
    Grid uneven(UI_GRID_MODE_LIST, 2, 0, {R(0, 0, 40, 20), R(0, 0, 60, 30), R(0, 0, 30, 10)});
    uneven.Fill();
    // The second item starts where the first one ends, at 40. The row is as high as its tallest
    // item, 30, which is where the third item begins.
    EXPECT_EQ(uneven.items[1]->GetRect(), R(40, 0, 100, 30));
    EXPECT_EQ(uneven.items[2]->GetRect(), R(0, 30, 30, 40));

    Grid uniform(UI_GRID_MODE_UNIFORM_LIST, 2, 0,
                 {R(0, 0, 40, 20), R(0, 0, 60, 30), R(0, 0, 40, 20)});
    uniform.grid->SetHorizontalSpacing(4);
    uniform.grid->SetVerticalSpacing(2);
    uniform.Fill();
    // Places are spaced by the largest width and height, 60 and 30, while the items keep their own
    // sizes: the second starts at 60 + 4 = 64 and the third at 30 + 2 = 32.
    EXPECT_EQ(uniform.items[1]->GetRect(), R(64, 0, 124, 30));
    EXPECT_EQ(uniform.items[2]->GetRect(), R(0, 32, 40, 52));
}

TEST(GridLayout, ContentOfATallListLetsItScroll)
{
    Grid list(UI_GRID_MODE_LIST, 1, 0, Same(9, R(0, 0, 300, 50)));
    list.Fill();
    EXPECT_EQ(list.grid->GetContentRect(), R(0, 0, 300, 450));
    // The target is cut to the end of the content: 9 * 50 = 450 high in a view of 300 leaves 150
    // to scroll. A duration of 0 applies it at once.
    list.grid->ScrollTo(0, 1000, 0.0f);
    EXPECT_EQ(list.grid->GetScrollY(), 150);
}

// Without rows or columns the children keep their own places, and the grid still takes a
// press on any of them: a row of buttons laid out by hand.
TEST(GridLayout, WithoutRowsOrColumnsItsChildrenKeepTheirPlacesAndTakePresses)
{
    // Declared before the grid, so the probes can still write to it while the tree is being taken
    // down.
    std::vector<std::string> log;
    Grid g(UI_GRID_MODE_GRID, 0, 0, {});
    g.grid->SetScrollEnabled(0);
    Make(g.grid, "left", R(10, 10, 100, 40), &log);
    Make(g.grid, "right", R(200, 10, 290, 40), &log);
    EXPECT_EQ(TE_OK, g.root->Update(0.0f));
    EXPECT_EQ(g.grid->GetContentRect(), R(0, 0, 300, 300));
    EXPECT_EQ(g.grid->GetChildren().At(1)->GetRect(), R(200, 10, 290, 40));
    g.root->DispatchPointerDown(0, 250, 25);
    g.root->DispatchPointerUp(0, 250, 25);
    // The log also holds update entries, so the test looks for these two and does not compare the
    // whole list.
    for (const char* entry : {"down right", "up right"})
        EXPECT_NE(std::find(log.begin(), log.end(), entry), log.end()) << entry;
}

TEST(GridLayout, TakesItsItemTemplateAtTheFirstUpdate)
{
    Grid g(UI_GRID_MODE_LIST, 1, 0, {});
    CWidget* wrapper = Make<CWidget>(g.grid, "item_template", R(0, 0, 50, 50));
    CWidget* item = Make<CWidget>(wrapper, "item", R(0, 0, 50, 50));
    EXPECT_EQ(TE_OK, g.root->Update(0.0f));
    // The wrapper only marks the template by its name: its child becomes the template, and the
    // wrapper no longer counts as a child to be laid out.
    EXPECT_EQ(g.grid->GetItemTemplate(), item);
    EXPECT_EQ(g.grid->GetChildren().Count(), 0);
}

namespace {
// The list starts 100 high at the bottom of a parent 300 high, which leaves it room to grow
// upwards.
struct Running {
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 200, 300));
    TreeOwner owner{root};
    CRunningList* list = Make<CRunningList>(root, "list", R(0, 200, 200, 300));
    CWidget* Item(int height = 40) { return Make<CWidget>(nullptr, "item", R(0, 0, 200, height)); }
};
} // namespace

TEST(RunningList, KeepsAtMostTheMaximumDroppingTheOldest)
{
    Running r;
    r.list->SetMaximum(20);
    for (int i = 0; i < 25; ++i) r.list->AddItem(r.Item());
    CTorvelArray<CWidget*>& items = r.list->GetChildren();
    ASSERT_EQ(items.Count(), 20);
    // Items are renamed with a counter starting at 1. After 25 additions the five oldest are gone,
    // so the first one left is "6".
    EXPECT_EQ(items.At(0)->GetName().Compare(CTorvelString(L"6")), 0);
    EXPECT_EQ(items.At(19)->GetName().Compare(CTorvelString(L"25")), 0);
    // A null item is ignored and uses up no number.
    r.list->AddItem(nullptr);
    EXPECT_EQ(r.list->GetCounter(), 25);
}

TEST(RunningList, NewestAtBottomGrowsUpToItsParentAndFollowsTheEnd)
{
    Running r;
    r.list->SetVerticalSpacing(5);
    std::vector<int> heights;
    for (int i = 0; i < 6; ++i) {
        r.list->AddItem(r.Item());
        heights.push_back(r.list->GetHeight());
    }
    // Each item adds 40 + 5. The fifth still starts from 280, below the parent's 300, and so
    // reaches 325; the sixth finds the limit passed and leaves the height alone.
    EXPECT_EQ(heights, std::vector<int>({145, 190, 235, 280, 325, 325}));
    EXPECT_EQ(TE_OK, r.root->Update(0.0f));
    // The list stays scrolled to its end.
    EXPECT_EQ(r.list->GetScrollY(), r.list->ClampScrollY(1 << 20));
    r.list->Clear();
    EXPECT_EQ(r.list->GetHeight(), 10);
    EXPECT_EQ(r.list->GetChildren().Count(), 0);
}

TEST(RunningList, DroppingTheOldestKeepsTheViewOnTheSameItems)
{
    Running r;
    r.list->SetVerticalSpacing(5);
    // With autoscroll on, the list would follow its end and hide the adjustment checked here.
    r.list->SetAutoscroll(0);
    for (int i = 0; i < 10; ++i) r.list->AddItem(r.Item());
    EXPECT_EQ(TE_OK, r.root->Update(0.0f));
    r.list->ScrollBy(0, 100);
    const int before = r.list->GetScrollY();
    r.list->RemoveOldest();
    // The removed item took 40 plus 5 of spacing above the view, so the scroll position drops by
    // 45 and the same items stay in sight.
    EXPECT_EQ(r.list->GetScrollY(), before - 45);
}

TEST(RunningList, NewestAtTopGlidesToTheTop)
{
    Running r;
    r.list->SetNewestAtBottom(0);
    r.list->SetAutoscrollTime(0.3f);
    CWidget* first = r.Item();
    r.list->AddItem(first);
    CWidget* second = r.Item();
    r.list->AddItem(second);
    // With the newest at the top, an item is inserted at index 0 and the older ones move down.
    EXPECT_EQ(r.list->GetChildren().At(0), second);
    // No update has run since the item was added, so the whole glide time is still left.
    EXPECT_FLOAT_EQ(r.list->GetGlideTimeLeft(), 0.3f);
    r.list->SetMaximum(1);
    // Adding the third item enforces the new maximum of 1 and drops both older ones, so first and
    // second must not be used after this.
    r.list->AddItem(r.Item());
    ASSERT_EQ(r.list->GetChildren().Count(), 1);
    EXPECT_EQ(r.list->GetChildren().At(0)->GetName().Compare(CTorvelString(L"3")), 0);
}

TEST(RunningList, ChildrenFromTheLayoutGoWhenItHasATemplate)
{
    Running r;
    // A plain child placed in the list by the layout; the first update removes it because a
    // template is present as well.
    Make<CWidget>(r.list, "sample", R(0, 0, 200, 40));
    CWidget* wrapper = Make<CWidget>(r.list, "item_template", R(0, 0, 200, 40));
    CWidget* line = Make<CWidget>(wrapper, "line", R(0, 0, 200, 40));
    EXPECT_EQ(TE_OK, r.root->Update(0.0f));
    EXPECT_EQ(r.list->GetTemplate(), line);
    EXPECT_EQ(r.list->GetItemTemplate(), line);
    EXPECT_EQ(r.list->GetChildren().Count(), 0);
    // The list keeps its template for further items, so a copy is added and not the template
    // itself.
    r.list->AddItem(line->Clone());
    EXPECT_EQ(r.list->GetChildren().Count(), 1);
}
