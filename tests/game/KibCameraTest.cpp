/*
 * Checks the mapping between board and screen and the easing of zoom and pan. Each test starts
 * from a fresh 800 by 480 camera, where one board unit is 240 pixels, half the height, and board y
 * points up while screen y points down. At zoom 1 without pan, board (1, 0) is therefore 400 + 240
 * = 640 across and 240 down.
 */
#include "game/KibCamera.h"
#include "game/KibVec.h"

#include <gtest/gtest.h>

namespace {
CKibCamera Screen800x480()
{
    CKibCamera c;
    c.SetScreenSize(800.0f, 480.0f);
    return c;
}
} // namespace

TEST(KibCamera, MapsBoardPointsToTheScreen)
{
    const CKibCamera c = Screen800x480();
    struct Case {
        float bx, by, sx, sy;
    } cases[] = {{0, 0, 400, 240}, {1, 0, 640, 240}, {0, 1, 400, 0}, {-1, -1, 160, 480}};
    for (const Case& k : cases) {
        const CTorvelVector2 s = c.BoardToScreen(KibVec(k.bx, k.by));
        EXPECT_FLOAT_EQ(s.x, k.sx) << k.bx << "," << k.by;
        EXPECT_FLOAT_EQ(s.y, k.sy) << k.bx << "," << k.by;
    }
}

TEST(KibCamera, ScreenToBoardUndoesBoardToScreenForAnyZoomAndPan)
{
    CKibCamera c = Screen800x480();
    const float zooms[] = {0.1f, 0.7f, 1.0f, 2.5f, 4.0f};
    const float pans[][2] = {{0, 0}, {0.3f, -0.2f}, {-1, 1}};
    for (float z : zooms) {
        for (const auto& p : pans) {
            // Set directly in the fields, so the inverse is tested at exactly this zoom and pan
            // without easing there through Update.
            c.m_zoom = z;
            c.m_pan = KibVec(p[0], p[1]);
            const CTorvelVector2 b = c.ScreenToBoard(c.BoardToScreen(KibVec(0.37f, -0.81f)));
            EXPECT_NEAR(b.x, 0.37f, 1e-5f);
            EXPECT_NEAR(b.y, -0.81f, 1e-5f);
        }
    }
}

TEST(KibCamera, ProjectsRectangles)
{
    const CKibCamera c = Screen800x480();
    const CRect r = c.ProjectToRect(KibVec(0, 0), KibVec(0.5f, 0.5f));
    EXPECT_EQ(r.left, 280);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right, 520);
    EXPECT_EQ(r.bottom, 360);
    EXPECT_EQ(c.Project(KibVec(0, 0), 0.5f), r);
    const CRectF f = c.ProjectToRectF(KibVec(0, 0), KibVec(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(f.left, 280.0f / 800.0f);
    EXPECT_FLOAT_EQ(f.bottom, 360.0f / 480.0f);
    // Truncated to whole pixels first, or not at all.
    const CRectF t = c.ProjectToRectF(KibVec(0.001f, 0), KibVec(0.5f, 0.5f));
    // 0.001 board units are 0.24 pixels, so the left edge is 280.24. ProjectToRectF cuts it to 280
    // before dividing by 800, while Project2 keeps the fraction.
    const CRectF u = c.Project2(KibVec(0.001f, 0), 0.5f);
    EXPECT_FLOAT_EQ(t.left, 280.0f / 800.0f);
    EXPECT_FLOAT_EQ(u.left, (400.0f + 0.24f - 120.0f) / 800.0f);
}

TEST(KibCamera, ZoomEasesTowardsAClampedTarget)
{
    CKibCamera c = Screen800x480();
    c.ZoomBy(9.0f); // target 10, held at 4
    EXPECT_FLOAT_EQ(c.m_zoomTarget, 4.0f);
    c.Update();
    // A tenth of the way to the target per update: 1 + 0.1 * (4 - 1) = 1.3, then 0.1 * 2.7 = 0.27
    // more.
    EXPECT_FLOAT_EQ(c.m_zoom, 1.3f);
    c.Update();
    EXPECT_FLOAT_EQ(c.m_zoom, 1.3f + 0.27f);
    for (int i = 0; i < 500; i++) c.Update();
    EXPECT_NEAR(c.m_zoom, 4.0f, 1e-4f);
}

TEST(KibCamera, FollowsItsTargetWithinThePanLimits)
{
    CKibCamera c = Screen800x480();
    c.SetTarget(KibVec(0.6f, 3.0f));
    c.Update();
    EXPECT_FLOAT_EQ(c.m_pan.x, -0.1f);
    // A sixth of the way per update, 3.0 / 6 = 0.5. The limit of 1 applies to the pan reached and
    // not to the target, which would give 1 / 6 here.
    EXPECT_FLOAT_EQ(c.m_pan.y, 0.5f);
    for (int i = 0; i < 200; i++) c.Update();
    EXPECT_NEAR(c.m_pan.x, -0.6f, 1e-4f);
    EXPECT_FLOAT_EQ(c.m_pan.y, 1.0f); // clamped
    c.ClearTarget();
    c.Update();
    EXPECT_FLOAT_EQ(c.m_pan.y, 1.0f);
}

TEST(KibCamera, ResizeTakesEffectAtOnceAndResetKeepsTheSize)
{
    CKibCamera c = Screen800x480();
    c.m_zoom = 2.0f;
    c.m_pan = KibVec(0.5f, 0.5f);
    c.SetScreenSize(1600.0f, 960.0f);
    c.Reset();
    EXPECT_FLOAT_EQ(c.m_zoom, 1.0f);
    EXPECT_FLOAT_EQ(c.m_screenSize.x, 1600.0f);
    // The pan has to be back at zero too: 800 + 480 = 1280 across, with half of the new height as
    // the unit.
    const CTorvelVector2 s = c.BoardToScreen(KibVec(1, 0));
    EXPECT_FLOAT_EQ(s.x, 1280.0f);
    EXPECT_FLOAT_EQ(s.y, 480.0f);
}
