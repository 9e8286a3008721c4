#pragma once
// Drives whole matches of two seeded players for the tests and benchmarks: each player orders
// as the play screen would (a paying command at the order time and the unit 5000 ms later,
// boosters and plasma fills at the order time, all only when affordable and the lane end is
// free), and the driver raises the confirmed times. Every match stops at 20 minutes.
#include "game/KibCommand.h"
#include "game/KibPacket.h"

#include <cstdint>
#include <string>
#include <vector>

class CKibBoard;
class CKibMatchSimulator;
class IKibStepObserver;

constexpr uint32_t kKibMatchCapMs = 20u * 60u * 1000u;

// A small seeded generator, the same on every machine.
class CKibTestRandom {
public:
    explicit CKibTestRandom(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next();
    // lo..hi, both included.
    int Range(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }

private:
    uint64_t m_state;
};

// One order as the play screen makes it: its commands and the packet for the opponent.
struct KibScriptOrder {
    uint32_t orderTime = 0;
    int count = 0;
    CKibCommand commands[2];
    CKibOrderPacket packet;
};

struct KibMatchScript {
    std::vector<KibScriptOrder> orders; // by order time
    uint32_t endTime = 0;
};

// A seeded player that decides from the board its device simulates.
class CKibDriverPlayer {
public:
    CKibDriverPlayer(uint64_t seed, int side) : m_random(seed), m_side(side) {}
    // Fills kind and lane when the player orders at now.
    bool Decide(const CKibBoard& board, uint32_t now, int* kind, int* lane);

    CKibTestRandom m_random;
    int m_side;
    uint32_t m_nextDecision = 4000; // orders wait for the countdown
    uint32_t m_lastFill = 0;
};

// The commands and packet of one order, as the play screen builds them.
KibScriptOrder KibMakeOrder(int kind, int side, int lane, uint32_t now, int objectId);
// Queues an order's commands into a simulator; false when it refused them.
bool KibQueueOrder(CKibMatchSimulator& sim, const KibScriptOrder& order);

struct KibDriverOptions {
    uint32_t capMs = kKibMatchCapMs;
    int frameMs = 50;
    IKibStepObserver* observer = nullptr;
};

struct KibLocalMatch {
    KibMatchScript script;
    std::string board; // final simulated board
    int result = 0;
    uint32_t endTime = 0;
};

// Both players on one simulator, as in a match against the computer: the confirmed times
// follow the orders and a sync every 2 s.
KibLocalMatch KibRunLocalMatch(uint64_t seed, const KibDriverOptions& options = {});

// Replays a script on a fresh simulator and returns its board at endTime.
// All at once: every command queued first, the confirmed times at endTime, then advances of
// stepMs (0: one advance to endTime).
std::string KibReplayAllAtOnce(const KibMatchScript& script, uint32_t endTime, uint32_t stepMs = 0,
                               bool mirrored = false, IKibStepObserver* observer = nullptr);
// Late: orders arrive in random batches while the simulator runs ahead; the confirmed time
// never passes an order not yet delivered. The last advance confirms endTime.
std::string KibReplayBatched(const KibMatchScript& script, uint32_t endTime, uint64_t seed,
                             IKibStepObserver* observer = nullptr);

struct KibRelayOptions {
    uint32_t clockOffset = 0; // the late device's play screen and match clock start this much later
    int lateSide = 1;         // the side of the late device
    // One-way delays of each direction, drawn anew for every packet within min..max.
    int minDelayAB = 0, maxDelayAB = 0; // side 0 to side 1
    int minDelayBA = 0, maxDelayBA = 0;
    uint32_t capMs = kKibMatchCapMs;
    int frameMs = 50;
    IKibStepObserver* observer = nullptr;
};

// Options over the ranges online matches meet: either side late by up to 15 s, one-way delays
// up to 10 s with jitter, frames of 5 to 100 ms. The same seed always gives the same options.
KibRelayOptions KibDrawRelayOptions(uint64_t seed);
// One line naming every option, for a reproducer.
std::string KibDescribeRelayOptions(const KibRelayOptions& options);
// How far a device's snapshot may fall behind its match clock while the match goes on: the
// delays both ways and the time between two sends that confirm something.
uint32_t KibRelayLagBound(const KibRelayOptions& options);

struct KibRelayMatch {
    std::string boardA, boardB; // at one common time, B's reflected
    int resultA = 0, resultB = 0;
    int overA = 0, overB = 0;
    int orders = 0;
    uint32_t endTime = 0;
    int dropped = 0;                     // packets a device refused
    int broken = 0;                      // devices that found their peer broken
    int kept = 0;                        // packets that arrived before their device's play screen
    int confirmedCompared = 0;           // confirmed step ends both devices simulated
    uint32_t firstConfirmedMismatch = 0; // earliest of them with different boards, 0 when none
    // Largest distance of a device's match time from its snapshot while its match went on:
    // what one advance may have to simulate again.
    uint32_t maxLag = 0;
    long advances = 0; // advances that simulated, both devices
    long steps = 0;    // steps they simulated
    // The same once both devices have heard from each other, when only the delays and the
    // sync period hold the snapshots back (before, the early device has nothing to confirm).
    long steadyAdvances = 0, steadySteps = 0;
};

// Two devices, side 0 and side 1, each with its own simulator and peer link, exchanging
// packets through an in-process relay with per-direction delays (in order, like the game
// connection). Packets reach a device's peer link from the first frame on, also before its
// play screen exists.
KibRelayMatch KibRunRelayMatch(uint64_t seed, const KibRelayOptions& options);
