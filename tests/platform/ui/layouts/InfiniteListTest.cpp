// Infinite lists: the window of entries, groups, separators, recycling while scrolled, and
// the callbacks that fill and forget entries.
#include "platform/ui/widgets/Expandable.h"
#include "platform/ui/layouts/InfiniteList.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/support/RecordingContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Each callback writes twice: into the vector for its own kind, so a test can compare plain index
// lists, and into entries, which keeps the order across all kinds. The two wrong counters gather
// mismatches found inside callbacks, so that a test can check them once at the end. The list
// pointer must be set before the first callback runs, because the callbacks ask the list for the
// index.
struct Log {
    CInfiniteList* list = nullptr;
    std::vector<std::string> entries;
    std::vector<int> loaded, forgotten, groups;
    std::vector<std::pair<int, int>> batches;
    int wrongParent = 0;
    int wrongName = 0;
};

// The callbacks carry their context as an opaque TorvelContext, which here is the address of the
// fixture's log. The log must therefore stay at that address for as long as the list can call
// back.
Log* Of(TorvelContext c) { return reinterpret_cast<Log*>(c); }

int OnLoad(CWidget* w, TorvelContext c)
{
    Log* log = Of(c);
    const int index = log->list->GetLoadingIndex(w);
    log->loaded.push_back(index);
    log->entries.push_back("load " + std::to_string(index));
    // The entry must already be a child of the list, and already be named after its index in
    // decimal, when the load callback runs. Mismatches are only counted here.
    if (w->GetParent() != log->list) ++log->wrongParent;
    CTorvelString name;
    name.SetInt(index, 10);
    if (w->GetName().Compare(name) != 0) ++log->wrongName;
    return 1;
}
int OnForget(CWidget* w, TorvelContext c)
{
    Log* log = Of(c);
    // GetLoadingIndex also answers while an entry is being forgotten, and then gives the index of
    // the entry that leaves.
    const int index = log->list->GetLoadingIndex(w);
    log->forgotten.push_back(index);
    log->entries.push_back("forget " + std::to_string(index));
    return 1;
}
int OnGroup(CWidget* w, TorvelContext c)
{
    Log* log = Of(c);
    // For a header the loading index is the number of the group, not its position among the
    // entries: the three groups of the long tests report 0, 1 and 2.
    log->groups.push_back(log->list->GetLoadingIndex(w));
    log->entries.push_back("group " + std::to_string(log->groups.back()));
    return 1;
}
int OnBatch(CWidget* w, TorvelContext c)
{
    Log* log = Of(c);
    int count, first;
    // This callback gets the list itself and not an entry, hence the cast. The pair is the number
    // of items loaded and the lowest item index among them, also when they were loaded in
    // decreasing order; an empty batch gives 0 and -1.
    CInfiniteList::Cast(w)->GetLoadedBatch(&count, &first);
    log->batches.push_back({count, first});
    log->entries.push_back("batch " + std::to_string(count) + " " + std::to_string(first));
    return 1;
}

// A list 100 x 400 under a root, with an item template (and optionally a group template
// and a separator template) wrapped as the layout loader wraps them.
struct ListTest : ::testing::Test {
    CWidget* root = nullptr;
    CInfiniteList* list = nullptr;
    Log log;

    // The log gets its list and the callbacks are set before any Update, so the first fill is
    // recorded in full. The root has the same height as the list and is the widget the tests
    // update and later delete.
    CInfiniteList* MakeList(int height = 400)
    {
        root = Make<CWidget>(nullptr, "root", R(0, 0, 100, height));
        list = Make<CInfiniteList>(root, "list", R(0, 0, 100, height));
        log.list = list;
        const TorvelContext c = reinterpret_cast<TorvelContext>(&log);
        list->SetOnLoadItem(UICallback{OnLoad, c});
        list->SetOnForgetItem(UICallback{OnForget, c});
        list->SetOnLoadGroup(UICallback{OnGroup, c});
        list->SetOnLoadItemBatch(UICallback{OnBatch, c});
        return list;
    }
    // Needs MakeList first, as the wrapper becomes a child of the list. The first Update takes the
    // wrappers out of the children, so later child counts hold only entries and separators. The
    // inner widget is returned so that a test can set it up further before that Update.
    template <class W = CWidget>
    W* Template(const char* name, int height)
    {
        CWidget* wrapper = Make<CWidget>(list, name, R(0, 0, 100, height));
        return Make<W>(wrapper, "entry", R(0, 0, 100, height));
    }
    // A null root means there is nothing to free. The page size test relies on this: it calls
    // TearDown itself after each case and then clears root, so that the call made by the test
    // framework does not delete the tree a second time.
    void TearDown() override
    {
        if (!root) return;
        root->Shutdown();
        delete root;
    }
    void Reset()
    {
        // The log is overwritten in place, so the address handed to the callbacks stays valid. The
        // list pointer has to be put back, since a fresh Log holds null.
        log = Log();
        log.list = list;
    }
    // Scrolls to y (held to the content) and runs one frame.
    void ScrollTo(int y)
    {
        list->ScrollTo(0, y, 0.0f);
        EXPECT_EQ(TE_OK, root->Update(0.016f));
    }
    // The children's names, in order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->GetChildren().Count(); ++i)
            out.push_back(CProbeWidget::NameOf(list->GetChildren().At(i)));
        return out;
    }
};

// The end is left out: Range(0, 50) gives 0 to 49, and equal bounds give an empty vector.
std::vector<int> Range(int from, int to)
{
    std::vector<int> out;
    for (int i = from; i < to; ++i) out.push_back(i);
    return out;
}
} // namespace

TEST_F(ListTest, LoadsFivePagesThenRecyclesOnePageWhileScrolledDown)
{
    MakeList();
    Template("item_template", 40);
    list->SetItemCount(100);
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    // The window holds five pages of ten. No page size is set here, and the automatic one would be
    // 400 / 40 + 1 = 11, so ten is what the list uses by itself.
    EXPECT_EQ(log.loaded, Range(0, 50));
    EXPECT_EQ(log.batches, (std::vector<std::pair<int, int>>{{50, 0}}));
    EXPECT_EQ(list->GetChildren().At(49)->GetRect().top, 49 * 40);

    Reset();
    // The view now spans 1300 to 1700. Entry 40, the first of the last loaded page, starts at 40 *
    // 40 = 1600 and so lies inside it, which makes the list drop its first page and load the next
    // one.
    ScrollTo(1300); // the 41st entry comes into view
    EXPECT_EQ(log.forgotten, Range(0, 10));
    EXPECT_EQ(log.loaded, Range(50, 60));
    EXPECT_EQ(log.batches, (std::vector<std::pair<int, int>>{{10, 50}}));
    EXPECT_EQ(list->GetFirstLoaded(), 10);
    // Ten entries of 40 left above the view, so the scroll position drops by 400, from 1300 to
    // 900.
    EXPECT_EQ(list->GetScrollY(), 900) << "the view stays on the same entries";
    EXPECT_EQ(Names().front(), "10");
    EXPECT_EQ(Names().back(), "59");

    Reset();
    ScrollTo(0); // back at the top of the window
    // Upwards the work runs from the edges inwards: the last page is forgotten from its end, and
    // the page above is loaded from the entry nearest the window, 9 down to 0. The ten entries put
    // in above move the scroll position from 0 to 400.
    EXPECT_EQ(log.forgotten, (std::vector<int>{59, 58, 57, 56, 55, 54, 53, 52, 51, 50}));
    EXPECT_EQ(log.loaded, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(log.batches, (std::vector<std::pair<int, int>>{{10, 0}}));
    EXPECT_EQ(list->GetScrollY(), 400);
    EXPECT_EQ(log.wrongParent + log.wrongName, 0);
}

TEST_F(ListTest, RecyclingKeepsTheViewOnTheSameEntriesWithSpacing)
{
    MakeList();
    Template("item_template", 40);
    list->SetVerticalSpacing(10);
    list->SetItemCount(100);
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    ScrollTo(1700); // entry 40 starts at 2000, within the view's 2100
    ASSERT_EQ(list->GetFirstLoaded(), 10);
    const CRect visible = list->GetVisibleRect();
    // With the gap each entry takes 50, so the page that left was 500 high: 1700 - 500 = 1200.
    // Leaving out the gaps would give 1300 and make the view jump.
    EXPECT_EQ(visible.top, 1200) << "ten entries of 40 and their gaps of 10 left above";
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    // Entry 44 shows where it showed before the recycling.
    const CWidget* entry = list->FindChild(CTorvelString("44"), 1);
    ASSERT_NE(entry, nullptr);
    // Before the recycling entry 44 lay at 44 * 50 - 1700 = 500 below the top of the view. Now it
    // is the 35th entry of the window, at 34 * 50 = 1700, and 1700 - 1200 is again 500.
    EXPECT_EQ(entry->GetRect().top - list->GetVisibleRect().top, 44 * 50 - 1700);
}

TEST_F(ListTest, FewerItemsThanTheWindowLoadOnce)
{
    MakeList();
    Template("item_template", 40);
    list->SetItemCount(30);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TE_OK, root->Update(0.016f));
    EXPECT_EQ(log.loaded, Range(0, 30));
    // Thirty items fit in the window of fifty, so the second and third frame find nothing to load
    // and report no batch.
    EXPECT_EQ(log.batches.size(), 1u);
    EXPECT_TRUE(log.forgotten.empty());
}

TEST_F(ListTest, SeparatorsGoBetweenItemsAndBatchesRepeatEmpty)
{
    MakeList();
    Template("item_template", 40);
    Template("item_separator_template", 2);
    list->SetItemCount(3);
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    // Separators are children like the entries, so code that counts entries has to subtract
    // GetSeparatorCount.
    EXPECT_EQ(Names(), (std::vector<std::string>{"0", "separator", "1", "separator", "2"}));
    EXPECT_EQ(list->GetSeparatorCount(), 2);
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    // The first frame loads all three items. Each later frame of this list reports an empty batch,
    // so a batch callback must cope with a count of 0 and a first index of -1.
    EXPECT_EQ(log.batches, (std::vector<std::pair<int, int>>{{3, 0}, {0, -1}, {0, -1}}));
}

TEST_F(ListTest, GroupsPutAHeaderBeforeTheirItems)
{
    MakeList();
    Template("group_template", 20);
    Template("item_template", 40);
    CTorvelIntArray sizes;
    sizes.SetAt(0, 2);
    sizes.SetAt(1, 3);
    list->SetGroups(sizes);
    // Headers count as entries: 2 + 3 items and 2 headers make 7. The second group starts at
    // position 3, behind the first header and its two items.
    EXPECT_EQ(list->GetItemCount(), 7);
    ASSERT_EQ(list->GetGroupStarts().Count(), 2);
    EXPECT_EQ(list->GetGroupStarts().At(0), 0);
    EXPECT_EQ(list->GetGroupStarts().At(1), 3);
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    EXPECT_EQ(Names(), (std::vector<std::string>{"group", "0", "1", "group", "2", "3", "4"}));
    // Item indices run on across groups and skip the headers, so the second group starts with item
    // 2. The batch counts items only: 5, not 7.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"group 0", "load 0", "load 1", "group 1",
                                                     "load 2", "load 3", "load 4", "batch 5 0"}));
}

TEST_F(ListTest, AutomaticPageSizeFromTheItemHeight)
{
    // The automatic size is the number of whole items that fit, plus one, and at least three: 400
    // / 120 + 1 = 4, while 400 / 300 + 1 = 2 is raised to 3. An item height of zero cannot be
    // divided by and gives 10.
    const struct {
        int listHeight, itemHeight, page;
    } cases[] = {{400, 120, 4}, {400, 300, 3}, {400, 10, 41}, {400, 0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itemHeight);
        MakeList(c.listHeight);
        Template("item_template", c.itemHeight);
        list->SetPageSize(0);
        // Zero asks for the automatic size, which reads as -1 until the first Update has taken the
        // templates and knows the item height.
        EXPECT_EQ(list->GetPageSize(), -1);
        list->SetItemCount(100);
        EXPECT_EQ(TE_OK, root->Update(0.016f));
        EXPECT_EQ(list->GetPageSize(), c.page);
        // Only an upper bound, because a page of 41 would allow 205 entries while there are 100
        // items.
        EXPECT_LE(list->GetChildren().Count(), 5 * c.page);
        list->SetPageSize(1);
        EXPECT_EQ(list->GetPageSize(), 3);
        list->SetPageSize(0);
        EXPECT_EQ(list->GetPageSize(), 3) << "fixed once the templates are taken";
        TearDown();
        // Cleared so that neither the next case nor the final TearDown touches the deleted tree.
        root = nullptr;
        log = Log();
    }
}

TEST_F(ListTest, ReloadOnlyForANewCountOrARequest)
{
    MakeList();
    list->RequestReload();
    Template("item_template", 40);
    list->SetItemCount(60);
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    EXPECT_EQ(log.loaded.size(), 50u) << "a request before the templates are taken is ignored";
    // Moves the window to items 10 to 59, so that an unwanted reload below would show as forgotten
    // entries.
    ScrollTo(1300);
    Reset();
    list->SetItemCount(60);
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    EXPECT_TRUE(log.forgotten.empty());

    // A different count takes effect inside the call: the entries are forgotten and the scroll
    // position returns to 0 before any frame runs. The new entries come only with the next Update.
    list->SetItemCount(20);
    EXPECT_EQ(log.forgotten.size(), 50u);
    EXPECT_EQ(list->GetChildren().Count(), 0);
    EXPECT_EQ(list->GetScrollY(), 0);
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    EXPECT_EQ(list->GetChildren().Count(), 20);

    Reset();
    list->RequestReload();
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    EXPECT_EQ(log.forgotten.size(), 20u);
    EXPECT_EQ(list->GetItemCount(), 0) << "the owner sets the count again";
}

TEST_F(ListTest, ThousandGroupedExpandableEntriesRecycleDownAndUp)
{
    MakeList();
    Template("group_template", 24);
    // The page size must follow the item's height of 30, giving 14. The header's 24 would give 17,
    // and the expanded height of 90 would give 5.
    CExpandable* item = Template<CExpandable>("item_template", 30);
    CTorvelIntArray widths, heights;
    heights.SetAt(0, 30);
    heights.SetAt(1, 90);
    item->SetSizes(widths, heights);
    list->SetPageSize(0);
    CTorvelIntArray sizes;
    const int groupSizes[] = {300, 450, 247};
    for (int s : groupSizes) sizes.SetAt(sizes.Count(), s);
    list->SetGroups(sizes);
    // 300 + 450 + 247 = 997 items and three headers.
    ASSERT_EQ(list->GetItemCount(), 1000);
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    const int page = list->GetPageSize();
    EXPECT_EQ(page, 400 / 30 + 1);
    // The first window of 70 entries holds one header, as the first group is far longer than the
    // window. That leaves 69 items.
    EXPECT_EQ(static_cast<int>(log.loaded.size()), 5 * page - 1);

    int frames = 0;
    // GetFirstLoaded counts headers too, so the sum reaches 1000 when the last entry is loaded.
    // The frame limit ends the loop if the window stops moving, and the checks below then fail.
    while (list->GetFirstLoaded() + list->GetChildren().Count() < 1000 && frames < 2000) {
        ScrollTo(list->GetScrollY() + 75);
        ++frames;
        ASSERT_LE(list->GetChildren().Count(), 5 * page);
    }
    EXPECT_EQ(log.loaded, Range(0, 997)) << "every item once, in order";
    EXPECT_EQ(log.groups, (std::vector<int>{0, 1, 2}));
    // Batch 0 is left out because it is the first fill: 69 items from index 0, which breaks both
    // limits. Later batches load at most one page, and fewer items when a header falls into it.
    for (size_t i = 1; i < log.batches.size(); ++i) {
        EXPECT_GT(log.batches[i].first, 0);
        EXPECT_GT(log.batches[i].second, 0);
        EXPECT_LE(log.batches[i].first, page);
    }
    // The window is in virtual order: headers by name, items by increasing index.
    int previous = -1, itemsInWindow = 0;
    for (const std::string& name : Names()) {
        if (name == "group") continue;
        ++itemsInWindow;
        // The first item has no predecessor and is compared with itself; each later one must be
        // one higher. Headers are skipped before this, since std::stoi throws on a name without
        // digits.
        EXPECT_EQ(std::stoi(name), previous < 0 ? std::stoi(name) : previous + 1);
        previous = std::stoi(name);
    }
    EXPECT_EQ(previous, 996);
    EXPECT_EQ(log.forgotten, Range(0, 997 - itemsInWindow))
        << "the items that left the window, in order";

    Reset();
    frames = 0;
    while (list->GetFirstLoaded() > 0 && frames < 2000) {
        ScrollTo(list->GetScrollY() - 75);
        ++frames;
    }
    // Tells a window that reached the top from a loop that ran out of frames.
    ASSERT_EQ(list->GetFirstLoaded(), 0);
    EXPECT_EQ(Names().front(), "group");
    EXPECT_EQ(Names()[1], "0");
    // Scrolling back loads the items above in decreasing order, each once.
    for (size_t i = 1; i < log.loaded.size(); ++i) EXPECT_EQ(log.loaded[i], log.loaded[i - 1] - 1);
    EXPECT_EQ(log.loaded.back(), 0);
    EXPECT_EQ(log.wrongParent + log.wrongName, 0);
}

TEST_F(ListTest, SeparatorsStayBetweenEntriesWhileGroupedEntriesRecycle)
{
    MakeList();
    Template("group_template", 24);
    Template("item_template", 40);
    Template("item_separator_template", 2);
    list->SetVerticalSpacing(4);
    CTorvelIntArray sizes;
    for (int s : {30, 45, 25}) sizes.SetAt(sizes.Count(), s);
    list->SetGroups(sizes);
    ASSERT_EQ(list->GetItemCount(), 103);
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    const int page = list->GetPageSize();

    // Separators lie only between two entries and never right after a header; the
    // window holds at most five pages of entries.
    auto checkWindow = [&] {
        const std::vector<std::string> names = Names();
        int separators = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] != "separator") continue;
            ++separators;
            // Both neighbours must exist before they are read. An ASSERT leaves only this lambda,
            // so the callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
            ASSERT_GT(i, 0u);
            ASSERT_LT(i + 1, names.size());
            EXPECT_NE(names[i - 1], "separator");
            EXPECT_NE(names[i - 1], "group");
            EXPECT_NE(names[i + 1], "separator");
        }
        EXPECT_EQ(separators, list->GetSeparatorCount());
        EXPECT_LE(static_cast<int>(names.size()) - separators, 5 * page);
    };
    // The entry that shows at the top of the view keeps its place through a recycling.
    auto topEntry = [&](int* offset) -> std::string {
        const CRect visible = list->GetVisibleRect();
        for (int i = 0; i < list->GetChildren().Count(); ++i) {
            const CWidget* w = list->GetChildren().At(i);
            const std::string name = CProbeWidget::NameOf(w);
            // Headers and separators are passed over because their names repeat, and the caller
            // looks the entry up again by name after scrolling.
            if (w->GetRect().top >= visible.top && name != "group" && name != "separator") {
                *offset = w->GetRect().top - visible.top;
                return name;
            }
        }
        // An empty name means that no item starts at or below the top of the view; the offset is
        // then left untouched. The lambda names its return type because this literal and the
        // string above would deduce different ones.
        return "";
    };
    ASSERT_NO_FATAL_FAILURE(checkWindow());

    int frames = 0, recycledInView = 0;
    // Separators are subtracted because GetFirstLoaded counts only items and headers, 103 in all.
    while (list->GetFirstLoaded() + list->GetChildren().Count() - list->GetSeparatorCount() < 103 &&
           frames < 500) {
        const int before = list->GetFirstLoaded();
        int offset = 0;
        const std::string top = topEntry(&offset);
        ScrollTo(list->GetScrollY() + 30);
        ++frames;
        ASSERT_NO_FATAL_FAILURE(checkWindow());
        if (list->GetFirstLoaded() != before && !top.empty()) {
            const CWidget* entry = list->FindChild(CTorvelString(top.c_str()), 1);
            ASSERT_NE(entry, nullptr);
            // A scroll by 30 moves an entry up by 30 whether or not a page was recycled in the
            // same frame: one that lay 40 below the top must now lie 10 below it.
            EXPECT_EQ(entry->GetRect().top - list->GetVisibleRect().top, offset - 30) << top;
            ++recycledInView;
        }
    }
    // Without this the place check could pass by never having run.
    EXPECT_GT(recycledInView, 0);
    EXPECT_EQ(log.loaded, Range(0, 100)) << "no item skipped";
    EXPECT_EQ(log.groups, (std::vector<int>{0, 1, 2}));

    Reset();
    frames = 0;
    recycledInView = 0;
    while (list->GetFirstLoaded() > 0 && frames < 500) {
        const int before = list->GetFirstLoaded();
        int offset = 0;
        const std::string top = topEntry(&offset);
        ScrollTo(list->GetScrollY() - 30);
        ++frames;
        ASSERT_NO_FATAL_FAILURE(checkWindow());
        if (list->GetFirstLoaded() != before && !top.empty()) {
            const CWidget* entry = list->FindChild(CTorvelString(top.c_str()), 1);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->GetRect().top - list->GetVisibleRect().top, offset + 30) << top;
            ++recycledInView;
        }
    }
    EXPECT_GT(recycledInView, 0);
    ASSERT_EQ(list->GetFirstLoaded(), 0);
    // At the top again, the order also shows that no separator comes between a header and its
    // first item.
    EXPECT_EQ(Names()[0], "group");
    EXPECT_EQ(Names()[1], "0");
    EXPECT_EQ(Names()[2], "separator");
    for (size_t i = 1; i < log.loaded.size(); ++i) EXPECT_EQ(log.loaded[i], log.loaded[i - 1] - 1);
    EXPECT_EQ(log.loaded.back(), 0);
}

TEST_F(ListTest, ASmallPageInATallViewSettlesAfterEachStep)
{
    MakeList();
    Template("item_template", 40);
    list->SetPageSize(3); // three entries are less than half the view
    list->SetItemCount(100);
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    int frames = 0;
    while (list->GetFirstLoaded() + list->GetChildren().Count() < 100 && frames < 1000) {
        ScrollTo(list->GetScrollY() + 20);
        ++frames;
        // Without scrolling, the window stays as it is.
        const size_t batches = log.batches.size();
        const int first = list->GetFirstLoaded();
        // The frame inside ScrollTo must finish the work of its step. If the list moved a page
        // down in one frame and back up in the next, these idle frames would add batches or change
        // the first loaded entry.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(TE_OK, root->Update(0.016f));
        ASSERT_EQ(log.batches.size(), batches) << "frame " << frames;
        ASSERT_EQ(list->GetFirstLoaded(), first);
    }
    EXPECT_EQ(log.loaded, Range(0, 100)) << "every item once, in order";
    EXPECT_EQ(list->GetPageSize(), 3);
}

TEST_F(ListTest, WhileDrawingIsOffNeitherTheListNorItsEntriesDraw)
{
    MakeList();
    std::vector<std::string> probeLog;
    // The entries' draws of one render.
    auto draws = [&] {
        probeLog.clear();
        CRecordingContext context;
        list->Render(&context);
        int n = 0;
        // rfind with position 0 looks only at the start of the line, so this is a prefix test. Its
        // result adds 0 or 1.
        for (const std::string& line : probeLog) n += line.rfind("draw ", 0) == 0;
        return n + static_cast<int>(context.calls.size());
    };
    // Built by hand because Template has no way to pass the log that CProbeWidget needs. The
    // entries made from this one write to the same log, so three items give three draw lines.
    CWidget* wrapper = Make<CWidget>(list, "item_template", R(0, 0, 100, 40));
    Make<CProbeWidget>(wrapper, "entry", R(0, 0, 100, 40), &probeLog);
    list->SetItemCount(3);
    EXPECT_EQ(TE_OK, root->Update(0.016f));
    ASSERT_EQ(list->GetChildren().Count(), 3);
    EXPECT_EQ(list->GetDrawEnabled(), 1) << "a new list draws";
    EXPECT_EQ(draws(), 3);
    list->SetDrawEnabled(0);
    EXPECT_EQ(draws(), 0);
    list->SetDrawEnabled(1);
    EXPECT_EQ(draws(), 3);
}
