#include "mainwindow/cli/progress_lines.h"

#include <ostream>

#include "platform/host.h"

namespace Window {

namespace {

// Other programs fill the list: a control character in an address reaches the
// terminal as \xHH, never as itself.
std::string Shown(const std::string& address) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (unsigned char c : address) {
    if (c < 0x20 || c == 0x7F) {
      shown += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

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

void ProgressLines::EntryDone(const EntryReport& report) {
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
  if (!gathered_.empty() && platform::host().ElapsedSeconds() - oldestAt_ >= kMaxDelaySeconds) Flush();
}

void ProgressLines::Flush() {
  if (gathered_.empty()) return;
  out_ << gathered_ << std::flush;
  gathered_.clear();
}

}  // namespace Window
