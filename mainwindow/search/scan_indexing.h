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
  // notes receives the writer's messages, the one of a scan whose indexing stopped.
  explicit ScanIndexing(std::ostream& notes) : notes_(notes) {}
  void ScanBegins(int32_t count) override;
  void EntryDone(const EntryReport& report) override;

 private:
  std::ostream& notes_;
  // One per scan: a scan after a stopped one tries the index again.
  std::optional<search::IndexWriter> writer_;
  double scanStart_ = 0;
};

}  // namespace Window
