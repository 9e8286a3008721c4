/*
 * Checks how the simulator turns a queue of dated commands into a board: the tests queue commands,
 * set the times both sides have confirmed, call Advance with a match time and inspect the board
 * and the logged steps. Commands not yet covered by a snapshot are simulated again on a later
 * Advance, so late arrivals still count. Once both sides have confirmed a time, a snapshot is kept
 * there and later passes start from it. Many expected numbers follow from 100 ms steps that each
 * add 5 energy up to 900.
 */
#include "game/KibBoard.h"
#include "game/KibCommand.h"
#include "game/KibLane.h"
#include "game/KibMatchSimulator.h"
#include "game/KibNamedEntry.h"
#include "game/KibStepObserver.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "tests/game/KibBoardDump.h"
#include "tests/game/KibTestContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Records each step with side 0's plasma at that moment, so a test can see from which step on a
// command has taken effect.
struct StepLog : IKibStepObserver {
    struct Entry {
        uint32_t begin;
        int length, first, plasma;
    };
    void OnStep(const CKibBoard& b, uint32_t begin, int length, int first) override
    {
        steps.push_back({begin, length, first, b.m_plasma[0]});
    }
    std::vector<Entry> steps;
};

struct Simulator : ::testing::Test {
    void SetUp() override
    {
        sim.Init(&ctx);
        sim.SetClock(0);
        // The observer is held by address, and tests clear log.steps to look at one Advance alone.
        sim.SetStepObserver(&log);
    }
    // The snapshot follows the earlier of the two times, so both have to be moved for it to
    // advance.
    void Confirm(uint32_t t)
    {
        sim.SetLocalConfirmedTime(t);
        sim.SetPeerConfirmedTime(t);
    }
    CKibTestContext ctx;
    CKibMatchSimulator sim;
    StepLog log;
};
} // namespace

TEST_F(Simulator, AdvanceStepsWholeStepsThenAShortOne)
{
    sim.QueueCommand(KIB_CMD_PLASMA_FILL, 0, 0, 249, 9);
    sim.QueueCommand(KIB_CMD_PAY_BOOSTER, 0, 0, 250, 4); // due after the match time
    ASSERT_EQ(sim.Advance(250), 1);
    ASSERT_EQ(log.steps.size(), 4u);
    const uint32_t begins[] = {0, 100, 200, 249};
    // A step starts at each whole 100 ms before the match time, and the last one at 249, the final
    // millisecond before 250. Its length is what has passed since the step at 200, hence 49.
    const int lengths[] = {100, 100, 100, 49};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(log.steps[size_t(i)].begin, begins[i]);
        EXPECT_EQ(log.steps[size_t(i)].length, lengths[i]);
    }
    EXPECT_EQ(log.steps[2].plasma, 0);
    EXPECT_EQ(log.steps[3].plasma, 900);
    EXPECT_EQ(sim.GetBoard()->m_plasma[0], 900);
    EXPECT_EQ(sim.m_snapshotValid, 0);
}

TEST_F(Simulator, CommandsOfOneMillisecondRunInOneOrderWhateverTheMergeOrder)
{
    struct Cmd {
        int type, side, lane, arg;
    } cmds[] = {{2, 0, 2, 5},
                {1, 1, 2, -6},
                {KIB_CMD_PLASMA_FILL, 1, 0, 9},
                {KIB_CMD_PAY_BOOSTER, 1, 0, 6},
                {5, 0, 2, 0}};
    const int n = int(sizeof cmds / sizeof cmds[0]);
    // Plays the same commands on a fresh simulator, queued forwards or backwards, and returns the
    // sorted command order together with the whole board, so a difference in either one shows.
    auto run = [&](bool reversed) {
        CKibTestContext c;
        CKibMatchSimulator s;
        s.Init(&c);
        s.SetClock(0);
        s.QueueCommand(KIB_CMD_PLASMA_FILL, 0, 0, 0, 9);
        for (int i = 0; i < n; i++) {
            const Cmd& k = cmds[reversed ? n - 1 - i : i];
            s.QueueCommand(k.type, k.side, k.lane, 3000, k.arg);
        }
        s.Advance(6000);
        std::string order;
        for (int i = 0; i < s.GetCommandCount(); i++)
            order += std::to_string(s.GetCommand(i)->m_type) + "/" +
                     std::to_string(s.GetCommand(i)->m_side) + " ";
        return order + KibDumpBoard(*s.GetBoard());
    };
    const std::string forward = run(false);
    EXPECT_EQ(forward, run(true));
    // Makes sure the commands really produced units; two empty boards would agree as well and
    // prove nothing.
    EXPECT_NE(forward.find("unit"), std::string::npos);
}

TEST_F(Simulator, APlayScreenSimulatesAtMostOncePer100Ms)
{
    ctx.m_playScreen = 1;
    ctx.m_clock = 1000;
    EXPECT_EQ(sim.Advance(1000), 1);
    const size_t steps = log.steps.size();
    sim.QueueCommand(KIB_CMD_PLASMA_FILL, 0, 0, 100, 9);
    // Only 99 ms after the last pass, so Advance returns 0 and leaves the board alone.
    ctx.m_clock = 1099;
    EXPECT_EQ(sim.Advance(1099), 0);
    EXPECT_EQ(log.steps.size(), steps);
    EXPECT_EQ(sim.GetCommandCount(), 1); // merged all the same
    EXPECT_EQ(sim.GetBoard()->m_plasma[0], 0);
    ctx.m_clock = 1100;
    // The command is dated 100, long before the time already simulated. Nothing is confirmed, so
    // the pass starts over and takes it in.
    EXPECT_EQ(sim.Advance(1100), 1);
    EXPECT_EQ(sim.GetBoard()->m_plasma[0], 900);
}

TEST_F(Simulator, TheSnapshotFollowsTheEarlierConfirmedTime)
{
    sim.QueueCommand(KIB_CMD_PAY_UNIT, 0, 1, 900, 1);
    sim.QueueCommand(KIB_CMD_PAY_UNIT, 0, 2, 1000, 1);
    sim.QueueCommand(KIB_CMD_PAY_UNIT, 0, 3, 1001, 1);
    sim.SetLocalConfirmedTime(1050);
    sim.Advance(2000);
    EXPECT_EQ(sim.m_snapshotValid, 0); // the peer has confirmed nothing yet
    sim.SetPeerConfirmedTime(1050);
    sim.Advance(2000);
    EXPECT_EQ(sim.m_snapshotValid, 1);
    // The earlier confirmed time, 1050, falls inside the step from 1000, so the snapshot is taken
    // at that step's end. The commands at 900 and 1000 are in it, which makes the saved index 2.
    EXPECT_EQ(sim.m_snapshotTime, 1100u);
    EXPECT_EQ(sim.m_savedIndex, 2); // the command at 1001 is still to come
    log.steps.clear();
    sim.Advance(2500);
    ASSERT_FALSE(log.steps.empty());
    EXPECT_EQ(log.steps[0].begin, 1100u);
    // The first step after a restart from the snapshot is flagged, and nothing before 1100 is run
    // again.
    EXPECT_EQ(log.steps[0].first, 1);
    // The same board as one simulation from the start.
    CKibTestContext c;
    CKibMatchSimulator straight;
    straight.Init(&c);
    straight.SetClock(0);
    for (int i = 0; i < sim.GetCommandCount(); i++) {
        const CKibCommand* k = sim.GetCommand(i);
        straight.QueueCommand(k->m_type, k->m_side, k->m_lane, k->m_time, k->m_argument);
    }
    straight.Advance(2500);
    EXPECT_EQ(KibDumpBoard(*sim.GetBoard()), KibDumpBoard(*straight.GetBoard()));
    // Each unit costs 100: paid in the steps at 900, 1000 and 1100, with 5 gained in each, the 900
    // become 615. Thirteen more whole steps and the short one at 2499 add 70.
    EXPECT_EQ(sim.GetBoard()->m_energy[0], 685);
}

TEST_F(Simulator, ALocalConfirmationCountsForBothSidesOnlyInASinglePlayerMatch)
{
    // The play screen is set for both halves of the test, so the single player flag alone makes
    // the difference.
    ctx.m_playScreen = 1;
    sim.SetLocalConfirmedTime(400);
    EXPECT_EQ(sim.m_peerConfirmedTime, 0u);
    ctx.m_singlePlayer = 1;
    sim.SetLocalConfirmedTime(700);
    EXPECT_EQ(sim.m_peerConfirmedTime, 700u);
    sim.SetPeerConfirmedTime(500); // never falls
    EXPECT_EQ(sim.m_peerConfirmedTime, 700u);
}

TEST_F(Simulator, CommandsPayCreateAndBoost)
{
    CKibBoard& b = *sim.GetBoard();
    sim.QueueCommand(KIB_CMD_PAY_UNIT, 1, 4, 0, 3);
    sim.QueueCommand(KIB_CMD_PAY_UNIT, 1, 4, 0, 3);
    sim.QueueCommand(KIB_CMD_PAY_UNIT, 1, 4, 0, 3);
    // Three payments of 300 use up the 900, so this one is refused. The two steps of Advance(101)
    // then add 5 each, and take 200 from the build timer.
    sim.QueueCommand(KIB_CMD_PAY_UNIT, 1, 4, 0, 3); // more than is left
    sim.QueueCommand(4, 0, 1, 0, 0);
    sim.QueueCommand(5, 0, 1, 0, 0); // replaces the speed booster
    sim.QueueCommand(KIB_CMD_PAY_BOOSTER, 0, 1, 0, 5);
    sim.QueueCommand(KIB_CMD_PLASMA_FILL, 0, 1, 0, 9); // sorts after the payment
    // Both units are due in the same step. The pending booster goes to the first one and is used
    // up, so unit 3 gets none.
    sim.QueueCommand(1, 0, 1, 100, 2);
    sim.QueueCommand(1, 0, 1, 100, 3);
    sim.Advance(101);
    EXPECT_EQ(b.GetLane(4)->GetTower(1)->m_buildTimer, 5100 - 200);
    EXPECT_EQ(b.GetLane(4)->GetTower(1)->m_buildingType, 3);
    EXPECT_EQ(b.m_energy[1], 0 + 5 + 5);
    EXPECT_EQ(b.m_plasma[0], 900);
    const CKibUnit* boosted = b.FindUnitById(2);
    ASSERT_NE(boosted, nullptr);
    EXPECT_EQ(boosted->m_booster, 2);
    EXPECT_EQ(boosted->m_health, 200);
    EXPECT_EQ(boosted->m_maxHealth, 200);
    // The health booster doubles the health but not the charge, so a boosted unit can do no more
    // harm to a base.
    EXPECT_EQ(boosted->m_charge, 100);
    EXPECT_EQ(b.FindUnitById(3)->m_booster, 0);
    EXPECT_EQ(b.GetLane(1)->GetTower(0)->m_pendingBooster, 0);
}

TEST_F(Simulator, UnitCommandsWithoutAFreshIdOrAPlaceMakeNoUnit)
{
    // A side or lane outside the board is refused on queueing and returns null. A bad id is
    // accepted here and makes no unit when the command runs.
    EXPECT_EQ(sim.QueueCommand(1, 2, 0, 0, 5), nullptr);
    EXPECT_EQ(sim.QueueCommand(1, 0, 5, 0, 5), nullptr);
    EXPECT_EQ(sim.QueueCommand(KIB_CMD_PLASMA_FILL, 256, 0, 0, 9), nullptr);
    EXPECT_EQ(sim.QueueCommand(1, 0, -1, 0, 5), nullptr);
    sim.QueueCommand(1, 0, 0, 0, 0); // id 0 means "no contact"
    sim.QueueCommand(1, 0, 1, 0, 7);
    sim.QueueCommand(2, 1, 2, 0, 7); // the id is taken
    sim.Advance(1);
    int units = 0;
    for (int l = 0; l < 5; l++) units += sim.GetBoard()->GetLane(l)->GetUnitCount();
    EXPECT_EQ(units, 1);
    // The unit queued first on lane 1 keeps the id, and the later command creates nothing.
    EXPECT_EQ(sim.GetBoard()->FindUnitById(7)->m_lane, 1);
}

TEST_F(Simulator, ACommandDatedBeforeTheSnapshotRunsNoCommandTwice)
{
    sim.QueueCommand(KIB_CMD_PAY_UNIT, 0, 1, 500, 2);
    Confirm(1050);
    sim.Advance(1500);
    ASSERT_EQ(sim.m_snapshotTime, 1100u);
    ASSERT_EQ(sim.m_savedIndex, 1);
    const int energy = sim.GetBoard()->m_energy[0];
    // Only a broken peer sends this; it must not replay the payment at 500.
    sim.QueueCommand(KIB_CMD_PAY_BOOSTER, 1, 1, 300, 4);
    sim.Advance(1500);
    // The late command sorts in before the payment at 500. The index has to move up with it, or
    // the next pass would start at the payment and charge it again.
    EXPECT_EQ(sim.m_savedIndex, 2);
    EXPECT_EQ(sim.GetBoard()->m_energy[0], energy);
    sim.Advance(2500);
    // Ten more steps of 5 each, and no second payment.
    EXPECT_EQ(sim.GetBoard()->m_energy[0], energy + 50);
}

TEST_F(Simulator, OnlyConfirmedStepsEndTheMatch)
{
    CKibBoard& b = *sim.GetBoard();
    b.m_baseHealth[1] = 0;
    // The base was emptied by hand, which no command would repeat. Storing the board makes each
    // later pass restart at 1000 with the base already down.
    sim.TakeSnapshot(1000);
    sim.m_targetTime = 1000;
    sim.Advance(6000);
    // Side 1's base has been down 5 s, but only as far as nobody confirmed.
    EXPECT_EQ(b.m_gameOver, 0);
    EXPECT_NE(sim.QueueCommand(KIB_CMD_PAY_UNIT, 1, 0, 4000, 1), nullptr);
    Confirm(3900);
    sim.Advance(6100);
    EXPECT_EQ(b.m_gameOver, 0); // confirmed to 3900: down for 2900 ms
    // Now the step from 3900 is confirmed as well and completes the 3000 ms.
    Confirm(3950);
    sim.Advance(6200);
    EXPECT_EQ(b.m_gameOver, 1);
    EXPECT_EQ(b.m_result, 1);
    EXPECT_EQ(sim.QueueCommand(KIB_CMD_PAY_UNIT, 1, 0, 6100, 1), nullptr);
    // The command that arrived before the end takes no effect after it.
    EXPECT_EQ(b.m_energy[1], 900);
}

TEST_F(Simulator, ResetForgetsCommandsAndTimes)
{
    sim.QueueCommand(KIB_CMD_PAY_UNIT, 0, 1, 500, 2);
    Confirm(1050);
    sim.Advance(1500);
    sim.Reset();
    EXPECT_EQ(sim.GetCommandCount(), 0);
    EXPECT_EQ(sim.m_snapshotValid, 0);
    EXPECT_EQ(sim.m_localConfirmedTime, 0u);
    EXPECT_EQ(sim.m_targetTime, 0u);
    sim.SetClock(0);
    sim.Advance(300);
    // Full energy shows that neither the payment at 500 nor the snapshot holding it survived the
    // reset.
    EXPECT_EQ(sim.GetBoard()->m_energy[0], 900);
}

TEST_F(Simulator, PlayerNamesAreUniqueByIdAndByNameIgnoringCase)
{
    EXPECT_EQ(sim.AddPlayerName(100, CTorvelString("Ada")), 1);
    // The call returns the number of known players, and the first entry for an id stays. Player
    // 100 is still Ada, so "aDA" is refused below while "Bob" is free for player 200.
    EXPECT_EQ(sim.AddPlayerName(100, CTorvelString("Bob")), 1);
    EXPECT_EQ(sim.AddPlayerName(200, CTorvelString("aDA")), 1);
    EXPECT_EQ(sim.AddPlayerName(200, CTorvelString("Bob")), 2);
    ASSERT_NE(sim.FindPlayerById(200), nullptr);
    EXPECT_EQ(sim.FindPlayerById(200)->m_name, CTorvelString("Bob"));
    EXPECT_EQ(sim.FindPlayerByName(CTorvelString("BOB")), sim.FindPlayerById(200));
    EXPECT_EQ(sim.FindPlayerById(300), nullptr);
}

TEST_F(Simulator, AMatchEndedFromOutsideStaysEnded)
{
    // As when the opponent leaves: the local side wins, and no re-simulation undoes it.
    sim.QueueCommand(KIB_CMD_PAY_UNIT, 0, 1, 500, 2);
    sim.Advance(1000);
    sim.GetBoard()->m_gameOver = 1;
    sim.GetBoard()->m_result = KIB_RESULT_SIDE0;
    // Confirming more time would normally replay from the commands, and a replay knows nothing of
    // an end set by hand.
    Confirm(1500);
    sim.Advance(2000);
    sim.Advance(3000);
    EXPECT_EQ(sim.GetBoard()->m_gameOver, 1);
    EXPECT_EQ(sim.GetBoard()->m_result, KIB_RESULT_SIDE0);
    EXPECT_EQ(sim.QueueCommand(KIB_CMD_PAY_UNIT, 0, 1, 3000, 2), nullptr);
}

TEST_F(Simulator, ACommandAfterTheEndLeavesTheLaneEndsAsTheyAre)
{
    // Only the device that queued it before it learnt of the end holds such a command; it
    // must not refresh anything the other device's board lacks.
    CKibBoard& b = *sim.GetBoard();
    CKibTower* end = b.GetLane(2)->GetTower(1);
    end->m_state = KIB_TOWER_FREE | KIB_TOWER_BUILDING;
    end->m_buildingType = 3; // its build timer has run out: a refresh would clear both
    b.m_gameOver = 1;
    CKibCommand fill;
    fill.m_type = KIB_CMD_PLASMA_FILL;
    fill.m_side = 1;
    fill.m_lane = 2;
    // Applied directly rather than queued, because QueueCommand already refuses commands once the
    // match is over.
    sim.ApplyCommand(fill);
    EXPECT_EQ(end->m_state, uint32_t(KIB_TOWER_FREE | KIB_TOWER_BUILDING));
    EXPECT_EQ(end->m_buildingType, 3);
    EXPECT_EQ(b.m_plasma[1], 0);
    // The same command on a running match changes both things, so the checks above did not pass
    // merely because it does nothing.
    b.m_gameOver = 0;
    sim.ApplyCommand(fill);
    EXPECT_EQ(end->m_buildingType, 0);
    EXPECT_EQ(b.m_plasma[1], 900);
}

TEST_F(Simulator, TheSnapshotEndsTheFirstStepAtOrAfterTheEarlierConfirmedTime)
{
    struct Case {
        // The snapshot is the earlier time rounded up to a whole 100 ms: 1000 stays 1000, 1001
        // becomes 1100 and 99 becomes 100.
        uint32_t local, peer, snapshot;
    } cases[] = {
        {1050, 3000, 1100}, {3000, 1050, 1100}, {1100, 1100, 1100},
        {1000, 4000, 1000}, {1001, 1001, 1100}, {4000, 99, 100},
    };
    for (const Case& c : cases) {
        CKibTestContext x;
        // A fresh simulator for each case, since confirmed times never fall and an earlier case
        // would hold up the next.
        CKibMatchSimulator s;
        s.Init(&x);
        s.SetClock(0);
        s.SetLocalConfirmedTime(c.local);
        s.SetPeerConfirmedTime(c.peer);
        s.Advance(5000);
        EXPECT_EQ(s.m_snapshotValid, 1) << c.local << "," << c.peer;
        EXPECT_EQ(s.m_snapshotTime, c.snapshot) << c.local << "," << c.peer;
    }
}
