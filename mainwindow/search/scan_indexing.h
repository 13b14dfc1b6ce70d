// The scan's side of the search index: each entry's report moves the index along with
// the entry's page file.
#pragma once

#include <iosfwd>
#include <optional>

#include "mainwindow/scan_report.h"
#include "mainwindow/search/index_writer.h"

namespace Window {

class ScanIndexing : public ScanObserver {
 public:
  // When the scan ends, the writer has a bounded time to catch up and leaves the rest
  // waiting for the next search: a program that ends with its scan.
  enum class AtScanEnd { kFinish, kGoOn };
  // notes receives the writer's messages, the one of a scan whose indexing stopped.
  explicit ScanIndexing(std::ostream& notes, AtScanEnd atScanEnd = AtScanEnd::kFinish)
      : notes_(notes), atScanEnd_(atScanEnd) {}
  void ScanBegins(int32_t count) override;
  void EntryDone(const EntryReport& report) override;

 private:
  std::ostream& notes_;
  AtScanEnd atScanEnd_;
  // A scan after a stopped one tries the index again with a new one.
  std::optional<search::IndexWriter> writer_;
  double scanStart_ = 0;
};

}  // namespace Window
