#include "mainwindow/cli/scan_command.h"

#include <algorithm>
#include <ostream>

#include "databank/data.h"
#include "logfiles/file.h"
#include "mainwindow/address_box.h"
#include "mainwindow/cli/console_window.h"
#include "mainwindow/cli/progress_lines.h"
#include "mainwindow/indexer.h"
#include "project/org.h"

namespace Window {

namespace {

// "2 of 3 entries: 1 stored, 1 skipped, 0 failed; interrupted"
void PrintSummary(const ScanSummary& summary, int count, std::ostream& out) {
  out << summary.stored + summary.skipped + summary.failed << " of " << count
      << " entries: " << summary.stored << " stored, " << summary.skipped << " skipped, " << summary.failed
      << " failed" << (summary.ended ? "; interrupted" : "") << std::endl;
}

}  // namespace

int RunScanCommand(PageFetcher& fetcher, int jobs, std::ostream& progress, ScanObserver* indexing) {
  ProgressLines lines(progress);
  ScanObserverPair observers(lines, indexing);
  Indexer* running = nullptr;
  ConsoleWindow window([&running] { running->Unload(); }, [&lines] { lines.FlushIfDue(); });
  Indexer indexer(window, fetcher, &observers, jobs);
  running = &indexer;
  indexer.Load();
  // Not before: the start-up's waits are not to be broken off half-way.
  window.CatchCloseSignals();
  ScanSummary summary = indexer.Scan();
  lines.Flush();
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
  for (const std::string& text : addresses)
    wanted += static_cast<int64_t>(SplitAddressBox(text + ",").size());
  int32_t length = AppendToAddressList(addresses);
  out << length << " entries in the address list" << std::endl;
  if (length >= before + wanted) return 0;
  err << "tarnwick: the address list took " << std::max<int64_t>(length - before, 0) << " of " << wanted
      << " addresses; it cannot be read or written" << std::endl;
  return 1;
}

}  // namespace Window
