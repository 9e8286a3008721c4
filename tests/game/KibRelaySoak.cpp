// Plays thousands of seeded relay matches over the whole range of options, on every core, and
// prints each seed whose two devices disagree, with its options, so that any desync is one
// command away from a reproducer. Not a test of the suite: scripts/relay-soak.sh runs it.
//
//   game_relay_soak [--matches N] [--first SEED] [--jobs J]   many matches
//   game_relay_soak --seed SEED                              one match, in detail
#include "tests/game/KibMatchDriver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
// Parse fills this from the command line. A jobs count of 0 stands for "not given" and is replaced
// before any match runs, and one turns first from the start of a range into the single seed to
// play.
struct Settings {
    long matches = 10000;
    uint64_t first = 0;
    int jobs = 0;
    bool one = false;
};

// Why the two devices of a match disagree; empty when they agree.
std::string Fault(const KibRelayOptions& o, const KibRelayMatch& r)
{
    std::string why;
    // Joins the reasons with "; ", so a match that fails in several ways reports all of them on
    // one line.
    auto add = [&](const std::string& what) { why += (why.empty() ? "" : "; ") + what; };
    if (r.dropped) add(std::to_string(r.dropped) + " packets refused");
    if (r.firstConfirmedMismatch)
        add("confirmed boards differ from " + std::to_string(r.firstConfirmedMismatch) + " ms");
    if (r.boardA != r.boardB) add("final boards differ");
    if (r.resultA != r.resultB || r.overA != r.overB)
        add("results " + std::to_string(r.resultA) + " and " + std::to_string(r.resultB));
    // The bound depends on the options drawn for this match, so a lag that is fine with long
    // delays can be a fault with short ones.
    if (r.maxLag > KibRelayLagBound(o))
        add("snapshot " + std::to_string(r.maxLag) + " ms behind the match clock");
    return why;
}

void PrintMatch(uint64_t seed, const KibRelayOptions& o, const KibRelayMatch& r)
{
    printf("seed %llu: %s\n", (unsigned long long)seed, KibDescribeRelayOptions(o).c_str());
    printf("  orders %d, packets kept before a play screen %d, refused %d\n", r.orders, r.kept,
           r.dropped);
    printf("  results %d and %d, over %d and %d, match end %u ms\n", r.resultA, r.resultB, r.overA,
           r.overB, r.endTime);
    printf("  confirmed boards compared %d, first mismatch %u ms, boards %s\n", r.confirmedCompared,
           r.firstConfirmedMismatch, r.boardA == r.boardB ? "alike" : "differ");
    printf("  advances %ld, largest lag of a snapshot %u ms (bound %u)\n", r.advances, r.maxLag,
           KibRelayLagBound(o));
}

// Plays the seed exactly as RunMany does, with options drawn from the seed itself, so a seed
// printed by a long run replays here without its options being passed.
int RunOne(uint64_t seed)
{
    const KibRelayOptions o = KibDrawRelayOptions(seed);
    const KibRelayMatch r = KibRunRelayMatch(seed, o);
    PrintMatch(seed, o, r);
    const std::string why = Fault(o, r);
    printf("%s\n", why.empty() ? "the two devices agree" : ("FAIL: " + why).c_str());
    return why.empty() ? 0 : 1;
}

int RunMany(const Settings& s)
{
    // Hands out match indices without the mutex. The mutex guards the tallies below and keeps the
    // lines of one report together.
    std::atomic<long> next{0};
    std::mutex lock;
    long failures = 0, decided = 0, kept = 0, done = 0;
    uint32_t worstLag = 0;
    long worstBeyond = 0; // the largest lag beyond the two delays
    double matchSeconds = 0;
    const auto begin = std::chrono::steady_clock::now();
    auto work = [&] {
        // Each worker takes the next free index, so a slow match holds up only its own thread. The
        // counter runs past the number of matches by one for each worker, which is how each of
        // them learns to stop.
        for (long i; (i = next++) < s.matches;) {
            const uint64_t seed = s.first + uint64_t(i);
            const KibRelayOptions o = KibDrawRelayOptions(seed);
            const KibRelayMatch r = KibRunRelayMatch(seed, o);
            const std::string why = Fault(o, r);
            // Taken only once the match has been played and judged, so the matches run in parallel
            // and just the counting and printing wait for each other.
            const std::lock_guard<std::mutex> guard(lock);
            done++;
            decided += r.resultA != 0;
            kept += r.kept > 0;
            worstLag = std::max(worstLag, r.maxLag);
            // With a lag of 900 ms and largest delays of 300 and 400 ms this gives 200. The cast
            // keeps the subtraction signed, and a lag below the two delays leaves the value at 0
            // or higher.
            worstBeyond = std::max(worstBeyond, long(r.maxLag) - o.maxDelayAB - o.maxDelayBA);
            matchSeconds += r.endTime / 1000.0;
            if (!why.empty()) {
                failures++;
                printf("FAIL seed %llu: %s\n  %s\n  rerun: game_relay_soak --seed %llu\n",
                       (unsigned long long)seed, why.c_str(), KibDescribeRelayOptions(o).c_str(),
                       (unsigned long long)seed);
                // Output to a file or pipe is buffered, so without the flush a failing seed would
                // show up late, or not at all if the run were killed.
                fflush(stdout);
            }
            if (done % 1000 == 0) {
                printf("%ld matches, %ld failing\n", done, failures);
                fflush(stdout);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < s.jobs; j++) threads.emplace_back(work);
    // After the joins no worker is left, so the tallies are read below without the lock.
    for (std::thread& t : threads) t.join();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    printf("seeds %llu..%llu on %d threads: %ld matches, %ld failing; %ld decided, %ld with "
           "packets kept before a play screen; %.0f match minutes in %.0f s; largest snapshot "
           "lag %u ms, %ld ms beyond the delays both ways\n",
           (unsigned long long)s.first, (unsigned long long)(s.first + uint64_t(s.matches) - 1),
           s.jobs, done, failures, decided, kept, matchSeconds / 60.0, wall, worstLag, worstBeyond);
    return failures ? 1 : 0;
}

// Reads flags in pairs of name and number. A missing value, an unknown flag or a number out of
// range makes it return false, and main then prints the usage.
bool Parse(int argc, char** argv, Settings* s)
{
    for (int i = 1; i < argc; i++) {
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        char* end = nullptr;
        if (!v) return false;
        const unsigned long long n = strtoull(v, &end, 10);
        // No digits at all leaves end at v, and trailing characters as in "12x" leave it on the x;
        // both are refused.
        if (!end || *end || end == v) return false;
        if (!strcmp(argv[i], "--matches") && n > 0)
            s->matches = long(n);
        else if (!strcmp(argv[i], "--first"))
            s->first = n;
        else if (!strcmp(argv[i], "--jobs") && n > 0 && n < 1024)
            s->jobs = int(n);
        else if (!strcmp(argv[i], "--seed")) {
            s->first = n;
            s->one = true;
        } else
            return false;
        i++;
    }
    // hardware_concurrency may return 0 when the count is unknown, and with no threads RunMany
    // would play nothing and still report success.
    if (!s->jobs) s->jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    Settings s;
    if (!Parse(argc, argv, &s)) {
        fprintf(stderr, "usage: %s [--matches N] [--first SEED] [--jobs J] | --seed SEED\n",
                argv[0]);
        // Status 2 tells a bad command line apart from 1, which means that some match disagreed.
        return 2;
    }
    return s.one ? RunOne(s.first) : RunMany(s);
}
