/*
 * Pins the match rules to exact numbers: tests place units and towers by hand, advance time and
 * compare healths, timers, states and results. Many drive the fixture's board, either through
 * whole steps or by calling one rule such as ApplyTowerAttacks alone. Where deaths or tower states
 * matter, a CKibMatchSimulator supplies the board and the test calls its passes itself. The order
 * then counts: movement and rules come first, ResolveDeaths turns the dead into drops or leaves
 * them to go, and RemoveDeadUnits clears the lane last.
 */
#include "game/KibMatchSimulator.h"
#include "game/KibTower.h"
#include "game/KibUnitPair.h"
#include "tests/game/KibBoardFixture.h"

using Rules = KibBoardFixture;

// Energy and progress gain a full step's worth even though only 37 ms pass, while the build timer
// and the hit display time change by exactly 37.
TEST_F(Rules, AShortStepMovesAWholeStepButAdvancesTimersByItsLength)
{
    board.m_energy[0] = 100;
    CKibUnit* u = Add(1, 0, 2, 2);
    board.GetLane(2)->GetTower(0)->m_buildTimer = 5100;
    board.Step(37);
    EXPECT_EQ(board.m_energy[0], 105);
    EXPECT_EQ(board.m_energy[1], 900); // capped
    EXPECT_FLOAT_EQ(u->m_progress, 0.007f);
    // The lane runs from -0.89 over a length of 1.78, so y follows directly from the progress.
    EXPECT_FLOAT_EQ(u->m_position.y, -0.89f + 1.78f * 0.007f);
    EXPECT_EQ(board.GetLane(2)->GetTower(0)->m_buildTimer, 5063);
    EXPECT_EQ(u->m_hitDisplayTime, 37);
}

TEST_F(Rules, UnitsMeetingHeadOnHitByPhaseAndBirthTime)
{
    // Born at 1000 (bits 0 and 1 clear) and 1001 (bit 0 set).
    CKibUnit* a = AddAt(1, 0, 1, 2, -0.05f, 1000);
    CKibUnit* b = AddAt(1, 1, 1, -3, 0.05f, 1001);
    // Healths of a and b after each step, adding up over the rows. Each hit takes 10, so the first
    // row is a at 90 from b's hit and b untouched.
    const int expected[][2] = {
        {90, 100}, // phase 0: only b hits
        {80, 90},  // phase 1: both
        {80, 90},  // phase 2: neither may hit, the phase still moves on
        {70, 80},  // phase 3: both
    };
    for (const auto& e : expected) {
        FullStep(100);
        ASSERT_EQ(board.GetFightCount(), 1);
        EXPECT_EQ(a->m_state, KIB_STATE_FIGHTING);
        EXPECT_EQ(a->m_health, e[0]);
        EXPECT_EQ(b->m_health, e[1]);
    }
    // Four steps give phase 4, which shows that the step without a hit was counted too.
    EXPECT_EQ(board.GetFight(0)->m_phase, 4);
    EXPECT_EQ(board.GetFight(0)->m_a, a);
}

TEST_F(Rules, AThirdEnemyStopsButDealsNoDamage)
{
    // Born at 1023: every phase lets them hit.
    CKibUnit* a = AddAt(1, 0, 1, 2, -0.05f, 1023);
    CKibUnit* b = AddAt(1, 1, 1, -3, 0.05f, 1023);
    FullStep(100);
    CKibUnit* c = AddAt(1, 1, 1, -4, 0.0f, 1023); // touches a, which already fights b
    c->m_position.x += 0.001f;
    // With the step before c arrived this makes five steps of fighting, hence the 10 * 5 below.
    // Had c dealt damage too, a would have lost more than b.
    for (int i = 0; i < 4; i++) FullStep(100);
    EXPECT_EQ(c->m_state, KIB_STATE_FIGHTING);
    EXPECT_EQ(c->m_health, 100);
    // The id of a: c remembers whom it touches although no second fight is opened for it.
    EXPECT_EQ(c->m_contactId, 2);
    EXPECT_EQ(board.GetFightCount(), 1);
    EXPECT_EQ(b->m_health, 100 - 10 * 5);
    EXPECT_EQ(a->m_health, 100 - 10 * 5);
}

TEST_F(Rules, ASmallUnitQueuedBehindGivesItsHealthToTheUnitAhead)
{
    CKibUnit* ahead = AddAt(2, 0, 3, 2, 0.0f, 100);
    CKibUnit* small = AddAt(1, 0, 3, 3, -0.13f, 200);
    // With no speed both stay where they were put, so the small unit remains queued and the health
    // changes come from the giving alone.
    ahead->m_speed = 0.0f;
    small->m_speed = 0.0f;
    FullStep(100);
    EXPECT_EQ(small->m_state, KIB_STATE_QUEUED);
    EXPECT_EQ(small->m_contactId, 2);
    // Behind a unit at full health: the timer resets every 200 ms and nothing is given.
    FullStep(100);
    EXPECT_EQ(small->m_actionTimer, 0);
    EXPECT_EQ(small->m_health, 100);
    // Leaves 15 missing of 200. The first gift passes 10 and the second only the last 5, so the
    // small unit goes from 100 to 90 and then to 85.
    ahead->m_health = 185;
    FullStep(100);
    FullStep(100);
    EXPECT_EQ(ahead->m_health, 195);
    EXPECT_EQ(small->m_health, 90);
    FullStep(100);
    FullStep(100);
    EXPECT_EQ(ahead->m_health, 200); // only what is missing
    EXPECT_EQ(small->m_health, 85);
}

TEST_F(Rules, TheFiftyFirstDueAttackPassesABrokenShield)
{
    CKibUnit* u = Add(1, 0, 4, 2);
    u->m_state = KIB_STATE_AT_SHIELD;
    CKibTower* shield = board.GetLane(4)->GetTower(1);
    // The shield holds 500 and loses 10 a hit, so the 50th hit brings it to 0. The unit is still
    // held in the field then, because passing takes an attack that finds the shield already down.
    for (int hit = 1; hit <= 50; hit++) {
        board.ApplyTowerAttacks(100);
        ASSERT_EQ(shield->m_shield, 500 - 10 * hit);
        ASSERT_EQ(u->m_inField, 1);
    }
    // Time adds up between calls: 60 ms fall short of the 100 an attack needs, and the 40 ms below
    // complete it.
    board.ApplyTowerAttacks(60); // not due
    EXPECT_EQ(u->m_state, KIB_STATE_AT_SHIELD);
    board.ApplyTowerAttacks(40);
    EXPECT_EQ(u->m_inField, 0);
    EXPECT_EQ(u->m_state, KIB_STATE_WALKING);
}

TEST_F(Rules, BaseDamageIsBoundByTheChargeWhateverTheHealth)
{
    CKibUnit* u = Add(3, 0, 0, 2);
    // Twice the 300 that this unit can spend on a base, so the test can tell health and charge
    // apart.
    u->m_health = u->m_maxHealth = 600; // health booster
    u->m_state = KIB_STATE_AT_BASE;
    board.ApplyBaseAttacks();
    EXPECT_EQ(board.m_baseHealth[1], 990);
    // The charge drops from 300 to 290 and the health is pulled down to it, rather than falling
    // from 600 to 590.
    EXPECT_EQ(u->m_health, 290);
    EXPECT_NE(board.GetLane(0)->GetTower(1)->m_state & KIB_TOWER_BASE_ATTACKED, 0u);
    // Together with the first call these are 41 attacks, but the charge pays for 30, so the base
    // stops at 1000 - 300 = 700.
    for (int i = 0; i < 40; i++) board.ApplyBaseAttacks();
    EXPECT_EQ(board.m_baseHealth[1], 700);
    EXPECT_EQ(u->m_health, 0);
    EXPECT_EQ(u->m_charge, 0);
}

TEST_F(Rules, ResultTimingAndTies)
{
    // Down times of side 0's and side 1's bases, then the expected end flag and result. Result 1
    // is a win for side 0, 2 for side 1 and 3 a tie; {5000, 2999} still waits because the second
    // base is down but 1 ms short.
    struct Case {
        int t0, t1, over, result;
    } cases[] = {
        {0, 0, 0, 0},       {2999, 0, 0, 0},    {3000, 0, 1, 2},
        {0, 3000, 1, 1},    {3000, 100, 0, 0}, // both down: wait for both
        {3000, 3000, 1, 3}, {5000, 2999, 0, 0},
    };
    for (const Case& c : cases) {
        // The cases share one board, so a result left from one case must not pass for the result
        // of the next.
        board.m_gameOver = 0;
        board.m_result = 0;
        board.m_baseDownTime[0] = c.t0;
        board.m_baseDownTime[1] = c.t1;
        board.CheckResult();
        EXPECT_EQ(board.m_gameOver, c.over) << c.t0 << "," << c.t1;
        EXPECT_EQ(board.m_result, c.result) << c.t0 << "," << c.t1;
    }
}

TEST_F(Rules, ABaseDownForThreeSecondsEndsTheMatchAndEmptiesTheBoard)
{
    board.m_baseHealth[0] = 0;
    // These steps bring the down time to 2900 ms; the thirtieth reaches 3000 and ends the match.
    for (int i = 0; i < 29; i++) FullStep(100);
    EXPECT_EQ(board.m_gameOver, 0);
    FullStep(100);
    EXPECT_EQ(board.m_gameOver, 1);
    EXPECT_EQ(board.m_result, 2);
    // Put in after the end, to show that a step of an ended match clears units which arrive late
    // as well.
    Add(1, 1, 2, -5);
    FullStep(100);
    EXPECT_EQ(board.GetLane(2)->GetUnitCount(), 0);
    // The help screen's boards never end.
    CKibBoard demo;
    demo.Init(&ctx);
    demo.m_noResult = 1;
    demo.m_baseHealth[1] = 0;
    for (int i = 0; i < 40; i++) demo.Step(100);
    EXPECT_EQ(demo.m_gameOver, 0);
}

TEST_F(Rules, AStepPastTheConfirmedTimeDecidesNoResult)
{
    board.m_baseHealth[0] = 0;
    board.m_confirmedStep = 0;
    // The base is down for 4000 ms here, well past the limit, yet the steps are unconfirmed. The
    // time still counts, so a single confirmed step afterwards is enough to decide.
    for (int i = 0; i < 40; i++) FullStep(100);
    EXPECT_EQ(board.m_gameOver, 0);
    board.m_confirmedStep = 1;
    FullStep(100);
    EXPECT_EQ(board.m_result, 2);
}

TEST_F(Rules, DeathsInFieldLeaveDropsThatAnyTouchingUnitCollects)
{
    CKibMatchSimulator sim;
    sim.Init(&ctx);
    CKibBoard& b = *sim.GetBoard();
    CKibBoard shown;
    shown.Init(&ctx);
    // Collecting a drop on b also marks the unit with the same id on this second board, which is
    // what copy is there to show.
    b.m_peerBoard = &shown;
    CKibUnit* dead = b.CreateUnit(1, 1, 2, 0);
    dead->m_objectId = -3;
    dead->m_health = 0;
    dead->m_position = KibVec(0.0f, 0.2f);
    b.GetLane(2)->AddUnit(dead);
    CKibUnit* gone = b.CreateUnit(1, 1, 2, 0);
    gone->m_objectId = -4;
    gone->m_health = -5;
    // Outside the field a death leaves nothing behind, so of the two dead units only the first
    // survives the removal, as a drop.
    gone->m_inField = 0;
    b.GetLane(2)->AddUnit(gone);
    CKibUnit* copy = shown.CreateUnit(1, 1, 2, 0);
    copy->m_objectId = -3;
    shown.GetLane(2)->AddUnit(copy);
    sim.ResolveDeaths();
    b.RemoveDeadUnits();
    ASSERT_EQ(b.GetLane(2)->GetUnitCount(), 1);
    EXPECT_EQ(dead->m_type, KIB_UNIT_DROP);
    EXPECT_FLOAT_EQ(dead->m_radius, 0.035f);
    EXPECT_EQ(dead->m_speed, 0.0f);
    // An enemy walks into the drop.
    CKibUnit* u = b.CreateUnit(1, 0, 2, 0);
    u->m_objectId = 2;
    u->m_position = KibVec(0.0f, 0.2f - 0.08f);
    b.GetLane(2)->AddUnit(u);
    b.Step(100);
    // The plasma goes to the side of the unit that touched the drop, not to the side that lost the
    // unit.
    EXPECT_EQ(b.m_plasma[0], 50);
    EXPECT_EQ(copy->m_collectorId, 2);
    // The collected drop leaves the lane here, so the one unit counted below is the collector.
    b.RemoveDeadUnits();
    EXPECT_EQ(b.GetLane(2)->GetUnitCount(), 1);
}

TEST_F(Rules, TowerStateBitsFollowTheBoard)
{
    CKibMatchSimulator sim;
    sim.Init(&ctx);
    CKibBoard& b = *sim.GetBoard();
    CKibLane* lane = b.GetLane(1);
    lane->GetTower(0)->m_buildTimer = 300;
    lane->GetTower(1)->m_shield = 0;
    CKibUnit* u = b.CreateUnit(2, 0, 1, 0);
    u->m_objectId = 2;
    lane->AddUnit(u);
    sim.UpdateTowerStates();
    // The unit still stands at its own end, and while it does, OCCUPIED replaces both FREE and
    // BUILDING although the build timer is running.
    EXPECT_EQ(lane->GetTower(0)->m_state, uint32_t(KIB_TOWER_OCCUPIED));
    EXPECT_EQ(lane->GetTower(1)->m_state, uint32_t(KIB_TOWER_FREE | KIB_TOWER_SHIELD_DOWN));
    u->m_position.y = 0.0f;
    sim.UpdateTowerStates();
    EXPECT_EQ(lane->GetTower(0)->m_state, uint32_t(KIB_TOWER_FREE | KIB_TOWER_BUILDING));
    lane->GetTower(0)->m_buildTimer = 0;
    // A type left over with no time on the timer: the update must clear it along with the BUILDING
    // bit.
    lane->GetTower(0)->m_buildingType = 2;
    sim.UpdateTowerStates();
    EXPECT_EQ(lane->GetTower(0)->m_state, uint32_t(KIB_TOWER_FREE));
    EXPECT_EQ(lane->GetTower(0)->m_buildingType, 0);
}

TEST_F(Rules, AUnitStopsAtTheShieldBreaksItAndDrainsTheBaseUntilItsChargeIsSpent)
{
    CKibMatchSimulator sim;
    sim.Init(&ctx);
    CKibBoard& b = *sim.GetBoard();
    CKibUnit* u = b.CreateUnit(1, 0, 2, 0);
    u->m_objectId = 2;
    b.GetLane(2)->AddUnit(u);
    const CKibTower* shield = b.GetLane(2)->GetTower(1);
    // One full match step, in the order the rules depend on: deaths are resolved after the attacks
    // that cause them, and the dead are removed only after they had their chance to become drops.
    auto step = [&] {
        b.Step(100);
        b.StepRules(100);
        sim.ResolveDeaths();
        b.RemoveDeadUnits();
    };
    // Caps the loops that wait for a state, so a unit that never arrives fails the assertion
    // instead of hanging the test.
    int steps = 0;
    while (u->m_state == KIB_STATE_WALKING && steps++ < 1000) step();
    // It stops short of the end's circle, and its first due attack falls in that same step.
    ASSERT_EQ(u->m_state, KIB_STATE_AT_SHIELD);
    EXPECT_LT(u->m_position.y, shield->m_position.y - shield->m_radius);
    EXPECT_EQ(shield->m_shield, 490);
    const float stoppedAt = u->m_position.y, progress = u->m_progress;
    // With the hit of the arriving step this makes 50, which uses up the 500 of the shield without
    // letting the unit through.
    for (int i = 0; i < 49; i++) step();
    EXPECT_EQ(shield->m_shield, 0);
    EXPECT_EQ(u->m_state, KIB_STATE_AT_SHIELD);
    EXPECT_EQ(u->m_position.y, stoppedAt);
    EXPECT_EQ(u->m_progress, progress);
    step(); // the 51st due attack finds the shield down
    EXPECT_EQ(u->m_inField, 0);
    EXPECT_EQ(u->m_state, KIB_STATE_WALKING);
    step();
    EXPECT_GT(u->m_position.y, stoppedAt); // walks on through the end
    steps = 0;
    while (u->m_state != KIB_STATE_AT_BASE && steps++ < 1000) step();
    ASSERT_EQ(u->m_state, KIB_STATE_AT_BASE);
    EXPECT_EQ(u->m_progress, 1.0f);
    EXPECT_EQ(b.m_baseHealth[1], 990); // the arriving step already hits
    // Ten hits of 10 in all, counting the one on arrival, spend the unit's charge of 100.
    for (int i = 0; i < 9; i++) step();
    EXPECT_EQ(b.m_baseHealth[1], 900);
    EXPECT_EQ(u->m_charge, 0);
    ASSERT_EQ(b.GetLane(2)->GetUnitCount(), 1);
    step(); // spent: it dies outside the field, leaving no drop
    EXPECT_EQ(b.GetLane(2)->GetUnitCount(), 0);
    EXPECT_EQ(b.m_baseHealth[1], 900);
    EXPECT_EQ(b.m_baseDownTime[1], 0);
}

TEST_F(Rules, BaseDownTimesCountFromTheStepAfterTheBaseFellAndTiesWaitForBoth)
{
    // A base drained within a step's rules starts its down time only with the next step.
    CKibUnit* u = Add(1, 0, 0, 2);
    u->m_state = KIB_STATE_AT_BASE;
    u->m_progress = 1.0f;
    // One hit is enough to empty the base. Down time is counted before the attacks within a step,
    // so this step still adds nothing.
    board.m_baseHealth[1] = 10;
    FullStep(100);
    EXPECT_EQ(board.m_baseHealth[1], 0);
    EXPECT_EQ(board.m_baseDownTime[1], 0);
    FullStep(100);
    EXPECT_EQ(board.m_baseDownTime[1], 100);

    struct Case {
        int fall0, fall1; // the step before which each base is at 0, 0 for never
        int endStep, result;
    } cases[] = {
        {1, 0, 30, KIB_RESULT_SIDE1},  {0, 1, 30, KIB_RESULT_SIDE0}, {1, 1, 30, KIB_RESULT_TIE},
        {1, 11, 40, KIB_RESULT_TIE}, // side 0's 3000 ms come first, but side 1 is down too
        {30, 1, 59, KIB_RESULT_TIE}, // side 0 falls in the very step side 1 reaches 3000
        {31, 1, 30, KIB_RESULT_SIDE0},
    };
    // A base emptied before step s counts that step in full, so it reaches 3000 ms in step s + 29.
    // For {30, 1} side 1 gets there in step 30, but side 0 has just fallen, and the tie waits for
    // 30 + 29 = 59.
    for (const Case& c : cases) {
        CKibBoard b;
        b.Init(&ctx);
        int end = 0;
        for (int s = 1; s <= 100 && !b.m_gameOver; s++) {
            if (s == c.fall0) b.m_baseHealth[0] = 0;
            if (s == c.fall1) b.m_baseHealth[1] = 0;
            b.Step(100);
            end = s;
        }
        EXPECT_EQ(end, c.endStep) << c.fall0 << "," << c.fall1;
        EXPECT_EQ(b.m_result, c.result) << c.fall0 << "," << c.fall1;
    }
}
