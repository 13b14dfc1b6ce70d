// Runs the selected benchmarks and then prints how the measured times compare with
// the ratios that the project's performance goals name.
#pragma once

#include <string>
#include <vector>

namespace bench_support {

struct RatioGoal {
  std::string what;
  std::string numerator;    // benchmark name as reported, e.g. "BM_QueryFromReadCache"
  std::string denominator;  // likewise
  double atMost;
};

// Initialises Google Benchmark with the command line, runs the benchmarks and prints
// each goal's ratio of CPU time per iteration (the median over repetitions when
// --benchmark_repetitions is given); 1 when a measured goal is missed.
int RunAndReportRatios(int argc, char** argv, const std::vector<RatioGoal>& goals);

}  // namespace bench_support
