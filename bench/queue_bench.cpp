// Interface queues far larger than their top entry: reading the top entry of a 200 MB
// queue costs what the top entry costs, not what the queue does, and taking it off
// costs time linear in the queue and memory bounded by a buffer. Each operation runs
// in a child process of its own, so that its peak memory is its own.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "bench/timed_child.h"
#include "logfiles/file.h"

namespace {

namespace fs = std::filesystem;
using bench_support::GoalFigure;

constexpr char kChildFlag[] = "--child";
constexpr char kQueueName[] = "q.txt";
constexpr char kTopText[] = "abc\r\n";  // the 3-byte top entry and its line end
constexpr int kRuns = 3;
constexpr double kReadGoalMs = 10;
constexpr double kPeakGoalMb = 16;
constexpr double kLinearGoal = 1.25;  // time per MB at the large queue against the small

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The seconds a read of the top entry took; nullopt when it gave another text.
std::optional<double> TimeRead() {
  const auto start = std::chrono::steady_clock::now();
  const bool right = File::ReadTopEntry(kQueueName) == kTopText;
  const double seconds = SecondsSince(start);
  return right ? std::optional<double>(seconds) : std::nullopt;
}

// The seconds a deletion took; nullopt when the top entry stayed (neighbouring entries
// differ).
std::optional<double> TimeDelete() {
  const std::string top = File::ReadTopEntry(kQueueName);
  const auto start = std::chrono::steady_clock::now();
  File::DeleteTopEntry(kQueueName);
  const double seconds = SecondsSince(start);
  return File::ReadTopEntry(kQueueName) != top ? std::optional<double>(seconds) : std::nullopt;
}

// In the child: runs one operation on the queue and prints the seconds it took.
int RunOperation(const std::string& operation) {
  File::InitInterfaceFileAccess();
  std::optional<double> seconds = operation == "read" ? TimeRead() : TimeDelete();
  if (!seconds) return 3;
  std::printf("%.6f\n", *seconds);
  return 0;
}

// A folder with a drive C: of its own and a queue of about megabytes MB whose top
// entry is 3 bytes, followed by small entries.
std::string QueuePlace(const std::string& name, int megabytes) {
  std::string place =
      fs::temp_directory_path().string() + "/tarnwick-queue-bench-" + std::to_string(::getpid()) + "-" + name;
  fs::remove_all(place);
  fs::create_directories(place + "/drive_c/Prog");
  fs::create_directories(place + "/drive_c/Temp");
  std::ofstream(place + "/drive_c/FileLoc", std::ios::binary) << "Temporary path=C:\\Temp\r\n";
  std::ofstream queue(place + "/drive_c/Prog/" + kQueueName, std::ios::binary);
  const std::string header = "--- Entry by DVQ Default on 08-15-2004 17:03:15.25\r\n";
  queue << header << kTopText;
  std::string chunk;
  for (int entry = 0; chunk.size() < (1 << 20); ++entry) {
    chunk += header + "message " + std::to_string(entry) + " from the sender of this queue\r\n";
  }
  for (int64_t written = 0; written < int64_t{megabytes} << 20;
       written += static_cast<int64_t>(chunk.size())) {
    queue << chunk;
  }
  return place;
}

struct Operation {
  std::string place;
  std::string name;  // "read" or "delete"
};

struct Figures {
  std::vector<double> seconds;  // of each run
  double peakMb = 0;            // the largest of any run
  std::string problem;          // empty when the runs count
  double Median() const {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[sorted.size() / 2];
  }
};

// Runs the operation once in a child and adds its figures.
void RunOnce(const Operation& operation, Figures& figures) {
  bench_support::ChildRun child;
  child.argv = {fs::read_symlink("/proc/self/exe").string(), kChildFlag, operation.name};
  child.env = {"PATH=/usr/bin:/bin", "HOME=" + operation.place, "LC_ALL=C",
               "ZEL_DRIVE_C=" + operation.place + "/drive_c", "ZEL_PROGRAM_DIR=C:\\Prog"};
  child.outputPath = operation.place + "/" + operation.name + ".out";
  child.timeLimitSeconds = 300;
  bench_support::ChildFigures ran = bench_support::RunTimed(child);
  double taken = 0;
  if (ran.exitStatus != 0 || !(std::ifstream(child.outputPath) >> taken)) {
    figures.problem = operation.name + " exited with " + std::to_string(ran.exitStatus);
    return;
  }
  figures.seconds.push_back(taken);
  figures.peakMb = std::max(figures.peakMb, ran.peakKilobytes / 1024.0);
}

// kRuns rounds, each of which runs every operation once, so that a change in the
// machine's load falls on all of them alike.
std::vector<Figures> MeasureInRounds(const std::vector<Operation>& operations) {
  std::vector<Figures> figures(operations.size());
  for (int round = 0; round < kRuns; ++round) {
    for (size_t i = 0; i < operations.size(); ++i) RunOnce(operations[i], figures[i]);
  }
  return figures;
}

std::string Figure(const std::string& what, double value, const char* unit, int decimals = 1) {
  char text[128];
  std::snprintf(text, sizeof text, "%s %.*f %s", what.c_str(), decimals, value, unit);
  return text;
}

GoalFigure AgainstGoal(const std::string& what, const std::string& measured, double value, double goal,
                       const char* unit, const std::string& problem) {
  GoalFigure figure{what,   Figure(measured, value, unit), Figure("goal", goal, unit), std::nullopt, 1,
                    problem};
  if (problem.empty()) figure.ratio = value / goal;
  return figure;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == kChildFlag) return RunOperation(argv[2]);
  constexpr int kSmallMb = 20;
  constexpr int kLargeMb = 200;
  const std::string small = QueuePlace("small", kSmallMb);
  const std::string large = QueuePlace("large", kLargeMb);
  // Reads first: a deletion takes the 3-byte top entry off.
  const Figures read = MeasureInRounds({{large, "read"}})[0];
  const std::vector<Figures> deletions = MeasureInRounds({{large, "delete"}, {small, "delete"}});
  const Figures& deleteLarge = deletions[0];
  const Figures& deleteSmall = deletions[1];

  GoalFigure linear{"4. DeleteTopEntry, time per MB at 200 MB vs at 20 MB",
                    Figure("200 MB in", deleteLarge.Median(), "s", 3),
                    Figure("20 MB in", deleteSmall.Median(), "s", 3),
                    std::nullopt,
                    kLinearGoal,
                    deleteLarge.problem.empty() ? deleteSmall.problem : deleteLarge.problem};
  if (linear.problem.empty() && deleteSmall.Median() > 0) {
    linear.ratio = (deleteLarge.Median() / kLargeMb) / (deleteSmall.Median() / kSmallMb);
  }
  const std::vector<GoalFigure> goals = {
      AgainstGoal("1. ReadTopEntry, 200 MB queue, 3-byte top entry", "ReadTopEntry", read.Median() * 1000,
                  kReadGoalMs, "ms", read.problem),
      AgainstGoal("2. ReadTopEntry, 200 MB queue, peak memory", "ReadTopEntry", read.peakMb, kPeakGoalMb,
                  "MB", read.problem),
      AgainstGoal("3. DeleteTopEntry, 200 MB queue, peak memory", "DeleteTopEntry", deleteLarge.peakMb,
                  kPeakGoalMb, "MB", deleteLarge.problem),
      linear,
  };
  const int status = bench_support::PrintGoalTable(goals);
  fs::remove_all(small);
  fs::remove_all(large);
  return status;
}
