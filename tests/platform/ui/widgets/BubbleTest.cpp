// Speech bubbles: the parts of the frame for each arrow, the build from templates, clicks.
#include "platform/ui/widgets/Bubble.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/platform/ui/UISurfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// "piece.frame@left,top,width,height" for every part, in build order.
std::vector<std::string> Parts(unsigned arrow, int W, int H, int cw, int ch)
{
    // The longest lists expected in this file have ten entries: five for the box, an arrow, the
    // short edge beside it and three whole edges.
    CBubble::Part parts[11];
    const int n = CBubble::Layout(arrow, W, H, cw, ch, parts);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        // Right and bottom are edges, so width and height are differences: the centre from 10,10
        // to 40,20 prints as 10,10,30,10.
        const CRect& r = parts[i].rect;
        out.push_back(std::to_string(parts[i].piece) + "." + std::to_string(parts[i].frame) + "@" +
                      std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                      std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top));
    }
    return out;
}

// The five parts that do not depend on the arrow: the centre, then the four corners. Frames count
// row by row through the 3 by 3 sheet, so the corners are 0, 2, 6 and 8 and the centre is 4. Of
// the 50 by 30, the corners take 10 on each side, which leaves 30 by 10 for the centre.
const std::vector<std::string> kBox = {"0.4@10,10,30,10", "0.0@0,0,10,10", "0.2@40,0,10,10",
                                       "0.6@0,20,10,10", "0.8@40,20,10,10"};

// Appends the parts that do depend on the arrow. The vectors are compared entry by entry, so the
// tail has to be in build order too.
std::vector<std::string> With(std::vector<std::string> tail)
{
    std::vector<std::string> all = kBox;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

// The context is the address of the test's own int, so that int has to live as long as a click can
// arrive.
int Clicked(CWidget*, TorvelContext context)
{
    ++*reinterpret_cast<int*>(context);
    return 1;
}
} // namespace

TEST(Bubble, PartsForEveryArrow)
{
    // A bubble of 5 x 3 cells of 10 x 10.
    const std::string left = "0.3@0,10,10,10", right = "0.5@40,10,10,10", top = "0.1@10,0,30,10",
                      bottom = "0.7@10,20,30,10";
    // An arrow part replaces one cell of its edge. On top, the edge runs from 10 to 40: an arrow
    // at 10 leaves 20 to 40 for the short edge, and an arrow at 30 leaves 10 to 30. The arrow
    // value 99 is outside the known ones and must give the same parts as no arrow.
    struct Case {
        unsigned arrow;
        std::vector<std::string> parts;
    } cases[] = {
        {UI_BUBBLE_NO_ARROW, With({left, right, top, bottom})},
        {99, With({left, right, top, bottom})},
        // Three cells tall: a side arrow leaves no room for a short edge.
        {UI_BUBBLE_LEFT_UP, With({"1.0@0,10,10,10", right, top, bottom})},
        {UI_BUBBLE_RIGHT_DOWN, With({"1.3@40,10,10,10", left, top, bottom})},
        {UI_BUBBLE_TOP_LEFT, With({"2.0@10,0,10,10", "0.1@20,0,20,10", left, right, bottom})},
        {UI_BUBBLE_TOP_RIGHT, With({"2.1@30,0,10,10", "0.1@10,0,20,10", left, right, bottom})},
        {UI_BUBBLE_BOTTOM_LEFT, With({"2.2@10,20,10,10", "0.7@20,20,20,10", left, right, top})},
        {UI_BUBBLE_BOTTOM_RIGHT, With({"2.3@30,20,10,10", "0.7@10,20,20,10", left, right, top})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrow);
        CBubble b;
        // The value goes through the widget's setter and getter before it is laid out, so the
        // result for 99 covers that path as well.
        b.SetArrow(c.arrow);
        EXPECT_EQ(Parts(b.GetArrow(), 50, 30, 10, 10), c.parts);
    }
    // Taller than three cells: the side arrows get their short edges.
    EXPECT_EQ(Parts(UI_BUBBLE_LEFT_UP, 50, 50, 10, 10)[5], "1.0@0,10,10,10");
    // Index 5 is the first entry after the five box parts, the arrow, and index 6 is the short
    // edge. The side runs from 10 to 40, so an upper arrow at 10 leaves 20 to 40, and a lower
    // arrow at 30 leaves 10 to 30.
    EXPECT_EQ(Parts(UI_BUBBLE_LEFT_UP, 50, 50, 10, 10)[6], "0.3@0,20,10,20");
    EXPECT_EQ(Parts(UI_BUBBLE_LEFT_DOWN, 50, 50, 10, 10)[6], "0.3@0,10,10,20");
    EXPECT_EQ(Parts(UI_BUBBLE_RIGHT_UP, 50, 50, 10, 10)[6], "0.5@40,20,10,20");
    EXPECT_EQ(Parts(UI_BUBBLE_LEFT_DOWN, 50, 50, 10, 10)[5], "1.2@0,30,10,10");
}

TEST(Bubble, ArrowNames)
{
    // The order is the numbering: a name's place in this list must equal the value it gives, with
    // "none" at 0.
    const char* names[] = {"none",     "left-up",   "left-down",   "right-up",    "right-down",
                           "top-left", "top-right", "bottom-left", "bottom-right"};
    for (unsigned i = 0; i < 9; ++i)
        EXPECT_EQ(CBubble::ArrowFromName(CTorvelString(names[i])), i) << names[i];
    // Names are matched with their exact case, and one that does not match gives 0, the same as
    // "none".
    EXPECT_EQ(CBubble::ArrowFromName(CTorvelString("Top-Left")), 0u);
}

namespace {
// A bubble of 50 x 30 with its three templates (sheets of 3 x 3 cells of 10 x 10, and
// of 2 x 2 arrows) and one child of its own.
CBubble* MakeBubble(CWidget* parent, unsigned arrow)
{
    CBubble* bubble = Make<CBubble>(parent, "bubble", R(0, 0, 50, 30));
    bubble->SetArrow(arrow);
    const struct {
        const char* name;
        int columns, rows;
    } sheets[] = {{"bg0_template", 3, 3}, {"bg1_template", 2, 2}, {"bg2_template", 2, 2}};
    for (const auto& s : sheets) {
        // The image sits in a plain widget that carries the template's name, the shape in which
        // the layout loader also delivers templates.
        CWidget* wrapper = Make<CWidget>(bubble, s.name, R(0, 0, 10, 10));
        CImageWidget* image = Make<CImageWidget>(wrapper, "sheet", R(0, 0, 10, 10));
        CTorvelSurface* surface = NewSurface(10 * s.columns, 10 * s.rows, 0xff808080u);
        // Cuts the sheet into cells of 10 by 10: nine frames for the first sheet and four for each
        // arrow sheet.
        surface->SetFrameSize(10, 10);
        image->SetImage(surface);
        image->SetFrameDuration(1.0f);
    }
    Make<CProbeWidget>(bubble, "label", R(5, 5, 45, 25));
    return bubble;
}
} // namespace

TEST(Bubble, FirstUpdateBuildsTheFrameInFrontOfItsChildren)
{
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 100, 100));
    TreeOwner owner{root};
    CBubble* bubble = MakeBubble(root, UI_BUBBLE_TOP_RIGHT);
    // Copied before any update, so the copy holds the templates but no frame yet and must build
    // its own.
    CBubble* early = CBubble::Cast(bubble->Clone());
    root->AddChild(early);
    EXPECT_EQ(TE_OK, root->Update(0.0f));
    for (CBubble* b : {bubble, early}) {
        ASSERT_NE(b->GetPiece(0), nullptr);
        // Ten parts and the label. The three template widgets were children before the update and
        // are no longer among them.
        ASSERT_EQ(b->GetChildren().Count(), 11);
        // Reverse build order: the bottom edge first, the centre last, then the label.
        const struct {
            // Frame 1 appears twice and means two different sheets: at 10 to 30 it is the short
            // top edge from the first sheet, and at 30 to 40 it is the arrow from the third.
            int frame;
            CRect rect;
        } expected[] = {{7, R(10, 20, 40, 30)}, {5, R(40, 10, 50, 20)}, {3, R(0, 10, 10, 20)},
                        {1, R(10, 0, 30, 10)},  {1, R(30, 0, 40, 10)},  {8, R(40, 20, 50, 30)},
                        {6, R(0, 20, 10, 30)},  {2, R(40, 0, 50, 10)},  {0, R(0, 0, 10, 10)},
                        {4, R(10, 10, 40, 20)}};
        for (int i = 0; i < 10; ++i) {
            CImageWidget* part = CImageWidget::Cast(b->GetChildren().At(i));
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->GetRect(), expected[i].rect) << i;
            EXPECT_EQ(part->GetCurrentFrame(), expected[i].frame) << i;
        }
        // The bubble's own child comes after all the parts, in last place.
        EXPECT_EQ(b->GetChildren().At(10)->GetName().Compare(CTorvelString("label")), 0);
    }
    EXPECT_NE(early->GetPiece(0), bubble->GetPiece(0)) << "the early copy has its own pieces";
}

TEST(Bubble, CopyOfABuiltBubbleKeepsOneFrame)
{
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 100, 100));
    TreeOwner owner{root};
    CBubble* bubble = MakeBubble(root, UI_BUBBLE_LEFT_UP);
    EXPECT_EQ(TE_OK, root->Update(0.0f));
    // Taken after the first update, so it counts the finished frame and the label.
    const int built = bubble->GetChildren().Count();
    // This copy already contains the frame's widgets. If it built again on its next update, the
    // frame would be there twice and the count would rise.
    CBubble* copy = CBubble::Cast(bubble->Clone());
    ASSERT_NE(copy, nullptr);
    root->AddChild(copy);
    EXPECT_EQ(TE_OK, root->Update(0.0f));
    // The second update shows that the frame is not added later either.
    EXPECT_EQ(TE_OK, root->Update(0.0f));
    EXPECT_EQ(copy->GetChildren().Count(), built);
    EXPECT_EQ(bubble->GetChildren().Count(), built);
    // An upper left arrow comes from the second sheet, which is piece 1.
    ASSERT_NE(copy->GetPiece(1), nullptr);
    EXPECT_NE(copy->GetPiece(1), bubble->GetPiece(1)) << "the copy has its own pieces";
}

TEST(Bubble, MissingTemplateBuildsNoFrameAndAClickHides)
{
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 100, 100));
    TreeOwner owner{root};
    CBubble* bubble = MakeBubble(root, UI_BUBBLE_NO_ARROW);
    CWidget* third = bubble->FindChild(CTorvelString("bg2_template"), 1);
    // All three templates are needed. With one gone, the bubble must do without the frame and not
    // build part of it.
    EXPECT_EQ(TE_OK, bubble->DeleteChild(third));
    int clicks = 0;
    bubble->SetOnClick(UICallback{Clicked, reinterpret_cast<TorvelContext>(&clicks)});
    EXPECT_EQ(TE_OK, root->Update(0.0f));
    EXPECT_EQ(bubble->GetPiece(2), nullptr);
    // Only the label is left: the two remaining templates are removed although no frame was built
    // from them.
    EXPECT_EQ(bubble->GetChildren().Count(), 1);
    // One click hides the bubble and also calls the handler, once.
    bubble->FireClick();
    EXPECT_FALSE(bubble->IsVisible());
    EXPECT_EQ(clicks, 1);
}

// A held bubble over a probe: the probe below draws and takes the touch where the bubble
// stands, and the bubble comes back as it was shown, or stays hidden once hidden meanwhile.
TEST(Bubble, AHeldBubbleNeitherDrawsNorTakesATouchAndKeepsWhetherItIsShown)
{
    CWidget* root = Make<CWidget>(nullptr, "root", R(0, 0, 100, 100));
    TreeOwner owner{root};
    std::vector<std::string> log;
    // Covers the whole root and writes to the log. The label inside the bubble is made without a
    // log, so lines in it come from this probe.
    Make<CProbeWidget>(root, "below", R(0, 0, 100, 100), &log);
    CBubble* bubble = MakeBubble(root, UI_BUBBLE_NO_ARROW);
    int clicks = 0;
    bubble->SetOnClick(UICallback{Clicked, reinterpret_cast<TorvelContext>(&clicks)});
    CProbeWidget* label = static_cast<CProbeWidget*>(bubble->FindChild(CTorvelString("label"), 0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(TE_OK, root->Update(0.0f));
    CTorvelSurface* screen = NewSurface(100, 100);
    screen->SetClipRect(nullptr);
    // Taps at 20,15, which is inside both the bubble and its label, and returns the down and up
    // lines that reached the probe below. Other log lines are dropped, and rfind with position 0
    // tests for a prefix. The update afterwards lets time pass before the next step.
    auto tap = [&] {
        log.clear();
        root->DispatchPointerDown(0, 20, 15);
        root->DispatchPointerUp(0, 20, 15);
        std::vector<std::string> touches;
        for (const std::string& line : log)
            if (line.rfind("down ", 0) == 0 || line.rfind("up ", 0) == 0) touches.push_back(line);
        EXPECT_EQ(TE_OK, root->Update(1.0f));
        return touches;
    };
    // Empties the recorded rectangle before rendering; without that, a draw from an earlier call
    // would still count as one now.
    auto labelDrawn = [&] {
        label->drawnAt = R(0, 0, 0, 0);
        EXPECT_EQ(TE_OK, root->Render(screen));
        return label->drawnAt.Width() > 0;
    };
    ASSERT_TRUE(labelDrawn()) << "the shown bubble draws";

    bubble->SetHeld(1);
    EXPECT_FALSE(bubble->IsVisible());
    EXPECT_FALSE(labelDrawn());
    EXPECT_EQ(tap(), (std::vector<std::string>{"down below", "up below"}))
        << "the touch did not reach below";
    EXPECT_EQ(clicks, 0) << "a held bubble took the touch";

    bubble->SetHeld(0);
    EXPECT_TRUE(bubble->IsVisible()) << "let go, the bubble is shown as before";
    EXPECT_TRUE(labelDrawn());

    // Holding and hiding are separate states. Hiding during the hold must outlast it, so letting
    // go may not simply switch the bubble on again.
    bubble->SetHeld(1);
    bubble->SetVisible(0);
    bubble->SetHeld(0);
    EXPECT_FALSE(bubble->IsVisible()) << "hidden while held, the bubble came back";
    bubble->SetVisible(1);
    // An empty list means that the bubble, shown again, took the touch and nothing reached the
    // probe below.
    EXPECT_EQ(tap(), std::vector<std::string>{}) << "the bubble let go let the touch through";
    // The screen was made by this test and belongs to no tree, so it is released here by hand.
    screen->Destroy();
    delete screen;
}
