#include "mainwindow/scan_transfers.h"

#include <algorithm>
#include <utility>

namespace Window {

ScanTransfers::ScanTransfers(PageFetcher& fetcher, int jobs) : fetcher_(fetcher), jobs_(std::max(jobs, 1)) {}

void ScanTransfers::Begin(int32_t count, Planner planner) {
  count_ = count;
  nextAhead_ = 1;
  planner_ = std::move(planner);
}

void ScanTransfers::Claim(int32_t entry, const Planned& fetch) {
  auto found = held_.find(entry);
  bool same = found != held_.end() && found->second.fetch == fetch;
  if (!same) {
    Drop(entry);
    Start(entry, fetch);
  }
  StartAhead(entry);
}

// No look-ahead here: in a run of stored pages it would test each entry twice, ahead
// and at its turn, for transfers that are seldom needed; the next fetching turn looks
// ahead again from where it stands.
void ScanTransfers::Skip(int32_t entry) { Drop(entry); }

std::optional<FetchResult> ScanTransfers::Poll(int32_t entry, int waitMillis) {
  auto found = held_.find(entry);
  if (found == held_.end()) return std::nullopt;
  // The transfers move on at every turn, also when this one has ended already, so
  // that those started ahead connect one by one, not in a burst at the next wait
  // (a small listen queue of a server drops such bursts). While the fetcher has room
  // and entries wait to start, the wait is short: a fetcher on a thread of its own
  // reports no connection made, only transfers that ended.
  const int wait = found->second.result ? 0 : StartsWaiting(entry) ? std::min(waitMillis, 1) : waitMillis;
  Keep(fetcher_.Poll(wait));
  startedAhead_ = 0;
  // Requests started here go out now, not after the turn's bookkeeping: most
  // transfers end in list order, each as its entry's turn comes.
  if (StartAhead(entry) > 0) Keep(fetcher_.Poll(0));
  if (!found->second.result) return std::nullopt;
  std::optional<FetchResult> result = std::move(found->second.result);
  held_.erase(found);
  return result;
}

bool ScanTransfers::Arrived(int32_t entry, const Planned& fetch) const {
  auto found = held_.find(entry);
  return found != held_.end() && found->second.result && found->second.fetch == fetch;
}

void ScanTransfers::CancelAll() {
  fetcher_.CancelAll();
  held_.clear();
}

void ScanTransfers::Drop(int32_t entry) {
  auto found = held_.find(entry);
  if (found == held_.end()) return;
  if (!found->second.result) fetcher_.Cancel(found->second.id);
  held_.erase(found);
}

// Looks at later entries in list order, within the window ahead of the current one,
// while the fetcher has room and fewer than kStartsAtOnce started ahead since
// the fetcher last moved on. Each call looks at no more than jobs entries: a
// long run of stored pages must not keep the window waiting. Returns how many started.
int ScanTransfers::StartAhead(int32_t current) {
  nextAhead_ = std::max(nextAhead_, current + 1);
  const int32_t last = LastAhead(current);
  int started = 0;
  for (int looked = 0; looked < jobs_ && startedAhead_ < kStartsAtOnce && Handed() < HandedAtMost(jobs_) &&
                       nextAhead_ <= last;
       ++looked) {
    int32_t entry = nextAhead_++;
    if (std::optional<Planned> fetch = planner_(entry)) {
      Start(entry, std::move(*fetch));
      ++startedAhead_;
      ++started;
    }
  }
  return started;
}

void ScanTransfers::Start(int32_t entry, Planned fetch) {
  const FetchId id = ++lastId_;
  if (fetch.conditions.empty()) {
    fetcher_.Start(id, fetch.url, fetch.pageHostPath);
  } else {
    fetcher_.StartConditional(id, fetch.url, fetch.pageHostPath, fetch.conditions);
  }
  held_[entry] = Held{id, std::move(fetch), std::nullopt};
}

// Files each result under its entry; a result that no entry waits for any more is
// dropped with its body.
void ScanTransfers::Keep(std::vector<FetchResult> results) {
  for (FetchResult& result : results) {
    auto owner = std::find_if(held_.begin(), held_.end(),
                              [&result](const auto& held) { return held.second.id == result.id; });
    if (owner != held_.end() && !owner->second.result) owner->second.result = std::move(result);
  }
}

bool ScanTransfers::StartsWaiting(int32_t current) const {
  return Handed() < HandedAtMost(jobs_) && std::max(nextAhead_, current + 1) <= LastAhead(current);
}

int32_t ScanTransfers::LastAhead(int32_t current) const {
  return static_cast<int32_t>(std::min<int64_t>(count_, int64_t{current} + EntriesAhead(jobs_)));
}

// Transfers given to the fetcher, the turn's own among them: those whose result has not
// come.
int ScanTransfers::Handed() const {
  return static_cast<int>(
      std::count_if(held_.begin(), held_.end(), [](const auto& held) { return !held.second.result; }));
}

}  // namespace Window
