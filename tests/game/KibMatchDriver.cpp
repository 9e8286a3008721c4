#include "tests/game/KibMatchDriver.h"

#include "engine/runtime/TorvelTypes.h"
#include "game/KibBoard.h"
#include "game/KibLane.h"
#include "game/KibMatchSimulator.h"
#include "game/KibPeerHost.h"
#include "game/KibPeerLink.h"
#include "game/KibTower.h"
#include "tests/game/KibBoardDump.h"
#include "tests/game/KibTestContext.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>

uint32_t CKibTestRandom::Next()
{
    // splitmix64
    uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((z ^ (z >> 31)) >> 16);
}

bool CKibDriverPlayer::Decide(const CKibBoard& board, uint32_t now, int* kind, int* lane)
{
    if (now < m_NextDecision) return false;
    m_NextDecision = now + uint32_t(m_Random.Range(300, 2000));
    const int energy = board.m_Energy[m_Side];
    const int plasma = board.m_Plasma[m_Side];
    const int start = m_Random.Range(0, KIB_LANES - 1);
    for (int k = 0; k < KIB_LANES; k++) {
        const int l = (start + k) % KIB_LANES;
        const CKibLane* ln = board.GetLane(l);
        const CKibTower* end = ln->GetTower(m_Side);
        // The play screen opens no selector on a busy lane end.
        if (end->m_BuildTimer > 0 || ln->TestPoint(end->m_Position, end->m_Radius)) continue;
        const int roll = m_Random.Range(0, 99);
        *lane = l;
        if (roll < 6 && plasma < 300 && now - m_LastFill >= 15000) {
            m_LastFill = now;
            *kind = KIB_CMD_PLASMA_FILL;
            return true;
        }
        if (roll < 35 && !end->m_PendingBooster) {
            const int booster = m_Random.Range(4, 6);
            if (plasma >= CKibBoard::OrderCost(booster)) {
                *kind = booster;
                return true;
            }
        }
        int type = m_Random.Range(1, 3);
        while (type > 1 && energy < CKibBoard::OrderCost(type)) type--;
        if (energy < CKibBoard::OrderCost(type)) return false;
        *kind = type;
        return true;
    }
    return false;
}

KibScriptOrder KibMakeOrder(int kind, int side, int lane, uint32_t now, int objectId)
{
    KibScriptOrder o;
    o.orderTime = now;
    auto set = [&](int i, int type, uint32_t time, int argument) {
        o.commands[i].m_Type = type;
        o.commands[i].m_Side = uint8_t(side);
        o.commands[i].m_Lane = uint8_t(lane);
        o.commands[i].m_Time = time;
        o.commands[i].m_Argument = argument;
    };
    o.packet.kind = kind;
    o.packet.lane = lane;
    o.packet.side = side;
    if (kind >= 1 && kind <= 3) {
        o.count = 2;
        set(0, KIB_CMD_PAY_UNIT, now, kind);
        set(1, kind, now + 5000, objectId);
        o.packet.time = now + 5000;
        o.packet.delay = 5000;
        o.packet.argument = objectId;
    } else if (kind >= 4 && kind <= 6) {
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

bool KibQueueOrder(CKibMatchSimulator& sim, const KibScriptOrder& order)
{
    bool queued = false;
    for (int i = 0; i < order.count; i++) {
        const CKibCommand& c = order.commands[i];
        queued = sim.QueueCommand(c.m_Type, c.m_Side, c.m_Lane, c.m_Time, c.m_Argument) != nullptr;
    }
    return queued;
}

namespace {
// The single-player game's numbering: one counter, the computer's ids negated.
int NextLocalId(int* counter, int side)
{
    ++*counter;
    return side == 0 ? *counter : -*counter;
}

std::unique_ptr<CKibMatchSimulator> ReplaySimulator(CKibTestContext& ctx, bool mirrored,
                                                    IKibStepObserver* observer)
{
    auto sim = std::make_unique<CKibMatchSimulator>();
    sim->Init(&ctx);
    sim->SetClock(0);
    if (mirrored) sim->GetBoard()->MirrorForSecondSide();
    sim->SetStepObserver(observer);
    return sim;
}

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
    ctx.m_PlayScreen = 1;
    ctx.m_SinglePlayer = 1;
    CKibMatchSimulator sim;
    sim.Init(&ctx);
    sim.SetStepObserver(options.observer);
    CKibDriverPlayer players[2] = {CKibDriverPlayer(seed * 2 + 1, 0),
                                   CKibDriverPlayer(seed * 2 + 2, 1)};
    int counter = 1;
    uint32_t sync = 0, overAt = 0, t = 0;
    for (; t < options.capMs; t += uint32_t(options.frameMs)) {
        ctx.m_Clock = t;
        sim.Advance(t);
        const CKibBoard& board = *sim.GetBoard();
        if (board.m_GameOver) {
            if (!overAt) overAt = t;
            if (t >= overAt + 1000) break;
        } else {
            for (CKibDriverPlayer& p : players) {
                int kind = 0, lane = 0;
                if (!p.Decide(board, t, &kind, &lane)) continue;
                const int id = kind <= 3 ? NextLocalId(&counter, p.m_Side) : 0;
                const KibScriptOrder order = KibMakeOrder(kind, p.m_Side, lane, t, id);
                if (KibQueueOrder(sim, order)) {
                    match.script.orders.push_back(order);
                    sim.SetLocalConfirmedTime(t);
                }
            }
        }
        sync += uint32_t(options.frameMs);
        if (sync > 2000) {
            sim.SetLocalConfirmedTime(t);
            sync = 0;
        }
    }
    match.endTime = t + 200;
    ctx.m_Clock = match.endTime;
    sim.SetLocalConfirmedTime(match.endTime);
    sim.Advance(match.endTime);
    match.script.endTime = match.endTime;
    match.board = KibDumpBoard(*sim.GetBoard());
    match.result = sim.GetBoard()->m_Result;
    return match;
}

std::string KibReplayAllAtOnce(const KibMatchScript& script, uint32_t endTime, uint32_t stepMs,
                               bool mirrored, IKibStepObserver* observer)
{
    CKibTestContext ctx;
    auto sim = ReplaySimulator(ctx, mirrored, observer);
    for (const KibScriptOrder& o : script.orders) KibQueueOrder(*sim, o);
    if (stepMs) {
        for (uint32_t t = stepMs; t < endTime; t += stepMs) {
            Confirm(*sim, t);
            sim->Advance(t);
        }
    }
    Confirm(*sim, endTime);
    sim->Advance(endTime);
    return KibDumpBoard(*sim->GetBoard(), mirrored);
}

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
        const uint32_t upTo = t > lag ? t - lag : 0;
        while (next < n && script.orders[next].orderTime <= upTo)
            KibQueueOrder(*sim, script.orders[next++]);
        uint32_t confirmed =
            next < n && script.orders[next].orderTime < t ? script.orders[next].orderTime : t;
        const uint32_t slack = uint32_t(random.Range(0, 500));
        confirmed = confirmed > slack ? confirmed - slack : 0;
        Confirm(*sim, confirmed);
        sim->Advance(t);
    }
    while (next < n) KibQueueOrder(*sim, script.orders[next++]);
    Confirm(*sim, endTime);
    sim->Advance(endTime);
    return KibDumpBoard(*sim->GetBoard());
}

namespace {
struct Packet {
    uint32_t arrival;
    std::vector<uint8_t> bytes;
};

class Device : public IKibGameContext, public IKibPeerHost {
public:
    Device(uint64_t seed, int ownId, int minDelay, int maxDelay)
        : m_Player(seed, 0), m_Random(seed ^ 0x5A5A5A5Aull), m_OwnId(ownId), m_MinDelay(minDelay),
          m_MaxDelay(maxDelay)
    {}

    void Start(uint32_t globalNow)
    {
        m_Started = true;
        m_StartTime = globalNow;
        m_Link.GameStart();
        m_Sim.Init(this);
        if (m_Link.m_LocalSide == 1) {
            m_Sim.GetBoard()->MirrorForSecondSide();
            // The snapshot's lane ends are never read; mirrored only so its dump compares.
            m_Sim.GetSnapshotBoard()->MirrorForSecondSide();
        }
        m_Player.m_Side = m_Link.m_LocalSide;
    }

    CKibCamera* GetCamera() override { return &m_Camera; }
    int GetScreenWidth() override { return 800; }
    int GetScreenHeight() override { return 480; }
    uint32_t GetTimeMs() override { return m_Clock; }
    int HasPlayScreen() override { return m_Started; }
    uint32_t UpdatePlayClock() override { return m_Clock; }
    int IsSinglePlayer() override { return 0; }

    int GetOwnPlayerId() override { return m_OwnId; }
    int GetPlayerCount() override { return 2; }
    int GetPlayerId(int index, int* id) override
    {
        if (index < 0 || index > 1) return TE_ERR_ARGUMENT;
        *id = index == 0 ? 100 : 200;
        return TE_OK;
    }
    void SendGameData(const uint8_t* bytes, size_t size) override
    {
        uint32_t arrival = m_Now + uint32_t(m_Random.Range(m_MinDelay, m_MaxDelay));
        if (!m_Outbox.empty() && arrival < m_Outbox.back().arrival)
            arrival = m_Outbox.back().arrival; // the game connection keeps the order
        m_Outbox.push_back(Packet{arrival, std::vector<uint8_t>(bytes, bytes + size)});
    }
    CKibMatchSimulator* GetPlaySimulator() override { return m_Started ? &m_Sim : nullptr; }
    int IsDisplayOver() override { return m_Sim.GetBoard() ? m_Sim.GetBoard()->m_GameOver : 0; }

    void Receive(const Packet& p)
    {
        if (m_Link.GameDataReceived(p.bytes.data(), p.bytes.size()) == TE_ERR_MALFORMED)
            m_Dropped++;
    }

    void Frame(uint32_t globalNow, int frameMs, int* orders)
    {
        m_Clock = globalNow - m_StartTime;
        m_Sim.Advance(m_Clock);
        RecordSnapshot();
        const CKibBoard& board = *m_Sim.GetBoard();
        int kind = 0, lane = 0;
        if (!board.m_GameOver && m_Player.Decide(board, m_Clock, &kind, &lane)) {
            const int id = kind <= 3 ? m_Link.NextObjectId(0) : 0;
            const KibScriptOrder order = KibMakeOrder(kind, m_Link.m_LocalSide, lane, m_Clock, id);
            if (KibQueueOrder(m_Sim, order)) {
                m_Link.SendOrder(order.packet);
                m_Sim.SetLocalConfirmedTime(m_Clock);
                ++*orders;
            }
        }
        m_Sync += uint32_t(frameMs);
        if (m_Sync > 2000) {
            if (!board.m_GameOver) m_Link.RequestClockSync();
            m_Sync = 0;
        }
    }

    // Each snapshot is a board both devices confirmed: the two must agree on every one.
    void RecordSnapshot()
    {
        if (!m_Sim.m_SnapshotValid || m_Snapshots.count(m_Sim.m_SnapshotTime)) return;
        m_Snapshots[m_Sim.m_SnapshotTime] = std::hash<std::string>()(
            KibDumpBoard(*m_Sim.GetSnapshotBoard(), m_Link.m_LocalSide == 1));
    }

    CKibCamera m_Camera;
    CKibMatchSimulator m_Sim;
    std::map<uint32_t, size_t> m_Snapshots;
    CKibPeerLink m_Link{this};
    CKibDriverPlayer m_Player;
    CKibTestRandom m_Random;
    int m_OwnId;
    int m_MinDelay, m_MaxDelay;
    std::deque<Packet> m_Outbox;
    uint32_t m_Now = 0;
    uint32_t m_Clock = 0;
    uint32_t m_StartTime = 0;
    uint32_t m_Sync = 0;
    bool m_Started = false;
    int m_Dropped = 0;
};

void Deliver(Device& from, Device& to, uint32_t now, bool all)
{
    while (!from.m_Outbox.empty() && (all || from.m_Outbox.front().arrival <= now)) {
        if (to.m_Started) to.Receive(from.m_Outbox.front());
        from.m_Outbox.pop_front();
    }
}
} // namespace

KibRelayMatch KibRunRelayMatch(uint64_t seed, const KibRelayOptions& options)
{
    KibRelayMatch match;
    Device a(seed * 2 + 1, 100, options.minDelayAB, options.maxDelayAB);
    Device b(seed * 2 + 2, 200, options.minDelayBA, options.maxDelayBA);
    a.m_Sim.SetStepObserver(options.observer);
    b.m_Sim.SetStepObserver(options.observer);
    Device* devices[2] = {&a, &b};
    uint32_t overAt = 0;
    for (uint32_t g = 0;; g += uint32_t(options.frameMs)) {
        a.m_Now = b.m_Now = g;
        if (!a.m_Started) a.Start(g);
        if (!b.m_Started && g >= options.clockOffset) {
            b.Start(g);
            b.m_Sim.SetStepObserver(options.observer);
        }
        Deliver(a, b, g, false);
        Deliver(b, a, g, false);
        for (Device* d : devices) {
            if (d->m_Started) d->Frame(g, options.frameMs, &match.orders);
        }
        const bool over = a.IsDisplayOver() && b.IsDisplayOver();
        if (over && !overAt) overAt = g;
        if ((overAt && g >= overAt + 3000) || a.m_Clock >= options.capMs) break;
    }
    // Settle: whatever is in flight arrives, nobody orders any more, and both devices
    // simulate to one common time that both have confirmed.
    Deliver(a, b, 0, true);
    Deliver(b, a, 0, true);
    const uint32_t common = (a.m_Clock > b.m_Clock ? a.m_Clock : b.m_Clock) + 200;
    for (Device* d : devices) {
        d->m_Clock = common;
        d->m_Sim.SetLocalConfirmedTime(common);
        d->m_Sim.SetPeerConfirmedTime(common);
        d->m_Sim.Advance(common);
    }
    match.endTime = common;
    match.boardA = KibDumpBoard(*a.m_Sim.GetBoard());
    match.boardB = KibDumpBoard(*b.m_Sim.GetBoard(), true);
    match.resultA = a.m_Sim.GetBoard()->m_Result;
    match.resultB = b.m_Sim.GetBoard()->m_Result;
    match.overA = a.m_Sim.GetBoard()->m_GameOver;
    match.overB = b.m_Sim.GetBoard()->m_GameOver;
    match.dropped = a.m_Dropped + b.m_Dropped;
    for (const auto& [time, hash] : a.m_Snapshots) {
        const auto other = b.m_Snapshots.find(time);
        if (other == b.m_Snapshots.end()) continue;
        match.snapshotsCompared++;
        if (other->second != hash && !match.firstSnapshotMismatch)
            match.firstSnapshotMismatch = time;
    }
    return match;
}
