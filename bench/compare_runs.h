// What the whole-program comparisons share: runs repeated for their median, a line per
// run as it ends, and goals made from two runs' figures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "bench/scan_tools.h"

namespace bench_support {

// "12.9 MB"
std::string Megabytes(long kilobytes);
// One line per run as it ends, so a long run shows where it is.
void PrintRun(const Measured& run, const Site& site);

// Runs times times and prints each; the median time and the median peak memory, or
// the first failed run.
Measured MedianRun(int times, const Site& site, const std::function<Measured()>& run);

using Tool = Measured (ScanTools::*)(const std::string& place, const Site& site);
// A tool's first scan, rounds times, each in a new place named name + round; the last
// place stays for SecondScans.
Measured FirstScans(ScanTools& tools, int rounds, const Site& site, const std::string& name, Tool tool);
// The tool rounds times over the place of the last of FirstScans' firstRounds.
Measured SecondScans(ScanTools& tools, int rounds, int firstRounds, const Site& site, const std::string& name,
                     Tool tool);

// A goal on two figures of two runs; a failed run leaves the goal without a ratio.
GoalFigure CompareFigures(const std::string& what, const Measured& numerator, const Measured& denominator,
                          double numeratorFigure, double denominatorFigure, const std::string& numeratorText,
                          const std::string& denominatorText, double atMost);
GoalFigure CompareTimes(const std::string& what, const Measured& numerator, const Measured& denominator,
                        double atMost);
GoalFigure ComparePeaks(const std::string& what, const Measured& numerator, const Measured& denominator,
                        double atMost);

// A new folder under TMPDIR for a comparison's runs; empty text when none can be made.
std::string MakeWorkFolder(const std::string& name);
// Prints the goal table; removes the work folder unless a run failed, and says so.
// The exit status: 1 when a goal was missed or not measured.
int ReportGoals(const std::vector<GoalFigure>& goals, const std::string& workFolder);

}  // namespace bench_support
