// `tarnwick add -i FILE` and `tarnwick list` on long lists, as whole programs: adding
// 100,000 addresses from a file takes seconds (one process appending through the
// store), time per address stays flat from 1,000 to 100,000, and listing 100,000
// entries takes well under a second.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "bench/timed_child.h"

namespace {

using bench_support::ChildFigures;
using bench_support::ChildRun;
using bench_support::GoalFigure;

// Budget divides a run's time by one of these, so a ratio of 1 means that the budget is just used
// up.
constexpr double kAddBudgetSeconds = 30;  // seconds, not minutes
constexpr double kListBudgetSeconds = 0.5;

// A clean folder with a drive C: of its own.
std::string FreshPlace(const std::string& name) {
  // The process id keeps benchmarks that run at the same time apart, and name separates the lists
  // within one.
  std::string place = std::filesystem::temp_directory_path().string() + "/tarnwick-list-bench-" +
                      std::to_string(::getpid()) + "-" + name;
  // Process ids come round again, so an older run's folder may still be here; its entries would
  // add to the new list and spoil the line count.
  std::filesystem::remove_all(place);
  std::filesystem::create_directories(place + "/drive_c/Prog");
  return place;
}

ChildFigures RunTarnwick(const std::string& place, std::vector<std::string> args, const std::string& output) {
  ChildRun run;
  run.argv = {TARNWICK_PATH};
  run.argv.insert(run.argv.end(), args.begin(), args.end());
  // The child gets this environment instead of the caller's, with its home and drive C: inside
  // place.
  run.env = {"PATH=/usr/bin:/bin", "HOME=" + place, "LC_ALL=C", "ZEL_DRIVE_C=" + place + "/drive_c",
             "ZEL_PROGRAM_DIR=C:\\Prog"};
  run.outputPath = output;
  run.timeLimitSeconds = 300;
  return bench_support::RunTimed(run);
}

// Counts newline characters, so a last line without one is not counted. A file that cannot be
// opened gives 0, which List then reports as a wrong number of lines.
int64_t LinesIn(const std::string& path) {
  std::ifstream in(path);
  return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

struct Timed {
  double seconds = 0;
  std::string problem;  // empty when the run counts
};

// add -i of count addresses into a fresh list; the list command's time afterwards.
Timed AddFromFile(const std::string& place, int count) {
  std::string listFile = place + "/addresses.txt";
  {
    // The inner block ends the stream's life, which flushes and closes the file before the program
    // reads it.
    std::ofstream out(listFile);
    out << "# generated addresses\n";
    for (int n = 1; n <= count; ++n) out << "http://127.0.0.1:8080/page" << n << ".html\n";
  }
  ChildFigures add = RunTarnwick(place, {"add", "-i", listFile}, place + "/add.out");
  // A failed run carries 0 seconds; the problem text, not the time, tells callers that it does not
  // count.
  if (add.exitStatus != 0) return {0, "tarnwick add exited with " + std::to_string(add.exitStatus)};
  return {add.seconds, ""};
}

Timed List(const std::string& place, int count, bool json) {
  std::string output = place + "/list.out";
  ChildFigures list = RunTarnwick(
      place, json ? std::vector<std::string>{"list", "--json"} : std::vector<std::string>{"list"}, output);
  if (list.exitStatus != 0) return {0, "tarnwick list exited with " + std::to_string(list.exitStatus)};
  // The JSON form is expected to have two lines more than there are entries: 100,002 for 100,000.
  int64_t expected = json ? count + 2 : count;
  if (LinesIn(output) != expected)
    return {0, "tarnwick list printed " + std::to_string(LinesIn(output)) + " lines"};
  return {list.seconds, ""};
}

std::string Seconds(const char* what, double seconds) {
  // Text beyond 95 characters is cut off, so what has to stay short.
  char text[96];
  std::snprintf(text, sizeof text, "%s %.2f s", what, seconds);
  return text;
}

GoalFigure Budget(const std::string& what, const std::string& timed, const Timed& run, double budget,
                  double atMost) {
  GoalFigure goal{
      what,       Seconds(timed.c_str(), run.seconds), Seconds("budget", budget), std::nullopt, atMost,
      run.problem};
  // A list run of 0.2 s against the budget of 0.5 s gives 0.4, within an atMost of 1. After a
  // failed run the ratio stays unset, so its 0 seconds cannot pass for a very fast result.
  if (run.problem.empty()) goal.ratio = run.seconds / budget;
  return goal;
}

}  // namespace

int main() {
  constexpr int kSmall = 1000;
  constexpr int kLarge = 100000;
  std::string small = FreshPlace("small");
  std::string large = FreshPlace("large");
  Timed addSmall = AddFromFile(small, kSmall);
  // The two List calls below read the list that this call leaves in the large folder, so it has to
  // come first.
  Timed addLarge = AddFromFile(large, kLarge);
  Timed listLarge = List(large, kLarge, false);
  Timed jsonLarge = List(large, kLarge, true);

  GoalFigure perAddress{"2. add -i, time per address at 100,000 vs at 1,000",
                        Seconds("100,000 in", addLarge.seconds),
                        Seconds("1,000 in", addSmall.seconds),
                        std::nullopt,
                        1.5,
                        addLarge.problem.empty() ? addSmall.problem : addLarge.problem};
  // For example, 3 s for 100,000 addresses is 30 us each and 0.04 s for 1,000 is 40 us each, a
  // ratio of 0.75. Program start is part of both times and weighs a hundred times more per address
  // in the small run, which pulls the ratio down.
  if (perAddress.problem.empty() && addSmall.seconds > 0)
    perAddress.ratio = (addLarge.seconds / kLarge) / (addSmall.seconds / kSmall);
  std::vector<GoalFigure> goals = {
      Budget("1. add -i of 100,000 addresses", "tarnwick add -i", addLarge, kAddBudgetSeconds, 1),
      perAddress,
      Budget("3. list of 100,000 entries", "tarnwick list", listLarge, kListBudgetSeconds, 1),
      Budget("4. list --json of 100,000 entries", "tarnwick list --json", jsonLarge, kListBudgetSeconds, 1),
  };
  // The goals hold copies of the figures and texts, so the folders can go afterwards, whether or
  // not the goals were met.
  int status = bench_support::PrintGoalTable(goals);
  std::filesystem::remove_all(small);
  std::filesystem::remove_all(large);
  return status;
}
