// The texts with which the window tells how a scan goes.
#pragma once

#include <cstdint>
#include <string>

#include "mainwindow/scan_report.h"

namespace Window {

// Label1 while a scan runs (and before the first), and once one has ended.
inline constexpr char kScanningLabel[] = "Now scanning:";
inline constexpr char kScannedLabel[] = "Last scanned:";

// "i of N".
std::string ProgressText(int32_t done, int32_t count);
// "N stored, N skipped, N failed", after "Stopped: " when Stop ended the scan.
std::string SummaryText(const ScanSummary& summary);

}  // namespace Window
