#include "bench/ratio_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace bench_support {

namespace {

// Prints as the console reporter does and keeps the CPU time per iteration of each
// run: on a busy machine it tells the work done, where real time adds the waiting.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      // With --benchmark_repetitions the median stands for the benchmark.
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians[run.run_name.str()] = run.GetAdjustedCPUTime();
      } else {
        nanosPerIteration[run.benchmark_name()] = run.GetAdjustedCPUTime();
      }
    }
  }
  // The time per iteration of each benchmark: its median over repetitions, if any.
  std::map<std::string, double> Times() const {
    std::map<std::string, double> times = nanosPerIteration;
    for (const auto& [name, nanos] : medians) times[name] = nanos;
    return times;
  }

 private:
  std::map<std::string, double> nanosPerIteration;
  std::map<std::string, double> medians;
};

}  // namespace

int RunAndReportRatios(int argc, char** argv, const std::vector<RatioGoal>& goals) {
  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  int status = 0;
  std::printf("\n");
  const std::map<std::string, double> times = reporter.Times();
  for (const RatioGoal& goal : goals) {
    auto numerator = times.find(goal.numerator);
    auto denominator = times.find(goal.denominator);
    if (numerator == times.end() || denominator == times.end() || denominator->second <= 0) {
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
