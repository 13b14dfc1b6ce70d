// The progress lines of `tarnwick scan`, one per entry:
// "[3/12] http://host/page: failed (HTTP 404)".
// A run of stored pages finishes thousands of entries a second, so lines are gathered
// and written together, none later than kMaxDelaySeconds after its entry finished,
// provided the scan lets events run meanwhile (it does while it waits for a page).
#pragma once

#include <iosfwd>
#include <string>

#include "mainwindow/scan_report.h"

namespace Window {

class ProgressLines : public ScanObserver {
 public:
  static constexpr double kMaxDelaySeconds = 0.1;
  // Gathered lines beyond this many bytes are written at once.
  static constexpr size_t kMaxGatheredBytes = 64 * 1024;

  explicit ProgressLines(std::ostream& out) : out_(out) {}
  ~ProgressLines() override { Flush(); }
  ProgressLines(const ProgressLines&) = delete;
  ProgressLines& operator=(const ProgressLines&) = delete;

  void EntryDone(const EntryReport& report) override;
  // Writes the gathered lines when the oldest has waited kMaxDelaySeconds.
  void FlushIfDue();
  void Flush();

 private:
  std::ostream& out_;
  std::string gathered_;
  double oldestAt_ = 0;
};

}  // namespace Window
