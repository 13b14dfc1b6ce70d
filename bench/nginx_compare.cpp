// `tarnwick scan` against curl and wget on a fast real web server: nginx from the
// system, started here with a configuration of its own on a loopback port, serving
// 10,000 static pages of 10 KB. Medians of 3 runs, each from a clean folder: the first
// scan's time against curl with 8 transfers at once and against wget, the second
// scan's against `wget -nc`, and the first scan's peak memory against wget's. Each
// peak is then split into what a scan of one page costs and what an entry adds.
//
// NGINX_COMPARE_SCALE (default 1) scales the page count for a quick run,
// NGINX_COMPARE_TIME_LIMIT (seconds, default 300) bounds every program run. Without
// nginx every goal is reported as not measured, and the run fails.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/compare_runs.h"
#include "bench/launcher.h"
#include "bench/nginx_server.h"
#include "bench/scan_tools.h"
#include "platform/host.h"

namespace {

using bench_support::GoalFigure;
using bench_support::Measured;
using bench_support::ScanTools;
using bench_support::Site;

constexpr int32_t kPages = 10000;
constexpr int64_t kPageSize = 10 * 1024;
constexpr int kRounds = 3;

const char kFirstScanCurl[] = "2. First scan from nginx, against curl";
const char kFirstScanWget[] = "2. First scan from nginx, against wget";
const char kSecondScan[] = "2. Second scan from nginx, all stored";
const char kPeakMemory[] = "2. Peak memory of a first scan from nginx";

double ReadNumber(const char* name, double fallback) {
  const auto text = platform::host().Var(name);
  return text ? std::atof(text->c_str()) : fallback;
}

// Every goal unmeasured, for the reason given.
std::vector<GoalFigure> Unmeasured(const std::string& problem) {
  std::vector<GoalFigure> goals;
  for (const char* what : {kFirstScanCurl, kFirstScanWget, kSecondScan, kPeakMemory}) {
    GoalFigure goal;
    goal.what = what;
    goal.problem = problem;
    goal.atMost = what == kFirstScanWget ? 0.5 : 1.0;
    goals.push_back(goal);
  }
  return goals;
}

// A peak as a fixed part, the peak of a one-page scan (mostly the libraries' pages),
// and a part for each further entry (what grows with the list).
struct PeakParts {
  double fixedKilobytes = 0;
  double kilobytesPerEntry = 0;
};

PeakParts SplitPeak(const Measured& onePage, const Measured& whole, int32_t entries) {
  const double fixed = static_cast<double>(onePage.figures.peakKilobytes);
  return {fixed, (static_cast<double>(whole.figures.peakKilobytes) - fixed) / std::max(1, entries - 1)};
}

void PrintPeakParts(const std::string& tool, const PeakParts& parts) {
  std::printf("  %-16s %.1f MB for one page, %+.2f KB for each further entry\n", tool.c_str(),
              parts.fixedKilobytes / 1024, parts.kilobytesPerEntry);
}

void PrintPeaksSplit(ScanTools& tools, const Site& site, const Measured& tarnwick, const Measured& wget) {
  if (!tarnwick.ok() || !wget.ok() || site.count < 2) return;
  const Site onePage{1, site.size, 0};
  const Measured tarnwickOne =
      bench_support::FirstScans(tools, kRounds, onePage, "tarnwick-one", &ScanTools::TarnwickFirstScan);
  const Measured wgetOne = bench_support::FirstScans(tools, kRounds, onePage, "wget-one", &ScanTools::Wget);
  if (!tarnwickOne.ok() || !wgetOne.ok()) return;
  const PeakParts ours = SplitPeak(tarnwickOne, tarnwick, site.count);
  const PeakParts theirs = SplitPeak(wgetOne, wget, site.count);
  std::printf("Peak memory, split (medians of %d):\n", kRounds);
  PrintPeakParts(tarnwick.tool, ours);
  PrintPeakParts(wget.tool, theirs);
}

std::vector<GoalFigure> Compare(ScanTools& tools, const Site& site) {
  using bench_support::CompareTimes;
  using bench_support::FirstScans;
  using bench_support::SecondScans;
  const Measured tarnwick = FirstScans(tools, kRounds, site, "tarnwick", &ScanTools::TarnwickFirstScan);
  const Measured curl = FirstScans(tools, kRounds, site, "curl", &ScanTools::CurlParallel);
  const Measured wget = FirstScans(tools, kRounds, site, "wget", &ScanTools::Wget);
  const Measured tarnwickSecond =
      tarnwick.ok() ? SecondScans(tools, kRounds, kRounds, site, "tarnwick", &ScanTools::TarnwickSecondScan)
                    : tarnwick;
  const Measured wgetSecond =
      wget.ok() ? SecondScans(tools, kRounds, kRounds, site, "wget", &ScanTools::WgetNoClobber) : wget;
  PrintPeaksSplit(tools, site, tarnwick, wget);
  return {CompareTimes(kFirstScanCurl, tarnwick, curl, 1.0),
          CompareTimes(kFirstScanWget, tarnwick, wget, 0.5),
          CompareTimes(kSecondScan, tarnwickSecond, wgetSecond, 1.0),
          bench_support::ComparePeaks(kPeakMemory, tarnwick, wget, 1.0)};
}

// nginx runs while the tools are measured and has ended before the work folder goes.
std::vector<GoalFigure> MeasureWithNginx(bench_support::Launcher& launcher, const Site& site,
                                         const std::string& workFolder) {
  const std::string nginxFolder = workFolder + "/nginx";
  std::error_code error;
  std::filesystem::create_directories(nginxFolder, error);
  bench_support::NginxServer server(nginxFolder);
  std::string problem;
  if (error || !server.WritePages(site.count, site.size, problem) || !server.Start(problem)) {
    if (problem.empty()) problem = "could not make " + nginxFolder;
    std::printf("nginx_compare: %s\n", problem.c_str());
    return Unmeasured(problem);
  }
  std::printf("Every program fetches %s from nginx at %s; work folder %s\n",
              bench_support::PagesText(site).c_str(), server.Origin().c_str(), workFolder.c_str());
  ScanTools tools(server, launcher, workFolder, TARNWICK_PATH, ReadNumber("NGINX_COMPARE_TIME_LIMIT", 300));
  return Compare(tools, site);
}

}  // namespace

int main() {
  // First of all, while this process is small and has no threads.
  bench_support::Launcher launcher;
  if (!launcher.Start()) {
    std::fprintf(stderr, "nginx_compare: could not fork the launcher of the measured programs\n");
    return 1;
  }
  const double scale = ReadNumber("NGINX_COMPARE_SCALE", 1);
  const Site site{std::max<int32_t>(1, static_cast<int32_t>(std::lround(kPages * scale))), kPageSize, 0};
  const std::string workFolder = bench_support::MakeWorkFolder("nginx_compare");
  if (workFolder.empty()) {
    std::fprintf(stderr, "nginx_compare: could not make a work folder\n");
    return 1;
  }
  return bench_support::ReportGoals(MeasureWithNginx(launcher, site, workFolder), workFolder);
}
