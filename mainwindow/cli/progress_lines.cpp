#include "mainwindow/cli/progress_lines.h"

#include <ostream>

#include "mainwindow/cli/shown_text.h"
#include "platform/host.h"

namespace Window {

namespace {

// "stored", "failed (HTTP 404)", ... appended to line.
void AppendOutcome(std::string& line, const EntryReport& report) {
  switch (report.outcome) {
    case EntryOutcome::kStored:
      line += "stored";
      return;
    case EntryOutcome::kSkipped:
      line += "skipped";
      return;
    case EntryOutcome::kUnchanged:
      line += "unchanged";
      return;
    case EntryOutcome::kUpdated:
      line += "updated";
      return;
    case EntryOutcome::kFailed:
      break;
  }
  line += "failed (";
  line += report.reason;
  line += report.keptStoredCopy ? "), kept the stored copy" : ")";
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
  // Appended piece by piece: a run of stored pages adds thousands of lines a second.
  gathered_ += '[';
  gathered_ += std::to_string(report.number);
  gathered_ += '/';
  gathered_ += std::to_string(report.count);
  gathered_ += "] ";
  if (report.address.empty()) {
    gathered_ += "(no address)";
  } else {
    AppendShown(gathered_, report.address);
  }
  gathered_ += ": ";
  AppendOutcome(gathered_, report);
  gathered_ += '\n';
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
