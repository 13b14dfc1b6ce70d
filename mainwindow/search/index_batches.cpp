/*
 * Turns page jobs into writes on one index connection. A placed page is read and written straight
 * away, a seen one only after its stamp proves different, and HandOn records a page as waiting
 * instead of reading its content. These paths get the index through Index(), which begins a
 * transaction when none is open; a null from it means indexing has stopped and the job is passed
 * over.
 */
#include "mainwindow/search/index_batches.h"

#include <exception>

#include "platform/host.h"

namespace search {

SearchIndex* IndexBatches::Opened() {
  if (stopped_) return nullptr;
  if (path_.empty()) {
    // Set here rather than through Stop(), which adds no message when there is no index to take an
    // error from.
    stopped_ = true;
    notes_ +=
        "tarnwick: the program directory has no place for the search index; the scan goes on without "
        "indexing\n";
    return nullptr;
  }
  if (!index_) {
    index_ = std::make_unique<SearchIndex>(path_, SearchIndex::Mode::kWrite, kScanBusyMillis);
    if (index_->ok()) index_->CheckpointEvery(kCheckpointPages);
  }
  if (index_->ok()) return index_.get();
  Stop();
  return nullptr;
}

SearchIndex* IndexBatches::Index() {
  SearchIndex* index = Opened();
  if (index == nullptr || index->inTransaction()) return index;
  // Even a stamp comparison gets here, so a batch may be open with nothing written in it; its age
  // counts from this moment.
  if (index->Begin()) batchStart_ = platform::host().ElapsedSeconds();
  if (index->ok()) return index;
  Stop();
  return nullptr;
}

void IndexBatches::Take(const IndexJob& job) {
  if (job.placed) return Put(job.page, job.contentType);
  Follow(job.page);
}

void IndexBatches::Follow(const StoredPage& page) {
  if (!Differs(page)) return;
  // A page that waits for the next search keeps the header it was fetched with.
  const std::string* waitingType = Waiting(page.entry);
  // The conditional yields a copy of the header, which Put needs: it views the text and may erase
  // the entry that waitingType points to.
  Put(page, waitingType != nullptr ? *waitingType : std::string());
}

bool IndexBatches::Differs(const StoredPage& page) {
  SearchIndex* index = Index();
  if (index == nullptr) return false;
  if (!stamps_) {
    // Filled once, then kept in step by Put. If the read fails, Stop() makes Index() return null,
    // so a half-filled set is not consulted.
    stamps_.emplace();
    if (!index->Stamps(*stamps_)) {
      Stop();
      return false;
    }
  }
  const uint64_t now = page.seenStampKey ? *page.seenStampKey : StampKey(PageStamp(page.hostPath));
  return stamps_->Key(page.entry) != now;
}

const std::string* IndexBatches::Waiting(int32_t entry) {
  if (!waiting_) {
    waiting_.emplace();
    if (index_) index_->PendingTypes(*waiting_);
  }
  return waiting_->Find(entry);
}

void IndexBatches::Put(const StoredPage& page, std::string_view contentType) {
  SearchIndex* index = Index();
  if (index == nullptr) return;
  try {
    std::optional<IndexedPage> record = ReadStoredPage(page, contentType);
    // No record means the page has nothing to index, so its entry is taken out.
    if (!(record ? index->Put(*record) : index->Remove(page.entry))) return Stop();
    if (waiting_) waiting_->Erase(page.entry);
    if (stamps_) {
      if (record) {
        stamps_->Set(page.entry, StampKey(record->stamp));
      } else {
        stamps_->Erase(page.entry);
      }
    }
  } catch (const std::exception& error) {
    notes_ += "tarnwick: page " + std::to_string(page.entry) + " is not indexed: " + error.what() + "\n";
  }
}

void IndexBatches::HandOn(const IndexJob& job) {
  // A page the scan only passed waits only when its file changed since it was indexed,
  // and once: a list not yet indexed must not cost every scan a write per page.
  if (!job.placed && (!Differs(job.page) || Waiting(job.page.entry))) return;
  SearchIndex* index = Index();
  if (index == nullptr) return;
  if (!index->Defer({job.page.entry, job.page.address, job.page.path, job.contentType})) Stop();
}

void IndexBatches::CommitIfDue() {
  // A batch begun at 10.00 s is committed by the first call from 10.05 s on.
  if (inBatch() && platform::host().ElapsedSeconds() - batchStart_ >= kBatchSeconds) Commit();
}

void IndexBatches::Commit() {
  if (stopped_ || !inBatch()) return;
  if (!index_->Commit()) Stop();
}

void IndexBatches::Stop() {
  if (stopped_) return;
  stopped_ = true;
  if (!index_) return;
  // The problem and its text are read before the reset destroys the index, and the files are
  // removed only after it.
  IndexProblem problem = index_->problem();
  notes_ += "tarnwick: " + index_->error() + "; the scan goes on without indexing";
  index_.reset();
  if (problem == IndexProblem::kDamaged) {
    SearchIndex::RemoveFiles(path_);
    notes_ += ", and the next scan makes a new index\n";
  } else {
    notes_ += ", and the next scan indexes the pages it missed\n";
  }
}

}  // namespace search
