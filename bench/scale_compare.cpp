// `tarnwick scan` on a list of 100,000 entries from the bench's own page server, no
// delay, pages of 10 KB: the first scan's time per entry against a scan of 1,000, the
// second scan against `wget -nc -i` on the same list, and the peak memory of either
// scan against wget's. Medians of 3 runs, but one first scan of 100,000 per program;
// each first scan from a clean folder.
//
// SCALE_COMPARE_SCALE (default 1) scales both list lengths for a quick run,
// SCALE_COMPARE_TIME_LIMIT (seconds, default 600) bounds every program run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/compare_runs.h"
#include "bench/launcher.h"
#include "bench/page_server.h"
#include "bench/scan_tools.h"
#include "platform/host.h"

namespace {

using bench_support::GoalFigure;
using bench_support::Measured;
using bench_support::ScanTools;
using bench_support::Site;

constexpr int32_t kShortList = 1000;
constexpr int32_t kLongList = 100000;
constexpr int64_t kPageSize = 10 * 1024;
constexpr int kRounds = 3;
// A first scan of 100,000 takes minutes: one run each, or the bench would take a quarter
// of an hour.
constexpr int kLongFirstRounds = 1;

double ReadNumber(const char* name, double fallback) {
  const auto text = platform::host().Var(name);
  return text ? std::atof(text->c_str()) : fallback;
}

Site Scaled(int32_t count, double scale) {
  return Site{std::max<int32_t>(1, static_cast<int32_t>(std::lround(count * scale))), kPageSize, 0};
}

std::string Millis(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, " %.4f ms", seconds * 1000);
  return text;
}

GoalFigure PerEntry(const Measured& longScan, const Site& longList, const Measured& shortScan,
                    const Site& shortList) {
  const double longPerEntry = longScan.figures.seconds / longList.count;
  const double shortPerEntry = shortScan.figures.seconds / shortList.count;
  return bench_support::CompareFigures(
      "3. First scan, time per entry, " + bench_support::Thousands(longList.count) + " against " +
          bench_support::Thousands(shortList.count),
      longScan, shortScan, longPerEntry, shortPerEntry,
      bench_support::Thousands(longList.count) + Millis(longPerEntry),
      bench_support::Thousands(shortList.count) + Millis(shortPerEntry), 1.2);
}

std::vector<GoalFigure> Compare(ScanTools& tools, const Site& shortList, const Site& longList) {
  using bench_support::ComparePeaks;
  using bench_support::FirstScans;
  using bench_support::SecondScans;
  const Measured shortScan =
      FirstScans(tools, kRounds, shortList, "tarnwick-short", &ScanTools::TarnwickFirstScan);
  tools.Remove("tarnwick-short" + std::to_string(kRounds));
  const Measured tarnwick =
      FirstScans(tools, kLongFirstRounds, longList, "tarnwick", &ScanTools::TarnwickFirstScan);
  const Measured wget = FirstScans(tools, kLongFirstRounds, longList, "wget", &ScanTools::Wget);
  const Measured tarnwickSecond = tarnwick.ok() ? SecondScans(tools, kRounds, kLongFirstRounds, longList,
                                                              "tarnwick", &ScanTools::TarnwickSecondScan)
                                                : tarnwick;
  const Measured wgetSecond =
      wget.ok() ? SecondScans(tools, kRounds, kLongFirstRounds, longList, "wget", &ScanTools::WgetNoClobber)
                : wget;
  const std::string stored = bench_support::Thousands(longList.count) + " stored";
  return {PerEntry(tarnwick, longList, shortScan, shortList),
          bench_support::CompareTimes("3. Second scan, " + stored, tarnwickSecond, wgetSecond, 1.0),
          ComparePeaks("3. Peak memory, first scan of " + bench_support::Thousands(longList.count), tarnwick,
                       wget, 1.0),
          ComparePeaks("3. Peak memory, second scan of " + stored, tarnwickSecond, wgetSecond, 1.0)};
}

}  // namespace

int main() {
  // First of all, while this process is small and has no threads.
  bench_support::Launcher launcher;
  if (!launcher.Start()) {
    std::fprintf(stderr, "scale_compare: could not fork the launcher of the measured programs\n");
    return 1;
  }
  const double scale = ReadNumber("SCALE_COMPARE_SCALE", 1);
  bench_support::PageServer server;
  if (!server.Start()) {
    std::fprintf(stderr, "scale_compare: no port on 127.0.0.1 for the page server\n");
    return 1;
  }
  const std::string workFolder = bench_support::MakeWorkFolder("scale_compare");
  if (workFolder.empty()) {
    std::fprintf(stderr, "scale_compare: could not make a work folder\n");
    return 1;
  }
  std::printf("Every program fetches from %s; work folder %s\n", server.Origin().c_str(), workFolder.c_str());
  ScanTools tools(server, launcher, workFolder, TARNWICK_PATH, ReadNumber("SCALE_COMPARE_TIME_LIMIT", 600));
  return bench_support::ReportGoals(Compare(tools, Scaled(kShortList, scale), Scaled(kLongList, scale)),
                                    workFolder);
}
