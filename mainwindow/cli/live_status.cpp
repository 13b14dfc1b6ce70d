/*
 * Turns the counts and byte total of a running scan into one line of text, with the total and the
 * average rate scaled by the same helper.
 */
#include "mainwindow/cli/live_status.h"

#include <cstdio>

namespace Window {

namespace {

// 999 B, 1.5 KB, 2.0 MB, 1.2 GB (units of 1024).
std::string Amount(double bytes) {
  static const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB"};
  int unit = 0;
  // The bound on unit keeps the index inside kUnits: amounts of 1024 TB and more stay in TB.
  while (bytes >= 1024 && unit < 4) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
  return text;
}

}  // namespace

std::string LiveStatus(int32_t done, int32_t count, const PageFetcher::Activity& activity, double seconds) {
  std::string status = std::to_string(done) + "/" + std::to_string(count) + " entries done, " +
                       std::to_string(activity.running) +
                       (activity.running == 1 ? " transfer" : " transfers") + " under way, " +
                       Amount(static_cast<double>(activity.bytes));
  // At zero seconds the rate is left out, which also avoids a division by zero.
  if (seconds > 0) status += " at " + Amount(static_cast<double>(activity.bytes) / seconds) + "/s";
  return status;
}

}  // namespace Window
