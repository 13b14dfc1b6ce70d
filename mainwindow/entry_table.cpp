#include "mainwindow/entry_table.h"

#include <optional>
#include <unordered_map>

#include "databank/data.h"
#include "mainwindow/indexer.h"
#include "mainwindow/page_file.h"
#include "mainwindow/search/title_lookup.h"
#include "platform/files.h"
#include "platform/resolve.h"
#include "project/org.h"

namespace Window {

namespace {

// What the files say about an entry, before any scan of this run has seen it: a page
// recorded but emptied is one whose fetch failed; one not recorded, or whose file has
// gone, is fetched by the next scan.
void ReadState(EntryRow& row) {
  std::string path = PagePath(row.number);
  std::optional<std::string> host = platform::HostPath(path);
  row.localFile = host ? *host : path;
  row.state = EntryState::kNotFetched;
  row.size = 0;
  row.modified.clear();
  if (!Org::IsInProjectList(kProject, "Local copies", path)) return;
  int64_t length = PageLength(path);
  if (length < 0) return;
  if (length == 0) {
    row.state = EntryState::kFailed;
    return;
  }
  row.state = EntryState::kStored;
  row.size = length;
  row.modified = platform::ModificationTimeText(path);
}

}  // namespace

void EntryTable::Read(int32_t count) {
  rows_.clear();
  std::string list = Org::ProjectDatabankPath(kProject, "URL list");
  for (int32_t entry = 1; entry <= count; ++entry) {
    EntryRow row;
    row.number = entry;
    row.address = Data::Query(list, "File" + std::to_string(entry));
    ReadState(row);
    rows_.push_back(std::move(row));
  }
  ReadTitles();
}

void EntryTable::ReadTitles() {
  std::unordered_map<int32_t, std::string> titles = search::StoredTitles();
  for (EntryRow& row : rows_) {
    auto title = titles.find(row.number);
    // The index may still hold the page of an entry whose fetch has failed since.
    row.title = row.state == EntryState::kStored && title != titles.end() ? title->second : std::string();
  }
}

int EntryTable::Apply(const EntryReport& report) {
  int index = report.number - 1;
  if (index < 0 || index >= static_cast<int>(rows_.size())) return -1;
  EntryRow& row = rows_[index];
  row.address = report.address;
  ReadState(row);
  row.reason.clear();
  if (report.outcome == EntryOutcome::kFailed) {
    row.state = EntryState::kFailed;
    row.reason = report.reason;
  }
  if (row.state != EntryState::kStored) row.title.clear();
  return index;
}

std::string EntryTable::OpenablePath(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  const EntryRow& entry = rows_[row];
  if (entry.state != EntryState::kStored) return {};
  std::optional<std::string> host = platform::HostPath(PagePath(entry.number));
  return host ? *host : std::string();
}

std::string StateText(const EntryRow& row) {
  switch (row.state) {
    case EntryState::kStored:
      return "stored, " + std::to_string(row.size) + " bytes, " + row.modified;
    case EntryState::kFailed:
      return row.reason.empty() ? "failed" : "failed: " + row.reason;
    case EntryState::kNotFetched:
      break;
  }
  return "not fetched yet";
}

}  // namespace Window
