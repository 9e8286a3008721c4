// Slide areas driven by scripted presses, drags, glides and programmatic scrolls.
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/layouts/SlideArea.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/platform/ui/UISurfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {
int g_begins = 0, g_ends = 0;
int Begin(CWidget*, TorvelContext) { return ++g_begins; }
int End(CWidget*, TorvelContext) { return ++g_ends; }

// A 100 x 100 area at (10, 20) holding items 50 high from y = 0 to `contentHeight`.
struct Area {
    std::vector<std::string> log;
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 300, 300));
    TreeOwner owner{root};
    CSlideArea* area = Make<CSlideArea>(root, "area", R(10, 20, 110, 120));
    CProbeWidget* first = nullptr;
    explicit Area(int contentHeight = 400, float threshold = 10.0f,
                  std::function<void(CSlideArea*)> decorate = nullptr)
    {
        for (int y = 0; y < contentHeight; y += 50) {
            CProbeWidget* item =
                Make(area, ("item" + std::to_string(y / 50)).c_str(), R(0, y, 100, y + 50), &log);
            if (!first) first = item;
        }
        area->SetScrollEnabled(1);
        CTorvelVector2 t;
        t.Set(0.0f, threshold);
        area->SetThreshold(t);
        area->SetOnBeginScroll({Begin, 0});
        area->SetOnEndScroll({End, 0});
        if (decorate) decorate(area);
        EXPECT_EQ(TE_OK, root->Update(0.0f)); // lays out the content and takes the decorations
        g_begins = g_ends = 0;
    }
    // A press at `y`, moves to each of `path` with `dt` seconds between them, release at the last.
    void Drag(int x, int y, std::vector<int> path, float dt)
    {
        root->DispatchPointerDown(1, x, y);
        for (int py : path) {
            EXPECT_EQ(TE_OK, root->Update(dt));
            root->DispatchPointerMove(1, x, py);
        }
        root->DispatchPointerUp(1, x, path.empty() ? y : path.back());
    }
    bool Logged(const std::string& entry) const
    {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
};
} // namespace

TEST(SlideArea, ContentClampsScrollingAndXStaysZero)
{
    Area a(400);
    EXPECT_EQ(a.area->GetContentRect(), R(0, 0, 100, 400));
    EXPECT_EQ(a.area->ClampScrollY(-5), 0);
    EXPECT_EQ(a.area->ClampScrollY(1000), 300);
    a.area->ScrollBy(40, 120);
    EXPECT_EQ(a.area->GetScrollX(), 0);
    EXPECT_EQ(a.area->GetScrollY(), 120);
    a.area->ScrollTo(70, 5000, 0.0f);
    EXPECT_EQ(a.area->GetScrollY(), 300);
    Area small(100);
    small.area->ScrollBy(0, 50);
    EXPECT_EQ(small.area->GetScrollY(), 0);
}

TEST(SlideArea, TapWithinTheThresholdReachesTheChild)
{
    Area a;
    a.Drag(30, 40, {45}, 0.05f); // 5 pixels: under the threshold
    EXPECT_TRUE(a.Logged("down item0"));
    EXPECT_TRUE(a.Logged("up item0"));
    EXPECT_FALSE(a.Logged("cancel item0"));
    EXPECT_EQ(a.area->GetScrollY(), 0);
    EXPECT_EQ(g_begins, 1);
    EXPECT_EQ(g_ends, 1); // at the press; nothing at the release
    EXPECT_EQ(CWidget::GetCapture(), nullptr);
}

TEST(SlideArea, SlowDragScrollsWithoutGlideAndCancelsTheChild)
{
    Area a;
    a.Drag(30, 100, {90, 80, 70, 60}, 0.5f); // 40 pixels in 2 seconds
    EXPECT_TRUE(a.Logged("cancel item1"));
    EXPECT_FALSE(a.Logged("up item1"));
    EXPECT_EQ(a.area->GetScrollY(), 40);
    EXPECT_FLOAT_EQ(a.area->GetGlideTimeLeft(), 0.0f);
    EXPECT_EQ(g_ends, 2); // the press and the release
    // The children now sit 40 pixels higher: a press at the area's top hits item0 at y 40.
    int x = 30, y = 20;
    a.area->ConvertPoint(a.root, x, y);
    EXPECT_EQ(y, 40);
}

TEST(SlideArea, QuickFlickGlidesAlongTheCurveAndAPressStopsIt)
{
    Area a(2000);
    a.Drag(30, 110, {60}, 0.25f); // 50 pixels in 0.25 s: 200 px/s, glide of 40 px
    EXPECT_EQ(a.area->GetScrollY(), 50);
    EXPECT_FLOAT_EQ(a.area->GetGlideTimeLeft(), 1.0f);
    EXPECT_FLOAT_EQ(a.area->GetGlideDistance().y, 40.0f);
    EXPECT_EQ(g_ends, 1);
    EXPECT_EQ(TE_OK, a.root->Update(0.5f)); // 1 - 0.5^5 of the way
    EXPECT_EQ(a.area->GetScrollY(), 50 + 39);
    a.root->DispatchPointerDown(1, 30, 110);
    EXPECT_EQ(a.area->GetScrollY(), 89);
    EXPECT_FLOAT_EQ(a.area->GetGlideTimeLeft(), 0.0f);
    EXPECT_EQ(g_ends, 2);
    a.root->DispatchPointerUp(1, 30, 110);
    EXPECT_EQ(TE_OK, a.root->Update(1.0f));
    EXPECT_EQ(a.area->GetScrollY(), 89);
}

TEST(SlideArea, DragPastTheThresholdAndBackStaysADrag)
{
    Area a;
    a.Drag(30, 100, {70, 95}, 2.0f);
    EXPECT_TRUE(a.Logged("cancel item1"));
    EXPECT_FALSE(a.Logged("up item1"));
    EXPECT_EQ(a.area->GetScrollY(), 5);
}

TEST(SlideArea, ReleaseBeforeAnyUpdateDoesNotGlide)
{
    Area a;
    a.root->DispatchPointerDown(1, 30, 100);
    a.root->DispatchPointerUp(1, 30, 50);
    EXPECT_EQ(a.area->GetScrollY(), 50);
    EXPECT_FLOAT_EQ(a.area->GetGlideTimeLeft(), 0.0f);
}

TEST(SlideArea, AnimatedScrollToArrivesEvenWhenRepeatedMidway)
{
    Area a(1000);
    a.area->ScrollTo(0, 200, 0.5f);
    EXPECT_EQ(TE_OK, a.root->Update(0.25f));
    const int midway = a.area->GetScrollY();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 200);
    // A second request while the first glides: the position never jumps past its ends.
    a.area->ScrollTo(0, 400, 0.5f);
    int last = midway;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(TE_OK, a.root->Update(0.1f));
        const int y = a.area->GetScrollY();
        EXPECT_GE(y, 0);
        EXPECT_LE(y, 700);
        EXPECT_GE(y, last - 1);
        last = y;
    }
    EXPECT_FLOAT_EQ(a.area->GetGlideTimeLeft(), 0.0f);
    EXPECT_EQ(a.area->GetScrollY(), 400);
}

TEST(SlideArea, DisabledAreaPassesPressesThrough)
{
    Area a;
    a.area->SetScrollEnabled(0);
    a.Drag(30, 40, {90}, 0.1f);
    EXPECT_TRUE(a.Logged("down item0"));
    EXPECT_EQ(a.area->GetScrollY(), 0);
    EXPECT_TRUE(a.area->IsTransparent());
}

// An entry made again from a template that was never updated, as a list reuses the copies
// of its item template: once updated, the area's child takes a press in its bounds.
TEST(SlideArea, AnEntryMadeAgainFromATemplateNeverUpdatedPassesPressesToItsChild)
{
    std::vector<std::string> log;
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 300, 300));
    TreeOwner owner{root};
    CWidget* holder = Make<CWidget>(nullptr, "template", R(0, 0, 300, 300));
    TreeOwner templateOwner{holder};
    // Sized after their children were added, as the layout loader does.
    CSlideArea* area = Make<CSlideArea>(holder, "grid", R(0, 0, 0, 0));
    Make(area, "button", R(0, 0, 0, 0), &log)->SetRect(R(60, 10, 150, 40));
    area->SetRect(R(20, 30, 220, 80));
    area->SetScrollEnabled(0);
    CWidget* copy = holder->Clone();
    ASSERT_NE(nullptr, copy);
    root->AddChild(copy);
    // A list reuses a copy it made for the next entry: the template is copied over it.
    ASSERT_EQ(1, copy->CopyTreeFrom(holder));
    EXPECT_EQ(TE_OK, root->Update(0.0f));
    root->DispatchPointerDown(0, 20 + 140, 30 + 25);
    root->DispatchPointerUp(0, 20 + 140, 30 + 25);
    for (const char* entry : {"down button", "up button"})
        EXPECT_NE(std::find(log.begin(), log.end(), entry), log.end()) << entry;
}

TEST(SlideArea, ArrowsShowWhereMoreContentLiesAndScrollbarsFade)
{
    CImageWidget* bar = nullptr;
    Area a(400, 10.0f, [&bar](CSlideArea* area) {
        CWidget* wrapper = Make<CWidget>(area, "arrow_bottom_template", R(0, 90, 100, 100));
        Make<CWidget>(wrapper, "arrow", R(0, 90, 100, 100));
        CWidget* top = Make<CWidget>(area, "arrow_top_template", R(0, 0, 100, 10));
        Make<CWidget>(top, "arrow", R(0, 0, 100, 10));
        CWidget* barWrap = Make<CWidget>(area, "scrollbar_vertical_template", R(95, 0, 100, 10));
        bar = Make<CImageWidget>(barWrap, "bar", R(95, 0, 100, 10));
        bar->SetImage(NewSurface(2, 2, 0xffffffffu));
    });
    EXPECT_EQ(a.area->GetChildren().Count(), 8); // only the items are left
    EXPECT_EQ(a.area->GetContentRect(), R(0, 0, 100, 400));
    ASSERT_NE(a.area->GetArrow(3), nullptr);
    EXPECT_TRUE(a.area->GetArrow(3)->IsVisible());
    EXPECT_FALSE(a.area->GetArrow(1)->IsVisible());
    ASSERT_EQ(a.area->GetScrollbar(1), bar);
    a.area->ScrollBy(0, 300);
    EXPECT_EQ(TE_OK, a.root->Update(0.0f));
    EXPECT_FALSE(a.area->GetArrow(3)->IsVisible());
    EXPECT_TRUE(a.area->GetArrow(1)->IsVisible());
    a.area->ShowScrollbars();
    EXPECT_EQ(TE_OK, a.root->Update(2.5f));
    EXPECT_FLOAT_EQ(a.area->GetScrollbarTimer(), 0.0f);
}
