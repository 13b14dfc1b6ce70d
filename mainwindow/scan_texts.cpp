/*
 * Builds the progress and summary texts from the counts passed in, keeping no state.
 */
#include "mainwindow/scan_texts.h"

namespace Window {

std::string ProgressText(int32_t done, int32_t count) {
  return std::to_string(done) + " of " + std::to_string(count);
}

std::string SummaryText(const ScanSummary& summary) {
  std::string counts =
      std::to_string(summary.stored) + " stored, " + std::to_string(summary.skipped) + " skipped, ";
  // One nonzero refresh count brings in both: 3 updated and 0 unchanged add "3 updated, 0
  // unchanged, ".
  if (summary.updated + summary.unchanged > 0) {
    counts +=
        std::to_string(summary.updated) + " updated, " + std::to_string(summary.unchanged) + " unchanged, ";
  }
  counts += std::to_string(summary.failed) + " failed";
  return summary.stopped ? "Stopped: " + counts : counts;
}

}  // namespace Window
