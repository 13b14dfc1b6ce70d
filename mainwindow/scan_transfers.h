// The page transfers of one scan: the transfer of the entry whose turn it is, and
// transfers of later entries started ahead of their turn, at most `jobs` under way at
// once (the fetcher runs at most `jobs`, and holds the rest it is given until a job is
// free). The entries' turns keep all bookkeeping and place the page files; this only
// decides which transfers run and hands each result to its entry's turn. A body that
// has arrived waits for its turn in its staged file without holding a job, so one slow
// page does not stall the others; transfers start at most a window of entries ahead of
// the turn, which bounds the bodies that wait and the memory that tracks them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/page_fetcher.h"

namespace Window {

class ScanTransfers {
 public:
  // What an entry's fetch is: its address, the host path of its page file, and the
  // validators of the stored page when only a changed page is wanted.
  struct Planned {
    std::string url;
    std::string pageHostPath;
    transfer::Validators conditions;
    bool operator==(const Planned&) const = default;
  };
  // The fetch an entry needs, nullopt when it needs none; asked ahead of the entry's
  // turn, with the tests that the turn itself makes.
  using Planner = std::function<std::optional<Planned>(int32_t entry)>;

  // Entries ahead of the turn that may hold a transfer or a waiting body, for each job
  // beyond the first: the other jobs keep busy while the turn's page takes up to four
  // times as long as a common one.
  static constexpr int kEntriesAheadPerJob = 4;
  // Transfers started ahead between two moves of the fetcher: the connections they may
  // open reach the server a few at a time, as a small listen queue takes them, not all
  // at the scan's start (a connection that such a queue drops costs a second).
  static constexpr int kStartsAtOnce = 2;
  // Transfers handed to the fetcher, running or held there, for each job: the fetcher
  // starts a held one on the connection that an ended transfer frees, at once, without
  // waiting for the scan's thread to hear of the end and start the next.
  static constexpr int kHandedPerJob = 2;

  // jobs below 1 count as 1, which starts nothing ahead of its turn.
  ScanTransfers(PageFetcher& fetcher, int jobs);
  ScanTransfers(const ScanTransfers&) = delete;
  ScanTransfers& operator=(const ScanTransfers&) = delete;

  // A scan of entries 1 to count begins.
  void Begin(int32_t count, Planner planner);
  // The entry's turn needs its page fetched: the transfer started ahead for it goes
  // on when it fetches the same, else a new one starts. Then later entries' transfers
  // are started ahead.
  void Claim(int32_t entry, const Planned& fetch);
  // The entry's turn needs no fetch: a transfer started ahead for it ends and its body
  // goes.
  void Skip(int32_t entry);
  // Moves the transfers on, waiting up to waitMillis when none has ended, and starts
  // later entries' transfers in the jobs that ended ones freed; the result of the
  // entry's claimed transfer once that has ended.
  std::optional<FetchResult> Poll(int32_t entry, int waitMillis);
  // Whether the transfer started ahead for the entry fetched the same and has ended.
  bool Arrived(int32_t entry, const Planned& fetch) const;
  // Ends every transfer and drops every body that no turn has taken.
  void CancelAll();

  int jobs() const { return jobs_; }
  // How many entries after the turn's may hold a transfer or a waiting body.
  static int EntriesAhead(int jobs) { return (std::max(jobs, 1) - 1) * kEntriesAheadPerJob; }
  // How many transfers the fetcher may hold at once, running or waiting for a job.
  static int HandedAtMost(int jobs) { return std::max(jobs, 1) * kHandedPerJob; }

 private:
  struct Held {
    FetchId id = 0;
    Planned fetch;
    std::optional<FetchResult> result;
  };

  void Drop(int32_t entry);
  int StartAhead(int32_t current);
  // Whether the fetcher has room and entries in the window ahead of current wait to start.
  bool StartsWaiting(int32_t current) const;
  int32_t LastAhead(int32_t current) const;
  void Start(int32_t entry, Planned fetch);
  void Keep(std::vector<FetchResult> results);
  int Handed() const;

  PageFetcher& fetcher_;
  int jobs_;
  int32_t count_ = 0;
  // The first entry that the look-ahead has not examined yet.
  int32_t nextAhead_ = 1;
  Planner planner_;
  std::map<int32_t, Held> held_;  // by entry
  FetchId lastId_ = 0;
  int startedAhead_ = 0;  // since the fetcher last moved on
};

}  // namespace Window
