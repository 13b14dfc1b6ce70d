#include "bench/ratio_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace bench_support {

namespace {

// Prints as the console reporter does and keeps the time per iteration of each run.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      nanosPerIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> nanosPerIteration;
};

}  // namespace

int RunAndReportRatios(int argc, char** argv, const std::vector<RatioGoal>& goals) {
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  int status = 0;
  std::printf("\n");
  for (const RatioGoal& goal : goals) {
    auto numerator = reporter.nanosPerIteration.find(goal.numerator);
    auto denominator = reporter.nanosPerIteration.find(goal.denominator);
    if (numerator == reporter.nanosPerIteration.end() ||
        denominator == reporter.nanosPerIteration.end() || denominator->second <= 0) {
      std::printf("%s: not measured in this run\n", goal.what.c_str());
      continue;
    }
    double ratio = numerator->second / denominator->second;
    bool met = ratio <= goal.atMost;
    if (!met) status = 1;
    std::printf("%s: %s / %s = %.2fx (goal: at most %.1fx) %s\n", goal.what.c_str(),
                goal.numerator.c_str(), goal.denominator.c_str(), ratio, goal.atMost,
                met ? "met" : "MISSED");
  }
  benchmark::Shutdown();
  return status;
}

}  // namespace bench_support
