// The window's table of entries: every address of the list with the state its page
// file and "Local copies" give it, kept up to date as a scan ends entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mainwindow/scan_report.h"

namespace Window {

enum class EntryState { kNotFetched, kStored, kFailed };

struct EntryRow {
  int32_t number = 0;
  std::string address;  // the bytes as listed
  EntryState state = EntryState::kNotFetched;
  int64_t size = 0;       // of a stored page
  std::string modified;   // of a stored page: its file's modification time
  std::string reason;     // of a page that failed in this run; empty when not known
  std::string localFile;  // host path of the page file, its Windows-form path when it has none
  std::string title;      // of a stored page, from the search index; empty when it has none
};

class EntryTable {
 public:
  // Reads entries 1 to count afresh from the list, "Local copies" and the page files.
  void Read(int32_t count);
  // The titles of the stored pages afresh from the search index, in one query.
  void ReadTitles();
  // Takes what the scan found for an entry; the index of its row, -1 when it has none.
  int Apply(const EntryReport& report);

  const std::vector<EntryRow>& rows() const { return rows_; }
  // The host path of a stored entry's page file; empty for any other row.
  std::string OpenablePath(int row) const;

 private:
  std::vector<EntryRow> rows_;
};

// "stored, 1234 bytes, 08/15/2004 17:03:15", "failed: REASON" (just "failed" when the
// reason is not known) or "not fetched yet".
std::string StateText(const EntryRow& row);

}  // namespace Window
