// The play screen: its selector, orders and their packets, countdown, result and the
// platform events of online and single-player matches.
#include "engine/runtime/TorvelArrays.h"
#include "game/KibBoard.h"
#include "game/KibCamera.h"
#include "game/KibCommand.h"
#include "game/KibLane.h"
#include "game/KibMatchSimulator.h"
#include "game/KibPacket.h"
#include "game/KibPeerLink.h"
#include "game/KibTower.h"
#include "game/KibUnit.h"
#include "game/KibUnitSelector.h"
#include "game/KibVec.h"
#include "game/screens/KibComputerPlayer.h"
#include "game/screens/KibCountdown.h"
#include "platform/application/QuorOwnedItem.h"
#include "tests/game/screens/KibPlayFixture.h"

#include <set>
#include <vector>

namespace {
// Adds first plays and restarts, since either is heard as one play. A name the application has no
// sound for gives 0, so a caller can read the count as a baseline before the sound has been used.
int Plays(CKibFakeApplication& app, const char* name)
{
    CKibFakeSound* s = app.Sound(name);
    return s ? int(s->plays.size() + s->restarts.size()) : 0;
}

// The result is a set, so a comparison against the expected ids does not depend on the order in
// which the selector holds its entries.
std::set<int> Enabled(const CKibUnitSelector& s)
{
    std::set<int> ids;
    for (int i = 0; i < s.GetEntryCount(); i++)
        if (s.GetEntry(i)->m_enabled) ids.insert(s.GetEntry(i)->m_id);
    return ids;
}

// A selector whose choice the test sets, as the computer's.
struct Order {
    CKibUnitSelector selector;
    // The kind is written after Build and is not checked against the entries, whether they exist
    // or are enabled. A test can therefore pass on an order that a finger could not make, and see
    // what PerformSelection does with it.
    Order(CKibBoard* board, int lane, int side, int kind)
    {
        selector.m_readsTouches = 0;
        selector.Build(board, KibVec(0, 0), lane, side, 0);
        selector.m_chosen = kind;
        selector.SetChosen(1);
    }
};

CTorvelVector2 ScreenOf(CGameState& game, const CTorvelVector2& board)
{
    // The result depends on the camera as it stands now, so tests call this once the play screen
    // is up. TapAt cuts the fractions off when it hands the point to the game.
    return game.GetCamera()->BoardToScreen(board);
}

// An online match on this device (player 200 of 100 and 200: side 1), its countdown over.
struct OnlinePlay : PlayFixture {
    // 4.2 s is 263 frames of 16 ms, so the clock moves 4208 ms, a little past the four seconds of
    // the countdown. Null comes back when GameStart opened no play screen; callers assert on it
    // before they use the result.
    CKibPlayState* StartOnline()
    {
        Start();
        game.GameStart(0);
        CKibPlayState* play = game.GetPlayScreen();
        if (play) StepFor(4.2f);
        return play;
    }
};
} // namespace

// Works on selectors built straight from the simulator's board. No frame runs between setting the
// amounts and building, so neither income nor the computer can shift a value that sits exactly on
// a threshold.
TEST_F(PlayFixture, SelectorEntriesFollowTheCurrenciesAndThePendingBooster)
{
    CKibPlayState* play = StartSingle(0);
    ASSERT_NE(play, nullptr);
    CKibBoard* board = play->GetSimulator()->GetBoard();
    // The fill waits 15 s after the countdown and each fill, and for room to fill.
    const struct {
        int energy, plasma, pending;
        float fillTimer;
        std::set<int> enabled;
    } cases[] = {
        {250, 700, 0, 0.0f, {1, 2, 4, 5}},
        {300, 900, 0, 16.0f, {1, 2, 3, 4, 5, 6}}, // plasma full: nothing to fill
        {300, 899, 0, 16.0f, {1, 2, 3, 4, 5, 9}},
        {99, 299, 0, 16.0f, {9}},
        {300, 900, KIB_ORDER_HEALTH_BOOSTER, 0.0f, {1, 2, 3}}, // one booster waits at a time
    };
    // The rows meet the limits from both sides. Entry 6 is enabled at 900 plasma and not at 899,
    // while entry 9 does the reverse, as 899 leaves room for one more. At 99 energy and 299 plasma
    // no unit or booster is left, but the fill still is, because it depends on the timer and on
    // room rather than on a price.
    for (const auto& c : cases) {
        play->m_plasmaFillTimer = c.fillTimer;
        board->m_energy[0] = c.energy;
        board->m_plasma[0] = c.plasma;
        board->GetLane(2)->GetTower(0)->m_pendingBooster = c.pending;
        CKibUnitSelector s;
        s.Build(board, KibVec(0, 0), 2, 0, 1);
        EXPECT_EQ(Enabled(s), c.enabled) << c.energy << " " << c.plasma << " " << c.pending;
        // Checks the mark on every entry, not just the waiting one: with a health booster pending,
        // the entries of the other boosters are disabled but must not be shown as pending
        // themselves.
        for (int i = 0; i < s.GetEntryCount(); i++)
            EXPECT_EQ(s.GetEntry(i)->m_pending, s.GetEntry(i)->m_id == c.pending);
    }
}

TEST_F(OnlinePlay, ThePlasmaFillWaitsFifteenSecondsAndForRoomToFill)
{
    // 77 is the item's id and 3 the number owned, which the play screen is expected to take over
    // below. The list has to be handed to the application before StartOnline, because the count is
    // read from it when the match starts.
    CQuorOwnedItem fills{1, 77, 3, 0, 0, CKibPlayState::kPlasmaFillGroup, 0};
    CTorvelPtrArray items;
    items.Add(&fills);
    app.ownedItems = &items;
    CKibPlayState* play = StartOnline();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->m_plasmaFillCount, 3);
    EXPECT_EQ(play->m_plasmaFillItemId, 77);
    CKibBoard* board = play->GetSimulator()->GetBoard();
    const struct {
        float timer;
        int plasma;
        bool enabled;
    } cases[] = {{14.0f, 0, false}, {15.5f, 0, true}, {15.5f, 1000000, false}};
    // Each row fails or passes for one reason: 14 s is short of the 15 s wait, 15.5 s with no
    // plasma meets both conditions, and 15.5 s with full plasma has waited long enough but has
    // nothing to fill.
    for (const auto& c : cases) {
        play->m_plasmaFillTimer = c.timer;
        // The 1000000 in the last row means full, whatever the maximum is: the minimum cuts it
        // down to m_maxPlasma[1], so the row holds if that limit is changed.
        board->m_plasma[1] = std::min(c.plasma, board->m_maxPlasma[1]);
        CKibUnitSelector s;
        s.Build(board, KibVec(0, 0), 0, 1, 0);
        // A fill that has to wait is still listed, just disabled. The entry itself goes when the
        // count reaches 0, which the last selector of this test checks.
        ASSERT_NE(s.FindEntry(KIB_ORDER_PLASMA_FILL), nullptr);
        EXPECT_EQ(s.FindEntry(KIB_ORDER_PLASMA_FILL)->m_enabled, c.enabled) << c.timer;
    }
    // No fills left: no entry.
    play->m_plasmaFillCount = 0;
    CKibUnitSelector none;
    none.Build(board, KibVec(0, 0), 0, 1, 0);
    EXPECT_EQ(none.FindEntry(KIB_ORDER_PLASMA_FILL), nullptr);
    // The list and its item are locals of this test while the application belongs to the fixture
    // and outlives them, so the pointer is taken back before they go.
    app.ownedItems = nullptr;
}

TEST_F(PlayFixture, TapsOpenMoveAndCloseTheSelector)
{
    for (bool oneFrame : {false, true}) {
        SCOPED_TRACE(oneFrame ? "press and release in one frame" : "a frame apart");
        // Either way TapAt runs two frames, so both rounds take the same time on the clock. The
        // difference is that in one round the finger is already up again when the game first
        // updates, and the tap must still be noticed.
        oneFrameTaps = oneFrame;
        CKibPlayState* play = StartSingle(0);
        // The application is shared by both rounds and keeps counting plays, so the sound is
        // compared with this baseline and not with a fixed number.
        const int opened = Plays(app, "ui_create_selector.wav");
        StepFor(4.2f);
        CKibBoard* shown = play->GetDisplayBoard();
        const CTorvelVector2 end1 = ScreenOf(game, shown->GetLane(1)->GetTower(0)->m_position);
        const CTorvelVector2 end3 = ScreenOf(game, shown->GetLane(3)->GetTower(0)->m_position);
        TapAt(end1.x, end1.y);
        ASSERT_NE(play->GetSelector(), nullptr);
        EXPECT_EQ(play->GetSelector()->m_lane, 1) << "the opening tap does not close it";
        EXPECT_EQ(Plays(app, "ui_create_selector.wav"), opened + 1);
        // This end belongs to another lane than the open selector's. The tap moves the selector
        // there in one go, with no second tap needed after a close.
        TapAt(end3.x, end3.y);
        ASSERT_NE(play->GetSelector(), nullptr);
        EXPECT_EQ(play->GetSelector()->m_lane, 3);
        // The same point as the tap before, but now the selector is already open on this lane, and
        // that turns the tap into a close.
        TapAt(end3.x, end3.y);
        EXPECT_EQ(play->GetSelector(), nullptr);
        // A tap outside the entries closes it; the step after reads no closed selector.
        TapAt(end1.x, end1.y);
        ASSERT_NE(play->GetSelector(), nullptr);
        const CTorvelVector2 away = ScreenOf(game, KibVec(0.6f, 0.2f));
        TapAt(away.x, away.y);
        EXPECT_EQ(play->GetSelector(), nullptr);
        // The next round starts its own match from the main menu in the same game object, so the
        // states of this one are cleared first.
        game.DeleteAllStates();
    }
}

TEST_F(PlayFixture, ATapOnAnEntryOrdersItAlsoInOneFrame)
{
    for (bool oneFrame : {false, true}) {
        SCOPED_TRACE(oneFrame ? "press and release in one frame" : "a frame apart");
        oneFrameTaps = oneFrame;
        CKibPlayState* play = StartSingle(0);
        StepFor(4.2f);
        CKibBoard* sim = play->GetSimulator()->GetBoard();
        const int local = game.GetLocalSide();
        // Filling the energy up makes the small unit affordable whatever has been earned since the
        // countdown, so a refused order cannot be put down to its price.
        sim->m_energy[local] = sim->m_maxEnergy[local];
        const CTorvelVector2 end =
            ScreenOf(game, play->GetDisplayBoard()->GetLane(2)->GetTower(local)->m_position);
        TapAt(end.x, end.y);
        CKibUnitSelector* s = play->GetSelector();
        ASSERT_NE(s, nullptr);
        const CKibSelectorEntry* unit = s->FindEntry(KIB_ORDER_SMALL_UNIT);
        ASSERT_NE(unit, nullptr);
        // An entry's offset is relative to the selector's anchor in board coordinates. The screen
        // point is worked out before the tap because the order closes the selector, after which
        // neither s nor unit may be read.
        const CTorvelVector2 at = ScreenOf(game, KibAdd(s->m_anchor, unit->m_offset));
        TapAt(at.x, at.y);
        EXPECT_EQ(play->GetSelector(), nullptr) << "the order closes the selector";
        CKibMatchSimulator* simulator = play->GetSimulator();
        // An order first waits in the simulator's incoming queue. Merging puts it in the list that
        // GetCommand reads, so the search below does not depend on when the next simulation step
        // comes.
        simulator->MergeIncoming();
        bool paid = false;
        for (int i = 0; i < simulator->GetCommandCount(); i++) {
            const CKibCommand* k = simulator->GetCommand(i);
            // The computer's orders are in the same list, so a paid unit counts here just when it
            // is in the tapped lane and on the player's own side.
            paid = paid || (k->m_type == KIB_CMD_PAY_UNIT && k->m_lane == 2 && k->m_side == local);
        }
        EXPECT_TRUE(paid);
        game.DeleteAllStates();
    }
}

// Calls PickTower directly instead of tapping. No frame runs between a case's set-up and the call,
// so the simulation cannot move the unit or count the build timer down in between.
TEST_F(PlayFixture, PickTowerRefusesEndsThatCannotOrder)
{
    CKibPlayState* play = StartSingle(0);
    StepFor(4.2f);
    CKibBoard* sim = play->GetSimulator()->GetBoard();
    CKibBoard* shown = play->GetDisplayBoard();
    enum Setup { kFree, kOtherSide, kUnitInEnd, kBuilding, kNowhere };
    const struct {
        Setup setup;
        bool opens;
    } cases[] = {{kFree, true},
                 {kOtherSide, false},
                 {kUnitInEnd, false},
                 {kBuilding, false},
                 {kNowhere, false}};
    for (const auto& c : cases) {
        const int lane = 4;
        // The obstacles are set on the simulator's board, while the screen point comes from the
        // display board. A pick that looked at the display board alone would not see them.
        CKibTower* simEnd = sim->GetLane(lane)->GetTower(0);
        simEnd->m_buildTimer = c.setup == kBuilding ? 3000 : 0;
        if (c.setup == kUnitInEnd) {
            // A unit of side 1 standing exactly on side 0's end. The id -999 is made up so that
            // the clean-up at the end of the loop removes this unit and leaves the match's own
            // alone.
            CKibUnit* u = sim->CreateUnit(KIB_UNIT_SMALL, 1, lane, 0);
            u->m_objectId = -999;
            u->m_position = simEnd->m_position;
            sim->GetLane(lane)->AddUnit(u);
        }
        CTorvelVector2 at =
            shown->GetLane(lane)->GetTower(c.setup == kOtherSide ? 1 : 0)->m_position;
        if (c.setup == kNowhere) at = KibVec(0, 0);
        const CTorvelVector2 p = ScreenOf(game, at);
        CKibUnitSelector* s = play->PickTower(int(p.x), int(p.y));
        EXPECT_EQ(s != nullptr, c.opens) << c.setup;
        // PickTower hands over a selector that the caller owns, and null for a refused end, which
        // delete accepts. The play screen does not adopt it, so the next case starts with nothing
        // open.
        delete s;
        // The unit and the timer are undone after every case, also where they were not set, so
        // that each row tests one obstacle alone.
        sim->RemoveUnitsById(-999);
        simEnd->m_buildTimer = 0;
    }
}

TEST_F(OnlinePlay, EachOrderKindQueuesItsCommandsAndSendsItsPacket)
{
    CQuorOwnedItem fills{1, 77, 2, 0, 0, CKibPlayState::kPlasmaFillGroup, 0};
    CTorvelPtrArray items;
    items.Add(&fills);
    app.ownedItems = &items;
    CKibPlayState* play = StartOnline();
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(game.GetLocalSide(), 1);
    CKibMatchSimulator* sim = play->GetSimulator();
    CKibBoard* board = sim->GetBoard();
    board->m_energy[1] = board->m_maxEnergy[1];
    // Half the maximum leaves room for the fill in the last row, which full plasma would rule out.
    board->m_plasma[1] = board->m_maxPlasma[1] / 2;
    struct Expected {
        int type, time, argument;
    };
    // A unit order gives two commands: the payment at once and a second one 5000 ms later. Its
    // packet carries the later time together with the delay, so an order made at 4300 goes out as
    // time 9300 and delay 5000, and the receiver gets 4300 back by subtracting. A booster and a
    // fill act at once, so their packets have the order's own time and no delay.
    const struct {
        int kind, lane;
        std::vector<Expected> commands; // times relative to the order
        int packetTime, packetDelay, packetArgument;
    } cases[] = {
        {KIB_ORDER_MEDIUM_UNIT, 1, {{KIB_CMD_PAY_UNIT, 0, 2}, {2, 5000, -2}}, 5000, 5000, -2},
        {KIB_ORDER_HEALTH_BOOSTER, 2, {{5, 0, 0}, {KIB_CMD_PAY_BOOSTER, 0, 5}}, 0, 0, 5},
        {KIB_ORDER_PLASMA_FILL, 3, {{KIB_CMD_PLASMA_FILL, 0, 9}}, 0, 0, 9},
    };
    for (const auto& c : cases) {
        // Whatever was still waiting is merged before the count is taken. Otherwise it would turn
        // up in the difference below as if this order had made it.
        sim->MergeIncoming();
        const int before = sim->GetCommandCount();
        const size_t sent = app.session->relayed.size();
        // 20 s is beyond the fill's 15 s wait. It is set on every pass, so the fill row does not
        // depend on its place in the table.
        play->m_plasmaFillTimer = 20.0f;
        Order order(board, c.lane, 1, c.kind);
        // The clock stands still between this read and the selection, which is why the times below
        // can be compared exactly, without a tolerance.
        const uint32_t now = play->UpdateClock();
        ASSERT_EQ(play->PerformSelection(&order.selector), 1);
        sim->MergeIncoming();
        ASSERT_EQ(sim->GetCommandCount() - before, int(c.commands.size())) << c.kind;
        for (const Expected& e : c.commands) {
            // New commands need not be at the end of the list. After the unit row, its second
            // command is dated 5000 ms ahead, so the booster's commands, dated now, sort in before
            // it and may lie below the old count.
            bool found = false;
            for (int i = before - 0; i < sim->GetCommandCount() && !found; i++) {
                const CKibCommand* k = sim->GetCommand(i);
                found = k->m_type == e.type && k->m_time == now + uint32_t(e.time) &&
                        k->m_argument == e.argument && k->m_lane == c.lane && k->m_side == 1;
            }
            // The list is sorted; search all of it.
            for (int i = 0; i < sim->GetCommandCount() && !found; i++) {
                const CKibCommand* k = sim->GetCommand(i);
                found = k->m_type == e.type && k->m_time == now + uint32_t(e.time) &&
                        k->m_argument == e.argument && k->m_lane == c.lane && k->m_side == 1;
            }
            EXPECT_TRUE(found) << c.kind << " command " << e.type;
        }
        // One packet for each order, even where the order made two commands: the receiver has to
        // work out both from the one packet.
        ASSERT_EQ(app.session->relayed.size(), sent + 1) << c.kind;
        CKibOrderPacket p;
        const auto& bytes = app.session->relayed.back();
        ASSERT_EQ(CKibPacket::DecodeOrder(bytes.data(), bytes.size(), &p), TE_OK);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.lane, c.lane);
        EXPECT_EQ(p.side, 1);
        EXPECT_EQ(p.time, now + uint32_t(c.packetTime));
        EXPECT_EQ(p.delay, uint32_t(c.packetDelay));
        EXPECT_EQ(p.argument, c.packetArgument);
        // The confirmed time moves to the moment of the order, not to that of its last command:
        // for the unit row it is now, not now + 5000.
        EXPECT_EQ(sim->m_localConfirmedTime, now);
    }
    // The fill was used once and reported once.
    EXPECT_EQ(play->m_plasmaFillCount, 1);
    ASSERT_EQ(app.dataFileRequests.size(), 1u);
    EXPECT_EQ(app.dataFileRequests[0], std::make_pair(77, 1));
    // After the end a fill is refused: neither used up nor reported, nothing sent.
    board->m_gameOver = 1;
    const size_t sent = app.session->relayed.size();
    // The order is already chosen and confirmed, so no disabled entry stands in its way. The
    // refusal has to come from the selection step itself, and has to come before the fill is taken
    // off the count.
    Order late(board, 0, 1, KIB_ORDER_PLASMA_FILL);
    play->PerformSelection(&late.selector);
    EXPECT_EQ(play->m_plasmaFillCount, 1);
    EXPECT_EQ(app.dataFileRequests.size(), 1u);
    EXPECT_EQ(app.session->relayed.size(), sent);
    app.ownedItems = nullptr;
}

TEST_F(PlayFixture, ABoosterOrderClearsTheSelectorPassedInNotTheOpenOne)
{
    CKibPlayState* play = StartSingle(0);
    StepFor(4.2f);
    CKibBoard* shown = play->GetDisplayBoard();
    const CTorvelVector2 end = ScreenOf(game, shown->GetLane(2)->GetTower(0)->m_position);
    TapAt(end.x, end.y);
    ASSERT_NE(play->GetSelector(), nullptr);
    // A mark on the open selector. If the selection step cleared that one instead of the one it
    // was given, this 1 would be gone at the end. No frame runs after this, so the mark is not
    // acted on.
    play->GetSelector()->m_confirmed = 1;
    play->GetSelector()->m_chosen = 0;
    CKibBoard* sim = play->GetSimulator()->GetBoard();
    // The order below is for side 1, so it is that side's plasma that has to pay for the booster.
    sim->m_plasma[1] = sim->m_maxPlasma[1];
    Order order(sim, 0, 1, KIB_ORDER_SPEED_BOOSTER);
    ASSERT_EQ(play->PerformSelection(&order.selector), 1);
    EXPECT_EQ(order.selector.m_confirmed, 0);
    EXPECT_EQ(play->GetSelector()->m_confirmed, 1);
}

TEST_F(PlayFixture, TheComputersChoiceReadsNoTouches)
{
    // A finger held where the computer's selectors would have their entries, and one held
    // anywhere else: the computer orders the units it chose either way.
    const CTorvelVector2 fingers[] = {KibVec(0.0f, 0.2f), KibVec(0.0f, 0.8f), KibVec(0.5f, -0.5f)};
    // Each position gets its own match, with the finger down before the countdown ends and still
    // down while the computer orders.
    for (const CTorvelVector2& f : fingers) {
        CKibPlayState* play = StartSingle(2);
        ASSERT_NE(play, nullptr);
        const CTorvelVector2 p = ScreenOf(game, f);
        game.OnPointerDown(0, int(p.x), int(p.y));
        // The countdown takes about 4 s of these 6, which leaves the hard computer roughly 2 s to
        // place at least one order.
        StepFor(6.0f);
        const CKibMatchSimulator* sim = play->GetSimulator();
        int units = 0, others = 0;
        for (int i = 0; i < sim->GetCommandCount(); i++) {
            const int type = sim->GetCommand(i)->m_type;
            if (type == KIB_CMD_PAY_UNIT) ++units;
            if (type == KIB_CMD_PAY_BOOSTER || type == KIB_CMD_PLASMA_FILL) ++others;
        }
        EXPECT_GT(units, 0) << f.x << "," << f.y;
        // The units are counted for both sides but compared with the computer's own tally.
        // Equality therefore also shows that the held finger ordered nothing for the player.
        EXPECT_EQ(units, play->GetComputerPlayer()->m_orders);
        EXPECT_EQ(others, 0);
        // The finger goes up before the match is dropped, so that touch 0 is free to go down again
        // in the next round.
        game.OnPointerUp(0, int(p.x), int(p.y));
        game.DeleteAllStates();
    }
}

TEST_F(PlayFixture, TheCountdownAlertsThreeTimesThenGoesAndZooms)
{
    // This countdown belongs to the test and not to a play screen. The loop below advances it
    // alone, in steps of 0.01 s, so the sounds counted there are its own.
    CKibCountdown countdown(&game);
    Start();
    const struct {
        float at;
        int count, alerts, goes;
        bool done;
    } checkpoints[] = {
        {0.1f, 0, 0, 0, false}, {0.3f, 0, 1, 0, false}, {1.1f, 1, 1, 0, false},
        {2.3f, 2, 3, 0, false}, {3.3f, 3, 3, 1, false}, {4.1f, 4, 3, 1, true},
    };
    float t = 0;
    // The checkpoints lie between the events and not on them, so rounding in the summed steps does
    // not matter. They also show that an alert does not fall on the turn of the second: at 1.1 s
    // the count is already 1 but the second alert has yet to sound.
    for (const auto& c : checkpoints) {
        while (t < c.at) {
            countdown.Update(0.01f);
            t += 0.01f;
        }
        EXPECT_EQ(countdown.m_count, c.count) << c.at;
        EXPECT_EQ(Plays(app, "timeralert.wav"), c.alerts) << c.at;
        EXPECT_EQ(Plays(app, "timergo.wav"), c.goes) << c.at;
        EXPECT_EQ(countdown.IsDone() != 0, c.done) << c.at;
    }
    // The cell is the count, held at the last; the image grows with the second.
    CTorvelSurface* sheet = app.Surface("counter.png");
    ASSERT_NE(sheet, nullptr);
    const struct {
        int count;
        float elapsed;
        int cell;
    } cells[] = {{0, 0.5f, 0}, {2, 0.5f, 2}, {3, 0.9f, 3}, {4, 0.1f, 3}};
    // Each row leaves its width for the next, so the order of the table matters: count 3 at 0.9 s
    // into its second is compared with count 2 at 0.5 s.
    int lastWidth = 0;
    for (const auto& c : cells) {
        countdown.m_count = c.count;
        countdown.m_elapsed = c.elapsed;
        app.gc.calls.clear();
        countdown.Render();
        ASSERT_EQ(app.gc.calls.size(), 1u);
        const RecordedCall& call = app.gc.calls[0];
        // The sheet holds four cells side by side. Count 4 has no cell of its own and shows cell
        // 3, so the source rectangle stays inside the image.
        EXPECT_EQ(call.source.left, sheet->GetWidth() / 4 * c.cell) << c.count;
        if (c.count == 3) {
            EXPECT_GT(call.rect.right - call.rect.left, lastWidth);
        }
        lastWidth = call.rect.right - call.rect.left;
    }
}

TEST(PlayResult, BannerRowsForEveryResultAndSide)
{
    // Row 0 is a win for the given side, row 1 its loss and row 2 a tie. Result 2 is a win for
    // side 1, so it gives row 1 to side 0 and row 0 to side 1. The online tests below use the same
    // call with side 1 to read who won.
    const struct {
        int result, side, row;
    } cases[] = {{1, 0, 0}, {1, 1, 1}, {2, 0, 1}, {2, 1, 0}, {3, 0, 2}, {3, 1, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(CKibPlayState::ResultRow(c.result, c.side), c.row) << c.result << c.side;
}

TEST_F(OnlinePlay, TheEndReportsIdsAndRanksPlaysItsSoundAndShowsTheRoomChat)
{
    const struct {
        int result;
        std::vector<int> report; // ids then ranks; this player is 200 on side 1
        const char* sound;
    } cases[] = {
        {KIB_RESULT_SIDE1, {200, 100, 1, 2}, "wingame.wav"},
        {KIB_RESULT_SIDE0, {100, 200, 1, 2}, "losegame.wav"},
        {KIB_RESULT_TIE, {200, 100, 1, 1}, "tiegame.wav"},
    };
    for (const auto& c : cases) {
        // The application outlives each round's match, so its reports and chat count are emptied
        // here, while the sound is compared with a baseline.
        app.results.clear();
        app.roomChats = 0;
        const int before = Plays(app, c.sound);
        CKibPlayState* play = StartOnline();
        ASSERT_NE(play, nullptr);
        // The end is written on the simulator's board, and the frames that follow must carry it to
        // the screen, the report and the sound.
        CKibBoard* board = play->GetSimulator()->GetBoard();
        board->m_gameOver = 1;
        board->m_result = c.result;
        // One second is enough for the report and the sound but too soon for the chat: the result
        // has to stay in view first. The chat comes within the 4.5 s after that.
        StepFor(1.0f);
        ASSERT_EQ(app.results.size(), 1u);
        EXPECT_EQ(app.results[0], c.report) << c.result;
        EXPECT_EQ(Plays(app, c.sound), before + 1) << c.result;
        EXPECT_EQ(app.roomChats, 0);
        StepFor(4.5f);
        EXPECT_EQ(app.results.size(), 1u) << "reported once";
        EXPECT_EQ(app.roomChats, 1);
        game.DeleteAllStates();
    }
}

TEST_F(OnlinePlay, TheOpponentLeavingDuringTheCountdownIsAWin)
{
    // StartOnline would run past the countdown, so the match is started by hand here and the
    // opponent leaves before the first frame.
    Start();
    game.GameStart(0);
    CKibPlayState* play = game.GetPlayScreen();
    ASSERT_NE(play, nullptr);
    game.OpponentLeft(100);
    StepFrame();
    StepFrame();
    EXPECT_EQ(play->GetDisplayBoard()->m_gameOver, 1);
    EXPECT_EQ(CKibPlayState::ResultRow(play->GetDisplayBoard()->m_result, 1), 0);
}

TEST_F(OnlinePlay, ASilentOpponentIsShownAsNotAnsweringThenTheMatchEndsAsIfItLeft)
{
    CKibPlayState* play = StartOnline();
    ASSERT_NE(play, nullptr);
    // A peer heard every 2 s plays on for as long as it likes, however its clock stands.
    uint8_t request[KIB_CLOCK_PACKET_SIZE];
    // A packet every 2 s for 40 s. Their times start again from 0 and so lag behind this device's
    // clock; what keeps the notice away is that something arrives, not the time it carries.
    for (int i = 0; i < 20; i++) {
        CKibPacket::EncodeClock(KIB_PACKET_CLOCK_REQUEST, uint32_t(i) * 2000, request);
        game.GameDataReceived(request, sizeof request);
        StepFor(2.0f);
        ASSERT_EQ(play->IsPeerQuiet(), 0);
    }
    ASSERT_EQ(play->GetDisplayBoard()->m_gameOver, 0);
    // Then nothing comes: first the player is told, and a packet that comes after all
    // takes the notice away again.
    StepFor(float(KIB_PEER_QUIET_MS) / 1000.0f + 0.5f);
    EXPECT_EQ(play->IsPeerQuiet(), 1);
    EXPECT_EQ(play->GetDisplayBoard()->m_gameOver, 0);
    // The last request of the loop once more, unchanged. Hearing the peer is what counts, even if
    // the packet brings nothing new.
    game.GameDataReceived(request, sizeof request);
    StepFrame();
    EXPECT_EQ(play->IsPeerQuiet(), 0);
    // The silence is counted afresh from that packet. This wait and the next add up to
    // KIB_PEER_GONE_MS plus half a second, so the match must still be running here and be over
    // after the second wait.
    StepFor(float(KIB_PEER_QUIET_MS) / 1000.0f + 0.5f);
    EXPECT_EQ(play->IsPeerQuiet(), 1);
    // At the second bound the match is over with this side the winner, and reported.
    StepFor(float(KIB_PEER_GONE_MS - KIB_PEER_QUIET_MS) / 1000.0f);
    StepFrame();
    EXPECT_EQ(play->GetDisplayBoard()->m_gameOver, 1);
    EXPECT_EQ(CKibPlayState::ResultRow(play->GetDisplayBoard()->m_result, 1), 0);
    // The notice goes when the match ends, so it does not stand over the result although the
    // opponent is still silent.
    EXPECT_EQ(play->IsPeerQuiet(), 0);
    StepFor(1.0f);
    EXPECT_EQ(app.results.size(), 1u);
}

TEST_F(OnlinePlay, AConnectionLostWhileTheOpponentIsSilentIsALossShownThenTheMenu)
{
    CKibPlayState* play = StartOnline();
    ASSERT_NE(play, nullptr);
    // This side's link goes: nothing more is heard, and after a while the connection gives up.
    StepFor(float(KIB_PEER_QUIET_MS) / 1000.0f + 1.0f);
    ASSERT_EQ(play->IsPeerQuiet(), 1);
    // A connection that closes while the opponent is quiet is taken as this side's own link
    // failing. The board stays up and shows a loss, unlike the other closings in the next test.
    game.OnGameDisconnected(0);
    StepFrame();
    StepFrame();
    ASSERT_EQ(game.GetPlayScreen(), play) << "the board left at once";
    EXPECT_EQ(play->IsLinkLost(), 1);
    EXPECT_EQ(play->GetDisplayBoard()->m_gameOver, 1);
    EXPECT_EQ(CKibPlayState::ResultRow(play->GetDisplayBoard()->m_result, 1), 1);
    EXPECT_EQ(Plays(app, "losegame.wav"), 1);
    // The loss as the server keeps it: this player (200, side 1) behind the opponent.
    ASSERT_EQ(app.results.size(), 1u);
    // The winner's id comes first, so a loss has the opponent's 100 ahead of this player's 200,
    // with the same ranks 1 and 2 as after a match played to its end.
    EXPECT_EQ(app.results[0], (std::vector<int>{100, 200, 1, 2}));
    // The result shows for as long as at any end.
    StepFor(4.5f);
    ASSERT_EQ(game.GetPlayScreen(), play);
    EXPECT_EQ(CKibPlayState::ResultRow(play->GetDisplayBoard()->m_result, 1), 1);
    // Then, with no room to show, the game's menu.
    StepFor(1.5f);
    // The room went with the connection, so the chat that follows an ordinary online match is not
    // opened and the main menu takes its place.
    EXPECT_EQ(app.roomChats, 0);
    ASSERT_NE(Top(), nullptr);
    EXPECT_EQ(Top()->GetType(), KIB_STATE_MAIN_MENU);
    EXPECT_EQ(app.results.size(), 1u);
}

TEST_F(OnlinePlay, AnyOtherClosedConnectionLeavesTheBoardAtOnce)
{
    // A loss is shown when three things meet: flag 0, a quiet opponent and a match still running.
    // Each row breaks at least one of them. The first has an opponent heard a second ago, the next
    // two have the flag set, and the last has a match that was already over.
    const struct {
        const char* what;
        int flag;        // a result was already reported, or the player is on its way out
        float silentFor; // seconds the opponent was not heard
        bool over;       // the match had ended
    } cases[] = {
        {"the server gone while the opponent is heard", 0, 1.0f, false},
        {"the player leaving the room", 1, 0.5f, false},
        {"leaving while the opponent is silent", 1, 11.0f, false},
        {"the room closed after the end", 0, 11.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app.results.clear();
        CKibPlayState* play = StartOnline();
        ASSERT_NE(play, nullptr);
        uint8_t request[KIB_CLOCK_PACKET_SIZE];
        CKibPacket::EncodeClock(KIB_PACKET_CLOCK_REQUEST, 2000, request);
        // This packet marks the moment the opponent was last heard, so silentFor is measured from
        // here and not from the start of the match.
        game.GameDataReceived(request, sizeof request);
        if (c.over) {
            play->GetSimulator()->GetBoard()->m_gameOver = 1;
            play->GetSimulator()->GetBoard()->m_result = KIB_RESULT_SIDE1;
        }
        StepFor(c.silentFor);
        // The row whose match is over may have reported its result by now, so the count is taken
        // just before the connection closes and must not grow after it.
        const size_t reported = app.results.size();
        game.OnGameDisconnected(c.flag);
        EXPECT_EQ(play->IsLinkLost(), 0);
        StepFor(1.0f);
        EXPECT_EQ(game.GetPlayScreen(), nullptr);
        EXPECT_EQ(app.results.size(), reported) << "no result of its own";
        ASSERT_NE(Top(), nullptr);
        EXPECT_EQ(Top()->GetType(), KIB_STATE_MAIN_MENU);
    }
}

// There are two limits. A peer that was heard and then fell silent is given up after
// KIB_PEER_GONE_MS; one that was not heard at all gets the longer kKibClockCatchUpLimitMs, because
// its device may still be loading.
TEST_F(OnlinePlay, AnOpponentNeverHeardIsGivenTheTimeALateStartTakes)
{
    CKibPlayState* play = StartOnline();
    ASSERT_NE(play, nullptr);
    // Past the bound for a peer that went silent the one still loading its match plays on.
    StepFor(float(KIB_PEER_GONE_MS) / 1000.0f + 1.0f);
    EXPECT_EQ(play->IsPeerQuiet(), 1);
    EXPECT_EQ(play->GetDisplayBoard()->m_gameOver, 0);
    // With the 4.2 s of StartOnline and the extra second above, the match has now run about 5.2 s
    // beyond the longer limit, so it must be over whichever of those moments the limit is counted
    // from.
    StepFor(float(kKibClockCatchUpLimitMs - KIB_PEER_GONE_MS) / 1000.0f);
    EXPECT_EQ(play->GetDisplayBoard()->m_gameOver, 1);
    EXPECT_EQ(CKibPlayState::ResultRow(play->GetDisplayBoard()->m_result, 1), 0);
}

TEST_F(OnlinePlay, AFloodOfOrdersBreaksThePeerAndEndsTheMatchAsAWin)
{
    Start();
    game.GameStart(0);
    CKibPlayState* play = game.GetPlayScreen();
    ASSERT_NE(play, nullptr);
    // The opponent (side 0 here) orders boosters dated in one millisecond, far more than
    // any player could; what is kept stays within the bound however many come.
    const CKibOrderPacket order{KIB_ORDER_SPEED_BOOSTER, 2, 0, 1000, 0, KIB_ORDER_SPEED_BOOSTER};
    uint8_t bytes[KIB_ORDER_PACKET_SIZE];
    CKibPacket::EncodeOrder(order, bytes);
    // No frame runs during the flood, so the limit has to act as each packet arrives. The peer
    // counts as broken right after the loop, while the match itself ends in the frames that
    // follow.
    for (int i = 0; i < 100000; i++) game.GameDataReceived(bytes, KIB_ORDER_PACKET_SIZE);
    EXPECT_EQ(game.GetPeerLink().IsPeerBroken(), 1);
    StepFrame();
    StepFrame();
    // A booster order makes two commands, as the table of order kinds above shows, so a bound of
    // KIB_PEER_ORDER_BURST orders allows twice as many commands.
    EXPECT_LE(play->GetSimulator()->GetCommandCount(), 2 * KIB_PEER_ORDER_BURST);
    EXPECT_EQ(play->GetDisplayBoard()->m_gameOver, 1);
    EXPECT_EQ(CKibPlayState::ResultRow(play->GetDisplayBoard()->m_result, 1), 0);
    // The next match hears its peer again.
    game.GameStart(0);
    // The broken mark belongs to one match. If it were carried over, the next opponent would not
    // be heard from the start.
    EXPECT_EQ(game.GetPeerLink().IsPeerBroken(), 0);
}

TEST_F(PlayFixture, AMatchAgainstTheComputerIgnoresPeersAndSendsNothing)
{
    CKibPlayState* play = StartSingle(1);
    ASSERT_NE(play, nullptr);
    // An order for the computer's side and a clock request from a stray peer.
    CKibOrderPacket order;
    order.kind = KIB_ORDER_LARGE_UNIT;
    order.lane = 0;
    order.side = 1;
    order.time = 6000;
    order.delay = 5000;
    // An argument that serves as a mark: the search at the end looks for -50, so the computer's
    // own orders on side 1 are not mistaken for this one.
    order.argument = -50;
    uint8_t bytes[KIB_ORDER_PACKET_SIZE];
    CKibPacket::EncodeOrder(order, bytes);
    game.GameDataReceived(bytes, KIB_ORDER_PACKET_SIZE);
    uint8_t clockRequest[KIB_CLOCK_PACKET_SIZE];
    CKibPacket::EncodeClock(KIB_PACKET_CLOCK_REQUEST, 1234, clockRequest);
    game.GameDataReceived(clockRequest, KIB_CLOCK_PACKET_SIZE);
    game.OpponentLeft(100);
    StepFor(8.0f);
    EXPECT_EQ(play->GetDisplayBoard()->m_gameOver, 0);
    // The packets are dropped, not put aside. Kept ones would be handed to the next play screen
    // that opens.
    EXPECT_EQ(game.GetPeerLink().GetKeptCount(), 0);
    const CKibMatchSimulator* sim = play->GetSimulator();
    for (int i = 0; i < sim->GetCommandCount(); i++) EXPECT_NE(sim->GetCommand(i)->m_argument, -50);
    // Stays empty although the computer ordered units and a clock request came in: neither orders,
    // nor the sync, nor an answer go out in a single-player match.
    EXPECT_TRUE(app.session->relayed.empty());
    // The 2 s sync moves the snapshot forward without a peer.
    EXPECT_GE(sim->m_localConfirmedTime, 4000u);
}

TEST_F(PlayFixture, ARoomThatDoesNotNameThisPlayerStartsNoMatch)
{
    Start();
    // The session's players do not include 999, so the game cannot tell which side this device
    // would play.
    app.session->ownId = 999;
    game.GameStart(0);
    EXPECT_EQ(game.GetPlayScreen(), nullptr);
    ASSERT_NE(Top(), nullptr);
    EXPECT_EQ(Top()->GetType(), KIB_STATE_MAIN_MENU);
}

TEST_F(PlayFixture, TheBoardDrawsItsLayersInOrder)
{
    CKibPlayState* play = StartSingle(0);
    ASSERT_NE(play, nullptr);
    CKibBoard* sim = play->GetSimulator()->GetBoard();
    // A unit of each side with a booster, one in a fight, and a pending booster at an end.
    for (int side = 0; side < 2; side++) {
        CKibUnit* u = sim->CreateUnit(KIB_UNIT_MEDIUM, side, 2, 0);
        u->m_objectId = 100 + side;
        u->m_booster = KIB_BOOSTER_SPEED;
        u->m_state = KIB_STATE_FIGHTING;
        sim->GetLane(2)->AddUnit(u);
    }
    sim->GetLane(0)->GetTower(0)->m_pendingBooster = KIB_ORDER_ATTACK_BOOSTER;
    // The display board is filled by hand from the simulator's board, since no frame runs after
    // the units were put in. Rendering it alone keeps the rest of the play screen out of the
    // recorded calls.
    play->GetDisplayBoard()->SyncFrom(*sim, play->m_matchTime + 3000, 1);
    app.gc.calls.clear();
    play->GetDisplayBoard()->Render();
    const char* order[] = {"laneindicators.png",
                           "Unit_health_battle.png",
                           "tower_shield.png",
                           "Unit_animations2.png",
                           "Unit_animations1.png",
                           "fight.png",
                           "base.png",
                           "uibar.png",
                           "boosters.png"};
    std::vector<const ITorvelGraphicsContext*> images;
    for (const char* name : order) {
        ASSERT_NE(app.Surface(name), nullptr) << name;
        images.push_back(app.Surface(name));
    }
    // The index of the furthest layer seen so far. A call showing a later layer's image moves it
    // on, and images outside the list are passed over.
    size_t next = 0;
    int flippedOther = 0;
    for (const RecordedCall& call : app.gc.calls) {
        // Each layer's image first appears after the one before it.
        for (size_t k = next; k < images.size(); k++) {
            if (call.image == images[k]) {
                EXPECT_GE(k, next) << order[k];
                next = k;
                break;
            }
        }
        // Looks back for a layer that returns too late. The one just before the current layer may
        // still alternate with it: when next is 5, a call for image 4 passes but one for image 3
        // fails. Images 2, 7 and 8 are exempt and may come again at other places.
        for (size_t k = 0; k < next; k++)
            EXPECT_FALSE(call.image == images[k] && k + 1 < next && k != 7 && k != 8 && k != 2)
                << order[k] << " drawn again after " << order[next];
        if (call.image == app.Surface("Unit_animations2.png") && (call.flags & TE_BLT_MIRROR_Y))
            ++flippedOther;
    }
    EXPECT_EQ(next, images.size() - 1) << "every layer drawn";
    // Each side has one unit, so exactly one mirrored draw is expected from the other side's
    // sheet.
    EXPECT_EQ(flippedOther, 1) << "the other side's unit upside down";
}

TEST_F(PlayFixture, EarlyOrdersWaitForThePlayScreenUnlessTheRoomIsLeft)
{
    Start();
    CKibOrderPacket order;
    order.kind = KIB_ORDER_SMALL_UNIT;
    order.lane = 2;
    order.side = 0;
    // 5100 with a delay of 5000 is an order made 100 ms into the match, sent by a device that
    // started earlier. The argument 7 is the mark by which the command is found again.
    order.time = 5100;
    order.delay = 5000;
    order.argument = 7;
    uint8_t bytes[KIB_ORDER_PACKET_SIZE];
    CKibPacket::EncodeOrder(order, bytes);
    enum { kStart, kLeaveRoom, kDisconnect } const ends[] = {kStart, kLeaveRoom, kDisconnect};
    for (auto end : ends) {
        game.DeleteAllStates();
        game.CreateState(KIB_STATE_MAIN_MENU);
        game.GameDataReceived(bytes, KIB_ORDER_PACKET_SIZE);
        // The menu is up and there is no play screen to take the order, so the link keeps it for
        // the match that is about to start.
        EXPECT_EQ(game.GetPeerLink().GetKeptCount(), 1);
        if (end == kLeaveRoom) game.LeaveRoom(0);
        if (end == kDisconnect) game.OnGameDisconnected(0);
        game.GameStart(0);
        CKibPlayState* play = game.GetPlayScreen();
        ASSERT_NE(play, nullptr);
        // Empty in all three cases: the order was either handed to the new play screen or
        // forgotten before it opened. The command list tells which.
        EXPECT_EQ(game.GetPeerLink().GetKeptCount(), 0);
        CKibMatchSimulator* sim = play->GetSimulator();
        // No frame has run since the start, so an order handed over may still be waiting and would
        // be overlooked without the merge.
        sim->MergeIncoming();
        int found = 0;
        for (int i = 0; i < sim->GetCommandCount(); i++)
            found += sim->GetCommand(i)->m_argument == 7 && sim->GetCommand(i)->m_type == 1;
        // The matches are counted, not just looked for, so an order delivered twice would fail as
        // well.
        EXPECT_EQ(found, end == kStart ? 1 : 0) << end;
        // What arrives after the match's screen is gone is forgotten with the room.
        game.RemoveStatesOfType(KIB_STATE_PLAY);
        game.GameDataReceived(bytes, KIB_ORDER_PACKET_SIZE);
        EXPECT_EQ(game.GetPeerLink().GetKeptCount(), 1);
        game.LeaveRoom(0);
        EXPECT_EQ(game.GetPeerLink().GetKeptCount(), 0);
    }
}

TEST_F(OnlinePlay, TheFillEntryShowsTheFillsLeftWithOneCellForTenOrMore)
{
    CKibPlayState* play = StartOnline();
    ASSERT_NE(play, nullptr);
    CTorvelSurface* counts = app.Surface("plasmafillcount.png");
    ASSERT_NE(counts, nullptr);
    // The sheet holds ten cells side by side, for 1 to 9 fills and for ten or more. The column is
    // the count less one, held at 9: 3 fills show column 2, and 12 show the same column as 10.
    const int cell = counts->GetWidth() / 10;
    const struct {
        int fills, column;
    } cases[] = {{1, 0}, {3, 2}, {10, 9}, {12, 9}};
    for (const auto& c : cases) {
        // The count is set directly on the play screen, so no owned items are needed. The selector
        // is built anew each time to pick it up.
        play->m_plasmaFillCount = c.fills;
        CKibUnitSelector s;
        s.Build(play->GetSimulator()->GetBoard(), KibVec(0, 0), 0, 1, 0);
        app.gc.calls.clear();
        s.Render();
        // Stays -1 if the count's image is not drawn at all, which matches no expected column.
        int shown = -1;
        for (const RecordedCall& call : app.gc.calls)
            if (call.image == counts) shown = call.source.left / std::max(cell, 1);
        EXPECT_EQ(shown, c.column) << c.fills;
    }
}
