// The display board: copies of the simulated board, their effects, sprite cells and the
// lane-end hit test.
#include "game/KibBoard.h"
#include "game/KibEffectList.h"
#include "game/KibLane.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibVec.h"
#include "tests/game/KibTestContext.h"

#include <gtest/gtest.h>

namespace {
// SyncFrom carries units from sim to shown. The list and shown point at each other, and shown
// needs the list before its first copy, or effects from that copy never reach the counts.
struct DisplayBoard : ::testing::Test {
    void SetUp() override
    {
        sim.Init(&context);
        shown.Init(&context);
        effects.Init(&context, &shown);
        shown.m_effectList = &effects;
    }
    // Of the position only y is set by hand; x stays as CreateUnit chose it for the lane.
    // CreateUnit alone leaves the unit off the lane, so AddUnit must follow.
    CKibUnit* AddUnit(int id, int side, int lane, float y)
    {
        CKibUnit* u = sim.CreateUnit(KIB_UNIT_SMALL, side, lane, 0);
        u->m_objectId = id;
        u->m_position = KibVec(u->m_position.x, y);
        sim.GetLane(lane)->AddUnit(u);
        return u;
    }
    void Remove(int id) { sim.RemoveUnitsById(id); }

    CKibTestContext context;
    CKibBoard sim, shown;
    CKibEffectList effects;
};

// With 100 between the two times, y becomes -0.89 + 0.11 * 0.25 = -0.8625; with 2001 between them,
// or with forced set, it is -0.78 at once. Fresh boards per case keep the unit new to the display.
TEST_F(DisplayBoard, CopiesEaseUnitsUnlessLongAfterTheLastOrForced)
{
    const struct {
        uint32_t previous, now;
        int forced;
        float expectedY;
    } cases[] = {
        // New units start at their side's lane end (-0.89) and ease a quarter of the way.
        {100, 200, 0, -0.89f + (0.11f) * 0.25f},
        {100, 2101, 0, -0.78f},
        {100, 200, 1, -0.78f},
    };
    for (const auto& c : cases) {
        CKibBoard s, d;
        s.Init(&context);
        d.Init(&context);
        CKibUnit* u = s.CreateUnit(KIB_UNIT_SMALL, 0, 2, 0);
        u->m_objectId = 5;
        u->m_position = KibVec(u->m_position.x, -0.78f);
        s.GetLane(2)->AddUnit(u);
        d.m_lastSyncTime = c.previous;
        d.SyncFrom(s, c.now, c.forced);
        const CKibUnit* shownUnit = d.FindUnitById(5);
        ASSERT_NE(shownUnit, nullptr);
        EXPECT_NEAR(shownUnit->m_position.y, c.expectedY, 1e-5f) << c.now << " " << c.forced;
        EXPECT_EQ(d.m_lastSyncTime, c.now);
    }
}

TEST_F(DisplayBoard, VanishedUnitsLeaveBurstsOnlyWhenSeenDyingOnTheField)
{
    const struct {
        int inField;
        int snap;
        int expectedEffects;
    } cases[] = {
        {1, 0, 1},
        {0, 0, 0}, // left the board at the enemy base
        {1, 1, 0}, // a snap shows no effect for vanished units
    };
    for (const auto& c : cases) {
        CKibBoard s, d;
        CKibEffectList list;
        s.Init(&context);
        d.Init(&context);
        list.Init(&context, &d);
        d.m_effectList = &list;
        CKibUnit* u = s.CreateUnit(KIB_UNIT_SMALL, 0, 1, 0);
        u->m_objectId = 9;
        u->m_inField = c.inField;
        s.GetLane(1)->AddUnit(u);
        d.SyncFrom(s, 100, 0);
        s.RemoveUnitsById(9);
        // The first copy makes the unit known to d, so this one can find it gone. Time 125 is
        // close enough to 100 for a burst, while 5000 lies 4900 later and snaps.
        d.SyncFrom(s, c.snap ? 5000 : 125, 0);
        EXPECT_EQ(list.GetCount(), c.expectedEffects) << c.inField << " " << c.snap;
        EXPECT_EQ(d.FindUnitById(9), nullptr);
    }
}

TEST_F(DisplayBoard, AUnitKilledInAReSimulationBurstsOnce)
{
    CKibUnit* u = AddUnit(3, 0, 0, -0.5f);
    shown.SyncFrom(sim, 100, 0);
    // The kill arrives as a change of type under the same id, not as a missing unit. The burst
    // belongs to that change, so the later removal of the drop adds none.
    u->m_type = KIB_UNIT_DROP;
    shown.SyncFrom(sim, 125, 0);
    EXPECT_EQ(effects.GetCount(), 1);
    // Later copies see it again as a drop, then it is gone.
    shown.SyncFrom(sim, 150, 0);
    Remove(3);
    shown.SyncFrom(sim, 175, 0);
    EXPECT_EQ(effects.GetCount(), 1);
}

TEST_F(DisplayBoard, ABaseUnderAttackFlashesOnceWhenTheAttackBegins)
{
    CKibUnit* u = AddUnit(4, 0, 3, 0.8f);
    u->m_state = KIB_STATE_AT_BASE;
    shown.m_hudColour[1] = 0xFFFFFFFFu;
    shown.SyncFrom(sim, 100, 0);
    EXPECT_EQ(shown.m_hudColour[1], 0xFFFF0000u);
    EXPECT_EQ(shown.m_hudColour[0], 0xFFFFFFFFu);
    // White again by hand, so a second flash would show as red. Side 0 attacks, which is why entry
    // 1 flashes.
    shown.m_hudColour[1] = 0xFFFFFFFFu;
    shown.SyncFrom(sim, 125, 0);
    EXPECT_EQ(shown.m_hudColour[1], 0xFFFFFFFFu) << "still the same attack";
    // The memory is the board's: a new display board flashes again for the same attack.
    CKibBoard next;
    next.Init(&context);
    next.SyncFrom(sim, 100, 0);
    EXPECT_EQ(next.m_hudColour[1], 0xFFFF0000u);
}

// The unit sheet has 9 columns and 6 rows, two per base row: walking and standing at the base use
// the first, fighting and the shield the second. Fighting with base row 2 gives row 2 * 2 + 1 = 5,
// so top is 5/6.
TEST(DisplaySprites, UnitAndLaneEndCells)
{
    const struct {
        int state, baseRow, frame;
        float left, top;
    } units[] = {
        {KIB_STATE_WALKING, 2, 0, 0.0f, 4.0f / 6.0f},
        {KIB_STATE_FIGHTING, 2, 3, 3.0f / 9.0f, 5.0f / 6.0f},
        {KIB_STATE_AT_SHIELD, 0, 8, 8.0f / 9.0f, 1.0f / 6.0f},
        {KIB_STATE_AT_BASE, 1, 1, 1.0f / 9.0f, 2.0f / 6.0f},
    };
    for (const auto& c : units) {
        CKibUnit u;
        u.m_state = c.state;
        u.m_spriteBaseRow = c.baseRow;
        u.m_frame = c.frame;
        const CRectF r = u.SpriteRect();
        EXPECT_NEAR(r.left, c.left, 1e-6f);
        EXPECT_NEAR(r.top, c.top, 1e-6f);
        EXPECT_NEAR(r.right - r.left, 1.0f / 9.0f, 1e-6f);
        EXPECT_NEAR(r.bottom - r.top, 1.0f / 6.0f, 1e-6f);
    }
    // Lane ends use 5 rows, 0.2 high each. The attacked bit wins over the free bit and gives row
    // 4. Where a row should change, rowBefore differs from the result, so a stale row fails.
    const struct {
        uint32_t state;
        int type, rowBefore, expectedRow;
    } towers[] = {
        {KIB_TOWER_FREE, 0, 3, 0},
        {KIB_TOWER_BUILDING, 3, 0, 1},
        {KIB_TOWER_BUILDING, 2, 0, 2},
        {KIB_TOWER_OCCUPIED, 1, 0, 3},
        {KIB_TOWER_BUILDING, 0, 2, 2}, // other types keep the row
        {KIB_TOWER_FREE | KIB_TOWER_BASE_ATTACKED, 0, 0, 4},
    };
    for (const auto& c : towers) {
        CKibTower t;
        t.m_state = c.state;
        t.m_buildingType = c.type;
        t.m_spriteRow = c.rowBefore;
        t.m_frame = 4;
        // SpriteRect also stores the row it picks in m_spriteRow, so it must run before that field
        // is checked.
        const CRectF r = t.SpriteRect();
        EXPECT_EQ(t.m_spriteRow, c.expectedRow) << c.state << " " << c.type;
        EXPECT_NEAR(r.top, 0.2f * float(c.expectedRow), 1e-6f);
        EXPECT_NEAR(r.left, 4.0f / 9.0f, 1e-6f);
    }
}

TEST(DisplaySprites, FramesAdvanceEveryFiftiethOfASecondAndWrap)
{
    CKibUnit u;
    u.m_frame = 8;
    // One step of 0.03 is too short to change the frame; two make 0.06 and do. Frame 8 is the last
    // of nine, and the timer restarts at zero, dropping the time left over.
    u.NextFrame(0.03f);
    EXPECT_EQ(u.m_frame, 8);
    u.NextFrame(0.03f);
    EXPECT_EQ(u.m_frame, 0);
    EXPECT_EQ(u.m_frameTimer, 0.0f);
}

TEST_F(DisplayBoard, FindTowerAtFindsTheEndUnderThePointOnAMirroredBoard)
{
    shown.MirrorForSecondSide();
    CKibCamera& camera = context.m_camera;
    for (int lane = 0; lane < KIB_LANES; lane++) {
        for (int side = 0; side < 2; side++) {
            const CKibTower* t = shown.GetLane(lane)->GetTower(side);
            const CTorvelVector2 p = camera.BoardToScreen(t->m_position);
            EXPECT_EQ(shown.FindTowerAt(int(p.x), int(p.y)), t) << lane << " " << side;
        }
    }
    // Side 1's ends are at the bottom of the screen on a mirrored board.
    const CTorvelVector2 bottom = camera.BoardToScreen(KibVec(0.0f, -0.89f));
    EXPECT_EQ(shown.FindTowerAt(int(bottom.x), int(bottom.y))->m_side, 1);
    // The board centre is 0.89 away from the nearest end, whose radius is 0.11, so nothing is hit.
    const CTorvelVector2 middle = camera.BoardToScreen(KibVec(0.0f, 0.0f));
    EXPECT_EQ(shown.FindTowerAt(int(middle.x), int(middle.y)), nullptr);
}

TEST_F(DisplayBoard, BaseBarsEaseBackToTheBasesHealth)
{
    shown.m_baseHealth[0] = 50;
    shown.m_baseMaximum[0] = 100;
    shown.m_hudColour[0] = 0xFFFF0000u;
    // Five seconds of steps bring the ease almost to its goal, hence the tolerances. Health 50 of
    // 100 gives alpha 0.5 * 255 = 127 in the top byte; green and blue climb from 0.
    for (int i = 0; i < 300; i++) shown.Interpolate(1.0f / 60.0f);
    const uint32_t c = shown.m_hudColour[0];
    EXPECT_NEAR(int(c >> 24), 127, 2);
    EXPECT_GE(int((c >> 8) & 0xFF), 250);
    EXPECT_GE(int(c & 0xFF), 250);
}
} // namespace
