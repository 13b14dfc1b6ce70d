// Scan: every listed page that is not stored yet is fetched into its local file; a
// refresh asks for newer versions of the stored ones too.
#include <optional>
#include <string>
#include <vector>

#include "databank/data.h"
#include "mainwindow/indexer.h"
#include "mainwindow/page_file.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/join_path.h"
#include "platform/resolve.h"
#include "platform/stat_reuse.h"
#include "platform/ui_hooks.h"
#include "project/lookup_reuse.h"
#include "project/org.h"

namespace Window {

namespace {

// Another program's change to a databank is seen at most this late during a scan; the
// suite's file stamp, in whole seconds, may miss one for a second.
constexpr double kStatReuseSeconds = 0.001;
// The databank paths the locators name, and the machine's local ID, are checked against
// their files at most this often during a scan: another program's change to a locator
// or to the local ID is seen at most this late.
constexpr double kLookupReuseSeconds = 0.25;

std::string Address(int32_t entry) {
  return Data::Query(Org::ProjectDatabankPath(kProject, "URL list"), "File" + std::to_string(entry));
}

// The address list's file, named as its queries stat it.
std::string AddressListPath() {
  return Data::ResolveDatabankPath(Org::ProjectDatabankPath(kProject, "URL list"));
}

std::string ValidatorsHostPath() {
  return platform::HostPath(platform::ProgramDirectoryText() + "\\" + kValidatorsFile).value_or("");
}

}  // namespace

std::string PagePath(int32_t entry) {
  return platform::JoinPath(platform::ProgramDirectoryText(), "Web" + std::to_string(entry) + ".html");
}

EntryFacts Indexer::ReadEntryFacts(int32_t entry, const std::optional<AheadAnswer>& ahead) const {
  EntryFacts facts;
  facts.pagePath = PagePath(entry);
  // A recorded page counts as stored only while its file has content: a file that was
  // emptied by a failed fetch, or removed, is fetched again.
  // An entry recorded ahead of its turn was not stored before.
  if (entry > recordedThrough_ && Org::IsInProjectList(kProject, "Local copies", facts.pagePath)) {
    std::optional<platform::FileInfo> file = platform::StatFile(facts.pagePath);
    if (file && file->size > 0) facts.pageFile = std::move(file);
  }
  facts.address = ahead ? ahead->address : Address(entry);
  if (facts.stored() && mode_ == ScanMode::kNewPages) return facts;
  facts.pageHostPath =
      ahead && ahead->pageHostPath ? ahead->pageHostPath : platform::HostPath(facts.pagePath);
  return facts;
}

// What the look-ahead starts for an entry ahead of its turn: the turn's own tests,
// whose answer the turn takes over.
std::optional<ScanTransfers::Planned> Indexer::PlanFetch(int32_t entry) {
  // With the IO log on every query is logged, and with no cache every read goes to the
  // file: then the turn asks again, as it always did.
  const bool keep = !Data::ioLogOn() && !Data::noCache();
  // Taken before the reads: a change during them is seen at the turn.
  std::optional<AnswerSources> sources;
  if (keep) sources = AnswerSources::Of({AddressListPath()});
  EntryFacts facts = ReadEntryFacts(entry, std::nullopt);
  std::optional<ScanTransfers::Planned> planned;
  if (facts.pageHostPath) {
    transfer::Validators conditions = facts.stored()
                                          ? validators_.Find(entry, facts.address, facts.pageFile->size)
                                          : transfer::Validators{};
    planned = ScanTransfers::Planned{facts.address, *facts.pageHostPath, std::move(conditions)};
  }
  if (keep) {
    answers_.Keep(entry, {std::move(facts.address), std::move(facts.pageHostPath)}, std::move(*sources),
                  platform::host().ElapsedSeconds());
  }
  return planned;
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
  Org::LookupReuse lookups(kLookupReuseSeconds);
  Org::NewProjectDatabank(kProject, "Local copies");
  RemoveDeadPageLeftovers(platform::ProgramDirectoryText());
  const int32_t count = scanCount_;
  if (observer_ != nullptr) observer_->ScanBegins(count);
  answers_.Clear();
  recordedThrough_ = 0;
  transfers_.Begin(count, [this](int32_t entry) { return PlanFetch(entry); });
  for (int32_t entry = 1; entry <= count; ++entry) {
    std::optional<EntryReport> report = ScanEntry(entry, count);
    if (report) Tally(*report, summary);
    if (!report || (entry >= recordedThrough_ && !KeepGoing())) {
      summary.ended = exitNow_;
      summary.stopped = !exitNow_;
      break;
    }
  }
  // Closed or stopped after an entry: the transfers started ahead end with their bodies.
  transfers_.CancelAll();
  answers_.Clear();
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
  const EntryFacts facts = ReadEntryFacts(entry, answers_.Take(entry, platform::host().ElapsedSeconds()));
  EntryReport report;
  report.number = entry;
  report.count = count;
  report.address = facts.address;
  report.pageFile = facts.pageFile;
  report.pageHostPath = facts.pageFile ? facts.pageFile->hostPath : facts.pageHostPath.value_or("");
  window_.ShowAddress(report.address);
  if (facts.stored() && mode_ == ScanMode::kNewPages) {
    transfers_.Skip(entry);
    report.outcome = EntryOutcome::kSkipped;
    return report;
  }
  std::optional<EntryOutcome> outcome = facts.stored()
                                            ? RefreshPage(entry, facts, report.reason, report.contentType)
                                            : FetchPage(entry, facts, report.reason, report.contentType);
  if (!outcome) return std::nullopt;
  report.outcome = *outcome;
  report.keptStoredCopy = facts.stored() && *outcome == EntryOutcome::kFailed;
  return report;
}

std::optional<EntryOutcome> Indexer::FetchPage(int32_t entry, const EntryFacts& facts, std::string& reason,
                                               std::string& contentType) {
  const std::string& url = facts.address;
  const std::string& pagePath = facts.pagePath;
  const std::optional<std::string>& pageHostPath = facts.pageHostPath;
  if (!pageHostPath) {
    transfers_.Skip(entry);
    if (entry > recordedThrough_) Org::AddToProjectList(kProject, "Local copies", pagePath);
    reason = "no place for " + pagePath;
    return EntryOutcome::kFailed;
  }
  std::optional<FetchResult> result = AwaitFetch(entry, {url, *pageHostPath, {}});
  if (!result) return std::nullopt;
  RecordLocalCopies(entry, pagePath);
  window_.ShowAddress(url);
  if (!result->ok) {
    // An error page is never kept: the empty file marks the page for the next scan.
    reason = result->reason;
    PlaceEmptyPage(*pageHostPath);
    return EntryOutcome::kFailed;
  }
  contentType = result->contentType;
  if (!PlacePage(result->body)) {
    // The page is recorded now: an older page left in its place would count as stored.
    platform::RemoveHost(*pageHostPath);
    reason = "could not write " + pagePath;
    return EntryOutcome::kFailed;
  }
  if (mode_ == ScanMode::kRefresh) validators_.Put(entry, url, result->validators, result->bytes);
  return EntryOutcome::kStored;
}

void Indexer::RecordLocalCopies(int32_t entry, const std::string& pagePath) {
  if (entry <= recordedThrough_) return;
  std::vector<std::string> paths{pagePath};
  const double now = platform::host().ElapsedSeconds();
  for (int32_t next = entry + 1; paths.size() < kRecordedAtOnce && ArrivedForEmptyPlace(next, now); ++next) {
    paths.push_back(PagePath(next));
  }
  Org::AddEntriesToProjectList(kProject, "Local copies", paths);
  recordedThrough_ = entry + static_cast<int32_t>(paths.size()) - 1;
}

bool Indexer::ArrivedForEmptyPlace(int32_t entry, double now) const {
  const AheadAnswer* answer = answers_.Peek(entry, now);
  if (answer == nullptr || !answer->pageHostPath ||
      !transfers_.Arrived(entry, {answer->address, *answer->pageHostPath, {}})) {
    return false;
  }
  // Looked at now, as its turn would: another program may have stored the page since
  // the look-ahead asked. Were the process killed before the turn, a page left there
  // would count as stored; an empty file never does.
  std::optional<platform::FileInfo> place = platform::StatHost(*answer->pageHostPath);
  return !place || place->size == 0;
}

// Every failure leaves the stored page as it is: a refresh never empties a page.
std::optional<EntryOutcome> Indexer::RefreshPage(int32_t entry, const EntryFacts& facts, std::string& reason,
                                                 std::string& contentType) {
  const std::string& url = facts.address;
  const std::optional<std::string>& pageHostPath = facts.pageHostPath;
  if (!pageHostPath) {
    transfers_.Skip(entry);
    reason = "no place for " + facts.pagePath;
    return EntryOutcome::kFailed;
  }
  const int64_t length = facts.pageFile->size;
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
  if (SameContent(result->body, result->bytes, *pageHostPath)) {
    result->body.Discard();
    validators_.Put(entry, url, result->validators, length);
    return EntryOutcome::kUnchanged;
  }
  if (!PlacePage(result->body)) {
    reason = "could not write " + facts.pagePath;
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
