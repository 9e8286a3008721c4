/*
 * Checks the peer link of a two-device match by feeding it raw packet bytes and looking at what
 * comes out on three sides: the bytes it sends, the match clock it moves and the commands and
 * confirmed times it leaves in a real simulator. A fake host stands between link and simulator;
 * tests set its clocks and its play screen by hand, so no network or real time is involved.
 * Packets go in through GameDataReceived, and the simulator's incoming commands are merged before
 * a test counts them. The side is chosen in GameStart from the room's player ids, so a test that
 * changes the own id has to start the game again.
 */
#include "engine/runtime/TorvelTypes.h"
#include "game/KibBoard.h"
#include "game/KibCommand.h"
#include "game/KibMatchSimulator.h"
#include "game/KibPacket.h"
#include "game/KibPeerHost.h"
#include "game/KibPeerLink.h"
#include "tests/game/KibTestContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Stands in for the device around the link. It answers from plain fields that tests set directly,
// and records sends and broken-peer reports so they can be counted afterwards.
class TestHost : public IKibPeerHost {
public:
    int GetOwnPlayerId() override { return own; }
    int GetPlayerCount() override { return int(players.size()); }
    int GetPlayerId(int index, int* id) override
    {
        if (index < 0 || index >= int(players.size())) return TE_ERR_ARGUMENT;
        *id = players[size_t(index)];
        return TE_OK;
    }
    void SendGameData(const uint8_t* bytes, size_t size) override
    {
        // Copies the bytes, so a test can compare them after the link's own buffer is gone.
        sent.emplace_back(bytes, bytes + size);
    }
    uint32_t GetTimeMs() override { return timer; }
    // A null simulator is how the link learns that no play screen exists. The simulator object
    // itself lives on, so a test can still check that nothing was queued in it meanwhile.
    CKibMatchSimulator* GetPlaySimulator() override { return playing ? &sim : nullptr; }
    uint32_t UpdatePlayClock() override { return matchTime; }
    void AdvancePlayClock(uint32_t t) override
    {
        // The lead has to grow before matchTime is overwritten, or the difference would be 0.
        // Moving from 5000 to 10000 adds 5000 to the lead, and GetPlayElapsedMs still gives the
        // 5000 ms that really passed.
        lead += t - matchTime;
        matchTime = t;
    }
    // Tests move matchTime as the real time passing; what the link moved is the lead.
    uint32_t GetPlayElapsedMs() override { return matchTime - lead; }
    void OnPeerBroken() override { broken++; }
    int IsDisplayOver() override { return displayOver; }

    // With players 100 and 200 this own id makes the device side 1. Tests that receive orders of
    // side 1 switch to 100 first, because an order naming the receiver's own side is refused.
    int own = 200;
    std::vector<int> players{100, 200};
    std::vector<std::vector<uint8_t>> sent;
    // Separate from matchTime: the link measures how long an answer took on this timer, while
    // packets carry match times.
    uint32_t timer = 0;
    uint32_t matchTime = 0;
    uint32_t lead = 0;
    int broken = 0;
    int displayOver = 0;
    bool playing = true;
    // Declared before the simulator that is given its address, so it is destroyed after it.
    CKibTestContext ctx;
    CKibMatchSimulator sim;
};

// Starts every test as side 1 with a play screen present and both clocks at 0.
struct Peer : ::testing::Test {
    void SetUp() override
    {
        host.sim.Init(&host.ctx);
        ASSERT_EQ(link.GameStart(), TE_OK);
    }
    int Receive(const std::vector<uint8_t>& bytes)
    {
        return link.GameDataReceived(bytes.data(), bytes.size());
    }
    std::vector<uint8_t> Order(const CKibOrderPacket& o)
    {
        // The fields are encoded without a check, which lets the tables below put invalid kinds,
        // lanes and sides into a packet of the right size.
        std::vector<uint8_t> bytes(KIB_ORDER_PACKET_SIZE);
        CKibPacket::EncodeOrder(o, bytes.data());
        return bytes;
    }

    // The link keeps a pointer to the host, so the host is declared first and outlives it.
    TestHost host;
    CKibPeerLink link{&host};
};

// A match on side 0, for tables that need a fresh one per case.
struct SideZero {
    SideZero()
    {
        // Must come before GameStart, which compares this id with the room's players to pick the
        // side.
        host.own = 100;
        host.sim.Init(&host.ctx);
        link.GameStart();
    }
    TestHost host;
    CKibPeerLink link{&host};
};

// An order of side 1's.
CKibOrderPacket PeerOrder(int kind, int lane, uint32_t time, uint32_t delay, int argument)
{
    // The time is when the order takes effect; the player ordered it at time minus delay. A unit
    // at 9000 with a delay of 5000 was ordered and paid at 4000.
    CKibOrderPacket o;
    o.kind = kind;
    o.lane = lane;
    o.side = 1;
    o.time = time;
    o.delay = delay;
    o.argument = argument;
    return o;
}

// A booster has no delay, so its time is also its order time, and its argument repeats its kind.
CKibOrderPacket SpeedBooster(uint32_t time) { return PeerOrder(4, 1, time, 0, 4); }

// For a unit the argument is the object id, negative for side 1's units.
CKibOrderPacket MediumUnit(uint32_t time) { return PeerOrder(2, 3, time, 5000, -5); }
} // namespace

TEST(KibPacket, OrderAndClockLayouts)
{
    uint8_t bytes[KIB_ORDER_PACKET_SIZE];
    CKibPacket::EncodeOrder(MediumUnit(0x01020304), bytes);
    // One byte each for packet type, kind, lane and side, then little-endian 32-bit fields. The
    // time 0x01020304 has four different bytes, so a swapped order would show. 5000 is 0x1388 and
    // gives 88 13 00 00; -5 in two's complement gives FB FF FF FF. The last four bytes are zero.
    const uint8_t expected[KIB_ORDER_PACKET_SIZE] = {
        0x10, 2, 3, 1, 4, 3, 2, 1, 0x88, 0x13, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 20),
              std::vector<uint8_t>(expected, expected + 20));
    CKibOrderPacket back;
    ASSERT_EQ(CKibPacket::DecodeOrder(bytes, sizeof bytes, &back), TE_OK);
    EXPECT_EQ(back.kind, 2);
    EXPECT_EQ(back.lane, 3);
    EXPECT_EQ(back.side, 1);
    EXPECT_EQ(back.time, 0x01020304u);
    EXPECT_EQ(back.delay, 5000u);
    EXPECT_EQ(back.argument, -5);
    // The size must match exactly: one byte less and one byte more are both refused.
    EXPECT_EQ(CKibPacket::DecodeOrder(bytes, 19, &back), TE_ERR_MALFORMED);
    EXPECT_EQ(CKibPacket::DecodeOrder(bytes, 21, &back), TE_ERR_MALFORMED);

    uint8_t clock[KIB_CLOCK_PACKET_SIZE];
    CKibPacket::EncodeClock(KIB_PACKET_CLOCK_REQUEST, 70000, clock);
    // 70000 is 0x00011170, so its low byte 0x70 comes first. The value needs a third byte, which a
    // 16-bit field would lose.
    const uint8_t request[8] = {0x20, 0, 0, 0, 0x70, 0x11, 0x01, 0};
    EXPECT_EQ(std::vector<uint8_t>(clock, clock + 8), std::vector<uint8_t>(request, request + 8));
    int kind = 0;
    uint32_t time = 0;
    ASSERT_EQ(CKibPacket::DecodeClock(clock, 8, &kind, &time), TE_OK);
    EXPECT_EQ(kind, KIB_PACKET_CLOCK_REQUEST);
    EXPECT_EQ(time, 70000u);
    clock[1] = 1; // bytes 1..3 belong to the kind
    EXPECT_EQ(CKibPacket::DecodeClock(clock, 8, &kind, &time), TE_ERR_MALFORMED);
    EXPECT_EQ(CKibPacket::DecodeClock(clock, 7, &kind, &time), TE_ERR_MALFORMED);
}

TEST(KibPeerLink, SidesComeFromTheRoomsPlayers)
{
    // The last five fields are what the link holds after GameStart. A refused start leaves side 0
    // with both player ids 0, and the first object id is then 2, as on side 0.
    struct Case {
        int own;
        std::vector<int> players;
        int status, side, ownId, opponentId, firstId;
    } cases[] = {
        {100, {100, 200}, TE_OK, 0, 100, 200, 2},
        {200, {100, 200}, TE_OK, 1, 200, 100, -2},
        {300, {100, 200}, TE_ERR_ARGUMENT, 0, 0, 0, 2}, // names neither: no match
        {100, {100}, TE_ERR_ARGUMENT, 0, 0, 0, 2},      // one player only
        {100, {}, TE_ERR_ARGUMENT, 0, 0, 0, 2},
        {100, {100, 100}, TE_ERR_ARGUMENT, 0, 0, 0, 2}, // both devices would pick one side
    };
    for (const Case& c : cases) {
        TestHost host;
        host.own = c.own;
        host.players = c.players;
        CKibPeerLink link(&host);
        EXPECT_EQ(link.GameStart(), c.status) << c.own;
        EXPECT_EQ(link.m_localSide, c.side) << c.own;
        EXPECT_EQ(link.m_otherSide, 1 - c.side) << c.own;
        EXPECT_EQ(link.m_ownPlayerId, c.ownId) << c.own;
        EXPECT_EQ(link.m_opponentPlayerId, c.opponentId) << c.own;
        EXPECT_EQ(link.NextObjectId(0), c.firstId) << c.own;
    }
}

TEST(KibPeerLink, ObjectIdsCountAwayFromZero)
{
    TestHost host;
    CKibPeerLink link(&host);
    link.ResetPlayers();
    link.ResetObjectIds();
    EXPECT_EQ(link.NextObjectId(0), 2);
    // Both kinds of unit draw on one counter: the ids run 2, -3, 4, so no two share a magnitude
    // even when their signs differ.
    EXPECT_EQ(link.NextObjectId(1), -3); // the computer's unit
    EXPECT_EQ(link.NextObjectId(0), 4);
    // From 0 the counter steps to 1 on side 0 and, further down, to -1 on side 1. The id 0 is not
    // handed out, which matters because a unit order with id 0 is refused.
    link.m_objectIdCounter = 0;
    EXPECT_EQ(link.NextObjectId(1), 1);
    link.m_localSide = 1;
    link.ResetObjectIds();
    EXPECT_EQ(link.NextObjectId(0), -2);
    EXPECT_EQ(link.NextObjectId(0), -3);
    link.m_objectIdCounter = 0;
    EXPECT_EQ(link.NextObjectId(0), -1);
}

TEST_F(Peer, AnOrderPacketQueuesThePaymentAndTheUnit)
{
    host.own = 100; // side 0: the packet comes from side 1
    // SetUp already started the game as side 1, so the changed id needs a second start to take
    // effect.
    link.GameStart();
    ASSERT_EQ(Receive(Order(MediumUnit(9000))), TE_OK);
    host.sim.MergeIncoming();
    // One packet becomes two commands: the payment at 9000 - 5000 = 4000 with the kind as its
    // argument, and the unit at 9000 with the object id.
    ASSERT_EQ(host.sim.GetCommandCount(), 2);
    const CKibCommand* pay = host.sim.GetCommand(0);
    const CKibCommand* unit = host.sim.GetCommand(1);
    EXPECT_EQ(pay->m_type, KIB_CMD_PAY_UNIT);
    EXPECT_EQ(pay->m_lane, 3);
    EXPECT_EQ(pay->m_side, 1);
    EXPECT_EQ(pay->m_time, 4000u);
    EXPECT_EQ(pay->m_argument, 2);
    EXPECT_EQ(unit->m_type, 2);
    EXPECT_EQ(unit->m_time, 9000u);
    EXPECT_EQ(unit->m_argument, -5);
    // The peer is confirmed up to its order time, not up to the unit's arrival at 9000: it may
    // still order something between the two.
    EXPECT_EQ(host.sim.m_peerConfirmedTime, 4000u);

    CKibOrderPacket booster;
    booster.kind = 6;
    booster.lane = 0;
    booster.side = 1;
    booster.time = 4500;
    booster.argument = 6;
    ASSERT_EQ(Receive(Order(booster)), TE_OK);
    host.sim.MergeIncoming();
    // The list is in time order, so the booster and its payment, both at 4500, land between the
    // unit's payment at 4000 and the unit at 9000. At the same time the booster comes before its
    // payment.
    ASSERT_EQ(host.sim.GetCommandCount(), 4);
    EXPECT_EQ(host.sim.GetCommand(1)->m_type, 6);
    EXPECT_EQ(host.sim.GetCommand(1)->m_time, 4500u);
    EXPECT_EQ(host.sim.GetCommand(2)->m_type, KIB_CMD_PAY_BOOSTER);
    EXPECT_EQ(host.sim.GetCommand(2)->m_argument, 6);
    EXPECT_EQ(host.sim.m_peerConfirmedTime, 4500u);
}

TEST_F(Peer, MalformedOrHostileOrdersAreDropped)
{
    host.own = 100;
    link.GameStart();
    // Lies below the order time 9000 - 5000 = 4000 that most unit rows share, so those fail for
    // the reason they name. The last row gives 7999 - 5000 = 2999, one millisecond behind it. In
    // "time before delay", 4999 - 5000 would wrap around to a huge unsigned time.
    host.sim.SetPeerConfirmedTime(3000);
    struct Case {
        const char* what;
        int kind, lane, side;
        uint32_t time, delay;
        int argument;
        size_t size;
    } cases[] = {
        {"short", 2, 3, 1, 9000, 5000, -5, 19},
        {"long", 2, 3, 1, 9000, 5000, -5, 21},
        {"lane 5", 2, 5, 1, 9000, 5000, -5, 20},
        {"lane -1", 2, -1, 1, 9000, 5000, -5, 20},
        {"own side", 2, 3, 0, 9000, 5000, 5, 20},
        {"side 2", 2, 3, 2, 9000, 5000, -5, 20},
        {"kind 0", 0, 3, 1, 9000, 0, 0, 20},
        {"kind 7", 7, 3, 1, 9000, 0, 7, 20},
        {"kind 12", 12, 3, 1, 9000, 0, 12, 20},
        {"kind -1", -1, 3, 1, 9000, 0, 0, 20},
        {"unit without delay", 2, 3, 1, 9000, 0, -5, 20},
        {"booster with delay", 4, 3, 1, 9000, 5000, 4, 20},
        {"time before delay", 2, 3, 1, 4999, 5000, -5, 20},
        {"id 0", 2, 3, 1, 9000, 5000, 0, 20},
        {"before the confirmed time", 2, 3, 1, 7999, 5000, -5, 20},
    };
    for (const Case& c : cases) {
        CKibOrderPacket o{c.kind, c.lane, c.side, c.time, c.delay, c.argument};
        std::vector<uint8_t> bytes = Order(o);
        // Cuts the last byte off for size 19, appends a zero for 21 and changes nothing for 20.
        bytes.resize(c.size, 0);
        EXPECT_EQ(Receive(bytes), TE_ERR_MALFORMED) << c.what;
    }
    host.sim.MergeIncoming();
    // A refused order must leave no trace: neither half of its command pair is queued and the
    // confirmed time does not move.
    EXPECT_EQ(host.sim.GetCommandCount(), 0);
    EXPECT_EQ(host.sim.m_peerConfirmedTime, 3000u);
    // An unknown first byte or an empty packet gives a different status from a known packet with
    // bad content.
    EXPECT_EQ(Receive({0x99, 1, 2}), TE_ERR_NOTHING);
    EXPECT_EQ(link.GameDataReceived(nullptr, 0), TE_ERR_NOTHING);
}

TEST_F(Peer, AClockRequestIsAnsweredUntilTheMatchEnds)
{
    host.matchTime = 5000;
    ASSERT_EQ(Receive({0x20, 0, 0, 0, 0xA0, 0x0F, 0, 0}), TE_OK); // peer at 4000
    ASSERT_EQ(host.sent.size(), 1u);
    // The answer carries this device's match time, 5000 or 0x1388, not the 4000 of the request.
    // Each side's confirmed time rises to its own clock.
    EXPECT_EQ(host.sent[0], (std::vector<uint8_t>{0x40, 0, 0, 0, 0x88, 0x13, 0, 0}));
    EXPECT_EQ(host.sim.m_peerConfirmedTime, 4000u);
    EXPECT_EQ(host.sim.m_localConfirmedTime, 5000u);
    // Once the result is displayed the request gets no answer, but it still raises both confirmed
    // times, so the simulator can go on.
    host.displayOver = 1;
    host.matchTime = 6000;
    ASSERT_EQ(Receive({0x20, 0, 0, 0, 0x88, 0x13, 0, 0}), TE_OK); // 5000
    EXPECT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sim.m_peerConfirmedTime, 5000u);
    EXPECT_EQ(host.sim.m_localConfirmedTime, 6000u);
}

TEST_F(Peer, TheMatchClockCatchesUpWithTimesThePeerReached)
{
    host.own = 100; // orders come from side 1
    link.GameStart();
    auto clock = [](int kind, uint32_t t) {
        std::vector<uint8_t> bytes(KIB_CLOCK_PACKET_SIZE);
        CKibPacket::EncodeClock(kind, t, bytes.data());
        return bytes;
    };
    // "own" is the clock before the packet and "after" the clock it must show then. The clock
    // moves forward only: a peer at 4000 leaves 5000 alone. For a unit, 14000 - 5000 = 9000 is the
    // time the peer has reached. A clock packet beyond the limit is still accepted, but does not
    // move the clock.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t own, after;
    } cases[] = {
        {"request ahead", clock(KIB_PACKET_CLOCK_REQUEST, 10000), 5000, 10000},
        {"answer ahead", clock(KIB_PACKET_CLOCK_ANSWER, 10000), 5000, 10000},
        {"unit ordered ahead: its order time counts", Order(MediumUnit(14000)), 5000, 9000},
        {"booster ahead", Order(SpeedBooster(7000)), 5000, 7000},
        {"request behind", clock(KIB_PACKET_CLOCK_REQUEST, 4000), 5000, 5000},
        {"request level", clock(KIB_PACKET_CLOCK_REQUEST, 5000), 5000, 5000},
        {"as far as the limit", clock(KIB_PACKET_CLOCK_REQUEST, 5000 + kKibClockCatchUpLimitMs),
         5000, 5000 + kKibClockCatchUpLimitMs},
        {"a damaged time beyond it", clock(KIB_PACKET_CLOCK_REQUEST, 0xFFFFFF00u), 5000, 5000},
    };
    for (const Case& c : cases) {
        // The catch-up limit covers the lead gathered over a whole match, so each case needs a
        // match without any lead.
        SideZero m;
        TestHost& h = m.host;
        CKibPeerLink& l = m.link;
        h.matchTime = c.own;
        ASSERT_EQ(l.GameDataReceived(c.bytes.data(), c.bytes.size()), TE_OK) << c.what;
        EXPECT_EQ(h.matchTime, c.after) << c.what;
        if (c.bytes[0] == KIB_PACKET_CLOCK_REQUEST) {
            // The answer and the confirmed time come from the clock as it now reads.
            ASSERT_EQ(h.sent.size(), 1u) << c.what;
            int kind = 0;
            uint32_t t = 0;
            ASSERT_EQ(CKibPacket::DecodeClock(h.sent[0].data(), h.sent[0].size(), &kind, &t),
                      TE_OK);
            EXPECT_EQ(t, c.after) << c.what;
            EXPECT_EQ(h.sim.m_localConfirmedTime, c.after) << c.what;
        }
    }
}

TEST_F(Peer, OneClockRequestIsOutstandingAtATime)
{
    host.matchTime = 2100;
    host.timer = 50;
    link.RequestClockSync();
    // The second call finds the first request unanswered and sends nothing.
    link.RequestClockSync();
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0], (std::vector<uint8_t>{0x20, 0, 0, 0, 0x34, 0x08, 0, 0}));
    EXPECT_EQ(host.sim.m_localConfirmedTime, 2100u);
    host.timer = 230;
    ASSERT_EQ(Receive({0x40, 0, 0, 0, 0xD0, 0x07, 0, 0}), TE_OK);
    EXPECT_EQ(host.sim.m_peerConfirmedTime, 2000u);
    // Measured on the host timer, from request to answer: 230 - 50 = 180. The match times in the
    // two packets play no part in it.
    EXPECT_EQ(link.GetClockOffset(), 180);
    EXPECT_EQ(link.m_requestPending, 0);
    link.RequestClockSync();
    EXPECT_EQ(host.sent.size(), 2u);
}

TEST_F(Peer, AnUnansweredRequestLapsesAfterAFewPeriods)
{
    host.matchTime = 2000;
    link.RequestClockSync();
    ASSERT_EQ(host.sent.size(), 1u);
    // The first call sent the request and the next KIB_CLOCK_REQUEST_LAPSE - 1 calls stay silent.
    // The call after this loop is the one that gives up waiting and sends again, so a lost answer
    // can't stop the syncing for good.
    for (int i = 1; i < KIB_CLOCK_REQUEST_LAPSE; i++) {
        host.matchTime += 2000;
        link.RequestClockSync();
    }
    EXPECT_EQ(host.sent.size(), 1u); // still waiting
    host.matchTime += 2000;
    link.RequestClockSync();
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(host.sim.m_localConfirmedTime, host.matchTime);
    // The new request waits its full periods again, and an answer ends any wait.
    link.RequestClockSync();
    EXPECT_EQ(host.sent.size(), 2u);
    ASSERT_EQ(Receive({0x40, 0, 0, 0, 1, 0, 0, 0}), TE_OK);
    link.RequestClockSync();
    EXPECT_EQ(host.sent.size(), 3u);
}

TEST_F(Peer, WithoutAPlayScreenOrdersAndRequestsWaitForIt)
{
    host.own = 100;
    link.GameStart();
    host.playing = false;
    EXPECT_EQ(Receive(Order(MediumUnit(9000))), TE_OK);
    EXPECT_EQ(Receive({0x20, 0, 0, 0, 0x70, 0x17, 0, 0}), TE_OK); // peer at 6000
    std::vector<uint8_t> shortOrder = Order(MediumUnit(9500));
    shortOrder.pop_back();
    EXPECT_EQ(Receive(shortOrder), TE_ERR_MALFORMED);
    EXPECT_EQ(Receive({0x20, 0, 0, 0, 1, 0, 0}), TE_ERR_MALFORMED);
    EXPECT_EQ(Receive({0x99, 1, 2}), TE_ERR_NOTHING);
    // Only the order and the request are kept. Malformed and unknown packets are turned away on
    // arrival, with the same statuses as during play.
    EXPECT_EQ(link.GetKeptCount(), 2);
    EXPECT_TRUE(host.sent.empty());
    link.RequestClockSync();
    EXPECT_TRUE(host.sent.empty());
    // The request counts as pending although nothing could be sent.
    EXPECT_EQ(link.m_requestPending, 1);
    // An answer is handled at once and not kept, which is why the delivery below still hands over
    // two packets.
    EXPECT_EQ(Receive({0x40, 0, 0, 0, 1, 0, 0, 0}), TE_OK); // still ends the wait
    EXPECT_EQ(link.m_requestPending, 0);
    host.sim.MergeIncoming();
    EXPECT_EQ(host.sim.GetCommandCount(), 0);

    // The play screen comes: the kept packets run in arrival order, on its clock.
    host.playing = true;
    host.matchTime = 0;
    // Arrival order matters: the order is dated 4000 and the request 6000. Handled the other way
    // round, the request would confirm 6000 and the order would be refused as too old.
    EXPECT_EQ(link.DeliverKeptPackets(), 2);
    EXPECT_EQ(link.GetKeptCount(), 0);
    host.sim.MergeIncoming();
    ASSERT_EQ(host.sim.GetCommandCount(), 2);
    EXPECT_EQ(host.sim.GetCommand(0)->m_time, 4000u);
    EXPECT_EQ(host.sim.GetCommand(1)->m_argument, -5);
    EXPECT_EQ(host.sim.m_peerConfirmedTime, 6000u);
    ASSERT_EQ(host.sent.size(), 1u);
    // The clock started at 0 but was pulled to 4000 by the order and to 6000 by the request before
    // the answer was written, so it carries 6000, or 0x1770.
    EXPECT_EQ(host.sent[0], (std::vector<uint8_t>{0x40, 0, 0, 0, 0x70, 0x17, 0, 0}));
    EXPECT_EQ(host.matchTime, 6000u);
    EXPECT_EQ(link.DeliverKeptPackets(), 0);
}

TEST_F(Peer, KeptPacketsGoFirstWhicheverCallComesFirst)
{
    struct Case {
        const char* what;
        int receive; // 1: the next packet hands them over, 0: the next clock request
    } cases[] = {{"next packet", 1}, {"next request", 0}};
    for (const Case& c : cases) {
        SideZero m;
        TestHost& h = m.host;
        CKibPeerLink& l = m.link;
        h.playing = false;
        const std::vector<uint8_t> first = Order(MediumUnit(9000));
        ASSERT_EQ(l.GameDataReceived(first.data(), first.size()), TE_OK);
        h.playing = true;
        if (c.receive) {
            // A later order dated before the kept one would be refused had it gone first.
            CKibOrderPacket o = MediumUnit(9100);
            o.argument = -6;
            const std::vector<uint8_t> later = Order(o);
            EXPECT_EQ(l.GameDataReceived(later.data(), later.size()), TE_OK) << c.what;
        } else {
            l.RequestClockSync();
        }
        EXPECT_EQ(l.GetKeptCount(), 0) << c.what;
        h.sim.MergeIncoming();
        // Each unit order queues two commands. With the later packet both orders count, giving 4
        // commands and a confirmed time of 9100 - 5000 = 4100; a clock request delivers the kept
        // order alone.
        EXPECT_EQ(h.sim.GetCommandCount(), c.receive ? 4 : 2) << c.what;
        EXPECT_EQ(h.sim.m_peerConfirmedTime, c.receive ? 4100u : 4000u) << c.what;
    }
}

TEST_F(Peer, KeptPacketsAreBoundedAndCanBeDropped)
{
    host.own = 100;
    link.GameStart();
    host.playing = false;
    const std::vector<uint8_t> request = {0x20, 0, 0, 0, 0x10, 0, 0, 0};
    for (int i = 0; i < KIB_KEPT_PACKET_LIMIT; i++) ASSERT_EQ(Receive(request), TE_OK) << i;
    // The first packet over the limit is refused for lack of room and reports the peer broken;
    // after that even a valid order is ignored. Those already kept stay until they are dropped.
    EXPECT_EQ(Receive(request), TE_ERR_MEMORY);
    // The peer that sent more is broken: nothing more of it is kept.
    EXPECT_EQ(host.broken, 1);
    EXPECT_EQ(Receive(Order(MediumUnit(9000))), TE_ERR_NOTHING);
    EXPECT_EQ(link.GetKeptCount(), KIB_KEPT_PACKET_LIMIT);
    link.DropKeptPackets();
    EXPECT_EQ(link.GetKeptCount(), 0);
    // Dropping the kept packets also clears the broken mark, so the link listens again.
    EXPECT_EQ(link.IsPeerBroken(), 0);
    host.playing = true;
    EXPECT_EQ(link.DeliverKeptPackets(), 0);
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(Peer, ThePeerCannotFastForwardTheMatchClock)
{
    host.own = 100;
    link.GameStart();
    auto answer = [](uint32_t t) {
        std::vector<uint8_t> bytes(KIB_CLOCK_PACKET_SIZE);
        CKibPacket::EncodeClock(KIB_PACKET_CLOCK_ANSWER, t, bytes.data());
        return bytes;
    };
    struct Case {
        const char* what;
        uint32_t jump; // each answer this far ahead of the clock as it reads
        uint32_t realStep;
    } cases[] = {
        {"ten answers each 119 s ahead", 119000, 200},
        {"answers just inside the limit, again and again", kKibClockCatchUpLimitMs - 1, 200},
        {"small steps ahead, faster than real time", 2000, 100},
    };
    for (const Case& c : cases) {
        SideZero m;
        m.host.matchTime = 8000;
        for (int i = 0; i < 10; i++) {
            // Each answer is dated from the clock as it stands, so it pushes again however far
            // earlier ones moved it. No request is pending, yet the link accepts these answers.
            // Followed without a limit, ten jumps of 119000 would gain 1190000 ms in 2000 ms of
            // real time.
            const std::vector<uint8_t> a = answer(m.host.matchTime + c.jump);
            ASSERT_EQ(m.link.GameDataReceived(a.data(), a.size()), TE_OK) << c.what;
            m.host.matchTime += c.realStep; // real time passes
            // Taking off the lead leaves the starting 8000 plus the real steps so far, so the
            // check below bounds the whole lead, not a single jump.
            const uint32_t real = m.host.matchTime - m.host.lead;
            EXPECT_LE(m.host.matchTime, real + kKibClockCatchUpLimitMs) << c.what << " " << i;
        }
    }
    // A late play screen still catches up at once with a peer 15 s ahead.
    SideZero late;
    late.host.matchTime = 100;
    const std::vector<uint8_t> a = answer(15100);
    ASSERT_EQ(late.link.GameDataReceived(a.data(), a.size()), TE_OK);
    EXPECT_EQ(late.host.matchTime, 15100u);
}

TEST_F(Peer, FutureOrdersAndFloodsAreRefusedAndBreakThePeer)
{
    // Boosters have no delay, so firstTime is compared directly with the clock at 5000 plus the
    // limit. At one millisecond less than window / burst apart, a full burst and the next order
    // still fit in one window, so that order is refused. At one millisecond more they span longer
    // than the window, and the stream goes on.
    struct Case {
        const char* what;
        uint32_t firstTime, spacing; // order times of a stream of boosters
        int orders;
        int accepted; // how many go through before the refusal, -1 for all
        int status;   // of the refused one
    } cases[] = {
        {"dated beyond what the peer can reach", 5000 + kKibClockCatchUpLimitMs + 1, 0, 1, 0,
         TE_ERR_MALFORMED},
        {"dated at the limit", 5000 + kKibClockCatchUpLimitMs, 0, 1, -1, TE_OK},
        {"a flood in one millisecond", 6000, 0, 1000, KIB_PEER_ORDER_BURST, TE_ERR_MEMORY},
        {"a burst a little too dense", 6000, KIB_PEER_ORDER_WINDOW_MS / KIB_PEER_ORDER_BURST - 1,
         100, KIB_PEER_ORDER_BURST, TE_ERR_MEMORY},
        {"a steady rate within the bound", 6000,
         KIB_PEER_ORDER_WINDOW_MS / KIB_PEER_ORDER_BURST + 1, 200, -1, TE_OK},
    };
    for (const Case& c : cases) {
        SideZero m;
        m.host.matchTime = 5000;
        int status = TE_OK, accepted = 0;
        // Stops at the first refusal, so status keeps the reason for it and accepted the number of
        // orders before it.
        for (int i = 0; i < c.orders && status == TE_OK; i++) {
            CKibOrderPacket o = SpeedBooster(c.firstTime + uint32_t(i) * c.spacing);
            std::vector<uint8_t> bytes(KIB_ORDER_PACKET_SIZE);
            CKibPacket::EncodeOrder(o, bytes.data());
            status = m.link.GameDataReceived(bytes.data(), bytes.size());
            accepted += status == TE_OK;
        }
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(accepted, c.accepted < 0 ? c.orders : c.accepted) << c.what;
        EXPECT_EQ(m.host.broken, c.status == TE_OK ? 0 : 1) << c.what;
        m.host.sim.MergeIncoming();
        // Each accepted booster gives its own command and a payment; the refused one adds neither.
        EXPECT_EQ(m.host.sim.GetCommandCount(), 2 * accepted) << c.what;
        if (c.status == TE_OK) continue;
        // Broken for the rest of the match: later packets, even good ones, change nothing.
        const std::vector<uint8_t> good = Order(SpeedBooster(m.host.matchTime + 5000));
        EXPECT_EQ(m.link.GameDataReceived(good.data(), good.size()), TE_ERR_NOTHING) << c.what;
        // The host is told once per break, not again for each ignored packet.
        EXPECT_EQ(m.host.broken, 1) << c.what;
        m.link.GameStart(); // the next match hears the peer again
        EXPECT_EQ(m.link.GameDataReceived(good.data(), good.size()), TE_OK) << c.what;
    }
}
