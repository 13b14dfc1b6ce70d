// Scan: every listed page that is not stored yet is fetched into its local file.
#include <optional>
#include <string>

#include "databank/data.h"
#include "mainwindow/indexer.h"
#include "mainwindow/page_file.h"
#include "platform/resolve.h"
#include "project/org.h"

namespace Window {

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
  Org::NewProjectDatabank(kProject, "Local copies");
  const int32_t count = scanCount_;
  for (int32_t entry = 1; entry <= count; ++entry) {
    std::optional<EntryReport> report = ScanEntry(entry, count);
    if (report) Tally(*report, summary);
    if (!report || !KeepGoing()) {
      summary.ended = true;
      break;
    }
  }
  scanning_ = false;
  return summary;
}

void Indexer::Tally(const EntryReport& report, ScanSummary& summary) {
  switch (report.outcome) {
    case EntryOutcome::kStored: ++summary.stored; break;
    case EntryOutcome::kSkipped: ++summary.skipped; break;
    case EntryOutcome::kFailed: ++summary.failed; break;
  }
  if (observer_ != nullptr) observer_->EntryDone(report);
}

std::optional<EntryReport> Indexer::ScanEntry(int32_t entry, int32_t count) {
  EntryReport report;
  report.number = entry;
  report.count = count;
  report.address = Data::Query(Org::ProjectDatabankPath(kProject, "URL list"), "File" + std::to_string(entry));
  window_.ShowAddress(report.address);
  std::string path = PagePath(entry);
  // A recorded page counts as stored only while its file has content: a file that
  // was emptied by a failed fetch, or removed, is fetched again.
  if (Org::IsInProjectList(kProject, "Local copies", path) && PageLength(path) > 0) {
    report.outcome = EntryOutcome::kSkipped;
    return report;
  }
  std::optional<EntryOutcome> outcome = FetchPage(report.address, path, report.reason);
  if (!outcome) return std::nullopt;
  report.outcome = *outcome;
  return report;
}

std::optional<EntryOutcome> Indexer::FetchPage(const std::string& url, const std::string& pagePath,
                                               std::string& reason) {
  std::optional<std::string> pageHostPath = platform::HostPath(pagePath);
  if (!pageHostPath) {
    Org::AddToProjectList(kProject, "Local copies", pagePath);
    reason = "no place for " + pagePath;
    return EntryOutcome::kFailed;
  }
  std::optional<FetchResult> result = AwaitFetch(url, *pageHostPath);
  if (!result) return std::nullopt;
  Org::AddToProjectList(kProject, "Local copies", pagePath);
  window_.ShowAddress(url);
  if (!result->ok) {
    // An error page is never kept: the empty file marks the page for the next scan.
    reason = result->reason;
    PlaceEmptyPage(*pageHostPath);
    return EntryOutcome::kFailed;
  }
  if (!PlacePage(result->bodyPath, *pageHostPath)) {
    reason = "could not write " + pagePath;
    return EntryOutcome::kFailed;
  }
  return EntryOutcome::kStored;
}

std::optional<FetchResult> Indexer::AwaitFetch(const std::string& url, const std::string& pageHostPath) {
  const FetchId id = ++lastFetchId_;
  fetcher_.Start(id, url, pageHostPath);
  while (true) {
    for (FetchResult& result : fetcher_.Poll(kPollMillis)) {
      if (result.id == id) return std::move(result);
    }
    window_.LetEventsRun();
    if (exitNow_) {
      fetcher_.CancelAll();
      End();
      return std::nullopt;
    }
  }
}

}  // namespace Window
