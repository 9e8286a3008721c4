#include "game/KibMatchSimulator.h"
#include "game/KibTower.h"
#include "game/KibUnitPair.h"
#include "tests/game/KibBoardFixture.h"

using Rules = KibBoardFixture;

TEST_F(Rules, AShortStepMovesAWholeStepButAdvancesTimersByItsLength)
{
    board.m_Energy[0] = 100;
    CKibUnit* u = Add(1, 0, 2, 2);
    board.GetLane(2)->GetTower(0)->m_BuildTimer = 5100;
    board.Step(37);
    EXPECT_EQ(board.m_Energy[0], 105);
    EXPECT_EQ(board.m_Energy[1], 900); // capped
    EXPECT_FLOAT_EQ(u->m_Progress, 0.007f);
    EXPECT_FLOAT_EQ(u->m_Position.y, -0.89f + 1.78f * 0.007f);
    EXPECT_EQ(board.GetLane(2)->GetTower(0)->m_BuildTimer, 5063);
    EXPECT_EQ(u->m_HitDisplayTime, 37);
}

TEST_F(Rules, UnitsMeetingHeadOnHitByPhaseAndBirthTime)
{
    // Born at 1000 (bits 0 and 1 clear) and 1001 (bit 0 set).
    CKibUnit* a = AddAt(1, 0, 1, 2, -0.05f, 1000);
    CKibUnit* b = AddAt(1, 1, 1, -3, 0.05f, 1001);
    const int expected[][2] = {
        {90, 100}, // phase 0: only b hits
        {80, 90},  // phase 1: both
        {80, 90},  // phase 2: neither may hit, the phase still moves on
        {70, 80},  // phase 3: both
    };
    for (const auto& e : expected) {
        FullStep(100);
        ASSERT_EQ(board.GetFightCount(), 1);
        EXPECT_EQ(a->m_State, KIB_STATE_FIGHTING);
        EXPECT_EQ(a->m_Health, e[0]);
        EXPECT_EQ(b->m_Health, e[1]);
    }
    EXPECT_EQ(board.GetFight(0)->m_Phase, 4);
    EXPECT_EQ(board.GetFight(0)->m_A, a);
}

TEST_F(Rules, AThirdEnemyStopsButDealsNoDamage)
{
    // Born at 1023: every phase lets them hit.
    CKibUnit* a = AddAt(1, 0, 1, 2, -0.05f, 1023);
    CKibUnit* b = AddAt(1, 1, 1, -3, 0.05f, 1023);
    FullStep(100);
    CKibUnit* c = AddAt(1, 1, 1, -4, 0.0f, 1023); // touches a, which already fights b
    c->m_Position.x += 0.001f;
    for (int i = 0; i < 4; i++) FullStep(100);
    EXPECT_EQ(c->m_State, KIB_STATE_FIGHTING);
    EXPECT_EQ(c->m_Health, 100);
    EXPECT_EQ(c->m_ContactId, 2);
    EXPECT_EQ(board.GetFightCount(), 1);
    EXPECT_EQ(b->m_Health, 100 - 10 * 5);
    EXPECT_EQ(a->m_Health, 100 - 10 * 5);
}

TEST_F(Rules, ASmallUnitQueuedBehindGivesItsHealthToTheUnitAhead)
{
    CKibUnit* ahead = AddAt(2, 0, 3, 2, 0.0f, 100);
    CKibUnit* small = AddAt(1, 0, 3, 3, -0.13f, 200);
    ahead->m_Speed = 0.0f;
    small->m_Speed = 0.0f;
    FullStep(100);
    EXPECT_EQ(small->m_State, KIB_STATE_QUEUED);
    EXPECT_EQ(small->m_ContactId, 2);
    // Behind a unit at full health: the timer resets every 200 ms and nothing is given.
    FullStep(100);
    EXPECT_EQ(small->m_ActionTimer, 0);
    EXPECT_EQ(small->m_Health, 100);
    ahead->m_Health = 185;
    FullStep(100);
    FullStep(100);
    EXPECT_EQ(ahead->m_Health, 195);
    EXPECT_EQ(small->m_Health, 90);
    FullStep(100);
    FullStep(100);
    EXPECT_EQ(ahead->m_Health, 200); // only what is missing
    EXPECT_EQ(small->m_Health, 85);
}

TEST_F(Rules, TheFiftyFirstDueAttackPassesABrokenShield)
{
    CKibUnit* u = Add(1, 0, 4, 2);
    u->m_State = KIB_STATE_AT_SHIELD;
    CKibTower* shield = board.GetLane(4)->GetTower(1);
    for (int hit = 1; hit <= 50; hit++) {
        board.ApplyTowerAttacks(100);
        ASSERT_EQ(shield->m_Shield, 500 - 10 * hit);
        ASSERT_EQ(u->m_InField, 1);
    }
    board.ApplyTowerAttacks(60); // not due
    EXPECT_EQ(u->m_State, KIB_STATE_AT_SHIELD);
    board.ApplyTowerAttacks(40);
    EXPECT_EQ(u->m_InField, 0);
    EXPECT_EQ(u->m_State, KIB_STATE_WALKING);
}

TEST_F(Rules, BaseDamageIsBoundByTheChargeWhateverTheHealth)
{
    CKibUnit* u = Add(3, 0, 0, 2);
    u->m_Health = u->m_MaxHealth = 600; // health booster
    u->m_State = KIB_STATE_AT_BASE;
    board.ApplyBaseAttacks();
    EXPECT_EQ(board.m_BaseHealth[1], 990);
    EXPECT_EQ(u->m_Health, 290);
    EXPECT_NE(board.GetLane(0)->GetTower(1)->m_State & KIB_TOWER_BASE_ATTACKED, 0u);
    for (int i = 0; i < 40; i++) board.ApplyBaseAttacks();
    EXPECT_EQ(board.m_BaseHealth[1], 700);
    EXPECT_EQ(u->m_Health, 0);
    EXPECT_EQ(u->m_Charge, 0);
}

TEST_F(Rules, ResultTimingAndTies)
{
    struct Case {
        int t0, t1, over, result;
    } cases[] = {
        {0, 0, 0, 0},       {2999, 0, 0, 0},    {3000, 0, 1, 2},
        {0, 3000, 1, 1},    {3000, 100, 0, 0}, // both down: wait for both
        {3000, 3000, 1, 3}, {5000, 2999, 0, 0},
    };
    for (const Case& c : cases) {
        board.m_GameOver = 0;
        board.m_Result = 0;
        board.m_BaseDownTime[0] = c.t0;
        board.m_BaseDownTime[1] = c.t1;
        board.CheckResult();
        EXPECT_EQ(board.m_GameOver, c.over) << c.t0 << "," << c.t1;
        EXPECT_EQ(board.m_Result, c.result) << c.t0 << "," << c.t1;
    }
}

TEST_F(Rules, ABaseDownForThreeSecondsEndsTheMatchAndEmptiesTheBoard)
{
    board.m_BaseHealth[0] = 0;
    for (int i = 0; i < 29; i++) FullStep(100);
    EXPECT_EQ(board.m_GameOver, 0);
    FullStep(100);
    EXPECT_EQ(board.m_GameOver, 1);
    EXPECT_EQ(board.m_Result, 2);
    Add(1, 1, 2, -5);
    FullStep(100);
    EXPECT_EQ(board.GetLane(2)->GetUnitCount(), 0);
    // The help screen's boards never end.
    CKibBoard demo;
    demo.Init(&ctx);
    demo.m_NoResult = 1;
    demo.m_BaseHealth[1] = 0;
    for (int i = 0; i < 40; i++) demo.Step(100);
    EXPECT_EQ(demo.m_GameOver, 0);
}

TEST_F(Rules, AStepPastTheConfirmedTimeDecidesNoResult)
{
    board.m_BaseHealth[0] = 0;
    board.m_ConfirmedStep = 0;
    for (int i = 0; i < 40; i++) FullStep(100);
    EXPECT_EQ(board.m_GameOver, 0);
    board.m_ConfirmedStep = 1;
    FullStep(100);
    EXPECT_EQ(board.m_Result, 2);
}

TEST_F(Rules, DeathsInFieldLeaveDropsThatAnyTouchingUnitCollects)
{
    CKibMatchSimulator sim;
    sim.Init(&ctx);
    CKibBoard& b = *sim.GetBoard();
    CKibBoard shown;
    shown.Init(&ctx);
    b.m_PeerBoard = &shown;
    CKibUnit* dead = b.CreateUnit(1, 1, 2, 0);
    dead->m_ObjectId = -3;
    dead->m_Health = 0;
    dead->m_Position = KibVec(0.0f, 0.2f);
    b.GetLane(2)->AddUnit(dead);
    CKibUnit* gone = b.CreateUnit(1, 1, 2, 0);
    gone->m_ObjectId = -4;
    gone->m_Health = -5;
    gone->m_InField = 0;
    b.GetLane(2)->AddUnit(gone);
    CKibUnit* copy = shown.CreateUnit(1, 1, 2, 0);
    copy->m_ObjectId = -3;
    shown.GetLane(2)->AddUnit(copy);
    sim.ResolveDeaths();
    b.RemoveDeadUnits();
    ASSERT_EQ(b.GetLane(2)->GetUnitCount(), 1);
    EXPECT_EQ(dead->m_Type, KIB_UNIT_DROP);
    EXPECT_FLOAT_EQ(dead->m_Radius, 0.035f);
    EXPECT_EQ(dead->m_Speed, 0.0f);
    // An enemy walks into the drop.
    CKibUnit* u = b.CreateUnit(1, 0, 2, 0);
    u->m_ObjectId = 2;
    u->m_Position = KibVec(0.0f, 0.2f - 0.08f);
    b.GetLane(2)->AddUnit(u);
    b.Step(100);
    EXPECT_EQ(b.m_Plasma[0], 50);
    EXPECT_EQ(copy->m_CollectorId, 2);
    b.RemoveDeadUnits();
    EXPECT_EQ(b.GetLane(2)->GetUnitCount(), 1);
}

TEST_F(Rules, TowerStateBitsFollowTheBoard)
{
    CKibMatchSimulator sim;
    sim.Init(&ctx);
    CKibBoard& b = *sim.GetBoard();
    CKibLane* lane = b.GetLane(1);
    lane->GetTower(0)->m_BuildTimer = 300;
    lane->GetTower(1)->m_Shield = 0;
    CKibUnit* u = b.CreateUnit(2, 0, 1, 0);
    u->m_ObjectId = 2;
    lane->AddUnit(u);
    sim.UpdateTowerStates();
    EXPECT_EQ(lane->GetTower(0)->m_State, uint32_t(KIB_TOWER_OCCUPIED));
    EXPECT_EQ(lane->GetTower(1)->m_State, uint32_t(KIB_TOWER_FREE | KIB_TOWER_SHIELD_DOWN));
    u->m_Position.y = 0.0f;
    sim.UpdateTowerStates();
    EXPECT_EQ(lane->GetTower(0)->m_State, uint32_t(KIB_TOWER_FREE | KIB_TOWER_BUILDING));
    lane->GetTower(0)->m_BuildTimer = 0;
    lane->GetTower(0)->m_BuildingType = 2;
    sim.UpdateTowerStates();
    EXPECT_EQ(lane->GetTower(0)->m_State, uint32_t(KIB_TOWER_FREE));
    EXPECT_EQ(lane->GetTower(0)->m_BuildingType, 0);
}

TEST_F(Rules, AUnitStopsAtTheShieldBreaksItAndDrainsTheBaseUntilItsChargeIsSpent)
{
    CKibMatchSimulator sim;
    sim.Init(&ctx);
    CKibBoard& b = *sim.GetBoard();
    CKibUnit* u = b.CreateUnit(1, 0, 2, 0);
    u->m_ObjectId = 2;
    b.GetLane(2)->AddUnit(u);
    const CKibTower* shield = b.GetLane(2)->GetTower(1);
    auto step = [&] {
        b.Step(100);
        b.StepRules(100);
        sim.ResolveDeaths();
        b.RemoveDeadUnits();
    };
    int steps = 0;
    while (u->m_State == KIB_STATE_WALKING && steps++ < 1000) step();
    // It stops short of the end's circle, and its first due attack falls in that same step.
    ASSERT_EQ(u->m_State, KIB_STATE_AT_SHIELD);
    EXPECT_LT(u->m_Position.y, shield->m_Position.y - shield->m_Radius);
    EXPECT_EQ(shield->m_Shield, 490);
    const float stoppedAt = u->m_Position.y, progress = u->m_Progress;
    for (int i = 0; i < 49; i++) step();
    EXPECT_EQ(shield->m_Shield, 0);
    EXPECT_EQ(u->m_State, KIB_STATE_AT_SHIELD);
    EXPECT_EQ(u->m_Position.y, stoppedAt);
    EXPECT_EQ(u->m_Progress, progress);
    step(); // the 51st due attack finds the shield down
    EXPECT_EQ(u->m_InField, 0);
    EXPECT_EQ(u->m_State, KIB_STATE_WALKING);
    step();
    EXPECT_GT(u->m_Position.y, stoppedAt); // walks on through the end
    steps = 0;
    while (u->m_State != KIB_STATE_AT_BASE && steps++ < 1000) step();
    ASSERT_EQ(u->m_State, KIB_STATE_AT_BASE);
    EXPECT_EQ(u->m_Progress, 1.0f);
    EXPECT_EQ(b.m_BaseHealth[1], 990); // the arriving step already hits
    for (int i = 0; i < 9; i++) step();
    EXPECT_EQ(b.m_BaseHealth[1], 900);
    EXPECT_EQ(u->m_Charge, 0);
    ASSERT_EQ(b.GetLane(2)->GetUnitCount(), 1);
    step(); // spent: it dies outside the field, leaving no drop
    EXPECT_EQ(b.GetLane(2)->GetUnitCount(), 0);
    EXPECT_EQ(b.m_BaseHealth[1], 900);
    EXPECT_EQ(b.m_BaseDownTime[1], 0);
}

TEST_F(Rules, BaseDownTimesCountFromTheStepAfterTheBaseFellAndTiesWaitForBoth)
{
    // A base drained within a step's rules starts its down time only with the next step.
    CKibUnit* u = Add(1, 0, 0, 2);
    u->m_State = KIB_STATE_AT_BASE;
    u->m_Progress = 1.0f;
    board.m_BaseHealth[1] = 10;
    FullStep(100);
    EXPECT_EQ(board.m_BaseHealth[1], 0);
    EXPECT_EQ(board.m_BaseDownTime[1], 0);
    FullStep(100);
    EXPECT_EQ(board.m_BaseDownTime[1], 100);

    struct Case {
        int fall0, fall1; // the step before which each base is at 0, 0 for never
        int endStep, result;
    } cases[] = {
        {1, 0, 30, KIB_RESULT_SIDE1},  {0, 1, 30, KIB_RESULT_SIDE0}, {1, 1, 30, KIB_RESULT_TIE},
        {1, 11, 40, KIB_RESULT_TIE}, // side 0's 3000 ms come first, but side 1 is down too
        {30, 1, 59, KIB_RESULT_TIE}, // side 0 falls in the very step side 1 reaches 3000
        {31, 1, 30, KIB_RESULT_SIDE0},
    };
    for (const Case& c : cases) {
        CKibBoard b;
        b.Init(&ctx);
        int end = 0;
        for (int s = 1; s <= 100 && !b.m_GameOver; s++) {
            if (s == c.fall0) b.m_BaseHealth[0] = 0;
            if (s == c.fall1) b.m_BaseHealth[1] = 0;
            b.Step(100);
            end = s;
        }
        EXPECT_EQ(end, c.endStep) << c.fall0 << "," << c.fall1;
        EXPECT_EQ(b.m_Result, c.result) << c.fall0 << "," << c.fall1;
    }
}
