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
  // notes receives the one message of a scan whose indexing stopped.
  explicit ScanIndexing(std::ostream& notes) : notes_(notes) {}
  void EntryDone(const EntryReport& report) override;

 private:
  std::ostream& notes_;
  // One per scan: a scan after a stopped one tries the index again.
  std::optional<search::IndexWriter> writer_;
};

}  // namespace Window
