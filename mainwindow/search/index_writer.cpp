#include "mainwindow/search/index_writer.h"

#include <exception>
#include <ostream>

#include "platform/host.h"

namespace search {

IndexWriter::IndexWriter(std::string indexHostPath, std::ostream& notes)
    : path_(std::move(indexHostPath)), notes_(notes) {}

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
  Index(page, contentType);
}

void IndexWriter::PageSeen(const StoredPage& page) {
  SearchIndex* index = Index();
  std::string indexed;
  if (index == nullptr || !index->StampOf(page.entry, indexed)) return Stop();
  if (indexed == PageStamp(page.hostPath)) return AfterChange();
  Index(page, "");
}

void IndexWriter::Index(const StoredPage& page, std::string_view contentType) {
  SearchIndex* index = Index();
  if (index == nullptr) return;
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
