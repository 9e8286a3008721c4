/*
 * Builds small widget trees and checks how input, name lookups and coordinates find their way
 * through them. Pointer events start at the root, go down to the deepest widget under the point
 * and arrive in that widget's own coordinates, while keys follow the active child that the last
 * press chose. A captured widget overrides both routes. The capture is static state shared by all
 * widgets, so the fixture releases it after each test. Probe widgets write what they receive into
 * a shared log, and the tests compare its order.
 */
#include "platform/ui/widgets/Widget.h"
#include "tests/platform/ui/ProbeWidget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {
// A scrolling container: its content is shifted by (scrollX, scrollY).
class CScroller : public CWidget {
public:
    int scrollX = 0, scrollY = 0;
    // The base conversion runs first and the scroll offset is added to its result. With the
    // scroller at (10, 10) and scrollY at 40, the parent point (15, 25) becomes (5, 15) and then
    // (5, 55).
    void ParentToLocal(int& x, int& y) const override
    {
        CWidget::ParentToLocal(x, y);
        x += scrollX;
        y += scrollY;
    }
    // This undoes ParentToLocal step by step in reverse order. The two must stay exact inverses,
    // or a point converted down and back up would drift by the scroll offset.
    void LocalToParent(int& x, int& y) const override
    {
        x -= scrollX;
        y -= scrollY;
        CWidget::LocalToParent(x, y);
    }
};

// The root exists only from SetUp on, so owner starts out empty and is given the root there. Tests
// add children below root and leave them to the tree.
struct RoutingTree : testing::Test {
    std::vector<std::string> log;
    CProbeWidget* root = nullptr;
    TreeOwner owner{nullptr};
    void SetUp() override
    {
        root = Make(nullptr, "root", R(0, 0, 200, 200), &log);
        owner.root = root;
    }
    // Test members are destroyed after TearDown, so the capture is dropped while the captured
    // widget still exists and cannot leak into the next test.
    void TearDown() override { CWidget::SetCapture(nullptr); }
};
} // namespace

// Later children lie on top, so high wins where the two overlap. A transparent widget is skipped
// itself but its children can still be hit, while an input stop claims the point before its
// children are asked.
TEST_F(RoutingTree, HitTestPrefersTopmostAndHonoursTransparencyAndInputStop)
{
    CProbeWidget* low = Make(root, "low", R(0, 0, 100, 100), &log);
    CProbeWidget* high = Make(root, "high", R(50, 50, 150, 150), &log);
    EXPECT_EQ(root->HitTestChild(60, 60), high);
    EXPECT_EQ(root->HitTestChild(10, 10), low);
    EXPECT_EQ(root->HitTestChild(150, 150), high); // edges count
    EXPECT_EQ(root->HitTestChild(151, 151), nullptr);

    // The child's rectangle is relative to high, so it covers 50 to 70 in root coordinates and
    // contains (55, 55) but not (90, 90).
    CProbeWidget* inner = Make(high, "inner", R(0, 0, 20, 20), &log);
    high->SetTransparent(1);
    EXPECT_EQ(root->HitTestChild(55, 55), inner);
    EXPECT_EQ(root->HitTestChild(90, 90), low); // transparent high passed over
    high->SetTransparent(0);
    high->SetInputStop(1);
    EXPECT_EQ(root->HitTestChild(55, 55), high);
    high->SetVisible(0);
    EXPECT_EQ(root->HitTestChild(60, 60), low);
    // A disabled root offers no hit at all, although low still lies under the point.
    root->SetEnabled(0);
    EXPECT_EQ(root->HitTestChild(10, 10), nullptr);
}

// Each level subtracts its own origin: x goes 35 - 20 - 10 = 5 and y goes 45 - 30 - 10 = 5. The
// active child is recorded on root although a is a grandchild.
TEST_F(RoutingTree, PointerDownReachesTheDeepestHitWithLocalPointsAndMovesFocus)
{
    CWidget* panel = Make<CWidget>(root, "panel", R(20, 30, 120, 130));
    CProbeWidget* a = Make(panel, "a", R(10, 10, 40, 40), &log);
    CProbeWidget* b = Make(panel, "b", R(50, 50, 90, 90), &log);
    EXPECT_EQ(root->DispatchPointerDown(0, 35, 45), 1);
    EXPECT_EQ(a->lastX, 5);
    EXPECT_EQ(a->lastY, 5);
    EXPECT_EQ(root->GetActiveChild(), a);

    log.clear();
    // Pressing the child that is already active still sends both notifications, each naming the
    // child itself.
    root->DispatchPointerDown(0, 35, 45);
    EXPECT_THAT(log, ElementsAre("lost(a) a", "gained(a) a", "down a"));

    log.clear();
    // The old child is told first, and its message names the successor. The new child then hears
    // who was active before, and only after that does the press arrive.
    root->DispatchPointerDown(0, 75, 85);
    EXPECT_THAT(log, ElementsAre("lost(b) a", "gained(a) b", "down b"));
    EXPECT_EQ(b->lastX, 5);

    log.clear();
    panel->SetTransparent(1);
    // This point is outside panel, so root itself takes the press. With no successor, the old
    // child is told null.
    root->DispatchPointerDown(0, 190, 190);
    EXPECT_THAT(log, ElementsAre("lost(null) b", "down root"));
    EXPECT_EQ(root->GetActiveChild(), nullptr);

    // Keys follow the active child.
    root->DispatchPointerDown(0, 35, 45);
    log.clear();
    root->DispatchKeyDown(13);
    EXPECT_THAT(log, ElementsAre("key a"));
}

TEST_F(RoutingTree, DisabledWidgetTakesNoInputButCancelStillReachesIt)
{
    CProbeWidget* child = Make(root, "child", R(0, 0, 50, 50), &log);
    child->SetEnabled(0);
    // A disabled child is still the hit widget; its dispatch refuses the event.
    EXPECT_EQ(root->DispatchPointerDown(0, 10, 10), 0);
    EXPECT_EQ(child->DispatchKeyDown(1), 0);
    EXPECT_EQ(child->DispatchChar(65), 0);
    log.clear();
    // Cancel goes to the whole tree, parent before child, without looking at the enabled state, so
    // a widget disabled in the middle of a press can still drop its pressed state.
    root->DispatchCancel();
    EXPECT_THAT(log, ElementsAre("cancel root", "cancel child"));
}

// While left holds the capture, an event at x = 150 goes to it although it ends at 100 and right
// lies under the point.
TEST_F(RoutingTree, CaptureRedirectsEventsRoutedOutsideTheCapturedWidget)
{
    CProbeWidget* left = Make(root, "left", R(0, 0, 100, 200), &log);
    CProbeWidget* right = Make(root, "right", R(100, 0, 200, 200), &log);
    CWidget::SetCapture(left);

    // At the root: delivered to the captured widget in its own coordinates.
    log.clear();
    EXPECT_EQ(root->DispatchPointerMove(0, 150, 20), 1);
    EXPECT_THAT(log, ElementsAre("move left"));
    EXPECT_EQ(left->lastX, 150);
    // An unusual result shows that the captured widget's answer comes back through root unchanged.
    left->pointerResult = 7;
    EXPECT_EQ(root->DispatchPointerUp(0, 150, 20), 7);

    // A press taken by the captured widget is answered as taken, so the owner does not
    // pass it on to another tree.
    left->pointerResult = 1;
    EXPECT_EQ(root->DispatchPointerDown(0, 150, 20), 1);
    left->pointerResult = 0;
    EXPECT_EQ(root->DispatchPointerDown(0, 150, 20), 0);

    // Routed at the captured widget itself: normal routing.
    log.clear();
    left->DispatchPointerMove(0, 5, 5);
    EXPECT_THAT(log, ElementsAre("move left"));
    // Keys too go to the captured widget.
    log.clear();
    right->DispatchKeyDown(3);
    EXPECT_THAT(log, ElementsAre("key left"));
    // Cancel reaches only the captured subtree and releases the capture.
    log.clear();
    root->DispatchCancel();
    // The cancel arrives before the notice of the lost capture. Neither root nor right appears in
    // the log.
    EXPECT_THAT(log, ElementsAre("cancel left", "lost(null) left"));
    EXPECT_EQ(CWidget::GetCapture(), nullptr);
}

// A widget that cannot take input must not keep swallowing events, whether it or its parent was
// switched off. The capture is read only after the next press, so releasing it at the change or at
// that press both pass.
TEST_F(RoutingTree, CapturedWidgetThatIsHiddenOrDisabledLosesTheCapture)
{
    struct Case {
        const char* what;
        void (*change)(CWidget* captured, CWidget* parent);
    };
    const Case cases[] = {
        {"hidden", [](CWidget* c, CWidget*) { c->SetVisible(0); }},
        {"parent hidden", [](CWidget*, CWidget* p) { p->SetVisible(0); }},
        {"disabled", [](CWidget* c, CWidget*) { c->SetEnabled(0); }},
        {"parent disabled", [](CWidget*, CWidget* p) { p->SetEnabled(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWidget* parent = Make<CWidget>(root, "parent", R(0, 0, 100, 100));
        CProbeWidget* captured = Make(parent, "captured", R(0, 0, 50, 50), &log);
        CProbeWidget* other = Make(root, "other", R(100, 100, 200, 200), &log);
        CWidget::SetCapture(captured);
        c.change(captured, parent);
        log.clear();
        EXPECT_EQ(root->DispatchPointerDown(0, 150, 150), 1);
        EXPECT_EQ(CWidget::GetCapture(), nullptr);
        // Only the last entry is compared, because a notice about the lost capture may come before
        // the press.
        EXPECT_EQ(log.back(), "down other");
        // Both children go before the next case, so each case starts with a childless root.
        EXPECT_EQ(TE_OK, root->DeleteChild(parent));
        EXPECT_EQ(TE_OK, root->DeleteChild(other));
    }
}

// The depth argument counts levels below the direct children: 0 looks at those alone, 1 adds their
// children, and -1 sets no limit.
TEST_F(RoutingTree, FindChildSearchesByDepthShallowestFirstWithinEachChild)
{
    CWidget* a = Make<CWidget>(root, "a", R(0, 0, 1, 1));
    CWidget* ax = Make<CWidget>(a, "x", R(0, 0, 1, 1));
    CWidget* ay = Make<CWidget>(a, "y", R(0, 0, 1, 1));
    CWidget* ayz = Make<CWidget>(ay, "z", R(0, 0, 1, 1));
    CWidget* b = Make<CWidget>(root, "b", R(0, 0, 1, 1));
    CWidget* bz = Make<CWidget>(b, "z", R(0, 0, 1, 1));
    (void)bz;
    EXPECT_EQ(root->FindChild(CTorvelString("x"), 0), nullptr);
    EXPECT_EQ(root->FindChild(CTorvelString("x"), 1), ax);
    EXPECT_EQ(root->FindChild(CTorvelString("z"), 1), bz);   // a's z is two levels down
    // The z under b is shallower, but a's whole subtree is searched before b is looked at.
    EXPECT_EQ(root->FindChild(CTorvelString("z"), -1), ayz); // a comes first
    EXPECT_EQ(root->FindChild(CTorvelString("b"), 0), b);
}

// A single slash or a bare name looks at children and grandchildren, a double slash searches at
// any depth, and "<" climbs to a named ancestor. For "<page_root//deep", field climbs past deep
// and box to page, and the deep search then goes down from there. A step that finds nothing makes
// the whole path null.
TEST_F(RoutingTree, PathsResolveEachSeparator)
{
    CWidget* page = Make<CWidget>(root, "page_root", R(0, 0, 1, 1));
    CWidget* box = Make<CWidget>(page, "box", R(0, 0, 1, 1));
    CWidget* deep = Make<CWidget>(box, "deep", R(0, 0, 1, 1));
    CWidget* field = Make<CWidget>(deep, "field", R(0, 0, 1, 1));
    CWidget* slashed = Make<CWidget>(box, "end/", R(0, 0, 1, 1));
    struct Case {
        CWidget* from;
        const char* path;
        CWidget* expected;
    };
    const Case cases[] = {
        {root, "", root},
        {root, ".", root},
        {box, "..", page},
        {root, "//field", field},
        {root, "//page_root//field", field},
        {root, "page_root/box", box},
        {root, "/page_root", page}, // a leading "/" changes nothing
        {root, "box", box},         // children and grandchildren
        {root, "deep", nullptr},    // three levels down
        {root, "missing/box", nullptr},
        {field, "<page_root//deep", deep},
        {field, "<nobody", nullptr},
        {field, "<field", nullptr}, // only proper ancestors
        {box, "end/", slashed},     // a trailing separator belongs to the name
        {deep, "field/", nullptr},
        {field, "..//box", nullptr}, // ".." then a deep search below deep
        {field, "../..", box},
        {deep, "field/.", field},
        {deep, "field/..", deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.from->FindByPath(CTorvelString(c.path)), c.expected);
    }
    // "/" with an empty name is the root.
    EXPECT_EQ(field->FindByPath(CTorvelString("..//")), nullptr);
}

// ConvertPoint takes a point of the widget passed in and turns it into coordinates of the widget
// it is called on. Root's (15, 25) becomes (5, 15) inside the scroller, (5, 55) after scrolling,
// and (5, 5) in item, whose top is at 50.
TEST_F(RoutingTree, PointConversionAccountsForScrollingAndDeepTrees)
{
    CScroller* scroller = Make<CScroller>(root, "scroller", R(10, 10, 110, 110));
    scroller->scrollY = 40;
    CWidget* item = Make<CWidget>(scroller, "item", R(0, 50, 100, 80));
    int x = 15, y = 25;
    item->ConvertPoint(root, x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
    // The same point on the way back must give the starting values, which also exercises
    // LocalToParent of the scroller.
    root->ConvertPoint(item, x, y);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 25);
    x = 3, y = 4;
    item->ConvertPoint(item, x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);

    // Forty levels, each one pixel in: the conversion stays exact beyond 32 levels.
    CWidget* w = root;
    // Each level moves the origin by (1, 1), so the last widget starts at (40, 40) in root and 100
    // becomes 60.
    for (int i = 0; i < 40; ++i) w = Make<CWidget>(w, "level", R(1, 1, 200, 200));
    x = 100, y = 100;
    w->ConvertPoint(root, x, y);
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 60);
    x = 0, y = 0;
    // The static form names the source first and the target second, so the innermost origin comes
    // out at 40 in root.
    CWidget::ConvertWidgetPoint(w, root, x, y);
    EXPECT_EQ(x, 40);
}
