// `tarnwick add -i FILE` and `tarnwick list` at 10,000 and at 100,000 entries, as whole
// programs: each must cost per entry at 100,000 what it costs at 10,000, give or take
// the noise of caches that grow with the list. A lookup per entry that reads the whole
// list, a rewrite per added entry or an insert at a vector's front shows here as a
// ratio of 2x and more.
//
// A listing holds each address once, not an entry, a line of text and a table's node
// each: the memory that `list` needs beyond its fixed start grows by at most a few times
// the address list's own bytes.
//
// The list is listed as a scan leaves it: nine entries in ten recorded in "Local
// copies" with their page files, half of those stored and half failed (empty).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "bench/timed_child.h"

namespace {

using bench_support::ChildFigures;
using bench_support::ChildRun;
using bench_support::GoalFigure;

constexpr int kSmall = 10000;
constexpr int kLarge = 100000;
constexpr int kRuns = 3;
// Per entry at 100,000 against at 10,000. The work is linear by instruction count
// (callgrind gives 0.95x to 1.0x); the rest is room for hash tables and page cache ten
// times larger, while any term that grows with the list's length costs 2x or more.
constexpr double kPerEntryAtMost = 1.2;
// The peak's growth from 10,000 to 100,000 entries against the address list's growth.
// Addresses held once in one block come to about 2x (the block, its index and the
// page files' sizes); a listing held whole as entries and text came to 10x.
constexpr double kListMemoryAtMost = 3.0;

struct Figures {
  double seconds = 0;  // median of kRuns
  long peakKilobytes = 0;
  uintmax_t listBytes = 0;  // the address list's file
  std::string problem;      // empty when every run counts
};

std::string PlaceFor(int count) {
  return std::filesystem::temp_directory_path().string() + "/tarnwick-scale-bench-" +
         std::to_string(::getpid()) + "-" + std::to_string(count);
}

std::string ProgramDir(const std::string& place) { return place + "/drive_c/Prog"; }

ChildFigures RunTarnwick(const std::string& place, const std::vector<std::string>& args,
                         const std::string& output) {
  ChildRun run;
  run.argv = {TARNWICK_PATH};
  run.argv.insert(run.argv.end(), args.begin(), args.end());
  run.env = {
      "PATH=/usr/bin:/bin",      "HOME=" + place, "LC_ALL=C", "TZ=UTC", "ZEL_DRIVE_C=" + place + "/drive_c",
      "ZEL_PROGRAM_DIR=C:\\Prog"};
  run.outputPath = output;
  run.timeLimitSeconds = 300;
  return bench_support::RunTimed(run);
}

void WriteAddresses(const std::string& path, int count) {
  std::ofstream out(path);
  out << "# generated addresses\n";
  for (int n = 1; n <= count; ++n) out << "http://127.0.0.1:8080/page" << n << ".html\n";
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Medians over kRuns of the program that run(i) starts; a run that fails, or that
// check finds wrong, spoils the figures.
template <typename Run, typename Check>
Figures MedianOf(Run run, Check check) {
  Figures figures;
  std::vector<double> seconds;
  for (int i = 0; i < kRuns && figures.problem.empty(); ++i) {
    ChildFigures child = run(i);
    if (child.exitStatus != 0) {
      figures.problem = "exited with " + std::to_string(child.exitStatus);
    } else {
      figures.problem = check();
    }
    seconds.push_back(child.seconds);
    figures.peakKilobytes = std::max(figures.peakKilobytes, child.peakKilobytes);
  }
  figures.seconds = Median(seconds);
  return figures;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each run adds to an empty list of its own.
Figures AddFromFile(const std::string& place, int count) {
  const std::string addresses = place + "/addresses.txt";
  const std::string output = place + "/add.out";
  std::filesystem::create_directories(place);
  WriteAddresses(addresses, count);
  auto run = [&](int) {
    std::filesystem::remove_all(place + "/drive_c");
    std::filesystem::create_directories(ProgramDir(place));
    return RunTarnwick(place, {"add", "-i", addresses}, output);
  };
  const std::string said = std::to_string(count) + " entries in the address list\n";
  return MedianOf(run, [&] { return ReadWhole(output) == said ? "" : "add printed " + ReadWhole(output); });
}

// The list's entries as a scan leaves them. The header lines of "Local copies" are
// those that the address list was given when it was made.
void RecordPages(const std::string& place, int count) {
  const std::string folder = ProgramDir(place);
  std::string list = ReadWhole(folder + "/URL list");
  std::ofstream copies(folder + "/Local copies", std::ios::binary);
  copies << list.substr(0, list.find("File1="));
  for (int n = 1; n <= count; ++n) {
    if (n % 10 == 0) continue;  // never fetched
    copies << "File" << n << "=zel:///C:\\Prog\\Web" << n << ".html\r\n";
    std::ofstream page(folder + "/Web" + std::to_string(n) + ".html", std::ios::binary);
    if (n % 2 == 1) page << "<p>page " << n << "</p>\n";
  }
  std::ofstream(folder + "/Databank.loc", std::ios::binary | std::ios::app)
      << "Local copies=C:\\Prog\\Local copies\r\n";
}

// What a right listing shows: one line per entry, in order, with the state recorded.
std::string CheckListing(const std::string& path, int count) {
  std::ifstream in(path);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::string start =
        std::to_string(number) + "\thttp://127.0.0.1:8080/page" + std::to_string(number) + ".html\t";
    const char* state = number % 10 == 0 ? "not fetched yet" : number % 2 == 1 ? "stored " : "failed";
    if (!line.starts_with(start + state))
      return "list printed line " + std::to_string(number) + " as " + line;
  }
  return number == count ? "" : "list printed " + std::to_string(number) + " lines";
}

Figures List(const std::string& place, int count) {
  const std::string output = place + "/list.out";
  auto run = [&](int) { return RunTarnwick(place, {"list"}, output); };
  Figures figures = MedianOf(run, [&] { return CheckListing(output, count); });
  std::error_code error;
  figures.listBytes = std::filesystem::file_size(ProgramDir(place) + "/URL list", error);
  return figures;
}

std::string PerEntry(const char* what, const Figures& figures, int count) {
  char text[128];
  std::snprintf(text, sizeof text, "%s %.2f s, %.1f us per entry", what, figures.seconds,
                figures.seconds / count * 1e6);
  return text;
}

GoalFigure PerEntryGoal(const std::string& what, const Figures& small, const Figures& large) {
  GoalFigure goal{what,
                  PerEntry("100,000 in", large, kLarge),
                  PerEntry("10,000 in", small, kSmall),
                  std::nullopt,
                  kPerEntryAtMost,
                  large.problem.empty() ? small.problem : large.problem};
  if (goal.problem.empty() && small.seconds > 0)
    goal.ratio = (large.seconds / kLarge) / (small.seconds / kSmall);
  return goal;
}

std::string Growth(const char* what, double bytes) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %.1f MB", what, bytes / (1 << 20));
  return text;
}

GoalFigure ListMemoryGoal(const Figures& small, const Figures& large) {
  const double peakGrowth = (large.peakKilobytes - small.peakKilobytes) * 1024.0;
  const double listGrowth = static_cast<double>(large.listBytes) - static_cast<double>(small.listBytes);
  GoalFigure goal{"3. list, peak memory growth from 10,000 to 100,000 vs the address list's",
                  Growth("peak grew", peakGrowth),
                  Growth("list grew", listGrowth),
                  std::nullopt,
                  kListMemoryAtMost,
                  large.problem.empty() ? small.problem : large.problem};
  if (goal.problem.empty() && listGrowth > 0) goal.ratio = peakGrowth / listGrowth;
  return goal;
}

void PrintFigures(const char* command, int count, const Figures& figures) {
  std::printf("%-22s %7d entries: %7.3f s (median of %d), %6.1f us per entry, peak %6.1f MB%s%s\n", command,
              count, figures.seconds, kRuns, figures.seconds / count * 1e6, figures.peakKilobytes / 1024.0,
              figures.problem.empty() ? "" : ", ", figures.problem.c_str());
}

}  // namespace

int main() {
  std::vector<std::pair<int, std::string>> places = {{kSmall, PlaceFor(kSmall)}, {kLarge, PlaceFor(kLarge)}};
  std::vector<Figures> adds;
  std::vector<Figures> lists;
  for (const auto& [count, place] : places) {
    std::filesystem::remove_all(place);
    adds.push_back(AddFromFile(place, count));
    if (adds.back().problem.empty()) RecordPages(place, count);
    lists.push_back(adds.back().problem.empty() ? List(place, count) : Figures{0, 0, 0, "no list to print"});
  }
  for (size_t i = 0; i < places.size(); ++i) PrintFigures("tarnwick add -i FILE", places[i].first, adds[i]);
  for (size_t i = 0; i < places.size(); ++i) PrintFigures("tarnwick list", places[i].first, lists[i]);
  std::printf("\n");
  int status = bench_support::PrintGoalTable({
      PerEntryGoal("1. add -i, time per entry at 100,000 vs at 10,000", adds[0], adds[1]),
      PerEntryGoal("2. list, time per entry at 100,000 vs at 10,000", lists[0], lists[1]),
      ListMemoryGoal(lists[0], lists[1]),
  });
  for (const auto& [count, place] : places) std::filesystem::remove_all(place);
  return status;
}
