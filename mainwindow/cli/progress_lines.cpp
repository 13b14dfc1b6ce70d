#include "mainwindow/cli/progress_lines.h"

#include <ostream>

#include "mainwindow/cli/shown_text.h"
#include "platform/host.h"

namespace Window {

namespace {

std::string OutcomeText(const EntryReport& report) {
  switch (report.outcome) {
    case EntryOutcome::kStored:
      return "stored";
    case EntryOutcome::kSkipped:
      return "skipped";
    case EntryOutcome::kUnchanged:
      return "unchanged";
    case EntryOutcome::kUpdated:
      return "updated";
    case EntryOutcome::kFailed:
      break;
  }
  return "failed (" + report.reason + ")" + (report.keptStoredCopy ? ", kept the stored copy" : "");
}

}  // namespace

namespace {

// Back to the start of the line and clear it: the status line goes.
constexpr char kClearLine[] = "\r\x1b[K";

}  // namespace

void ProgressLines::EntryDone(const EntryReport& report) {
  ++done_;
  if (style_.quiet && report.outcome != EntryOutcome::kFailed) return;
  if (gathered_.empty()) oldestAt_ = platform::host().ElapsedSeconds();
  gathered_ += "[" + std::to_string(report.number) + "/" + std::to_string(report.count) + "] " +
               (report.address.empty() ? "(no address)" : Shown(report.address)) + ": " +
               OutcomeText(report) + "\n";
  if (gathered_.size() >= kMaxGatheredBytes) {
    Flush();
  } else {
    FlushIfDue();
  }
}

void ProgressLines::FlushIfDue() {
  double now = platform::host().ElapsedSeconds();
  bool linesDue = !gathered_.empty() && now - oldestAt_ >= kMaxDelaySeconds;
  bool statusDue = style_.status && now - drawnAt_ >= kMaxDelaySeconds;
  if (linesDue || statusDue) Flush();
}

void ProgressLines::Flush() {
  if (!style_.status) {
    if (!gathered_.empty()) out_ << gathered_ << std::flush;
  } else {
    drawnAt_ = platform::host().ElapsedSeconds();
    out_ << kClearLine << gathered_ << style_.status(done_) << std::flush;
  }
  gathered_.clear();
}

void ProgressLines::Finish() {
  bool statusShown = style_.status && drawnAt_ >= 0;
  if (statusShown || !gathered_.empty()) out_ << (statusShown ? kClearLine : "") << gathered_ << std::flush;
  gathered_.clear();
  drawnAt_ = -1;
  style_.status = nullptr;  // the summary follows: nothing more is drawn below it
}

}  // namespace Window
