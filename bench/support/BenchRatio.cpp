// The main of every benchmark program: runs the benchmarks with the console reporter, keeps
// the fastest CPU time of each run name and prints the registered ratios at the end.
#include "bench/support/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// The ours and peer strings are looked up as they stand in the recorder's map, so they must match
// the benchmarks' run names character for character.
struct Ratio {
    std::string label, ours, peer;
    double goal;
};

// The list is built on the first call, so a registration made while another source file's statics
// are being initialised finds it ready, whatever the order of initialisation.
std::vector<Ratio>& Ratios()
{
    static std::vector<Ratio> ratios;
    return ratios;
}

struct Budget {
    std::string label, benchmark, counter;
    double scale, goal;
};

std::vector<Budget>& Budgets()
{
    static std::vector<Budget> budgets;
    return budgets;
}

// Counters share one map with the run times, and the "#" keeps the two kinds of key apart:
// benchmark "Mix" with counter "load" is stored under "Mix#load".
std::string CounterKey(const std::string& benchmark, const std::string& counter)
{
    return benchmark + "#" + counter;
}

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            // Failed runs, aggregates such as the mean of repetitions, and runs without iterations
            // are left out, so a best value comes from a real measurement.
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            // This is the time per iteration in the run's own time unit. Both benchmarks of a pair
            // need the same unit for their ratio to mean anything.
            const double time = run.GetAdjustedCPUTime();
            auto found = m_best.find(run.benchmark_name());
            if (found == m_best.end() || time < found->second) m_best[run.benchmark_name()] = time;
            for (const auto& [name, counter] : run.counters) {
                // A counter keeps its own minimum, which may come from another repetition than the
                // fastest time.
                const std::string key = CounterKey(run.benchmark_name(), name);
                auto seen = m_best.find(key);
                if (seen == m_best.end() || counter.value < seen->second)
                    m_best[key] = counter.value;
            }
        }
    }

    // The number of judged figures that miss their goals.
    int PrintRatios() const
    {
        if (Ratios().empty() && Budgets().empty()) return 0;
        int missed = 0;
        std::printf("\n%-52s %10s %8s\n", "ours / peer (CPU time), or a budget", "figure", "goal");
        for (const Ratio& r : Ratios()) {
            auto ours = m_best.find(r.ours), peer = m_best.find(r.peer);
            // A peer time of zero counts as not run, which also keeps the division below from
            // dividing by zero.
            if (ours == m_best.end() || peer == m_best.end() || peer->second <= 0) {
                std::printf("%-52s %10s\n", r.label.c_str(), "not run");
                continue;
            }
            const double ratio = ours->second / peer->second;
            if (r.goal > 0) {
                // A ratio equal to the goal still meets it: 90 against 100 gives 0.9, which meets
                // a goal of 0.9 or 1.
                const bool met = ratio <= r.goal;
                missed += met ? 0 : 1;
                std::printf("%-52s %10.3f %8.2f %s\n", r.label.c_str(), ratio, r.goal,
                            met ? "met" : "MISSED");
            } else {
                std::printf("%-52s %10.3f %8s\n", r.label.c_str(), ratio, "-");
            }
        }
        for (const Budget& b : Budgets()) {
            auto found = m_best.find(CounterKey(b.benchmark, b.counter));
            if (found == m_best.end()) {
                std::printf("%-52s %10s\n", b.label.c_str(), "not run");
                continue;
            }
            const double value = found->second * b.scale;
            if (b.goal <= 0) {
                std::printf("%-52s %10.3f %8s\n", b.label.c_str(), value, "-");
                continue;
            }
            // Unlike a ratio, a budget must stay strictly below its goal. A smallest counter of
            // 0.5 with scale 100 gives 50, which misses a goal of 50 and meets one of 60.
            const bool met = value < b.goal;
            missed += met ? 0 : 1;
            std::printf("%-52s %10.3f %8.2f %s\n", b.label.c_str(), value, b.goal,
                        met ? "met" : "MISSED");
        }
        return missed;
    }

private:
    std::map<std::string, double> m_best;
};

} // namespace

bool ThornetBenchRatio(const std::string& label, const std::string& ours, const std::string& peer,
                       double goal)
{
    Ratios().push_back({label, ours, peer, goal});
    return true;
}

bool ThornetBenchBudget(const std::string& label, const std::string& benchmark,
                        const std::string& counter, double scale, double goal)
{
    Budgets().push_back({label, benchmark, counter, scale, goal});
    return true;
}

int main(int argc, char** argv)
{
    // Another display format asked for on the command line is left to the library alone.
    bool console = true;
    // The arguments are scanned before Initialize, which takes the flags it recognises out of
    // argv. The prefix is 19 characters long, so argv[i] + 19 is the value after the equals sign.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 &&
            std::strcmp(argv[i] + 19, "console") != 0)
            console = false;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!console) {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    RecordingReporter reporter;
    // A reporter passed here takes the place of the one the library would choose from the format
    // flag, which is why other formats return earlier.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatios();
    return 0;
}
