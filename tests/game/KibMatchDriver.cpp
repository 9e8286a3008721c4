/*
 * Plays whole matches from a seed and returns their final boards as text. A local match runs frame
 * by frame with two random players and records their accepted orders as a script. The script can
 * then be replayed in one go, in fixed steps or in late batches. A relay match instead runs two
 * devices with their own simulators and peer links, which exchange delayed packets under one
 * shared clock. Simulated time and seeded random numbers drive it all, so a seed always repeats
 * its match.
 */
#include "tests/game/KibMatchDriver.h"

#include "engine/runtime/TorvelTypes.h"
#include "game/KibBoard.h"
#include "game/KibLane.h"
#include "game/KibMatchSimulator.h"
#include "game/KibPeerHost.h"
#include "game/KibPeerLink.h"
#include "game/KibStepObserver.h"
#include "game/KibTower.h"
#include "tests/game/KibBoardDump.h"
#include "tests/game/KibTestContext.h"

#include <cstdio>
#include <deque>
#include <map>
#include <memory>

// The state moves on by a fixed amount per call and wraps in 64 bits, so a seed gives the same
// sequence on every platform. The result is taken from bits 16 to 47 of the mixed value.
uint32_t CKibTestRandom::Next()
{
    // splitmix64
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((z ^ (z >> 31)) >> 16);
}

// Asked once per frame; true means that kind and lane hold an order to place. On false the lane
// may still have been overwritten, so callers must ignore both.
bool CKibDriverPlayer::Decide(const CKibBoard& board, uint32_t now, int* kind, int* lane)
{
    if (now < m_nextDecision) return false;
    // Set before anything is tried, so a decision that finds nothing to order also waits 0.3 to 2
    // seconds.
    m_nextDecision = now + uint32_t(m_random.Range(300, 2000));
    const int energy = board.m_energy[m_side];
    const int plasma = board.m_plasma[m_side];
    // Starting at a random lane keeps low lanes from being preferred. With three lanes and a start
    // of 2, the lanes are tried as 2, 0, 1.
    const int start = m_random.Range(0, KIB_LANES - 1);
    for (int k = 0; k < KIB_LANES; k++) {
        const int l = (start + k) % KIB_LANES;
        const CKibLane* ln = board.GetLane(l);
        const CKibTower* end = ln->GetTower(m_side);
        // The play screen opens no selector on a busy lane end.
        if (end->m_buildTimer > 0 || ln->TestPoint(end->m_position, end->m_radius)) continue;
        // 0 to 5 asks for a plasma fill, anything else below 35 for a booster, and the rest for a
        // unit. A choice that is not possible falls through to the next: a 3 too soon after the
        // last fill may still become a booster or a unit.
        const int roll = m_random.Range(0, 99);
        *lane = l;
        if (roll < 6 && plasma < 300 && now - m_lastFill >= 15000) {
            m_lastFill = now;
            *kind = KIB_CMD_PLASMA_FILL;
            return true;
        }
        if (roll < 35 && !end->m_pendingBooster) {
            const int booster = m_random.Range(4, 6);
            if (plasma >= CKibBoard::OrderCost(booster)) {
                *kind = booster;
                return true;
            }
        }
        // Steps down from the drawn type until one can be paid for, with type 1 as the last
        // resort.
        int type = m_random.Range(1, 3);
        while (type > 1 && energy < CKibBoard::OrderCost(type)) type--;
        // The cost does not depend on the lane, so trying further lanes would not help.
        if (energy < CKibBoard::OrderCost(type)) return false;
        *kind = type;
        return true;
    }
    return false;
}

// Builds one order in both its forms: the commands for the own simulator and the packet that tells
// the peer. Both are made from the same values, so the two simulators can arrive at the same
// board. The object id matters for units only.
KibScriptOrder KibMakeOrder(int kind, int side, int lane, uint32_t now, int objectId)
{
    KibScriptOrder o;
    o.orderTime = now;
    auto set = [&](int i, int type, uint32_t time, int argument) {
        o.commands[i].m_type = type;
        o.commands[i].m_side = uint8_t(side);
        o.commands[i].m_lane = uint8_t(lane);
        o.commands[i].m_time = time;
        o.commands[i].m_argument = argument;
    };
    o.packet.kind = kind;
    o.packet.lane = lane;
    o.packet.side = side;
    if (kind >= 1 && kind <= 3) {
        // A unit is paid for at once and comes five seconds later. Ordered at 12000, it has
        // commands at 12000 and 17000, and the packet's time 17000 less its delay 5000 leads back
        // to the payment.
        o.count = 2;
        set(0, KIB_CMD_PAY_UNIT, now, kind);
        set(1, kind, now + 5000, objectId);
        o.packet.time = now + 5000;
        o.packet.delay = 5000;
        o.packet.argument = objectId;
    } else if (kind >= 4 && kind <= 6) {
        // Booster and payment share one time, and the booster is queued first.
        o.count = 2;
        set(0, kind, now, 0);
        set(1, KIB_CMD_PAY_BOOSTER, now, kind);
        o.packet.time = now;
        o.packet.argument = kind;
    } else {
        o.count = 1;
        set(0, KIB_CMD_PLASMA_FILL, now, KIB_CMD_PLASMA_FILL);
        o.packet.time = now;
        o.packet.argument = kind;
    }
    return o;
}

// Queues the commands in their stored order. The result is that of the last one: the unit itself,
// a booster's payment or the fill.
bool KibQueueOrder(CKibMatchSimulator& sim, const KibScriptOrder& order)
{
    bool queued = false;
    for (int i = 0; i < order.count; i++) {
        const CKibCommand& c = order.commands[i];
        queued = sim.QueueCommand(c.m_type, c.m_side, c.m_lane, c.m_time, c.m_argument) != nullptr;
    }
    return queued;
}

namespace {
// The single-player game's numbering: one counter, the computer's ids negated.
int NextLocalId(int* counter, int side)
{
    // Both sides draw from one counter, and the sign keeps them apart. Starting from 1, a first
    // unit of side 0 gets 2 and a following one of side 1 gets -3.
    ++*counter;
    return side == 0 ? *counter : -*counter;
}

// Sets up a simulator at time 0 with no orders yet. It works with the caller's context, which
// therefore has to be declared first and outlive it.
std::unique_ptr<CKibMatchSimulator> ReplaySimulator(CKibTestContext& ctx, bool mirrored,
                                                    IKibStepObserver* observer)
{
    auto sim = std::make_unique<CKibMatchSimulator>();
    sim->Init(&ctx);
    sim->SetClock(0);
    // Mirrored before any order is queued, so the whole match runs on the mirrored board.
    if (mirrored) sim->GetBoard()->MirrorForSecondSide();
    sim->SetStepObserver(observer);
    return sim;
}

// Declares that both sides will send nothing more from before t. Orders from before t must
// therefore be queued already, as the simulator treats boards within the confirmed time as final.
void Confirm(CKibMatchSimulator& sim, uint32_t t)
{
    sim.SetLocalConfirmedTime(t);
    sim.SetPeerConfirmedTime(t);
}
} // namespace

KibLocalMatch KibRunLocalMatch(uint64_t seed, const KibDriverOptions& options)
{
    KibLocalMatch match;
    CKibTestContext ctx;
    ctx.m_playScreen = 1;
    ctx.m_singlePlayer = 1;
    CKibMatchSimulator sim;
    sim.Init(&ctx);
    sim.SetStepObserver(options.observer);
    // Odd and even seeds keep the players apart: match 3 uses 7 and 8, match 4 uses 9 and 10.
    CKibDriverPlayer players[2] = {CKibDriverPlayer(seed * 2 + 1, 0),
                                   CKibDriverPlayer(seed * 2 + 2, 1)};
    int counter = 1;
    uint32_t sync = 0, overAt = 0, t = 0;
    for (; t < options.capMs; t += uint32_t(options.frameMs)) {
        ctx.m_clock = t;
        // Advanced before the players decide, so they choose from the board at the time their
        // order will carry.
        sim.Advance(t);
        const CKibBoard& board = *sim.GetBoard();
        if (board.m_gameOver) {
            if (!overAt) overAt = t;
            // Runs on for a second after the end, so the script also covers steps on a finished
            // board.
            if (t >= overAt + 1000) break;
        } else {
            for (CKibDriverPlayer& p : players) {
                int kind = 0, lane = 0;
                if (!p.Decide(board, t, &kind, &lane)) continue;
                const int id = kind <= 3 ? NextLocalId(&counter, p.m_side) : 0;
                const KibScriptOrder order = KibMakeOrder(kind, p.m_side, lane, t, id);
                // Only an order the simulator accepted enters the script, so a replay queues just
                // what this match used.
                if (KibQueueOrder(sim, order)) {
                    match.script.orders.push_back(order);
                    sim.SetLocalConfirmedTime(t);
                }
            }
        }
        // Confirms the local time now and then even when nobody orders; otherwise it would stand
        // still through a quiet stretch.
        sync += uint32_t(options.frameMs);
        if (sync > 2000) {
            sim.SetLocalConfirmedTime(t);
            sync = 0;
        }
    }
    // A little beyond the last frame. The time is confirmed before the last advance, and replays
    // up to this time are compared with the board found here.
    match.endTime = t + 200;
    ctx.m_clock = match.endTime;
    sim.SetLocalConfirmedTime(match.endTime);
    sim.Advance(match.endTime);
    match.script.endTime = match.endTime;
    match.board = KibDumpBoard(*sim.GetBoard());
    match.result = sim.GetBoard()->m_result;
    return match;
}

// Queues the whole script before the first step. A stepMs of 0 gives one single advance, otherwise
// the match runs in advances of that length.
std::string KibReplayAllAtOnce(const KibMatchScript& script, uint32_t endTime, uint32_t stepMs,
                               bool mirrored, IKibStepObserver* observer)
{
    CKibTestContext ctx;
    auto sim = ReplaySimulator(ctx, mirrored, observer);
    for (const KibScriptOrder& o : script.orders) KibQueueOrder(*sim, o);
    if (stepMs) {
        // Stops short of the end, which the last advance below covers: an end of 1000 in steps of
        // 370 gives 370, 740 and 1000.
        for (uint32_t t = stepMs; t < endTime; t += stepMs) {
            Confirm(*sim, t);
            sim->Advance(t);
        }
    }
    Confirm(*sim, endTime);
    sim->Advance(endTime);
    return KibDumpBoard(*sim->GetBoard(), mirrored);
}

// Replays the script as a slow connection would deliver it: the simulator often runs past an
// order's time before the order arrives, and has to work it in afterwards. The seed fixes batches,
// lags and confirmed times.
std::string KibReplayBatched(const KibMatchScript& script, uint32_t endTime, uint64_t seed,
                             IKibStepObserver* observer)
{
    CKibTestContext ctx;
    auto sim = ReplaySimulator(ctx, false, observer);
    CKibTestRandom random(seed);
    size_t next = 0;
    const size_t n = script.orders.size();
    uint32_t t = 0;
    while (t < endTime) {
        t += uint32_t(random.Range(50, 700));
        if (t > endTime) t = endTime;
        // Everything ordered up to a random moment in the last few seconds arrives now.
        const uint32_t lag = uint32_t(random.Range(0, 3000));
        // The times are unsigned, so a lag longer than the match so far gives 0 and does not wrap.
        const uint32_t upTo = t > lag ? t - lag : 0;
        while (next < n && script.orders[next].orderTime <= upTo)
            KibQueueOrder(*sim, script.orders[next++]);
        // No time beyond the next undelivered order may be confirmed, or its arrival would change
        // a board already taken as final. With t at 5000 and that order at 4200, at most 4200 is
        // confirmed, and the slack below moves it further back.
        uint32_t confirmed =
            next < n && script.orders[next].orderTime < t ? script.orders[next].orderTime : t;
        const uint32_t slack = uint32_t(random.Range(0, 500));
        confirmed = confirmed > slack ? confirmed - slack : 0;
        Confirm(*sim, confirmed);
        // Goes up to t although orders from before t may still be missing; this is the running
        // ahead that the test is about.
        sim->Advance(t);
    }
    while (next < n) KibQueueOrder(*sim, script.orders[next++]);
    Confirm(*sim, endTime);
    sim->Advance(endTime);
    return KibDumpBoard(*sim->GetBoard());
}

namespace {
// How often each device asks for a clock sync, as the play screen does.
constexpr uint32_t kKibRelaySyncMs = 2000;

struct Packet {
    uint32_t arrival;
    std::vector<uint8_t> bytes;
};

// One player's device: game context, peer host and step observer for its own simulator in one
// object. Start must come before the first Frame, and the relay loop sets m_now before either.
// What the device sends waits in its outbox until Deliver hands it to the other one.
class Device : public IKibGameContext, public IKibPeerHost, public IKibStepObserver {
public:
    Device(uint64_t seed, int ownId, int minDelay, int maxDelay)
        : m_player(seed, 0), m_random(seed ^ 0x5A5A5A5Aull), m_ownId(ownId), m_minDelay(minDelay),
          m_maxDelay(maxDelay)
    {
        m_sim.SetStepObserver(this);
    }

    // The match begin: the sides, then the play screen with its simulator and clock.
    void Start(uint32_t globalNow)
    {
        m_started = true;
        m_startTime = m_realStart = globalNow;
        m_clock = 0;
        // Comes first, because the mirroring and the player's side below depend on the local side.
        m_link.GameStart();
        m_sim.Init(this);
        if (m_link.m_localSide == 1) {
            m_sim.GetBoard()->MirrorForSecondSide();
            // The snapshot's lane ends are never read; mirrored like the board it copies.
            m_sim.GetSnapshotBoard()->MirrorForSecondSide();
        }
        m_player.m_side = m_link.m_localSide;
        // What the play screen's attach does once its simulator exists.
        m_link.DeliverKeptPackets();
    }

    CKibCamera* GetCamera() override { return &m_camera; }
    int GetScreenWidth() override { return 800; }
    int GetScreenHeight() override { return 480; }
    uint32_t GetTimeMs() override { return m_now; }
    int HasPlayScreen() override { return m_started; }
    uint32_t UpdatePlayClock() override { return m_clock; }
    void AdvancePlayClock(uint32_t t) override
    {
        m_clock = t;
        // Moves the origin so that the next frame goes on from t. With m_now at 8000 and t at 9500
        // the origin wraps to -1500, and a frame at 8050 gives 8050 + 1500 = 9550.
        m_startTime = m_now - t; // 32-bit, like the play screen's clock origin
    }
    uint32_t GetPlayElapsedMs() override { return m_now - m_realStart; }
    void OnPeerBroken() override { m_broken++; }
    int IsSinglePlayer() override { return 0; }

    int GetOwnPlayerId() override { return m_ownId; }
    int GetPlayerCount() override { return 2; }
    // Both devices list the ids in the same order, so they can agree on who is which side.
    int GetPlayerId(int index, int* id) override
    {
        if (index < 0 || index > 1) return TE_ERR_ARGUMENT;
        *id = index == 0 ? 100 : 200;
        return TE_OK;
    }
    void SendGameData(const uint8_t* bytes, size_t size) override
    {
        uint32_t arrival = m_now + uint32_t(m_random.Range(m_minDelay, m_maxDelay));
        // A later packet never overtakes: one drawn for 4700 behind one due at 5000 arrives at
        // 5000 as well. Deliver relies on these rising times.
        if (!m_outbox.empty() && arrival < m_outbox.back().arrival)
            arrival = m_outbox.back().arrival; // the game connection keeps the order
        m_outbox.push_back(Packet{arrival, std::vector<uint8_t>(bytes, bytes + size)});
    }
    CKibMatchSimulator* GetPlaySimulator() override { return m_started ? &m_sim : nullptr; }
    int IsDisplayOver() override { return m_sim.GetBoard() ? m_sim.GetBoard()->m_gameOver : 0; }

    void Receive(const Packet& p)
    {
        // Counts packets that come before the play screen exists, other than clock answers. The
        // first byte is read unchecked, so a packet must not be empty.
        if (!m_started && p.bytes[0] != KIB_PACKET_CLOCK_ANSWER) m_kept++;
        const int status = m_link.GameDataReceived(p.bytes.data(), p.bytes.size());
        if (status != TE_OK && status != TE_ERR_NOTHING) m_dropped++;
    }

    void Frame(uint32_t globalNow, int frameMs, int* orders)
    {
        m_clock = globalNow - m_startTime;
        if (m_sim.Advance(m_clock)) {
            m_advances++;
            m_steadyAdvances += globalNow >= m_lagFrom;
            const CKibBoard& b = *m_sim.GetBoard();
            // The distance from the last snapshot to now is what each advance has to simulate
            // again; without a valid snapshot that is everything from 0.
            const uint32_t from = m_sim.m_snapshotValid ? m_sim.m_snapshotTime : 0;
            if (globalNow >= m_lagFrom && !b.m_gameOver && m_clock > from &&
                m_clock - from > m_maxLag)
                m_maxLag = m_clock - from;
        }
        const CKibBoard& board = *m_sim.GetBoard();
        int kind = 0, lane = 0;
        if (!board.m_gameOver && m_player.Decide(board, m_clock, &kind, &lane)) {
            const int id = kind <= 3 ? m_link.NextObjectId(0) : 0;
            const KibScriptOrder order = KibMakeOrder(kind, m_link.m_localSide, lane, m_clock, id);
            // Only an accepted order is sent, so the peer never simulates one that is missing
            // here.
            if (KibQueueOrder(m_sim, order)) {
                m_link.SendOrder(order.packet);
                m_sim.SetLocalConfirmedTime(m_clock);
                ++*orders;
            }
        }
        m_sync += uint32_t(frameMs);
        if (m_sync > kKibRelaySyncMs) {
            if (!board.m_gameOver) m_link.RequestClockSync();
            m_sync = 0;
        }
    }

    // A step run while a snapshot is pending lies within the time both devices have
    // confirmed: its board is final, and the two devices must agree on every one.
    void OnStep(const CKibBoard& board, uint32_t begin, int length, int first) override
    {
        if (m_observer) m_observer->OnStep(board, begin, length, first);
        m_steps++;
        m_steadySteps += m_now >= m_lagFrom;
        const uint32_t end = begin + uint32_t(length);
        // Only whole 100 ms steps count, as shorter ones end wherever a frame or an order happens
        // to cut them. The first board for an end time is kept.
        if (!m_sim.m_snapshotPending || length != 100 || m_confirmed.count(end)) return;
        // Side 1 has a mirrored board, so its hash is taken reflected to be comparable with that
        // of side 0.
        m_confirmed[end] = KibHashBoard(board, m_link.m_localSide == 1);
    }

    CKibCamera m_camera;
    CKibMatchSimulator m_sim;
    IKibStepObserver* m_observer = nullptr;
    std::map<uint32_t, uint64_t> m_confirmed; // board hash by confirmed step end
    CKibPeerLink m_link{this};
    CKibDriverPlayer m_player;
    CKibTestRandom m_random;
    int m_ownId;
    int m_minDelay, m_maxDelay;
    std::deque<Packet> m_outbox;
    uint32_t m_now = 0;   // the relay's time, also the device's timer
    uint32_t m_clock = 0; // the play screen's match clock
    uint32_t m_startTime = 0;
    uint32_t m_realStart = 0; // m_now when the play screen came
    int m_broken = 0;
    uint32_t m_sync = 0;
    bool m_started = false;
    uint32_t m_lagFrom = 0; // when both play screens have heard from each other
    int m_dropped = 0;
    int m_kept = 0;
    uint32_t m_maxLag = 0;
    long m_advances = 0, m_steps = 0;
    long m_steadyAdvances = 0, m_steadySteps = 0; // from m_lagFrom on
};

// Hands over what has arrived, oldest first. It can stop at the first packet still under way
// because arrival times in an outbox never go down. With all set, the times are ignored.
void Deliver(Device& from, Device& to, uint32_t now, bool all)
{
    while (!from.m_outbox.empty() && (all || from.m_outbox.front().arrival <= now)) {
        to.Receive(from.m_outbox.front());
        from.m_outbox.pop_front();
    }
}

int DrawDelay(CKibTestRandom& random, int* lo, int* hi)
{
    // Mostly short delays, often seconds, sometimes near the limit; each with its own jitter.
    static const int kScales[] = {300, 300, 3000, 3000, 10000};
    // Two draws in five give 300, two give 3000 and one gives 10000. With 3000 and a lower bound
    // of 1200, the upper bound lies between 1200 and 3000, never above the scale.
    const int scale = kScales[random.Range(0, int(sizeof kScales / sizeof kScales[0]) - 1)];
    *lo = random.Range(0, scale);
    *hi = *lo + random.Range(0, scale - *lo);
    return scale;
}
} // namespace

// The draws depend on their order: adding or moving one changes the matches of existing seeds.
KibRelayOptions KibDrawRelayOptions(uint64_t seed)
{
    CKibTestRandom random(seed ^ 0xC10C0FF5E7ull);
    KibRelayOptions o;
    o.lateSide = random.Range(0, 1);
    static const uint32_t kOffsetScales[] = {1500, 6000, 15000};
    o.clockOffset = uint32_t(random.Range(0, int(kOffsetScales[random.Range(0, 2)])));
    DrawDelay(random, &o.minDelayAB, &o.maxDelayAB);
    DrawDelay(random, &o.minDelayBA, &o.maxDelayBA);
    // Whole 100 ms frames and offsets make orders of both sides meet in one millisecond; other
    // lengths put orders and confirmed times anywhere within a step.
    o.frameMs = random.Range(5, 100);
    if (random.Range(0, 3) == 0) {
        o.frameMs = 100;
        // Rounded down to whole frames, so 4370 becomes 4300 and both clocks tick at the same
        // moments.
        o.clockOffset -= o.clockOffset % 100;
    }
    return o;
}

std::string KibDescribeRelayOptions(const KibRelayOptions& o)
{
    char line[200];
    snprintf(line, sizeof line,
             "offset %u ms (side %d late), delays %d..%d ms (0 to 1) and %d..%d ms (1 to 0), "
             "frames %d ms, cap %u ms",
             o.clockOffset, o.lateSide, o.minDelayAB, o.maxDelayAB, o.minDelayBA, o.maxDelayBA,
             o.frameMs, o.capMs);
    return line;
}

uint32_t KibRelayLagBound(const KibRelayOptions& o)
{
    // A device sends a clock request at least every lapse of sync periods, and orders or
    // answers in between: the peer's confirmed time is at most that old when it leaves.
    return uint32_t(o.maxDelayAB + o.maxDelayBA) + (KIB_CLOCK_REQUEST_LAPSE + 1) * kKibRelaySyncMs;
}

KibRelayMatch KibRunRelayMatch(uint64_t seed, const KibRelayOptions& options)
{
    KibRelayMatch match;
    // Each device is given the delays of what it sends: a those from 0 to 1, b those from 1 to 0.
    Device a(seed * 2 + 1, 100, options.minDelayAB, options.maxDelayAB);
    Device b(seed * 2 + 2, 200, options.minDelayBA, options.maxDelayBA);
    a.m_observer = b.m_observer = options.observer;
    Device* devices[2] = {&a, &b};
    Device& early = options.lateSide == 0 ? b : a;
    Device& late = options.lateSide == 0 ? a : b;
    // Before the late device's first packets arrive, the early one can confirm nothing of it.
    a.m_lagFrom = b.m_lagFrom = options.clockOffset + uint32_t(options.maxDelayAB) +
                                uint32_t(options.maxDelayBA) + kKibRelaySyncMs;
    uint32_t overAt = 0;
    for (uint32_t g = 0;; g += uint32_t(options.frameMs)) {
        // Set before anything starts or is delivered, since start times and the arrival times of
        // answers are taken from it.
        a.m_now = b.m_now = g;
        if (!early.m_started) early.Start(g);
        if (!late.m_started && g >= options.clockOffset) late.Start(g);
        // A device that has not started receives too; its link keeps such packets until Start asks
        // for them.
        Deliver(a, b, g, false);
        Deliver(b, a, g, false);
        for (Device* d : devices) {
            if (d->m_started) d->Frame(g, options.frameMs, &match.orders);
        }
        const bool over = a.IsDisplayOver() && b.IsDisplayOver();
        if (over && !overAt) overAt = g;
        // Three seconds more after both boards are over, or the cap on the early device's clock,
        // ends the loop; there is no other way out.
        if ((overAt && g >= overAt + 3000) || early.m_clock >= options.capMs) break;
    }
    // Settle: whatever is in flight arrives, nobody orders any more, and both devices
    // simulate to one common time that both have confirmed.
    for (Device* d : devices) {
        // The cap can come before the late device's offset, and its simulator has to exist for the
        // steps below.
        if (!d->m_started) d->Start(d->m_now);
    }
    Deliver(a, b, 0, true);
    Deliver(b, a, 0, true);
    // Based on the later of the two clocks, so neither device has to go back in time.
    const uint32_t common = (a.m_clock > b.m_clock ? a.m_clock : b.m_clock) + 200;
    for (Device* d : devices) {
        d->m_clock = common;
        d->m_sim.SetLocalConfirmedTime(common);
        d->m_sim.SetPeerConfirmedTime(common);
        d->m_sim.Advance(common);
    }
    match.endTime = common;
    match.boardA = KibDumpBoard(*a.m_sim.GetBoard());
    match.boardB = KibDumpBoard(*b.m_sim.GetBoard(), true);
    match.resultA = a.m_sim.GetBoard()->m_result;
    match.resultB = b.m_sim.GetBoard()->m_result;
    match.overA = a.m_sim.GetBoard()->m_gameOver;
    match.overB = b.m_sim.GetBoard()->m_gameOver;
    match.dropped = a.m_dropped + b.m_dropped;
    match.broken = a.m_broken + b.m_broken;
    match.kept = a.m_kept + b.m_kept;
    match.maxLag = a.m_maxLag > b.m_maxLag ? a.m_maxLag : b.m_maxLag;
    match.advances = a.m_advances + b.m_advances;
    match.steps = a.m_steps + b.m_steps;
    match.steadyAdvances = a.m_steadyAdvances + b.m_steadyAdvances;
    match.steadySteps = a.m_steadySteps + b.m_steadySteps;
    // Compares only step ends that both devices have recorded. The map is sorted by time, so the
    // mismatch kept is the earliest, and 0 can stand for none because a recorded 100 ms step ends
    // at 100 or later.
    for (const auto& [time, hash] : a.m_confirmed) {
        const auto other = b.m_confirmed.find(time);
        if (other == b.m_confirmed.end()) continue;
        match.confirmedCompared++;
        if (other->second != hash && !match.firstConfirmedMismatch)
            match.firstConfirmedMismatch = time;
    }
    return match;
}
