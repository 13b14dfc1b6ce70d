#include "mainwindow/search/index_writer.h"

#include <exception>
#include <ostream>

#include "platform/host.h"
#include "platform/resolve.h"

namespace search {

IndexWriter::IndexWriter(std::string indexHostPath, std::ostream& notes, double scanShare)
    : path_(std::move(indexHostPath)),
      notes_(notes),
      scanShare_(scanShare),
      start_(platform::host().ElapsedSeconds()) {}

IndexWriter::~IndexWriter() { Flush(); }

SearchIndex* IndexWriter::Index() {
  if (stopped_) return nullptr;
  if (path_.empty()) {
    stopped_ = true;
    notes_ << "tarnwick: the program directory has no place for the search index; the scan goes on without "
              "indexing"
           << std::endl;
    return nullptr;
  }
  if (!index_) index_ = std::make_unique<SearchIndex>(path_, SearchIndex::Mode::kWrite, kScanBusyMillis);
  if (index_->ok() && !index_->inTransaction()) {
    if (index_->Begin()) batchStart_ = platform::host().ElapsedSeconds();
  }
  if (index_->ok()) return index_.get();
  Stop();
  return nullptr;
}

void IndexWriter::PagePlaced(const StoredPage& page, std::string_view contentType) {
  const double began = platform::host().ElapsedSeconds();
  Index(page, contentType);
  spent_ += platform::host().ElapsedSeconds() - began;
}

void IndexWriter::PageSeen(const StoredPage& page) {
  const double began = platform::host().ElapsedSeconds();
  Follow(page);
  spent_ += platform::host().ElapsedSeconds() - began;
}

void IndexWriter::Follow(const StoredPage& page) {
  SearchIndex* index = Index();
  std::string indexed;
  if (index == nullptr || !index->StampOf(page.entry, indexed)) return Stop();
  if (indexed == PageStamp(page.hostPath)) return AfterChange();
  Index(page, "");
}

void IndexWriter::Index(const StoredPage& page, std::string_view contentType) {
  SearchIndex* index = Index();
  if (index == nullptr) return;
  if (spent_ > scanShare_ * (platform::host().ElapsedSeconds() - start_)) {
    if (!index->Defer({page.entry, page.address, page.path, std::string(contentType)})) return Stop();
    return AfterChange();
  }
  try {
    std::optional<IndexedPage> record = ReadStoredPage(page, contentType);
    if (!(record ? index->Put(*record) : index->Remove(page.entry))) return Stop();
  } catch (const std::exception& error) {
    notes_ << "tarnwick: page " << page.entry << " is not indexed: " << error.what() << std::endl;
  }
  AfterChange();
}

void IndexWriter::AfterChange() {
  if (index_ && index_->inTransaction() && platform::host().ElapsedSeconds() - batchStart_ >= kBatchSeconds)
    Flush();
}

void IndexWriter::Flush() {
  if (stopped_ || !index_ || !index_->inTransaction()) return;
  if (!index_->Commit()) Stop();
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

void IndexWriter::Stop() {
  if (stopped_) return;
  stopped_ = true;
  if (!index_) return;
  IndexProblem problem = index_->problem();
  notes_ << "tarnwick: " << index_->error() << "; the scan goes on without indexing";
  index_.reset();
  if (problem == IndexProblem::kDamaged) {
    SearchIndex::RemoveFiles(path_);
    notes_ << ", and the next scan makes a new index";
  } else {
    notes_ << ", and the next scan indexes the pages it missed";
  }
  notes_ << std::endl;
}

}  // namespace search
