// Scan: every listed page that is not stored yet is fetched into its local file; a
// refresh asks for newer versions of the stored ones too.
#include <optional>
#include <string>

#include "databank/data.h"
#include "mainwindow/indexer.h"
#include "mainwindow/page_file.h"
#include "platform/files.h"
#include "platform/join_path.h"
#include "platform/resolve.h"
#include "platform/stat_reuse.h"
#include "platform/ui_hooks.h"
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
// emptied by a failed fetch, or removed, is fetched again. seen receives what the stat
// of a recorded page's file told.
bool IsStored(const std::string& pagePath, std::optional<platform::FileInfo>* seen = nullptr) {
  if (!Org::IsInProjectList(kProject, "Local copies", pagePath)) return false;
  std::optional<platform::FileInfo> info = platform::StatFile(pagePath);
  const bool stored = info && info->size > 0;
  if (seen != nullptr && stored) *seen = std::move(info);
  return stored;
}

std::string ValidatorsHostPath() {
  return platform::HostPath(platform::ProgramDirectoryText() + "\\" + kValidatorsFile).value_or("");
}

}  // namespace

std::string PagePath(int32_t entry) {
  return platform::JoinPath(platform::ProgramDirectoryText(), "Web" + std::to_string(entry) + ".html");
}

// What the look-ahead starts for an entry ahead of its turn: the turn's own tests.
std::optional<ScanTransfers::Planned> Indexer::PlanFetch(int32_t entry) const {
  std::string path = PagePath(entry);
  const bool stored = IsStored(path);
  if (stored && mode_ == ScanMode::kNewPages) return std::nullopt;
  std::optional<std::string> pageHostPath = platform::HostPath(path);
  if (!pageHostPath) return std::nullopt;
  std::string url = Address(entry);
  transfer::Validators conditions =
      stored ? validators_.Find(entry, url, PageLength(path)) : transfer::Validators{};
  return ScanTransfers::Planned{std::move(url), *pageHostPath, std::move(conditions)};
}

ScanSummary Indexer::Scan(ScanMode mode) {
  ScanSummary summary;
  // A click that arrives while the scan lets window events run must not start a second
  // scan inside the first.
  if (scanning_ || ended_) {
    summary.refused = true;
    return summary;
  }
  // Other programs and `tarnwick add` may have grown the list since the last scan.
  ReadScanCount();
  if (!scanCountReadable_) {
    platform::ShowWarning(kCaption,
                          "The scan count cannot be read: \"Number of entries\" of the address list "
                          "holds [" +
                              countText_ + "]. Nothing was scanned.");
    return summary;
  }
  scanning_ = true;
  mode_ = mode;
  if (mode == ScanMode::kRefresh) validators_.Load(ValidatorsHostPath());
  stopRequested_ = false;
  // Each entry asks the address list, "Local copies" and the two locators behind them,
  // validating each answer with a stat of its file; a stat this young answers again.
  platform::StatReuse reuse(kStatReuseSeconds);
  Org::NewProjectDatabank(kProject, "Local copies");
  RemoveDeadPageLeftovers(platform::ProgramDirectoryText());
  const int32_t count = scanCount_;
  if (observer_ != nullptr) observer_->ScanBegins(count);
  transfers_.Begin(count, [this](int32_t entry) { return PlanFetch(entry); });
  for (int32_t entry = 1; entry <= count; ++entry) {
    std::optional<EntryReport> report = ScanEntry(entry, count);
    if (report) Tally(*report, summary);
    if (!report || !KeepGoing()) {
      summary.ended = exitNow_;
      summary.stopped = !exitNow_;
      break;
    }
  }
  // Closed or stopped after an entry: the transfers started ahead end with their bodies.
  transfers_.CancelAll();
  // Lost validators cost no page: the next refresh fetches those pages whole.
  if (mode == ScanMode::kRefresh) validators_.Save();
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
    case EntryOutcome::kUnchanged:
      ++summary.unchanged;
      break;
    case EntryOutcome::kUpdated:
      ++summary.updated;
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
  const bool stored = IsStored(path, &report.pageFile);
  if (stored && mode_ == ScanMode::kNewPages) {
    transfers_.Skip(entry);
    report.outcome = EntryOutcome::kSkipped;
    return report;
  }
  std::optional<EntryOutcome> outcome =
      stored ? RefreshPage(entry, report.address, path, report.reason, report.contentType)
             : FetchPage(entry, report.address, path, report.reason, report.contentType);
  if (!outcome) return std::nullopt;
  report.outcome = *outcome;
  report.keptStoredCopy = stored && *outcome == EntryOutcome::kFailed;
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
  std::optional<FetchResult> result = AwaitFetch(entry, {url, *pageHostPath, {}});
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
  if (mode_ == ScanMode::kRefresh) validators_.Put(entry, url, result->validators, result->bytes);
  return EntryOutcome::kStored;
}

// Every failure leaves the stored page as it is: a refresh never empties a page.
std::optional<EntryOutcome> Indexer::RefreshPage(int32_t entry, const std::string& url,
                                                 const std::string& pagePath, std::string& reason,
                                                 std::string& contentType) {
  std::optional<std::string> pageHostPath = platform::HostPath(pagePath);
  if (!pageHostPath) {
    transfers_.Skip(entry);
    reason = "no place for " + pagePath;
    return EntryOutcome::kFailed;
  }
  const int64_t length = PageLength(pagePath);
  transfer::Validators conditions = validators_.Find(entry, url, length);
  std::optional<FetchResult> result = AwaitFetch(entry, {url, *pageHostPath, conditions});
  if (!result) return std::nullopt;
  window_.ShowAddress(url);
  if (!result->ok) {
    reason = result->reason;
    return EntryOutcome::kFailed;
  }
  if (result->notModified) {
    validators_.Put(entry, url, result->validators.empty() ? conditions : result->validators, length);
    return EntryOutcome::kUnchanged;
  }
  // A server that sent no validators, or ignored them, sent the page whole: only
  // different bytes make it newer.
  if (SameContent(result->bodyPath, *pageHostPath)) {
    platform::RemoveHost(result->bodyPath);
    validators_.Put(entry, url, result->validators, length);
    return EntryOutcome::kUnchanged;
  }
  if (!PlacePage(result->bodyPath, *pageHostPath)) {
    reason = "could not write " + pagePath;
    return EntryOutcome::kFailed;
  }
  validators_.Put(entry, url, result->validators, result->bytes);
  contentType = result->contentType;
  return EntryOutcome::kUpdated;
}

std::optional<FetchResult> Indexer::AwaitFetch(int32_t entry, const ScanTransfers::Planned& fetch) {
  transfers_.Claim(entry, fetch);
  while (true) {
    if (std::optional<FetchResult> result = transfers_.Poll(entry, kPollMillis)) return result;
    window_.LetEventsRun();
    if (exitNow_ || stopRequested_) {
      transfers_.CancelAll();
      if (exitNow_) End();
      return std::nullopt;
    }
  }
}

void Indexer::Stop() {
  if (scanning_) stopRequested_ = true;
}

}  // namespace Window
