/*
 * Runs a scan or an addition to the address list from start-up to exit status, without a graphical
 * window. For a scan, the console window, the progress lines and the indexer are locals that refer
 * to one another, so their order of construction matters. The scan's result then decides both the
 * closing message and the exit status. An addition is judged by comparing the list's length before
 * and after it.
 */
#include "mainwindow/cli/scan_command.h"

#include <algorithm>
#include <csignal>
#include <ostream>
#include <sstream>

#include "databank/data.h"
#include "logfiles/file.h"
#include "mainwindow/cli/console_window.h"
#include "mainwindow/cli/live_status.h"
#include "mainwindow/cli/progress_lines.h"
#include "mainwindow/indexer.h"
#include "platform/host.h"
#include "platform/resolve.h"
#include "platform/write_failures.h"
#include "project/org.h"

namespace Window {

namespace {

// "2 of 3 entries: 1 stored, 1 skipped, 0 failed; interrupted"; a refresh that asked
// for stored pages adds "1 updated, 3 unchanged, " before the failed. Put together first:
// the error stream writes every piece it is given at once.
void PrintSummary(const ScanSummary& summary, int count, std::ostream& out) {
  std::ostringstream line;
  // The sum counts only entries that were finished, so an interrupted scan shows fewer than count.
  line << summary.stored + summary.skipped + summary.updated + summary.unchanged + summary.failed << " of "
       << count << " entries: " << summary.stored << " stored, " << summary.skipped << " skipped, ";
  if (summary.updated + summary.unchanged > 0)
    line << summary.updated << " updated, " << summary.unchanged << " unchanged, ";
  line << summary.failed << " failed" << (summary.ended ? "; interrupted" : "") << "\n";
  out << line.str() << std::flush;
}

// The status function keeps references to fetcher and count, so both must outlive the returned
// style. Count is still 0 when the style is built, and the value set after Load is seen through
// the reference.
ProgressStyle StyleOf(const ScanView& view, PageFetcher& fetcher, const int32_t& count) {
  ProgressStyle style;
  style.quiet = view.quiet;
  if (view.terminal) {
    double start = platform::host().ElapsedSeconds();
    style.status = [&fetcher, &count, start](int32_t done) {
      return LiveStatus(done, count, fetcher.CurrentActivity(), platform::host().ElapsedSeconds() - start);
    };
  }
  return style;
}

}  // namespace

int RunScanCommand(PageFetcher& fetcher, int jobs, std::ostream& progress, const ScanView& view,
                   ScanMode mode, ScanObserver* indexing) {
  int32_t count = 0;
  ProgressLines lines(progress, StyleOf(view, fetcher, count));
  ScanObserverPair observers(lines, indexing);
  // The window's close callback needs the indexer, while the indexer's constructor needs the
  // window. The pointer breaks this circle and must be set before a close can be reported.
  Indexer* running = nullptr;
  ConsoleWindow window([&running] { running->Unload(); }, [&lines] { lines.FlushIfDue(); });
  Indexer indexer(window, fetcher, &observers, jobs);
  running = &indexer;
  indexer.Load();
  count = std::max<int32_t>(0, indexer.scanCount());
  // Not before: the start-up's waits are not to be broken off half-way.
  window.CatchCloseSignals();
  ScanSummary summary = indexer.Scan(mode);
  // The status line must be gone before anything else is written to progress, or the summary would
  // run on from it.
  lines.Finish();
  // A count of 0 alone does not prove an empty list: the scan may have been interrupted or the
  // count unreadable.
  if (count == 0 && !summary.ended && indexer.scanCountReadable()) {
    progress << "no addresses in the list; add some with tarnwick add" << std::endl;
  } else {
    PrintSummary(summary, count, progress);
  }
  if (!window.ended()) indexer.Unload();
  // Interruption outranks the other results. SIGTERM, number 15, gives 143; an end with no signal
  // recorded is reported as SIGINT, 130.
  if (summary.ended) return kScanSignalled + (window.closeSignal() != 0 ? window.closeSignal() : SIGINT);
  if (!indexer.scanCountReadable()) return kScanCountUnreadable;
  if (count == 0) return kScanNothingListed;
  return summary.failed == 0 ? kScanAllDone : kScanSomeFailed;
}

int RunAddCommand(const std::vector<std::string>& entries, std::ostream& out, std::ostream& err) {
  // Forgets earlier failures, so that the check at the end reports only those of this command.
  platform::ClearWriteFailure();
  Data::InitDatabankAccess();
  File::InitInterfaceFileAccess();
  Org::SetBaseDirectory();
  Org::RegisterProject(kProject);
  const std::string list = Org::ProjectDatabankPath(kProject, "URL list");
  const int32_t before = Data::NextSerial(list, "File") - 1;
  // Held in 64 bits so that before + wanted cannot overflow.
  const int64_t wanted = static_cast<int64_t>(entries.size());
  int32_t length = AppendEntriesToAddressList(entries);
  out << length << " entries in the address list" << std::endl;
  // With 5 entries before, 3 wanted and a length of 6 afterwards, the message says the list took 1
  // of 3.
  if (length < before + wanted) {
    std::string folder = list.substr(0, list.rfind('\\'));
    std::string hostFolder = platform::HostPath(folder).value_or("no host folder");
    err << "tarnwick: the address list took " << std::max<int64_t>(length - before, 0) << " of " << wanted
        << " addresses; it cannot be read or written in " << folder << " (" << hostFolder
        << "); set ZEL_PROGRAM_DIR to a folder you can write to" << std::endl;
    return 1;
  }
  if (auto failure = platform::WriteFailure()) {
    err << "tarnwick: " << *failure << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace Window
