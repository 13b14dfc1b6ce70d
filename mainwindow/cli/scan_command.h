// `tarnwick scan` and `tarnwick add`: the page indexer's actions without a window.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "mainwindow/indexer.h"
#include "mainwindow/page_fetcher.h"
#include "mainwindow/scan_report.h"

namespace Window {

// Exit status of a scan: every entry stored or skipped, some failed, interrupted.
inline constexpr int kScanAllDone = 0;
inline constexpr int kScanSomeFailed = 1;
// Ended by a signal: 128 + its number, as shells report it (130 SIGINT, 143 SIGTERM).
inline constexpr int kScanSignalled = 128;
// Nothing to scan: the list is empty or missing.
inline constexpr int kScanNothingListed = 1;

// How the progress shows.
struct ScanView {
  bool quiet = false;     // lines of failed entries only, and the summary
  bool terminal = false;  // a status line redrawn in place below the lines
};
// The address list's count could not be read, so nothing was scanned.
inline constexpr int kScanCountUnreadable = 1;

// Start-up, Scan (in the mode) with up to jobs transfers at once, and shut-down, with one progress
// line per entry and a summary on progress. SIGINT and SIGTERM close the program as
// closing the window does.
// indexing, when given, also hears of every entry.
int RunScanCommand(PageFetcher& fetcher, int jobs, std::ostream& progress, const ScanView& view = {},
                   ScanMode mode = ScanMode::kNewPages, ScanObserver* indexing = nullptr);

// Appends the entries, each whole, to the address list; tells the list's length on
// out. 1, with a message on err that names the folder, when the list did not grow by
// every entry (it cannot be read or written).
int RunAddCommand(const std::vector<std::string>& entries, std::ostream& out, std::ostream& err);

}  // namespace Window
