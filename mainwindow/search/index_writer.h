// Keeps the search index in step with the page files while a scan runs, on a thread of
// its own, so that parsing pages and writing the index never hold the scan up: the
// scan queues each page as its turn passes and goes on. When the scan ends, the writer
// is given a bounded time to catch up; the pages it had no time for wait in the index,
// and the next search indexes them first. Nothing queued is lost: a page the index
// missed (stopped writer, killed program) is taken in by the next scan.
#pragma once

#include <condition_variable>
#include <deque>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "mainwindow/search/index_batches.h"
#include "mainwindow/search/job_pace.h"
#include "mainwindow/search/queued_job.h"
#include "mainwindow/search/search_index.h"
#include "mainwindow/search/stored_page.h"

namespace search {

// The most that waiting for the writer at a scan's end may add to the scan, as a share
// of the scan's own time, and the least wait for a short scan, in seconds. The scan
// waits only for a writer that can finish in that time: one further behind would make
// every fast scan that much slower and still leave pages waiting.
inline constexpr double kScanShare = 0.2;
inline constexpr double kLeastFinishSeconds = 0.02;
// Pages queued beyond this wait in the index for the next search rather than in memory.
inline constexpr size_t kBacklogPages = 10000;
// Pages queued before the waiting worker is woken; fewer wait at most kWakeSeconds. Waking
// it for every page would cost the scan a context switch per entry.
inline constexpr size_t kWakeAtPages = 64;
inline constexpr double kWakeSeconds = 0.5;

class IndexWriter {
 public:
  // notes receives the writer's messages, on the caller's thread: a page that could not
  // be read, and the one message about a problem that ended indexing.
  IndexWriter(std::string indexHostPath, std::ostream& notes);
  // Finish(kLeastFinishSeconds) unless finished.
  ~IndexWriter();
  IndexWriter(const IndexWriter&) = delete;
  IndexWriter& operator=(const IndexWriter&) = delete;

  // The page was just fetched into its file with this Content-Type header.
  void PagePlaced(const StoredPage& page, std::string_view contentType);
  // The page's turn passed without a fetch, or its fetch failed: the index follows
  // the file when the two differ.
  void PageSeen(const StoredPage& page);
  // Waits, at most seconds, until the index holds every page queued so far, committed.
  void Flush(double seconds);
  // Flush, then the pages still queued wait in the index for the next search; the
  // writer takes no more pages.
  void Finish(double seconds);
  // Finish, waiting at most seconds, and not at all when the pages queued would take
  // the writer longer, as far as its time per page lately tells; a writer that has
  // timed no page yet is given the seconds.
  void FinishWithin(double seconds);
  // After a problem that ended indexing, or Finish.
  bool stopped();

 private:
  void Queue(QueuedJob job);
  void Work();
  // Takes the next job, or commits, or waits; false once the writer is done. Called
  // and returns with lock held.
  bool Step(IndexBatches& batches, std::unique_lock<std::mutex>& lock);
  bool Settled() const { return queue_.empty() && !uncommitted_; }
  // How long the writer would take for the pages queued. Called with mutex_ held.
  double SecondsToSettle() const;
  void TellNotes();
  // After the worker has ended: the pages still queued wait in the index.
  void HandOnQueued();

  std::string path_;
  std::ostream& notes_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Under mutex_:
  std::deque<QueuedJob> queue_;
  bool uncommitted_ = false;  // the worker holds a job or an open batch
  bool flushing_ = false;
  bool finishing_ = false;
  bool stopped_ = false;
  std::string pendingNotes_;
  // The writer's own processor time per page, for SecondsToSettle: when the scan waits
  // for it, it has a processor to itself, whatever it had while the scan ran.
  JobPace pace_;
  // Made and used by the worker; once it has ended, by HandOnQueued.
  std::optional<IndexBatches> batches_;
  // The worker: last, so that it starts once the rest is made.
  std::thread worker_;
};

// Indexes the pages that wait, and ends their wait; false when the index failed.
bool IndexPending(SearchIndex& index);

}  // namespace search
