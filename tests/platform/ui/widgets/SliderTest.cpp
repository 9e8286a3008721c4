// Sliders: the knob follows the finger, the released place reports a value of the range.
#include "platform/ui/widgets/ImageWidget.h"
#include "platform/ui/widgets/Slider.h"
#include "tests/platform/ui/ProbeWidget.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Outlives a single test, so SetUp empties it; otherwise values reported in one test would count
// in the next.
std::vector<float> g_values;
int Changed(CWidget* widget, TorvelContext)
{
    g_values.push_back(CSlider::Cast(widget)->GetValue());
    return 1;
}

// A slider 200 wide with a knob 20 wide, at (50, 10) in a root of 400 x 100.
struct SliderTest : ::testing::Test {
    CWidget* root = nullptr;
    CSlider* slider = nullptr;
    void SetUp() override
    {
        g_values.clear();
        root = Make<CWidget>(nullptr, "root", R(0, 0, 400, 100));
        slider = Make<CSlider>(root, "slider", R(50, 10, 250, 40));
        Make<CWidget>(slider, "knob_template", R(0, 0, 20, 30));
        slider->SetOnValueChanged(UICallback{Changed, 0});
        // Once this update has run, the slider has made its knob from the template child. Its
        // position is 0.5 at this point, which the cancel test relies on.
        EXPECT_EQ(TE_OK, root->Update(0.0f));
    }
    void TearDown() override
    {
        root->Shutdown();
        delete root;
        // Capture is shared by all widgets. A test that ends in the middle of a drag would
        // otherwise leave it pointing at a deleted slider.
        CWidget::SetCapture(nullptr);
    }
};
} // namespace

TEST_F(SliderTest, PointerPlacesTheKnob)
{
    ASSERT_NE(slider->GetKnob(), nullptr);
    // The pointer, in the slider's own coordinates, marks the middle of the knob. The knob travels
    // 200 - 20 = 180 pixels, so the position is (x - 10) / 180 held to 0..1: x = 55 gives 45 / 180
    // = 0.25.
    const struct {
        int x;
        float position;
    } cases[] = {{10, 0.0f}, {100, 0.5f}, {250, 1.0f}, {-30, 0.0f}, {55, 0.25f}};
    for (const auto& c : cases) {
        slider->TrackPointer(c.x, 0);
        EXPECT_FLOAT_EQ(slider->GetPosition(), c.position) << c.x;
    }
    EXPECT_TRUE(g_values.empty());
}

TEST_F(SliderTest, DraggedOutsideItReportsOneValueOfItsRange)
{
    slider->SetMax(100.0f);
    // Setting the limit moves the knob, so anything reported for that is dropped before the drag
    // is measured.
    g_values.clear();
    ASSERT_EQ(root->DispatchPointerDown(0, 150, 20), 1);
    EXPECT_EQ(CWidget::GetCapture(), slider);
    // The finger leaves the slider and the root: it keeps following.
    EXPECT_EQ(root->DispatchPointerMove(0, 380, 90), 1);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 1.0f);
    EXPECT_EQ(root->DispatchPointerMove(0, 105, 90), 1);
    EXPECT_TRUE(g_values.empty()) << "nothing is reported while dragging";
    EXPECT_EQ(root->DispatchPointerUp(0, 105, 90), 1);
    ASSERT_EQ(g_values.size(), 1u);
    // Root x 105 is 55 inside the slider: position 0.25 of the range 0..100.
    EXPECT_FLOAT_EQ(g_values[0], 25.0f);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.25f);
    EXPECT_EQ(CWidget::GetCapture(), nullptr);
}

TEST_F(SliderTest, ReleaseWhereThePressBeganReportsNothing)
{
    // Puts the knob at 0.5, the place that the press at root x 150 also gives. What counts is the
    // value when the press began, not the last move.
    slider->TrackPointer(100, 0);
    g_values.clear();
    root->DispatchPointerDown(0, 150, 20);
    root->DispatchPointerMove(0, 200, 20);
    root->DispatchPointerUp(0, 150, 20);
    EXPECT_TRUE(g_values.empty());
}

TEST_F(SliderTest, CancelPutsTheKnobBack)
{
    root->DispatchPointerDown(0, 60, 20);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.0f);
    slider->OnCancel();
    // Back to the position before the press, which had moved the knob to the start.
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.5f);
    EXPECT_TRUE(g_values.empty());
    EXPECT_EQ(CWidget::GetCapture(), nullptr);
}

TEST(Slider, ValuesAndLimits)
{
    CSlider* s = Make<CSlider>(nullptr, "s", R(0, 0, 100, 10));
    s->SetMax(100.0f);
    s->SetValue(0.25f);
    // The position is the fraction of the range: 0.25 / 100.
    EXPECT_FLOAT_EQ(s->GetPosition(), 0.0025f);
    s->SetValue(500.0f);
    EXPECT_FLOAT_EQ(s->GetPosition(), 1.0f);
    s->Shutdown();
    delete s;

    s = Make<CSlider>(nullptr, "s", R(0, 0, 100, 10));
    s->SetValue(0.25f);
    EXPECT_FLOAT_EQ(s->GetPosition(), 0.25f);
    // Changing a limit does not keep the old value: a new minimum moves the knob to the start, a
    // new maximum to the end.
    s->SetMin(-1.0f);
    EXPECT_FLOAT_EQ(s->GetPosition(), 0.0f);
    s->SetMax(2.0f);
    EXPECT_FLOAT_EQ(s->GetPosition(), 1.0f);
    EXPECT_FLOAT_EQ(s->GetValue(), 2.0f);
    s->SetMin(5.0f);
    s->SetMax(5.0f);
    s->SetValue(7.0f);
    // With both limits at 5, the fraction would divide by zero.
    EXPECT_FLOAT_EQ(s->GetPosition(), 0.0f) << "an empty range holds the knob at the start";
    s->Shutdown();
    delete s;
}

TEST_F(SliderTest, CopyHasItsOwnKnob)
{
    slider->TrackPointer(100, 0);
    CSlider* copy = CSlider::Cast(slider->Clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetKnob(), nullptr);
    // Sharing the knob would let one slider move, and delete, the other's.
    EXPECT_NE(copy->GetKnob(), slider->GetKnob());
    EXPECT_FLOAT_EQ(copy->GetPosition(), 0.5f);
    copy->Shutdown();
    delete copy;
}
