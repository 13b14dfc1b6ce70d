#include "mainwindow/search/index_writer.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <chrono>
#include <ostream>

#include "platform/resolve.h"

namespace search {

namespace {

std::chrono::duration<double> Seconds(double seconds) { return std::chrono::duration<double>(seconds); }

double ThreadProcessorSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

IndexWriter::IndexWriter(std::string indexHostPath, std::ostream& notes)
    : path_(std::move(indexHostPath)), notes_(notes), worker_([this] { Work(); }) {}

IndexWriter::~IndexWriter() { Finish(kLeastFinishSeconds); }

void IndexWriter::PagePlaced(const StoredPage& page, std::string_view contentType) {
  Queue(QueuedJob(page, contentType, true));
}

void IndexWriter::PageSeen(const StoredPage& page) { Queue(QueuedJob(page, "", false)); }

void IndexWriter::Queue(QueuedJob job) {
  bool wake = false;
  std::string notes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    notes.swap(pendingNotes_);
    if (!stopped_ && !finishing_) {
      queue_.push_back(std::move(job));
      wake = queue_.size() == kWakeAtPages;
    }
  }
  if (wake) changed_.notify_all();
  if (!notes.empty()) notes_ << notes << std::flush;
}

void IndexWriter::Flush(double seconds) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    flushing_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, Seconds(seconds), [this] { return Settled() || stopped_; });
    flushing_ = false;
  }
  TellNotes();
}

void IndexWriter::Finish(double seconds) {
  if (!worker_.joinable()) return;
  Flush(seconds);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finishing_ = true;
  }
  changed_.notify_all();
  // Bounded: the page in hand and the batch's commit.
  worker_.join();
  HandOnQueued();
  TellNotes();
}

// On the caller's thread: the worker runs at idle priority, which on a busy machine
// would stretch the scan's end by its share of the processor, and cannot be raised.
void IndexWriter::HandOnQueued() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (batches_ && !batches_->stopped()) {
    for (const QueuedJob& queued : queue_) batches_->HandOn(queued.Job());
    batches_->Commit();
    pendingNotes_ += batches_->TakeNotes();
  }
  queue_.clear();
  batches_.reset();
}

void IndexWriter::FinishWithin(double seconds) {
  bool canSettle = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    canSettle = SecondsToSettle() <= seconds;
  }
  Finish(canSettle ? seconds : 0);
}

double IndexWriter::SecondsToSettle() const { return pace_.SecondsFor(queue_.size()); }

bool IndexWriter::stopped() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_ || finishing_;
}

void IndexWriter::Work() {
  // Indexing takes the time the scan leaves over: on a fast server the transfers and the
  // bookkeeping need every core, and what the worker misses waits in the index.
  sched_param idle{};
  ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &idle);
  IndexBatches& batches = batches_.emplace(path_);
  // A new index's tables are made while the scan's first pages arrive, not after them.
  batches.Open();
  std::unique_lock<std::mutex> lock(mutex_);
  while (Step(batches, lock)) {
  }
  lock.unlock();
  batches.Commit();
  lock.lock();
  pendingNotes_ += batches.TakeNotes();
  uncommitted_ = false;
  stopped_ = true;
  // What is still queued at the end is handed on by Finish.
  if (!finishing_) queue_.clear();
  changed_.notify_all();
}

bool IndexWriter::Step(IndexBatches& batches, std::unique_lock<std::mutex>& lock) {
  pendingNotes_ += batches.TakeNotes();
  if (batches.stopped()) return false;
  if (queue_.empty() && !batches.inBatch()) {
    uncommitted_ = false;
    changed_.notify_all();
    if (finishing_) return false;
    changed_.wait_for(lock, Seconds(kWakeSeconds), [this] { return !queue_.empty() || finishing_; });
    return true;
  }
  if (finishing_) return false;
  uncommitted_ = true;
  if (queue_.empty()) {
    // Nothing to add to the batch: it is committed when due, or when asked for.
    if (!flushing_ && !finishing_) {
      changed_.wait_for(lock, Seconds(kBatchSeconds),
                        [this] { return !queue_.empty() || flushing_ || finishing_; });
      if (!queue_.empty()) return true;
    }
    lock.unlock();
    batches.Commit();
    lock.lock();
    return true;
  }
  QueuedJob queued = std::move(queue_.front());
  queue_.pop_front();
  // Far behind the scan: the page waits in the index for the next search.
  const bool handOn = queue_.size() >= kBacklogPages;
  lock.unlock();
  const IndexJob job = queued.Job();
  const double start = ThreadProcessorSeconds();
  if (handOn) {
    batches.HandOn(job);
  } else {
    batches.Take(job);
  }
  batches.CommitIfDue();
  const double took = ThreadProcessorSeconds() - start;
  lock.lock();
  if (!handOn) pace_.Took(took);
  return true;
}

void IndexWriter::TellNotes() {
  std::string notes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    notes.swap(pendingNotes_);
  }
  if (!notes.empty()) notes_ << notes << std::flush;
}

bool IndexPending(SearchIndex& index) {
  std::vector<PendingPage> pending;
  if (!index.Pending(pending)) return false;
  if (pending.empty()) return true;
  if (!index.Begin()) return false;
  for (const PendingPage& waiting : pending) {
    StoredPage page{waiting.entry, waiting.address, waiting.path,
                    platform::HostPath(waiting.path).value_or("")};
    std::optional<IndexedPage> record = ReadStoredPage(page, waiting.contentType);
    if (!(record ? index.Put(*record) : index.Remove(page.entry))) return false;
  }
  return index.Commit();
}

}  // namespace search
