/*
 * Turns a scan's progress into calls on an index writer: ScanBegins makes one where none is
 * running, and EntryDone hands over the reported page as placed or as seen. At the last entry the
 * writer gets a bounded time and is dropped, unless atScanEnd_ is kGoOn.
 */
#include "mainwindow/search/scan_indexing.h"

#include <algorithm>

#include "mainwindow/indexer.h"
#include "mainwindow/search/index_location.h"
#include "platform/host.h"
#include "platform/resolve.h"

namespace Window {

void ScanIndexing::ScanBegins(int32_t) {
  if (!writer_ || writer_->stopped()) {
    writer_.reset();
    writer_.emplace(search::IndexHostPath().value_or(""), notes_);
  }
  scanStart_ = platform::host().ElapsedSeconds();
}

void ScanIndexing::EntryDone(const EntryReport& report) {
  if (!writer_) return;
  search::StoredPage page;
  page.entry = report.number;
  page.address = report.address;
  page.path = PagePath(report.number);
  page.hostPath =
      report.pageHostPath.empty() ? platform::HostPath(page.path).value_or("") : report.pageHostPath;
  // Without pageFile the key stays unset, which leaves the look at the file to the writer.
  if (report.pageFile) page.seenStampKey = search::StampKey(search::PageStamp(*report.pageFile));
  if (report.outcome == EntryOutcome::kStored || report.outcome == EntryOutcome::kUpdated) {
    writer_->PagePlaced(page, report.contentType);
  } else {
    writer_->PageSeen(page);
  }
  if (report.number != report.count || atScanEnd_ == AtScanEnd::kGoOn) return;
  const double scanSeconds = platform::host().ElapsedSeconds() - scanStart_;
  // The time allowed grows with the scan's length but does not fall below kLeastFinishSeconds.
  writer_->FinishWithin(std::max(search::kLeastFinishSeconds, search::kScanShare * scanSeconds));
  writer_.reset();
}

}  // namespace Window
