#include "mainwindow/search/scan_indexing.h"

#include "mainwindow/indexer.h"
#include "mainwindow/search/index_location.h"
#include "platform/resolve.h"

namespace Window {

void ScanIndexing::EntryDone(const EntryReport& report) {
  if (report.number == 1 || !writer_) writer_.emplace(search::IndexHostPath().value_or(""), notes_);
  search::StoredPage page;
  page.entry = report.number;
  page.address = report.address;
  page.path = PagePath(report.number);
  page.hostPath = platform::HostPath(page.path).value_or("");
  if (report.outcome == EntryOutcome::kStored || report.outcome == EntryOutcome::kUpdated) {
    writer_->PagePlaced(page, report.contentType);
  } else {
    writer_->PageSeen(page);
  }
  if (report.number == report.count) writer_->Flush();
}

}  // namespace Window
