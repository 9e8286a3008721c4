#pragma once
// Pairs of benchmarks whose times are compared once every benchmark of the program has run:
// ours beside a peer library doing the same work in the same run. Each pair prints the ratio
// of the CPU times (below 1 is ahead) and whether it meets its goal.
#include <string>

// Registers the pair at static initialisation; names are the benchmarks' full run names.
// A goal of 0 prints the ratio without judging it.
bool ThornetBenchRatio(const std::string& label, const std::string& ours, const std::string& peer,
                       double goal);

// A figure of one benchmark judged on its own: the smallest value of its counter over the
// runs, times scale, against a goal it must stay under (e.g. the share of a period used).
bool ThornetBenchBudget(const std::string& label, const std::string& benchmark,
                        const std::string& counter, double scale, double goal);
