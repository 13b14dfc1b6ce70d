// Scan: every listed page that is not stored yet is fetched into its local file.
#include <optional>
#include <string>

#include "databank/data.h"
#include "mainwindow/indexer.h"
#include "mainwindow/page_file.h"
#include "platform/files.h"
#include "platform/resolve.h"
#include "platform/stat_reuse.h"
#include "project/org.h"

namespace Window {

namespace {

// Another program's change to a databank is seen at most this late during a scan; the
// suite's file stamp, in whole seconds, may miss one for a second.
constexpr double kStatReuseSeconds = 0.001;

std::string Address(int32_t entry) {
  return Data::Query(Org::ProjectDatabankPath(kProject, "URL list"), "File" + std::to_string(entry));
}

// A recorded page counts as stored only while its file has content: a file that was
// emptied by a failed fetch, or removed, is fetched again.
bool IsStored(const std::string& pagePath) {
  return Org::IsInProjectList(kProject, "Local copies", pagePath) && PageLength(pagePath) > 0;
}

// What the look-ahead starts for an entry ahead of its turn: the turn's own tests.
std::optional<ScanTransfers::Planned> PlanFetch(int32_t entry) {
  std::string path = PagePath(entry);
  if (IsStored(path)) return std::nullopt;
  std::optional<std::string> pageHostPath = platform::HostPath(path);
  if (!pageHostPath) return std::nullopt;
  return ScanTransfers::Planned{Address(entry), *pageHostPath};
}

}  // namespace

std::string PagePath(int32_t entry) {
  return platform::ProgramDirectoryText() + "\\Web" + std::to_string(entry) + ".html";
}

ScanSummary Indexer::Scan() {
  ScanSummary summary;
  // A click that arrives while the scan lets window events run must not start a second
  // scan inside the first.
  if (scanning_ || ended_) {
    summary.refused = true;
    return summary;
  }
  scanning_ = true;
  // Each entry asks the address list, "Local copies" and the two locators behind them,
  // validating each answer with a stat of its file; a stat this young answers again.
  platform::StatReuse reuse(kStatReuseSeconds);
  Org::NewProjectDatabank(kProject, "Local copies");
  const int32_t count = scanCount_;
  transfers_.Begin(count, PlanFetch);
  for (int32_t entry = 1; entry <= count; ++entry) {
    std::optional<EntryReport> report = ScanEntry(entry, count);
    if (report) Tally(*report, summary);
    if (!report || !KeepGoing()) {
      summary.ended = true;
      break;
    }
  }
  // Closed after an entry: the transfers started ahead end with their bodies.
  transfers_.CancelAll();
  scanning_ = false;
  return summary;
}

void Indexer::Tally(const EntryReport& report, ScanSummary& summary) {
  switch (report.outcome) {
    case EntryOutcome::kStored:
      ++summary.stored;
      break;
    case EntryOutcome::kSkipped:
      ++summary.skipped;
      break;
    case EntryOutcome::kFailed:
      ++summary.failed;
      break;
  }
  if (observer_ != nullptr) observer_->EntryDone(report);
}

std::optional<EntryReport> Indexer::ScanEntry(int32_t entry, int32_t count) {
  EntryReport report;
  report.number = entry;
  report.count = count;
  report.address = Address(entry);
  window_.ShowAddress(report.address);
  std::string path = PagePath(entry);
  if (IsStored(path)) {
    transfers_.Skip(entry);
    report.outcome = EntryOutcome::kSkipped;
    return report;
  }
  std::optional<EntryOutcome> outcome =
      FetchPage(entry, report.address, path, report.reason, report.contentType);
  if (!outcome) return std::nullopt;
  report.outcome = *outcome;
  return report;
}

std::optional<EntryOutcome> Indexer::FetchPage(int32_t entry, const std::string& url,
                                               const std::string& pagePath, std::string& reason,
                                               std::string& contentType) {
  std::optional<std::string> pageHostPath = platform::HostPath(pagePath);
  if (!pageHostPath) {
    transfers_.Skip(entry);
    Org::AddToProjectList(kProject, "Local copies", pagePath);
    reason = "no place for " + pagePath;
    return EntryOutcome::kFailed;
  }
  std::optional<FetchResult> result = AwaitFetch(entry, url, *pageHostPath);
  if (!result) return std::nullopt;
  Org::AddToProjectList(kProject, "Local copies", pagePath);
  window_.ShowAddress(url);
  if (!result->ok) {
    // An error page is never kept: the empty file marks the page for the next scan.
    reason = result->reason;
    PlaceEmptyPage(*pageHostPath);
    return EntryOutcome::kFailed;
  }
  contentType = result->contentType;
  if (!PlacePage(result->bodyPath, *pageHostPath)) {
    // The page is recorded now: an older page left in its place would count as stored.
    platform::RemoveHost(*pageHostPath);
    reason = "could not write " + pagePath;
    return EntryOutcome::kFailed;
  }
  return EntryOutcome::kStored;
}

std::optional<FetchResult> Indexer::AwaitFetch(int32_t entry, const std::string& url,
                                               const std::string& pageHostPath) {
  transfers_.Claim(entry, {url, pageHostPath});
  while (true) {
    if (std::optional<FetchResult> result = transfers_.Poll(entry, kPollMillis)) return result;
    window_.LetEventsRun();
    if (exitNow_) {
      transfers_.CancelAll();
      End();
      return std::nullopt;
    }
  }
}

}  // namespace Window
