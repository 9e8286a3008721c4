// Pie widgets: segment limits and the fan of vertices they draw.
#include "platform/ui/widgets/PieWidget.h"
#include "tests/platform/ui/ProbeWidget.h"
#include "tests/support/RecordingContext.h"

#include <gtest/gtest.h>

#include <cmath>

// Values outside the limits are clamped, not refused: segments to 6..256, the angle to
// 0..kFullTurn.
TEST(PieWidget, SegmentsAndAngleStayInTheirRanges)
{
    CPieWidget* pie = Make<CPieWidget>(nullptr, "pie", R(0, 0, 10, 10));
    const struct {
        int asked, kept;
    } segments[] = {{2, 6}, {1000, 256}, {6, 6}, {40, 40}};
    for (const auto& c : segments) {
        pie->SetSegments(c.asked);
        EXPECT_EQ(pie->GetSegments(), c.kept);
    }
    pie->SetAngle(-1.0f);
    EXPECT_EQ(pie->GetAngle(), 0.0f);
    pie->SetAngle(9.0f);
    EXPECT_EQ(pie->GetAngle(), CPieWidget::kFullTurn);
    // Made without a parent, the pie has no tree to delete it, so the test shuts it down and
    // deletes it.
    pie->Shutdown();
    delete pie;
}

TEST(PieWidget, FanRunsFromTwelveOClockCounterClockwiseUpToTheAngle)
{
    CPieWidget* pie = Make<CPieWidget>(nullptr, "pie", R(0, 0, 10, 10));
    // Half a turn. The default of 12 rim points plus the centre makes the 13 vertices expected
    // below.
    pie->SetAngle(3.14159265f);
    // The whole target: centre (0, 0), radii 1.
    ASSERT_EQ(pie->BuildFan(0.0f, 0.0f, 1.0f, 1.0f), 13);
    // The pointer is read again after the second BuildFan, so the fan has to be rebuilt in the
    // same storage.
    const float* v = pie->GetVertices();
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[1], 0.0f);
    EXPECT_FLOAT_EQ(v[4], 1.0f) << "green";
    EXPECT_FLOAT_EQ(v[6], 1.0f) << "alpha";
    // Twelve points span eleven steps, the last one closing the full turn.
    const float step = CPieWidget::kFullTurn / 11.0f;
    for (int k = 0; k < 12; ++k) {
        // Points beyond the angle collapse onto it. A step is about 0.571, so k = 5 lies at 2.856
        // and k = 6 would be at 3.427; from there on the points all sit at the bottom.
        const float t = std::fmin(static_cast<float>(k) * step, 3.14159265f);
        // A vertex is seven floats, and vertex 0 is the centre, hence k + 1.
        const float* p = v + (k + 1) * 7;
        EXPECT_NEAR(p[0], -std::sin(t), 1e-5) << k;
        EXPECT_NEAR(p[1], std::cos(t), 1e-5) << k;
        EXPECT_LE(p[0], 1e-5f) << "left half only";
    }
    pie->SetAngle(0.0f);
    // The arguments are left, top, right and bottom as fractions of the target. The centre (0.5,
    // 0.75) maps to x = 2 * 0.5 - 1 = 0 and y = 1 - 2 * 0.75 = -0.5; the top edge 0.5 maps to y =
    // 0.
    pie->BuildFan(0.25f, 0.5f, 0.75f, 1.0f);
    for (int k = 1; k <= 12; ++k) {
        EXPECT_NEAR(v[k * 7], 0.0f, 1e-6);
        EXPECT_NEAR(v[k * 7 + 1], 0.0f, 1e-6) << "all at the top of the ellipse";
    }
    EXPECT_NEAR(v[1], -0.5f, 1e-6) << "centre";
    pie->Shutdown();
    delete pie;
}

TEST(PieWidget, EveryTargetIsAskedForTheFanInsideTheWidget)
{
    // The ellipse has its centre at (200, 140) and radii of 100, so a quarter turn covers the
    // upper left quadrant and a zero angle collapses to a vertical line.
    const struct {
        float angle;
        CRect box; // the fan's bounds
    } cases[] = {
        {CPieWidget::kFullTurn, R(100, 40, 300, 240)},
        {3.14159265f / 2.0f, R(100, 40, 200, 140)}, // twelve to nine o'clock
        {0.0f, R(200, 40, 200, 140)},               // the centre and the top
    };
    for (const auto& c : cases) {
        CPieWidget* pie = Make<CPieWidget>(nullptr, "pie", R(100, 40, 300, 240));
        pie->SetColour(0x80FF0000u);
        pie->SetSegments(13); // a point every 30 degrees: the fan reaches the ellipse's sides
        pie->SetAngle(c.angle);
        CRecordingContext target;
        pie->Render(&target);
        ASSERT_EQ(target.Count("DrawColoredFan"), 1) << c.angle;
        const RecordedCall& fan = target.calls[0];
        // The centre and 13 rim points.
        EXPECT_EQ(fan.count, 14);
        EXPECT_EQ(fan.rect, c.box) << c.angle;
        EXPECT_EQ(fan.argb, 0x80FF0000u);
        EXPECT_EQ(fan.clip, R(100, 40, 300, 240)) << "clipped to the widget";
        pie->Shutdown();
        delete pie;
    }
}
