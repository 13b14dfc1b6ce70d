#include "mainwindow/cli/scan_command.h"

#include <algorithm>
#include <ostream>

#include "databank/data.h"
#include "logfiles/file.h"
#include "mainwindow/address_box.h"
#include "mainwindow/cli/console_window.h"
#include "mainwindow/indexer.h"
#include "project/org.h"

namespace Window {

namespace {

// "[3/12] http://host/page: failed (HTTP 404)"
class ProgressLines : public ScanObserver {
 public:
  explicit ProgressLines(std::ostream& out) : out_(out) {}
  void EntryDone(const EntryReport& report) override {
    // One write per line: the scan may report thousands of entries a second.
    std::string line = "[" + std::to_string(report.number) + "/" + std::to_string(report.count) + "] " +
                       (report.address.empty() ? "(no address)" : Shown(report.address)) + ": " +
                       OutcomeText(report) + "\n";
    out_ << line << std::flush;
  }

 private:
  // Other programs fill the list: a control character in an address reaches the
  // terminal as \xHH, never as itself.
  static std::string Shown(const std::string& address) {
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

  static std::string OutcomeText(const EntryReport& report) {
    switch (report.outcome) {
      case EntryOutcome::kStored: return "stored";
      case EntryOutcome::kSkipped: return "skipped";
      case EntryOutcome::kFailed: break;
    }
    return "failed (" + report.reason + ")";
  }

  std::ostream& out_;
};

// "2 of 3 entries: 1 stored, 1 skipped, 0 failed; interrupted"
void PrintSummary(const ScanSummary& summary, int count, std::ostream& out) {
  out << summary.stored + summary.skipped + summary.failed << " of " << count << " entries: " << summary.stored
      << " stored, " << summary.skipped << " skipped, " << summary.failed << " failed"
      << (summary.ended ? "; interrupted" : "") << std::endl;
}

}  // namespace

int RunScanCommand(PageFetcher& fetcher, int jobs, std::ostream& progress) {
  ProgressLines lines(progress);
  Indexer* running = nullptr;
  ConsoleWindow window([&running] { running->Unload(); });
  Indexer indexer(window, fetcher, &lines, jobs);
  running = &indexer;
  indexer.Load();
  // Not before: the start-up's waits are not to be broken off half-way.
  window.CatchCloseSignals();
  ScanSummary summary = indexer.Scan();
  PrintSummary(summary, std::max<int>(0, indexer.scanCount()), progress);
  if (!window.ended()) indexer.Unload();
  if (summary.ended) return kScanInterrupted;
  return summary.failed == 0 ? kScanAllDone : kScanSomeFailed;
}

int RunAddCommand(const std::vector<std::string>& addresses, std::ostream& out, std::ostream& err) {
  Data::InitDatabankAccess();
  File::InitInterfaceFileAccess();
  Org::SetBaseDirectory();
  Org::RegisterProject(kProject);
  const int32_t before = Data::NextSerial(Org::ProjectDatabankPath(kProject, "URL list"), "File") - 1;
  int64_t wanted = 0;
  for (const std::string& text : addresses) wanted += static_cast<int64_t>(SplitAddressBox(text + ",").size());
  int32_t length = AppendToAddressList(addresses);
  out << length << " entries in the address list" << std::endl;
  if (length >= before + wanted) return 0;
  err << "tarnwick: the address list took " << std::max<int64_t>(length - before, 0) << " of " << wanted
      << " addresses; it cannot be read or written" << std::endl;
  return 1;
}

}  // namespace Window
