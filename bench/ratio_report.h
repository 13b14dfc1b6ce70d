// Runs the selected benchmarks and then prints how the measured times compare with
// the ratios that the project's performance goals name.
#pragma once

#include <optional>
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

// A goal measured outside Google Benchmark (whole programs, memory): the two figures
// as text and their ratio, or, when a run failed, no ratio and why.
struct GoalFigure {
  std::string what;
  std::string numerator;    // "tarnwick scan 23.41 s"
  std::string denominator;  // "curl --parallel 2.71 s"
  std::optional<double> ratio;
  double atMost = 1;
  std::string problem;
};

// Prints the goals as one table in the style above; 1 when a goal was missed or
// could not be measured.
int PrintGoalTable(const std::vector<GoalFigure>& goals);

}  // namespace bench_support
