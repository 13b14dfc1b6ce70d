// `tarnwick scan` and `tarnwick add`: the page indexer's actions without a window.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "mainwindow/page_fetcher.h"
#include "mainwindow/scan_report.h"

namespace Window {

// Exit status of a scan: every entry stored or skipped, some failed, interrupted.
inline constexpr int kScanAllDone = 0;
inline constexpr int kScanSomeFailed = 1;
inline constexpr int kScanInterrupted = 130;

// Start-up, Scan with up to jobs transfers at once, and shut-down, with one progress
// line per entry and a summary on progress. SIGINT and SIGTERM close the program as
// closing the window does.
// indexing, when given, also hears of every entry.
int RunScanCommand(PageFetcher& fetcher, int jobs, std::ostream& progress, ScanObserver* indexing = nullptr);

// Appends the addresses to the address list; tells the list's length on out. 1, with
// a message on err, when the list did not grow by every address (it cannot be read or
// written).
int RunAddCommand(const std::vector<std::string>& addresses, std::ostream& out, std::ostream& err);

}  // namespace Window
