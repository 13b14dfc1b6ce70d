// zeldb on one long line, as a whole program: a script whose "Set" line carries a
// value of L bytes, run twice over (the second line finds the value already stored
// and reads the long databank line back). Peak memory stays within 3 x L, and time
// grows linearly from 30 MB to 300 MB.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "bench/timed_child.h"

namespace {

using bench_support::ChildFigures;
using bench_support::ChildRun;
using bench_support::GoalFigure;

constexpr int kRuns = 3;                      // medians of three
constexpr double kMemoryPerByte = 3;          // peak memory per byte of the line
constexpr double kLinearSlack = 12.0 / 10.0;  // ten times the bytes may take twelve times as long

struct Figures {
  double seconds = 0;
  double peakBytes = 0;
  std::string problem;  // empty when the runs count
};

// A clean folder with a drive C: of its own.
std::string FreshPlace() {
  std::string place = std::filesystem::temp_directory_path().string() + "/tarnwick-long-line-bench-" +
                      std::to_string(::getpid());
  std::filesystem::remove_all(place);
  std::filesystem::create_directories(place + "/drive_c/Prog");
  std::ofstream(place + "/drive_c/FileLoc", std::ios::binary) << "Temporary path=C:\\Temp\r\n";
  std::filesystem::create_directories(place + "/drive_c/Temp");
  return place;
}

std::string WriteScript(const std::string& place, size_t length) {
  const std::string path = place + "/long.zdb";
  const std::string line = "Set Long key " + std::string(length, 'v') + "\n";
  std::ofstream(path, std::ios::binary) << line << line;
  return path;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

Figures Measure(const std::string& place, size_t length) {
  const std::string script = WriteScript(place, length);
  std::vector<double> seconds, peaks;
  Figures figures;
  for (int run = 0; run < kRuns; ++run) {
    std::filesystem::remove(place + "/drive_c/Prog/Long");
    ChildRun child;
    child.argv = {ZELDB_PATH, "-f", script};
    child.env = {"PATH=/usr/bin:/bin", "LC_ALL=C", "ZEL_DRIVE_C=" + place + "/drive_c",
                 "ZEL_PROGRAM_DIR=C:\\Prog"};
    child.timeLimitSeconds = 300;
    const ChildFigures result = bench_support::RunTimed(child);
    if (!result.started || result.timedOut || result.exitStatus != 0) {
      figures.problem = "zeldb -f did not run to its end (status " + std::to_string(result.exitStatus) + ")";
      break;
    }
    seconds.push_back(result.seconds);
    peaks.push_back(static_cast<double>(result.peakKilobytes) * 1024);
  }
  std::filesystem::remove(script);
  if (!figures.problem.empty()) return figures;
  figures.seconds = Median(seconds);
  figures.peakBytes = Median(peaks);
  return figures;
}

std::string Text(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

GoalFigure MemoryGoal(const std::string& size, double length, const Figures& figures) {
  GoalFigure goal{"peak memory of a " + size + " line vs " + Text("%.0fx", kMemoryPerByte) + " its length",
                  Text("peak %.0f MB", figures.peakBytes / 1e6),
                  Text("3 x L %.0f MB", kMemoryPerByte * length / 1e6),
                  std::nullopt,
                  1,
                  figures.problem};
  if (figures.problem.empty()) goal.ratio = figures.peakBytes / (kMemoryPerByte * length);
  return goal;
}

}  // namespace

int main() {
  constexpr double kSmall = 30e6;
  constexpr double kLarge = 300e6;
  const std::string place = FreshPlace();
  const Figures small = Measure(place, static_cast<size_t>(kSmall));
  const Figures large = Measure(place, static_cast<size_t>(kLarge));
  std::filesystem::remove_all(place);

  GoalFigure time{"time of a 300 MB line vs 30 MB, against linear (x10) with 20% slack",
                  Text("300 MB %.2f s", large.seconds),
                  Text("30 MB %.2f s", small.seconds),
                  std::nullopt,
                  10 * kLinearSlack,
                  large.problem.empty() ? small.problem : large.problem};
  if (time.problem.empty() && small.seconds > 0) time.ratio = large.seconds / small.seconds;
  std::printf("zeldb -f, a Set line of L bytes run twice; medians of %d\n", kRuns);
  return bench_support::PrintGoalTable({
      MemoryGoal("30 MB", kSmall, small),
      MemoryGoal("300 MB", kLarge, large),
      time,
  });
}
