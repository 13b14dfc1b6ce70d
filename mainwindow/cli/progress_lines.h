// The progress lines of `tarnwick scan`, one per entry:
// "[3/12] http://host/page: failed (HTTP 404)".
// A run of stored pages finishes thousands of entries a second, so lines are gathered
// and written together, none later than kMaxDelaySeconds after its entry finished,
// provided the scan lets events run meanwhile (it does while it waits for a page).
// On a terminal a status line below them (entries done, transfers under way) is
// redrawn in place as often.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "mainwindow/scan_report.h"

namespace Window {

// The status line to draw below the entry lines, given the entries done so far.
using StatusLine = std::function<std::string(int32_t done)>;
struct ProgressStyle {
  bool quiet = false;  // lines of failed entries only
  StatusLine status;   // none: plain lines, for a file or a pipe
};

class ProgressLines : public ScanObserver {
 public:
  static constexpr double kMaxDelaySeconds = 0.1;
  // Gathered lines beyond this many bytes are written at once.
  static constexpr size_t kMaxGatheredBytes = 64 * 1024;

  explicit ProgressLines(std::ostream& out, ProgressStyle style = {}) : out_(out), style_(std::move(style)) {}
  ~ProgressLines() override { Finish(); }
  ProgressLines(const ProgressLines&) = delete;
  ProgressLines& operator=(const ProgressLines&) = delete;

  void EntryDone(const EntryReport& report) override;
  // Writes the gathered lines when the oldest has waited kMaxDelaySeconds.
  // Also redraws the status line when it is as old.
  void FlushIfDue();
  void Flush();
  // Writes what is gathered and takes the status line away for good, for the summary.
  void Finish();

 private:
  std::ostream& out_;
  ProgressStyle style_;
  std::string gathered_;
  double oldestAt_ = 0;
  int32_t done_ = 0;
  double drawnAt_ = -1;  // when the status line was drawn; below 0 when it is not shown
};

}  // namespace Window
