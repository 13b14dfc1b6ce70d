/*
 * Repeats measured runs, reduces them to medians and turns pairs of results into goals with a
 * ratio. FirstScans and SecondScans both work through MedianRun, and the second finds its folder
 * by the name that the first gave it. A failure travels as text: MedianRun hands back the failed
 * run, CompareFigures copies its problem into a goal without a ratio, and ReportGoals then keeps
 * the work folder.
 */
#include "bench/compare_runs.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/host.h"

namespace bench_support {

namespace {

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Sorts its own copy, so the caller's order stays. At least one figure is required; of an even
// number the upper middle one is taken, so 1, 2, 3, 4 gives 3.
template <typename Figure>
Figure Median(std::vector<Figure> figures) {
  std::sort(figures.begin(), figures.end());
  return figures[figures.size() / 2];
}

}  // namespace

std::string Megabytes(long kilobytes) { return Format("%.1f MB", kilobytes / 1024.0); }

void PrintRun(const Measured& run, const Site& site) {
  std::printf("  %-16s %-34s %9.3f s  peak %9s  %6lld pages sent  %s\n", run.tool.c_str(),
              SiteText(site).c_str(), run.figures.seconds, Megabytes(run.figures.peakKilobytes).c_str(),
              static_cast<long long>(run.requests), run.ok() ? "ok" : ("FAILED: " + run.problem).c_str());
  std::fflush(stdout);
}

Measured MedianRun(int times, const Site& site, const std::function<Measured()>& run) {
  std::vector<Measured> runs;
  for (int round = 0; round < times; ++round) {
    runs.push_back(run());
    PrintRun(runs.back(), site);
    // One failed round decides the result: the remaining rounds are not run and no median is
    // formed.
    if (!runs.back().ok()) return runs.back();
  }
  std::vector<double> seconds;
  std::vector<long> peaks;
  for (const Measured& measured : runs) {
    seconds.push_back(measured.figures.seconds);
    peaks.push_back(measured.figures.peakKilobytes);
  }
  // The first run lends its tool name and request count. Time and peak are sorted separately, so
  // the two medians may come from different rounds. Needs times of at least 1, since front() on an
  // empty vector is undefined.
  Measured median = runs.front();
  median.figures.seconds = Median(seconds);
  median.figures.peakKilobytes = Median(peaks);
  return median;
}

Measured FirstScans(ScanTools& tools, int rounds, const Site& site, const std::string& name, Tool tool) {
  int round = 0;
  // The lambda counts rounds in the local variable it captures by reference, which works because
  // MedianRun makes its calls before it returns. With three rounds, name1 goes before name2 is
  // made, name2 before name3, and name3 stays.
  return MedianRun(rounds, site, [&] {
    // Only the last round's pages are kept.
    if (round > 0) tools.Remove(name + std::to_string(round));
    const std::string place = tools.NewPlace(name + std::to_string(++round));
    return place.empty() ? Measured{name, {}, 0, "no folder under the work folder"}
                         : (tools.*tool)(place, site);
  });
}

Measured SecondScans(ScanTools& tools, int rounds, int firstRounds, const Site& site, const std::string& name,
                     Tool tool) {
  // Nothing is created here: firstRounds must equal the rounds given to FirstScans with the same
  // name, or the path names a folder that it removed or never made. The rounds share this one
  // folder.
  const std::string place = tools.Place(name + std::to_string(firstRounds));
  return MedianRun(rounds, site, [&] { return (tools.*tool)(place, site); });
}

GoalFigure CompareFigures(const std::string& what, const Measured& numerator, const Measured& denominator,
                          double numeratorFigure, double denominatorFigure, const std::string& numeratorText,
                          const std::string& denominatorText, double atMost) {
  GoalFigure goal;
  goal.what = what;
  goal.atMost = atMost;
  if (!numerator.ok() || !denominator.ok()) {
    // When both runs failed, the numerator's failure is the one reported.
    const Measured& failed = numerator.ok() ? denominator : numerator;
    goal.problem = failed.tool + " failed: " + failed.problem;
    return goal;
  }
  goal.numerator = numeratorText;
  goal.denominator = denominatorText;
  // A zero denominator leaves the ratio unset, so the goal counts as not measured instead of
  // holding infinity or NaN.
  if (denominatorFigure > 0)
    goal.ratio = numeratorFigure / denominatorFigure;
  else
    goal.problem = denominatorText + " is zero";
  return goal;
}

GoalFigure CompareTimes(const std::string& what, const Measured& numerator, const Measured& denominator,
                        double atMost) {
  return CompareFigures(what, numerator, denominator, numerator.figures.seconds, denominator.figures.seconds,
                        numerator.tool + Format(" %.3f s", numerator.figures.seconds),
                        denominator.tool + Format(" %.3f s", denominator.figures.seconds), atMost);
}

GoalFigure ComparePeaks(const std::string& what, const Measured& numerator, const Measured& denominator,
                        double atMost) {
  return CompareFigures(what, numerator, denominator, static_cast<double>(numerator.figures.peakKilobytes),
                        static_cast<double>(denominator.figures.peakKilobytes),
                        numerator.tool + " " + Megabytes(numerator.figures.peakKilobytes),
                        denominator.tool + " " + Megabytes(denominator.figures.peakKilobytes), atMost);
}

std::string MakeWorkFolder(const std::string& name) {
  std::string pattern = platform::host().Var("TMPDIR").value_or("/tmp") + "/" + name + ".XXXXXX";
  // mkdtemp writes the chosen name over the six X's, so the pattern must be a modifiable string
  // and afterwards holds the folder's path.
  return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

int ReportGoals(const std::vector<GoalFigure>& goals, const std::string& workFolder) {
  std::printf("\n");
  const int status = PrintGoalTable(goals);
  // A goal that was measured but missed still has a ratio, so it alone does not keep the folder.
  const bool runFailed =
      std::any_of(goals.begin(), goals.end(), [](const GoalFigure& goal) { return !goal.ratio; });
  if (!runFailed) {
    // With an error_code, a folder that cannot be removed neither throws nor changes the exit
    // status.
    std::error_code error;
    std::filesystem::remove_all(workFolder, error);
  } else {
    std::printf("The work folder %s is kept for a look at the runs.\n", workFolder.c_str());
  }
  std::fflush(stdout);
  return status;
}

}  // namespace bench_support
