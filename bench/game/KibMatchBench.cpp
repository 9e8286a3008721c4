// Costs of the lockstep match: one step at several unit counts, one advance against the lag
// it must re-simulate, advances of two devices whose play screens start apart, and a
// snapshot taken and restored.
#include "game/KibBoard.h"
#include "game/KibLane.h"
#include "game/KibMatchSimulator.h"
#include "game/KibUnit.h"
#include "game/KibVec.h"
#include "tests/game/KibMatchDriver.h"
#include "tests/game/KibTestContext.h"

#include <benchmark/benchmark.h>

namespace {
int UnitCount(const CKibBoard& b)
{
    int n = 0;
    for (int l = 0; l < KIB_LANES; l++) n += b.GetLane(l)->GetUnitCount();
    return n;
}

// A board with n units spread over the lanes and both sides, kept as the snapshot.
void Populate(CKibMatchSimulator& sim, int n)
{
    CKibBoard& b = *sim.GetBoard();
    for (int i = 0; i < n; i++) {
        const int side = i % 2, lane = (i / 2) % KIB_LANES, row = i / (2 * KIB_LANES);
        CKibUnit* u = b.CreateUnit(1 + i % 3, side, lane, uint32_t(i * 37));
        u->m_objectId = side ? -(i + 2) : i + 2;
        const float y = (side ? 0.75f : -0.75f) - (side ? -1.0f : 1.0f) * 0.14f * float(row);
        u->m_position = KibVec(b.GetLane(lane)->GetTowerPosition(side).x, y);
        u->m_progress = b.GetLane(lane)->ProgressOf(side, u->m_position);
        b.GetLane(lane)->AddUnit(u);
    }
    sim.TakeSnapshot(0);
}

void BM_Step(benchmark::State& state)
{
    CKibTestContext ctx;
    CKibMatchSimulator sim;
    sim.Init(&ctx);
    Populate(sim, int(state.range(0)));
    CKibBoard& b = *sim.GetBoard();
    constexpr int kSteps = 20;
    int units = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim.RestoreSnapshot();
        units += UnitCount(b);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; i++) {
            b.Step(100);
            b.StepRules(100);
            sim.ResolveDeaths();
            b.RemoveDeadUnits();
        }
        benchmark::DoNotOptimize(b.m_energy[0]);
    }
    state.counters["steps"] =
        benchmark::Counter(double(state.iterations()) * kSteps, benchmark::Counter::kIsRate);
    state.counters["units"] = double(units) / double(state.iterations());
}
BENCHMARK(BM_Step)->Arg(10)->Arg(40)->Arg(100);

const KibMatchScript& Script()
{
    static const KibMatchScript script = KibRunLocalMatch(4).script; // about three minutes
    return script;
}

// A simulator holding every command of the scripted match.
void LoadScript(CKibTestContext& ctx, CKibMatchSimulator& sim)
{
    sim.Init(&ctx);
    sim.SetClock(0);
    for (const KibScriptOrder& o : Script().orders) KibQueueOrder(sim, o);
}

void BM_AdvanceAgainstLag(benchmark::State& state)
{
    const uint32_t now = 120000, lag = uint32_t(state.range(0));
    CKibTestContext ctx;
    CKibMatchSimulator sim;
    LoadScript(ctx, sim);
    sim.SetLocalConfirmedTime(now - lag);
    sim.SetPeerConfirmedTime(now - lag);
    sim.Advance(now); // the snapshot now stays lag behind
    for (auto _ : state) benchmark::DoNotOptimize(sim.Advance(now));
    state.counters["units"] = UnitCount(*sim.GetBoard());
    state.counters["resteps"] = double(now - sim.m_snapshotTime) / 100.0;
}
BENCHMARK(BM_AdvanceAgainstLag)
    ->Arg(100)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(60000)
    ->Unit(benchmark::kMicrosecond);

// Whole relay matches in which one device's play screen starts range(0) ms after the other's,
// with the same short delays: per advance, a late peer must cost no more than a punctual one.
// "steady" counts from the moment both devices have heard from each other.
void BM_AdvanceWithLatePeer(benchmark::State& state)
{
    constexpr int kSeeds = 8;
    long advances = 0, steps = 0, steadyAdvances = 0, steadySteps = 0;
    double matchMs = 0;
    for (auto _ : state) {
        for (int seed = 0; seed < kSeeds; seed++) {
            KibRelayOptions o;
            o.clockOffset = uint32_t(state.range(0));
            o.minDelayAB = o.minDelayBA = 50;
            o.maxDelayAB = o.maxDelayBA = 250;
            o.frameMs = 17;
            const KibRelayMatch r = KibRunRelayMatch(uint64_t(seed), o);
            advances += r.advances;
            steps += r.steps;
            steadyAdvances += r.steadyAdvances;
            steadySteps += r.steadySteps;
            matchMs += r.endTime;
        }
    }
    state.counters["advance"] = benchmark::Counter(
        double(advances), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["steps_per_advance"] = double(steps) / double(advances);
    state.counters["steady_steps_per_advance"] = double(steadySteps) / double(steadyAdvances);
    state.counters["match_s"] = matchMs / 1000.0 / double(state.iterations() * kSeeds);
}
BENCHMARK(BM_AdvanceWithLatePeer)->Arg(0)->Arg(15000)->Unit(benchmark::kMillisecond);

void BM_SnapshotTakeAndRestore(benchmark::State& state)
{
    CKibTestContext ctx;
    CKibMatchSimulator sim;
    LoadScript(ctx, sim);
    sim.Advance(120000);
    for (auto _ : state) {
        sim.TakeSnapshot(120000);
        sim.RestoreSnapshot();
    }
    state.counters["units"] = UnitCount(*sim.GetBoard());
    state.counters["pairs"] = sim.GetBoard()->GetFightCount();
}
BENCHMARK(BM_SnapshotTakeAndRestore);
} // namespace
