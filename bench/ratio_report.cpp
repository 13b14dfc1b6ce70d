/*
 * Holds measured figures against upper limits and prints whether each is met, in one of two ways.
 * RunAndReportRatios runs the benchmarks through a reporter that gathers CPU times by name, then
 * divides the times of each goal's two benchmarks. PrintGoalTable takes ratios its caller has
 * already worked out, lines them up and judges them. Both return 0 or 1, but a goal without a
 * figure fails only the table.
 */
#include "bench/ratio_report.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
      // A run skipped here adds no time, so a benchmark with no other run counts as not measured.
      if (run.error_occurred || run.iterations == 0) continue;
      // With --benchmark_repetitions the median stands for the benchmark.
      if (run.run_type == Run::RT_Aggregate) {
        // The run name lacks the aggregate's suffix, so the median gets the same key as the plain
        // repetitions and can replace them in Times.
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

// "0.25x" but "1.0x": as many decimals as the goal has, at least one.
std::string GoalRatioText(double atMost) {
  char text[32];
  // For 1.25 the product 12.5 differs from its cast, 12, so two decimals are printed.
  std::snprintf(text, sizeof text, atMost * 10 == static_cast<int>(atMost * 10) ? "%.1fx" : "%.2fx", atMost);
  return text;
}

size_t WidestOf(const std::vector<GoalFigure>& goals, std::string (*part)(const GoalFigure&)) {
  size_t widest = 0;
  for (const GoalFigure& goal : goals) widest = std::max(widest, part(goal).size());
  return widest;
}

std::string FiguresOf(const GoalFigure& goal) {
  return goal.ratio ? goal.numerator + " / " + goal.denominator : goal.problem;
}

}  // namespace

int PrintGoalTable(const std::vector<GoalFigure>& goals) {
  const int whatWidth = static_cast<int>(WidestOf(goals, [](const GoalFigure& goal) { return goal.what; }));
  const int figuresWidth = static_cast<int>(WidestOf(goals, FiguresOf));
  int status = 0;
  for (const GoalFigure& goal : goals) {
    const std::string figures = FiguresOf(goal);
    const std::string bound = "(goal: at most " + GoalRatioText(goal.atMost) + ")";
    if (!goal.ratio) {
      status = 1;
      // The "?" fills six columns, as a measured ratio does with its x, so the goals stay aligned.
      std::printf("%-*s: %-*s = %6s %s NOT MEASURED\n", whatWidth, goal.what.c_str(), figuresWidth,
                  figures.c_str(), "?", bound.c_str());
      continue;
    }
    // The unrounded ratio decides: 1.004 against 1.0 prints as 1.00x and is still MISSED.
    const bool met = *goal.ratio <= goal.atMost;
    if (!met) status = 1;
    std::printf("%-*s: %-*s = %5.2fx %s %s\n", whatWidth, goal.what.c_str(), figuresWidth, figures.c_str(),
                *goal.ratio, bound.c_str(), met ? "met" : "MISSED");
  }
  return status;
}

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
    // A benchmark that a filter left out ends here without changing the status; so does a zero
    // time, which cannot be a divisor.
    if (numerator == times.end() || denominator == times.end() || denominator->second <= 0) {
      std::printf("%s: not measured in this run\n", goal.what.c_str());
      continue;
    }
    // Each time is in its benchmark's own unit, so both benchmarks of a goal must share one.
    double ratio = numerator->second / denominator->second;
    bool met = ratio <= goal.atMost;
    if (!met) status = 1;
    std::printf("%s: %s / %s = %.2fx (goal: at most %.1fx) %s\n", goal.what.c_str(), goal.numerator.c_str(),
                goal.denominator.c_str(), ratio, goal.atMost, met ? "met" : "MISSED");
  }
  benchmark::Shutdown();
  return status;
}

}  // namespace bench_support
