// How a whole `tarnwick scan` compares with wget and curl fetching the same pages from
// the same loopback server, one program after the other on this machine, each from a
// clean folder: the times of first and second scans, how the time per entry grows with
// the list, and how peak memory grows with the page size. The first scans with a delay
// run on the bench's own server and again on one whose response times vary.
//
// SCAN_COMPARE_SCALE (default 1) scales the page counts for a quick run,
// SCAN_COMPARE_GOALS ("1,3") picks goals, SCAN_COMPARE_TIME_LIMIT (seconds, default
// 300) bounds every program run.
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/compare_runs.h"
#include "bench/launcher.h"
#include "bench/page_server.h"
#include "bench/ratio_report.h"
#include "bench/scan_tools.h"
#include "bench/varying_page_server.h"
#include "platform/host.h"

namespace {

using bench_support::CompareFigures;
using bench_support::CompareTimes;
using bench_support::GoalFigure;
using bench_support::Measured;
using bench_support::Megabytes;
using bench_support::PrintRun;
using bench_support::ScanTools;
using bench_support::Site;

constexpr int32_t kPages = 1000;
constexpr int32_t kManyPages = 10000;
constexpr int32_t kMemoryPages = 200;
constexpr int64_t kSmallPage = 10 * 1024;
constexpr int64_t kLargePage = 5 * 1024 * 1024;
constexpr int32_t kDelayMillis = 20;
// Runs of the close race between tarnwick and curl, whose median counts.
constexpr int kRepeats = 3;

struct Settings {
  double scale = 1;
  std::set<int> goals{1, 2, 3, 4, 5};
  double timeLimitSeconds = 300;
};

Settings ReadSettings() {
  Settings settings;
  const platform::Host& host = platform::host();
  if (auto scale = host.Var("SCAN_COMPARE_SCALE")) settings.scale = std::atof(scale->c_str());
  if (auto limit = host.Var("SCAN_COMPARE_TIME_LIMIT")) settings.timeLimitSeconds = std::atof(limit->c_str());
  if (auto goals = host.Var("SCAN_COMPARE_GOALS")) {
    settings.goals.clear();
    std::istringstream list(*goals);
    for (std::string goal; std::getline(list, goal, ',');) settings.goals.insert(std::atoi(goal.c_str()));
  }
  return settings;
}

int32_t Scaled(int32_t pages, double scale) {
  return std::max<int32_t>(1, static_cast<int32_t>(std::lround(pages * scale)));
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

class Comparison {
 public:
  Comparison(ScanTools& tools, ScanTools& varyingTools, const Settings& settings)
      : tools_(tools), varyingTools_(varyingTools), settings_(settings) {}

  std::vector<GoalFigure> Run() {
    const Site slow{Scaled(kPages, settings_.scale), kSmallPage, kDelayMillis};
    const Site quick{Scaled(kPages, settings_.scale), kSmallPage, 0};
    const Site many{Scaled(kManyPages, settings_.scale), kSmallPage, 0};
    if (Wanted(1)) {
      FirstScanWithDelay(tools_, slow, "delay");
      FirstScanWithDelay(varyingTools_, Site{slow.count, slow.size, slow.delayMillis, true}, "varying");
    }
    Measured tarnwickQuick;
    if (Wanted(2)) {
      // A scan this short is near wget's time, so one spell of load could decide it.
      auto [tarnwick, wget] = TakingTurns(tools_, quick, {&ScanTools::TarnwickFirstScan, "tarnwick-quick"},
                                          {&ScanTools::Wget, "wget-quick"});
      goals_.push_back(CompareTimes("2. First scan, " + SiteText(quick), tarnwick, wget, 1.0));
      tarnwickQuick = tarnwick;
    } else if (Wanted(4)) {
      tarnwickQuick = Measure(quick, &ScanTools::TarnwickFirstScan, "tarnwick-quick");
    }
    if (Wanted(3) || Wanted(4)) ManyPages(many, quick, tarnwickQuick);
    if (Wanted(5)) PeakMemory();
    return goals_;
  }

 private:
  bool Wanted(int goal) const { return settings_.goals.count(goal) > 0; }
  static std::string SiteText(const Site& site) { return bench_support::SiteText(site); }
  // "10,000 pages"
  static std::string Pages(const Site& site) { return bench_support::Thousands(site.count) + " pages"; }

  using Tool = Measured (ScanTools::*)(const std::string&, const Site&);

  Measured Measure(const Site& site, Tool tool, const std::string& placeName) {
    return MeasureWith(tools_, site, tool, placeName);
  }

  static Measured MeasureWith(ScanTools& tools, const Site& site, Tool tool, const std::string& placeName) {
    const std::string place = tools.NewPlace(placeName);
    Measured run = place.empty() ? Measured{placeName, {}, 0, "no folder under the work folder"}
                                 : (tools.*tool)(place, site);
    PrintRun(run, site);
    return run;
  }

  // The run of median time; the first failed run when one failed.
  static Measured Median(std::vector<Measured> runs) {
    auto failed = std::find_if(runs.begin(), runs.end(), [](const Measured& run) { return !run.ok(); });
    if (failed != runs.end()) return *failed;
    std::sort(runs.begin(), runs.end(),
              [](const Measured& a, const Measured& b) { return a.figures.seconds < b.figures.seconds; });
    return runs[runs.size() / 2];
  }

  struct NamedTool {
    Tool tool;
    std::string placeName;
  };

  // The medians of two programs that take turns kRepeats times, so that a spell of load
  // on the machine falls on both.
  static std::pair<Measured, Measured> TakingTurns(ScanTools& tools, const Site& site, const NamedTool& first,
                                                   const NamedTool& second) {
    std::vector<Measured> firstRuns, secondRuns;
    for (int run = 0; run < kRepeats; ++run) {
      firstRuns.push_back(MeasureWith(tools, site, first.tool, first.placeName));
      secondRuns.push_back(MeasureWith(tools, site, second.tool, second.placeName));
    }
    return {Median(std::move(firstRuns)), Median(std::move(secondRuns))};
  }

  // tarnwick and curl take turns; wget, several times slower, runs once.
  void FirstScanWithDelay(ScanTools& tools, const Site& site, const std::string& name) {
    const auto [tarnwick, curl] =
        TakingTurns(tools, site, {&ScanTools::TarnwickFirstScan, "tarnwick-" + name},
                    {&ScanTools::CurlParallel, "curl-" + name});
    const Measured wget = MeasureWith(tools, site, &ScanTools::Wget, "wget-" + name);
    goals_.push_back(CompareTimes("1. First scan, " + SiteText(site), tarnwick, curl, 1.0));
    goals_.push_back(CompareTimes("1. First scan, " + SiteText(site), tarnwick, wget, 0.25));
  }

  // The first scan of many pages is goal 4's figure and the ground of goal 3's second scan.
  void ManyPages(const Site& many, const Site& quick, const Measured& tarnwickQuick) {
    Measured tarnwick = Measure(many, &ScanTools::TarnwickFirstScan, "tarnwick-many");
    if (Wanted(3)) {
      Measured second =
          tarnwick.ok() ? SecondScan(many, &ScanTools::TarnwickSecondScan, "tarnwick-many") : tarnwick;
      Measured wget = Measure(many, &ScanTools::Wget, "wget-many");
      Measured wgetSecond = wget.ok() ? SecondScan(many, &ScanTools::WgetNoClobber, "wget-many") : wget;
      goals_.push_back(CompareTimes("3. Second scan, " + Pages(many) + " stored", second, wgetSecond, 1.0));
    }
    if (Wanted(4)) {
      const double perEntryMany = tarnwick.figures.seconds / many.count;
      const double perEntryQuick = tarnwickQuick.figures.seconds / quick.count;
      goals_.push_back(CompareFigures("4. First scan, time per entry", tarnwick, tarnwickQuick, perEntryMany,
                                      perEntryQuick, Pages(many) + Format(" %.3f ms", perEntryMany * 1000),
                                      Pages(quick) + Format(" %.3f ms", perEntryQuick * 1000), 1.5));
    }
  }

  Measured SecondScan(const Site& site, Measured (ScanTools::*tool)(const std::string&, const Site&),
                      const std::string& placeName) {
    Measured run = (tools_.*tool)(tools_.Place(placeName), site);
    PrintRun(run, site);
    return run;
  }

  void PeakMemory() {
    const Site large{Scaled(kMemoryPages, settings_.scale), kLargePage, 0};
    const Site small{large.count, kSmallPage, 0};
    Measured tarnwickLarge = Measure(large, &ScanTools::TarnwickFirstScan, "tarnwick-large");
    // A gigabyte of pages; kept only when the run failed, for a look at its output.
    if (tarnwickLarge.ok()) tools_.Remove("tarnwick-large");
    Measured tarnwickSmall = Measure(small, &ScanTools::TarnwickFirstScan, "tarnwick-small");
    goals_.push_back(CompareFigures("5. Peak memory of a first scan", tarnwickLarge, tarnwickSmall,
                                    static_cast<double>(tarnwickLarge.figures.peakKilobytes),
                                    static_cast<double>(tarnwickSmall.figures.peakKilobytes),
                                    PeakText(large, tarnwickLarge), PeakText(small, tarnwickSmall), 1.2));
  }

  // "200 x 5 MB 25.4 MB"
  static std::string PeakText(const Site& site, const Measured& run) {
    return bench_support::PagesText(site) + " " + Megabytes(run.figures.peakKilobytes);
  }

  ScanTools& tools_;
  ScanTools& varyingTools_;
  const Settings& settings_;
  std::vector<GoalFigure> goals_;
};

std::string MakeWorkFolder() {
  std::string pattern = platform::host().Var("TMPDIR").value_or("/tmp") + "/scan_compare.XXXXXX";
  return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace

int main() {
  // First of all, while this process is small and has no threads.
  bench_support::Launcher launcher;
  if (!launcher.Start()) {
    std::fprintf(stderr, "scan_compare: could not fork the launcher of the measured programs\n");
    return 1;
  }
  const Settings settings = ReadSettings();
  bench_support::PageServer server;
  if (!server.Start()) {
    std::fprintf(stderr, "scan_compare: no port on 127.0.0.1 for the page server\n");
    return 1;
  }
  bench_support::VaryingPageServer varyingServer;
  if (!varyingServer.Start()) {
    std::fprintf(stderr, "scan_compare: no port on 127.0.0.1 for the varying page server\n");
    return 1;
  }
  const std::string workFolder = MakeWorkFolder();
  if (workFolder.empty()) {
    std::fprintf(stderr, "scan_compare: could not make a work folder\n");
    return 1;
  }
  std::printf("Every program fetches from %s (delays that vary: %s); work folder %s\n",
              server.Origin().c_str(), varyingServer.Origin().c_str(), workFolder.c_str());
  ScanTools tools(server, launcher, workFolder, TARNWICK_PATH, settings.timeLimitSeconds);
  ScanTools varyingTools(varyingServer, launcher, workFolder, TARNWICK_PATH, settings.timeLimitSeconds);
  const std::vector<GoalFigure> goals = Comparison(tools, varyingTools, settings).Run();
  std::printf("\n");
  const int status = bench_support::PrintGoalTable(goals);
  std::fflush(stdout);
  const bool runFailed =
      std::any_of(goals.begin(), goals.end(), [](const GoalFigure& goal) { return !goal.ratio; });
  if (!runFailed) {
    std::error_code error;
    std::filesystem::remove_all(workFolder, error);
  } else {
    std::printf("The work folder %s is kept for a look at the runs.\n", workFolder.c_str());
  }
  return status;
}
