/*
 * Checks the rectangles that the layouts give their children, and when they give them. Each layout
 * is built as the root of its own small tree, gets its parameters and then its children, whose
 * rectangles are read back. Adding a child lays it out at once, so parameters set before that need
 * no Update. A later change of a parameter or of a size shows only after the next Update, and only
 * while the layout is visible.
 */
#include "platform/ui/layouts/Alignment.h"
#include "platform/ui/layouts/AspectLayout.h"
#include "platform/ui/layouts/Divider.h"
#include "platform/ui/layouts/RatioDivider.h"
#include "tests/platform/ui/ProbeWidget.h"

#include <gtest/gtest.h>

namespace {
// Init gets no parent, so the layout is a root and the caller must see to its release; the tests
// hand it to a TreeOwner straight away. The check is an EXPECT because an ASSERT cannot be used in
// a function that returns a value.
template <class L>
L* MakeLayout(const CRect& rect)
{
    L* layout = new L;
    EXPECT_EQ(TE_OK, layout->Init(nullptr, nullptr, rect));
    return layout;
}
} // namespace

TEST(Alignment, PlacesEachChildByFlagsAndMargins)
{
    struct Case {
        int flags;
        CRect child;
        CRect expected;
    };
    // Only the size of the child counts, not its position: the one at 50, 50 lands at the left
    // margin. An odd remainder rounds down, as in (100 - 31) / 2 = 34. A child wider than the
    // layout sticks out evenly on both sides, (100 - 130) / 2 = -15; margins of 2 and 4 would have
    // made it -16, so a centred axis ignores them.
    const Case cases[] = {
        {CAlignment::H_CENTER | CAlignment::V_CENTER, R(0, 0, 30, 20), R(35, 15, 65, 35)},
        {CAlignment::H_CENTER | CAlignment::V_CENTER, R(0, 0, 31, 21), R(34, 14, 65, 35)},
        {CAlignment::H_CENTER | CAlignment::V_TOP, R(0, 0, 130, 20), R(-15, 3, 115, 23)},
        {CAlignment::H_LEFT | CAlignment::V_BOTTOM, R(50, 50, 60, 60), R(2, 36, 12, 46)},
        {CAlignment::H_RIGHT | CAlignment::V_TOP, R(0, 0, 10, 10), R(86, 3, 96, 13)},
        {CAlignment::H_SCALED | CAlignment::V_SCALED, R(0, 0, 1, 1), R(2, 3, 96, 46)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CAlignment* layout = MakeLayout<CAlignment>(R(0, 0, 100, 50));
        TreeOwner owner{layout};
        const bool centred = (c.flags & CAlignment::H_MASK) == CAlignment::H_CENTER &&
                             (c.flags & CAlignment::V_MASK) == CAlignment::V_CENTER;
        // The margins are 2 left, 3 top, 4 right and 4 bottom. A scaled child therefore fills 2, 3
        // to 96, 46 in the layout of 100 x 50.
        if (!centred) {
            layout->SetMargin(0, 2);
            layout->SetMargin(1, 3);
            layout->SetMargin(2, 4);
            layout->SetMargin(3, 4);
        } else {
            layout->SetMargin(0, 9); // centring ignores margins
        }
        // Must come before the child is made, as the rectangle is read without an Update.
        layout->SetFlags(c.flags);
        CWidget* child = Make<CWidget>(layout, "child", c.child);
        EXPECT_EQ(child->GetRect(), c.expected);
    }
}

TEST(Alignment, IsTransparentAndRelaysOutLazilyWhenVisible)
{
    CAlignment* layout = MakeLayout<CAlignment>(R(0, 0, 0, 0));
    TreeOwner owner{layout};
    EXPECT_TRUE(layout->IsTransparent());
    layout->SetFlags(CAlignment::H_RIGHT | CAlignment::V_BOTTOM);
    CWidget* child = Make<CWidget>(layout, "child", R(0, 0, 10, 10));
    EXPECT_EQ(child->GetRect(), R(-10, -10, 0, 0)); // laid out at once, even at size zero
    // The new size alone does not move the child; the Update below does, to 100 - 10 = 90 on both
    // axes.
    layout->SetRect(R(0, 0, 100, 100));
    EXPECT_EQ(child->GetRect(), R(-10, -10, 0, 0));
    EXPECT_EQ(TE_OK, layout->Update(0.0f));
    EXPECT_EQ(child->GetRect(), R(90, 90, 100, 100));

    // While hidden, Update leaves the child where it is, but the change of margin is not lost. The
    // first Update after showing applies it: the right edge moves to 100 - 5 = 95, and the bottom
    // edge stays.
    layout->SetVisible(0);
    layout->SetMargin(2, 5);
    EXPECT_EQ(TE_OK, layout->Update(0.0f));
    EXPECT_EQ(child->GetRect(), R(90, 90, 100, 100));
    layout->SetVisible(1);
    EXPECT_EQ(TE_OK, layout->Update(0.0f));
    EXPECT_EQ(child->GetRect(), R(85, 90, 95, 100));
}

TEST(Alignment, ChildSizeChangeRelaysOutTheLayoutsAbove)
{
    CAlignment* outer = MakeLayout<CAlignment>(R(0, 0, 100, 100));
    TreeOwner owner{outer};
    outer->SetFlags(CAlignment::H_CENTER | CAlignment::V_CENTER);
    CWidget* box = Make<CWidget>(outer, "box", R(0, 0, 20, 20));
    EXPECT_EQ(box->GetRect(), R(40, 40, 60, 60));
    // Resizing the child marks the layout above it and moves nothing yet. The next Update centres
    // the new size, (100 - 40) / 2 = 30, and clears the mark.
    box->SetRect(R(0, 0, 40, 40));
    EXPECT_EQ(outer->GetNeedsLayout(), 1);
    EXPECT_EQ(TE_OK, outer->Update(0.0f));
    EXPECT_EQ(box->GetRect(), R(30, 30, 70, 70));
    EXPECT_EQ(outer->GetNeedsLayout(), 0);
}

TEST(AspectLayout, GivesEveryChildTheFittedRect)
{
    CAspectLayout* layout = MakeLayout<CAspectLayout>(R(0, 0, 200, 100));
    TreeOwner owner{layout};
    CWidget* a = Make<CWidget>(layout, "a", R(0, 0, 1, 1));
    CWidget* b = Make<CWidget>(layout, "b", R(0, 0, 1, 1));
    // With nothing set, the children get a centred square: 100 x 100 fits into the height, and the
    // spare width of 100 is split evenly.
    EXPECT_EQ(a->GetRect(), R(50, 0, 150, 100));
    EXPECT_EQ(b->GetRect(), R(50, 0, 150, 100));
    // The aspect is width by height, so the full width of 200 gives a height of 50. Alignment 0
    // puts it at the top instead of the middle.
    layout->SetAspect(4.0f);
    layout->SetAlign(0.0f);
    EXPECT_EQ(TE_OK, layout->Update(0.0f));
    EXPECT_EQ(a->GetRect(), R(0, 0, 200, 50));
    layout->SetAspect(0.0f); // degenerate: children keep their rects
    EXPECT_EQ(TE_OK, layout->Update(0.0f));
    EXPECT_EQ(a->GetRect(), R(0, 0, 200, 50));
}

TEST(Divider, ModesSplitIntoTheFixedPartAndTheRest)
{
    struct Case {
        int mode;
        int maxWidth, maxHeight;
        CRect even, odd;
    };
    // The lowest bit of the mode stacks the parts instead of placing them side by side, and the
    // next bit gives the fixed size to the odd children instead of the even ones. The fixed size
    // follows from the aspect of 2: 100 * 2 = 200 wide, or 300 / 2 = 150 high. A maximum then cuts
    // it, as 150 to 60 in mode 3; the largest int means no limit.
    const Case cases[] = {
        {0, 2147483647, 2147483647, R(0, 0, 200, 100), R(200, 0, 300, 100)},
        {2, 2147483647, 2147483647, R(0, 0, 100, 100), R(100, 0, 300, 100)},
        {0, 120, 2147483647, R(0, 0, 120, 100), R(120, 0, 300, 100)},
        {0, 2147483647, 80, R(0, 0, 200, 80), R(200, 0, 300, 80)},
        {1, 2147483647, 2147483647, R(0, 0, 300, 150), R(0, 150, 300, 100)},
        {3, 2147483647, 60, R(0, 0, 300, 40), R(0, 40, 300, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CDivider* layout = MakeLayout<CDivider>(R(0, 0, 300, 100));
        TreeOwner owner{layout};
        layout->SetAspect(2.0f);
        layout->SetMode(c.mode);
        layout->SetMaxItemWidth(c.maxWidth);
        layout->SetMaxItemHeight(c.maxHeight);
        CWidget* w0 = Make<CWidget>(layout, "0", R(0, 0, 1, 1));
        CWidget* w1 = Make<CWidget>(layout, "1", R(0, 0, 1, 1));
        // Children take their part by index, even or odd, so the third one gets the same rectangle
        // as the first.
        CWidget* w2 = Make<CWidget>(layout, "2", R(0, 0, 1, 1));
        EXPECT_EQ(w0->GetRect(), c.even);
        EXPECT_EQ(w1->GetRect(), c.odd);
        EXPECT_EQ(w2->GetRect(), c.even);
    }
}

TEST(RatioDivider, SplitsByRatioWithinMinimumAndMaximum)
{
    struct Case {
        int orientation;
        float ratio;
        int minimum, maximum;
        CRect first, second;
    };
    // A quarter of 200 is 50, which the minimum raises to 60. The maximum is applied last, so with
    // a minimum of 60 and a maximum of 40 the result is 40. A maximum of -1 sets no limit.
    // Orientation 1 splits the height: 80 * 0.25 = 20.
    const Case cases[] = {
        {0, 0.25f, 60, -1, R(0, 0, 60, 80), R(60, 0, 200, 80)},
        {0, 0.25f, 60, 40, R(0, 0, 40, 80), R(40, 0, 200, 80)},
        {0, 0.5f, 0, -1, R(0, 0, 100, 80), R(100, 0, 200, 80)},
        {1, 0.25f, 0, -1, R(0, 0, 200, 20), R(0, 20, 200, 80)},
    };
    for (const Case& c : cases) {
        CRatioDivider* layout = MakeLayout<CRatioDivider>(R(0, 0, 200, 80));
        TreeOwner owner{layout};
        layout->SetRatio(c.ratio);
        layout->SetMinimum(c.minimum);
        layout->SetMaximum(c.maximum);
        layout->SetOrientation(c.orientation);
        CWidget* a = Make<CWidget>(layout, "a", R(0, 0, 1, 1));
        CWidget* b = Make<CWidget>(layout, "b", R(0, 0, 1, 1));
        // Only the first two children are laid out; further ones keep the rectangle they came
        // with.
        CWidget* third = Make<CWidget>(layout, "c", R(1, 2, 3, 4));
        EXPECT_EQ(a->GetRect(), c.first);
        EXPECT_EQ(b->GetRect(), c.second);
        EXPECT_EQ(third->GetRect(), R(1, 2, 3, 4));
    }
    // Negative limits are replaced when they are set: the minimum becomes 0 and the maximum a
    // value too large to matter.
    CRatioDivider d;
    d.SetMinimum(-5);
    d.SetMaximum(-5);
    EXPECT_EQ(d.GetMinimum(), 0);
    EXPECT_EQ(d.GetMaximum(), 1073741824);
}

TEST(Layouts, CloneCopiesParameters)
{
    CRatioDivider* layout = MakeLayout<CRatioDivider>(R(0, 0, 200, 80));
    TreeOwner owner{layout};
    layout->SetRatio(0.3f);
    layout->SetMinimum(7);
    layout->SetOrientation(1);
    CWidget* copy = layout->Clone();
    // The copy is a tree of its own and needs its own owner.
    TreeOwner copyOwner{copy};
    CRatioDivider* d = dynamic_cast<CRatioDivider*>(copy);
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->GetRatio(), 0.3f);
    EXPECT_EQ(d->GetMinimum(), 7);
    EXPECT_EQ(d->GetOrientation(), 1);
    EXPECT_EQ(copy->GetType(), CRatioDivider::StaticType());
}
