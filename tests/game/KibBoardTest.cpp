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
    EXPECT_FLOAT_EQ(ctx.m_Camera.m_ScreenSize.x, 800.0f);
    float x = -0.44f;
    for (int i = 0; i < 5; i++) {
        const CKibLane* lane = board.GetLane(i);
        ASSERT_NE(lane, nullptr);
        for (int side = 0; side < 2; side++) {
            const CKibTower* t = lane->GetTower(side);
            EXPECT_EQ(lane->GetTowerPosition(side).x, x);
            EXPECT_EQ(t->m_Position.x, x);
            EXPECT_FLOAT_EQ(t->m_Position.y, side ? 0.89f : -0.89f);
            EXPECT_FLOAT_EQ(t->m_Radius, 0.11f);
            EXPECT_EQ(t->m_Lane, i);
            EXPECT_EQ(t->m_Side, side);
        }
        EXPECT_EQ(lane->GetTower(0)->m_Frame, (2 * i) % 9);
        EXPECT_EQ(lane->GetTower(1)->m_Frame, (4 + 2 * i) % 9);
        EXPECT_FLOAT_EQ(lane->GetTower(1)->m_FrameTimer, 0.005f);
        EXPECT_FLOAT_EQ(lane->GetTower(0)->m_FrameTimer, 0.0f);
        x += 0.22f;
    }
    EXPECT_EQ(board.GetLane(5), nullptr);
    EXPECT_EQ(board.GetLane(-1), nullptr);
    EXPECT_EQ(board.GetLane(0)->GetTower(2), nullptr);
    EXPECT_EQ(board.m_HudColour[1], 0xFFFFFFFFu);
}

TEST_F(BoardFixture, ResetRestoresCurrenciesAndEndsButKeepsTheResult)
{
    Add(1, 0, 2, 5);
    board.AddFightPair(Add(1, 0, 1, 6), Add(1, 1, 1, -7));
    board.m_Energy[0] = 3;
    board.m_Plasma[1] = 400;
    board.m_BaseHealth[1] = 0;
    board.m_BaseDownTime[1] = 900;
    CKibTower* t = board.GetLane(3)->GetTower(1);
    t->m_Shield = 0;
    t->m_State = 0x1E;
    t->m_PendingBooster = 5;
    t->m_BuildTimer = 100;
    board.m_GameOver = 1;
    board.m_Result = 1;
    board.Reset();
    for (int s = 0; s < 2; s++) {
        EXPECT_EQ(board.m_Energy[s], 900);
        EXPECT_EQ(board.m_MaxEnergy[s], 900);
        EXPECT_EQ(board.m_Plasma[s], 0);
        EXPECT_EQ(board.m_MaxPlasma[s], 900);
        EXPECT_EQ(board.m_BaseHealth[s], 1000);
        EXPECT_EQ(board.m_BaseMaximum[s], 1000);
        EXPECT_EQ(board.m_BaseDownTime[s], 0);
    }
    for (int l = 0; l < 5; l++) {
        EXPECT_EQ(board.GetLane(l)->GetUnitCount(), 0);
        for (int s = 0; s < 2; s++) {
            const CKibTower* e = board.GetLane(l)->GetTower(s);
            EXPECT_EQ(e->m_Shield, 500);
            EXPECT_EQ(e->m_State, 1u);
            EXPECT_EQ(e->m_PendingBooster, 0);
            EXPECT_EQ(e->m_BuildTimer, 0);
        }
    }
    EXPECT_EQ(board.GetFightCount(), 0);
    EXPECT_EQ(board.m_GameOver, 1);
    EXPECT_EQ(board.m_Result, 1);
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
        EXPECT_EQ(u->m_Health, c.health);
        EXPECT_EQ(u->m_MaxHealth, c.health);
        EXPECT_EQ(u->m_Charge, c.health);
        EXPECT_EQ(u->m_Speed, c.speed);
        EXPECT_EQ(u->m_Attack, 10);
        EXPECT_EQ(u->m_AttackInterval, 100);
        EXPECT_EQ(u->m_Radius, c.radius);
        EXPECT_EQ(u->m_Value, c.value);
        EXPECT_EQ(u->m_SpriteBaseRow, c.row);
        EXPECT_EQ(u->m_BirthTime, 777u);
        EXPECT_EQ(u->m_Position.y, board.GetLane(3)->GetTowerPosition(1).y);
        EXPECT_EQ(u->m_InField, 1);
        EXPECT_EQ(u->m_ObjectId, 0);
        EXPECT_EQ(CKibBoard::UnitValue(c.type), c.value);
        delete u;
    }
    const int refused[][2] = {{2, 0}, {-1, 0}, {0, 5}, {0, -1}};
    for (const auto& r : refused)
        EXPECT_EQ(board.CreateUnit(1, r[0], r[1], 0), nullptr) << r[0] << "," << r[1];
}

TEST(KibBoard, OrderCostsAndUnitValues)
{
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
    b->m_Removed = 1;
    board.RemoveDeadUnits();
    const CKibLane* lane = board.GetLane(1);
    ASSERT_EQ(lane->GetUnitCount(), 3);
    EXPECT_EQ(lane->GetUnit(0)->m_ObjectId, 2);
    EXPECT_EQ(lane->GetUnit(1)->m_ObjectId, 4);
    EXPECT_EQ(lane->GetUnit(2)->m_ObjectId, 5);
    EXPECT_EQ(board.GetFightCount(), 0);
    // Id 0 marks "no contact" and finds nothing.
    lane->GetUnit(1)->m_ObjectId = 0;
    EXPECT_EQ(board.FindUnitById(0), nullptr);
    EXPECT_EQ(board.FindUnitById(5), lane->GetUnit(2));
    EXPECT_EQ(board.FindUnit(0, 3, -1), lane->GetUnit(2));
    EXPECT_EQ(board.FindUnit(0, 3, 2), nullptr);
}

TEST_F(BoardFixture, MirroringReflectsEveryLaneEnd)
{
    board.MirrorForSecondSide();
    EXPECT_FLOAT_EQ(board.GetLane(0)->GetTowerPosition(0).x, 0.44f);
    EXPECT_FLOAT_EQ(board.GetLane(0)->GetTowerPosition(0).y, 0.89f);
    EXPECT_FLOAT_EQ(board.GetLane(0)->GetTower(0)->m_Position.y, 0.89f);
    EXPECT_FLOAT_EQ(board.GetLane(4)->GetTower(1)->m_Position.x, -0.44f);
    EXPECT_FLOAT_EQ(board.GetLane(4)->GetTower(1)->m_Position.y, -0.89f);
}

TEST(KibUnit, AdvanceClampsAndReportsArrival)
{
    CKibUnit u;
    u.m_Speed = 0.007f;
    u.m_Progress = 0.996f;
    EXPECT_EQ(u.Advance(), 1);
    EXPECT_EQ(u.m_Progress, 1.0f);
    u.m_Speed = -0.5f;
    u.m_Progress = 0.2f;
    EXPECT_EQ(u.Advance(), 0);
    EXPECT_EQ(u.m_Progress, 0.0f);
}

TEST(KibUnit, CopyLeavesTheDisplayFieldsOfTheTarget)
{
    CKibUnit a, b;
    a.m_ObjectId = 9;
    a.m_Health = 55;
    a.m_Position = KibVec(0.25f, -0.5f);
    a.m_Frame = 3;
    a.m_CollectorId = 4;
    b.m_Frame = 7;
    b.m_CollectorId = 12;
    a.CopyTo(b);
    EXPECT_EQ(b.m_ObjectId, 9);
    EXPECT_EQ(b.m_Health, 55);
    EXPECT_EQ(b.m_Position.y, -0.5f);
    EXPECT_EQ(b.m_Frame, 7);
    EXPECT_EQ(b.m_CollectorId, 12);
}
