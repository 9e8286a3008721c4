/*
 * Checks how a board is laid out, reset, filled with units, paired for fights and mirrored. Units
 * come from the fixture's Add, which creates one, gives it an id and puts it on a lane. Reset and
 * RemoveDeadUnits take units away, so pointers from Add are not used after either call. The last
 * two tests need no board and work on bare units.
 */
#include "game/KibBoard.h"
#include "game/KibLane.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibUnitPair.h"
#include "game/KibVec.h"
#include "tests/game/KibBoardFixture.h"

#include <gtest/gtest.h>

using BoardFixture = KibBoardFixture;

TEST_F(BoardFixture, InitLaysOutFiveLanesAndResets)
{
    EXPECT_FLOAT_EQ(ctx.m_camera.m_screenSize.x, 800.0f);
    // The x values are compared exactly, so they are summed here step by step; -0.44f + 0.22f * i
    // could round to a different last bit.
    float x = -0.44f;
    for (int i = 0; i < 5; i++) {
        const CKibLane* lane = board.GetLane(i);
        ASSERT_NE(lane, nullptr);
        for (int side = 0; side < 2; side++) {
            const CKibTower* t = lane->GetTower(side);
            EXPECT_EQ(lane->GetTowerPosition(side).x, x);
            EXPECT_EQ(t->m_position.x, x);
            EXPECT_FLOAT_EQ(t->m_position.y, side ? 0.89f : -0.89f);
            EXPECT_FLOAT_EQ(t->m_radius, 0.11f);
            EXPECT_EQ(t->m_lane, i);
            EXPECT_EQ(t->m_side, side);
        }
        // The end animations start out of step: lane 3 begins at frame 6 on side 0 and at (4 + 6)
        // % 9 = 1 on side 1.
        EXPECT_EQ(lane->GetTower(0)->m_frame, (2 * i) % 9);
        EXPECT_EQ(lane->GetTower(1)->m_frame, (4 + 2 * i) % 9);
        EXPECT_FLOAT_EQ(lane->GetTower(1)->m_frameTimer, 0.005f);
        EXPECT_FLOAT_EQ(lane->GetTower(0)->m_frameTimer, 0.0f);
        x += 0.22f;
    }
    EXPECT_EQ(board.GetLane(5), nullptr);
    EXPECT_EQ(board.GetLane(-1), nullptr);
    EXPECT_EQ(board.GetLane(0)->GetTower(2), nullptr);
    EXPECT_EQ(board.m_hudColour[1], 0xFFFFFFFFu);
}

TEST_F(BoardFixture, ResetRestoresCurrenciesAndEndsButKeepsTheResult)
{
    Add(1, 0, 2, 5);
    board.AddFightPair(Add(1, 0, 1, 6), Add(1, 1, 1, -7));
    board.m_energy[0] = 3;
    board.m_plasma[1] = 400;
    board.m_baseHealth[1] = 0;
    board.m_baseDownTime[1] = 900;
    CKibTower* t = board.GetLane(3)->GetTower(1);
    t->m_shield = 0;
    // The lowest bit is clear here, so the 1 expected after Reset cannot be left over, and the
    // other bits must go.
    t->m_state = 0x1E;
    t->m_pendingBooster = 5;
    t->m_buildTimer = 100;
    board.m_gameOver = 1;
    board.m_result = 1;
    board.Reset();
    for (int s = 0; s < 2; s++) {
        EXPECT_EQ(board.m_energy[s], 900);
        EXPECT_EQ(board.m_maxEnergy[s], 900);
        EXPECT_EQ(board.m_plasma[s], 0);
        EXPECT_EQ(board.m_maxPlasma[s], 900);
        EXPECT_EQ(board.m_baseHealth[s], 1000);
        EXPECT_EQ(board.m_baseMaximum[s], 1000);
        EXPECT_EQ(board.m_baseDownTime[s], 0);
    }
    for (int l = 0; l < 5; l++) {
        EXPECT_EQ(board.GetLane(l)->GetUnitCount(), 0);
        for (int s = 0; s < 2; s++) {
            const CKibTower* e = board.GetLane(l)->GetTower(s);
            EXPECT_EQ(e->m_shield, 500);
            EXPECT_EQ(e->m_state, 1u);
            EXPECT_EQ(e->m_pendingBooster, 0);
            EXPECT_EQ(e->m_buildTimer, 0);
        }
    }
    EXPECT_EQ(board.GetFightCount(), 0);
    EXPECT_EQ(board.m_gameOver, 1);
    EXPECT_EQ(board.m_result, 1);
}

TEST_F(BoardFixture, CreateUnitGivesEachTypeItsStatistics)
{
    struct Case {
        int type, health;
        float speed, radius;
        int value, row;
    } cases[] = {{1, 100, 0.007f, 0.05f, 100, 2},
                 {2, 200, 0.005f, 0.075f, 200, 1},
                 {3, 300, 0.003f, 0.09f, 300, 0}};
    for (const Case& c : cases) {
        CKibUnit* u = board.CreateUnit(c.type, 1, 3, 777);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->m_health, c.health);
        EXPECT_EQ(u->m_maxHealth, c.health);
        EXPECT_EQ(u->m_charge, c.health);
        EXPECT_EQ(u->m_speed, c.speed);
        EXPECT_EQ(u->m_attack, 10);
        EXPECT_EQ(u->m_attackInterval, 100);
        EXPECT_EQ(u->m_radius, c.radius);
        EXPECT_EQ(u->m_value, c.value);
        EXPECT_EQ(u->m_spriteBaseRow, c.row);
        EXPECT_EQ(u->m_birthTime, 777u);
        EXPECT_EQ(u->m_position.y, board.GetLane(3)->GetTowerPosition(1).y);
        EXPECT_EQ(u->m_inField, 1);
        EXPECT_EQ(u->m_objectId, 0);
        EXPECT_EQ(CKibBoard::UnitValue(c.type), c.value);
        // This unit was never put on a lane, so the test still owns it and must free it.
        delete u;
    }
    // Pairs of side and lane, one value in each just out of range: sides are 0 and 1, lanes 0 to
    // 4.
    const int refused[][2] = {{2, 0}, {-1, 0}, {0, 5}, {0, -1}};
    for (const auto& r : refused)
        EXPECT_EQ(board.CreateUnit(1, r[0], r[1], 0), nullptr) << r[0] << "," << r[1];
}

TEST(KibBoard, OrderCostsAndUnitValues)
{
    // Types 1 to 3 cost what their unit is worth. Types 4 to 6 have a price too, yet 4 has no unit
    // value. Numbers outside that range, such as 0 or 7, cost 0.
    const int costs[][2] = {{1, 100}, {2, 200}, {3, 300}, {4, 300}, {5, 600},
                            {6, 900}, {0, 0},   {7, 0},   {9, 0},   {-1, 0}};
    for (const auto& c : costs) EXPECT_EQ(CKibBoard::OrderCost(c[0]), c[1]) << c[0];
    EXPECT_EQ(CKibBoard::UnitValue(4), 0);
    EXPECT_EQ(CKibBoard::UnitValue(0), 0);
}

TEST_F(BoardFixture, AUnitFightsInOnePairAtMost)
{
    CKibUnit* a = Add(1, 0, 0, 2);
    CKibUnit* b = Add(1, 1, 0, -3);
    CKibUnit* c = Add(1, 1, 0, -4);
    ASSERT_NE(board.AddFightPair(a, b), nullptr);
    // The busy unit is tried in both places, a as the first and b as the second, because checking
    // one place would let the other through.
    EXPECT_EQ(board.AddFightPair(a, c), nullptr);
    EXPECT_EQ(board.AddFightPair(c, b), nullptr);
    EXPECT_EQ(board.GetFightCount(), 1);
    // By ids, as boards are copied: missing, the same unit twice and an equal pair refused.
    EXPECT_EQ(board.AddFightPairByIds(2, 99), nullptr);
    EXPECT_EQ(board.AddFightPairByIds(2, 2), nullptr);
    EXPECT_EQ(board.AddFightPairByIds(-3, 2), nullptr);
    EXPECT_EQ(board.GetFightCount(), 1);
    EXPECT_EQ(board.FindFight(b), board.GetFight(0));
    EXPECT_EQ(board.FindFight(c), nullptr);
}

TEST_F(BoardFixture, DeadUnitsGoWithTheirPairsAndTheRestKeepOrder)
{
    CKibUnit* a = Add(1, 0, 1, 2);
    CKibUnit* b = Add(1, 1, 1, -3);
    Add(2, 0, 1, 4);
    Add(3, 0, 1, 5);
    board.AddFightPair(a, b);
    // Marking a unit leaves it in the lane until RemoveDeadUnits runs. Its opponent a survives,
    // but the pair goes, as it would point at a unit that is gone.
    b->m_removed = 1;
    board.RemoveDeadUnits();
    const CKibLane* lane = board.GetLane(1);
    ASSERT_EQ(lane->GetUnitCount(), 3);
    EXPECT_EQ(lane->GetUnit(0)->m_objectId, 2);
    EXPECT_EQ(lane->GetUnit(1)->m_objectId, 4);
    EXPECT_EQ(lane->GetUnit(2)->m_objectId, 5);
    EXPECT_EQ(board.GetFightCount(), 0);
    // Id 0 marks "no contact" and finds nothing.
    lane->GetUnit(1)->m_objectId = 0;
    EXPECT_EQ(board.FindUnitById(0), nullptr);
    EXPECT_EQ(board.FindUnitById(5), lane->GetUnit(2));
    // Lane -1 matches any lane. The unit of side 0 and type 3 stands on lane 1, so asking for lane
    // 2 finds nothing.
    EXPECT_EQ(board.FindUnit(0, 3, -1), lane->GetUnit(2));
    EXPECT_EQ(board.FindUnit(0, 3, 2), nullptr);
}

TEST_F(BoardFixture, MirroringReflectsEveryLaneEnd)
{
    // Both coordinates change sign: lane 0, side 0 goes from (-0.44, -0.89) to (0.44, 0.89). Lane
    // and side numbers stay, and the position kept by the lane must move together with the one in
    // its tower.
    board.MirrorForSecondSide();
    EXPECT_FLOAT_EQ(board.GetLane(0)->GetTowerPosition(0).x, 0.44f);
    EXPECT_FLOAT_EQ(board.GetLane(0)->GetTowerPosition(0).y, 0.89f);
    EXPECT_FLOAT_EQ(board.GetLane(0)->GetTower(0)->m_position.y, 0.89f);
    EXPECT_FLOAT_EQ(board.GetLane(4)->GetTower(1)->m_position.x, -0.44f);
    EXPECT_FLOAT_EQ(board.GetLane(4)->GetTower(1)->m_position.y, -0.89f);
}

TEST(KibUnit, AdvanceClampsAndReportsArrival)
{
    CKibUnit u;
    u.m_speed = 0.007f;
    u.m_progress = 0.996f;
    // 0.996 + 0.007 = 1.003 is cut to 1 and reported as arrival; below, 0.2 - 0.5 = -0.3 is cut to
    // 0 and reports none.
    EXPECT_EQ(u.Advance(), 1);
    EXPECT_EQ(u.m_progress, 1.0f);
    u.m_speed = -0.5f;
    u.m_progress = 0.2f;
    EXPECT_EQ(u.Advance(), 0);
    EXPECT_EQ(u.m_progress, 0.0f);
}

TEST(KibUnit, CopyLeavesTheDisplayFieldsOfTheTarget)
{
    CKibUnit a, b;
    a.m_objectId = 9;
    a.m_health = 55;
    a.m_position = KibVec(0.25f, -0.5f);
    a.m_frame = 3;
    a.m_collectorId = 4;
    b.m_frame = 7;
    b.m_collectorId = 12;
    // The two units hold different frames and collectors, so a copy of either field would show.
    a.CopyTo(b);
    EXPECT_EQ(b.m_objectId, 9);
    EXPECT_EQ(b.m_health, 55);
    EXPECT_EQ(b.m_position.y, -0.5f);
    EXPECT_EQ(b.m_frame, 7);
    EXPECT_EQ(b.m_collectorId, 12);
}
