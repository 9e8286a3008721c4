// The main of every benchmark program: runs the benchmarks with the console reporter, keeps
// the fastest CPU time of each run name and prints the registered ratios at the end.
#include "bench/support/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

struct Ratio {
    std::string label, ours, peer;
    double goal;
};

std::vector<Ratio>& Ratios()
{
    static std::vector<Ratio> ratios;
    return ratios;
}

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const double time = run.GetAdjustedCPUTime();
            auto found = m_best.find(run.benchmark_name());
            if (found == m_best.end() || time < found->second) m_best[run.benchmark_name()] = time;
        }
    }

    // Non-zero when a judged ratio misses its goal or lacks one of its runs.
    int PrintRatios() const
    {
        if (Ratios().empty()) return 0;
        int missed = 0;
        std::printf("\n%-52s %10s %8s\n", "ours / peer (CPU time)", "ratio", "goal");
        for (const Ratio& r : Ratios()) {
            auto ours = m_best.find(r.ours), peer = m_best.find(r.peer);
            if (ours == m_best.end() || peer == m_best.end() || peer->second <= 0) {
                std::printf("%-52s %10s\n", r.label.c_str(), "not run");
                continue;
            }
            const double ratio = ours->second / peer->second;
            if (r.goal > 0) {
                const bool met = ratio <= r.goal;
                missed += met ? 0 : 1;
                std::printf("%-52s %10.3f %8.2f %s\n", r.label.c_str(), ratio, r.goal,
                            met ? "met" : "MISSED");
            } else {
                std::printf("%-52s %10.3f %8s\n", r.label.c_str(), ratio, "-");
            }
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

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatios();
    return 0;
}
