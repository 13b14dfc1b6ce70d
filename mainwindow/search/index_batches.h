// The index writer's side that touches the index, on its own thread: the index is
// opened on first use, changes are committed in batches, and the first problem (index
// locked by another program past a short bound, damaged, not writable) ends indexing
// with one message. Pages that the index missed are taken in by the next scan, which
// compares each page file's stamp with the one indexed; a damaged index is removed, so
// that the next scan starts a new one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mainwindow/search/page_stamps.h"
#include "mainwindow/search/search_index.h"
#include "mainwindow/search/stored_page.h"
#include "mainwindow/search/waiting_types.h"

namespace search {

// How long the index writer waits for another program's lock on the index.
inline constexpr int kScanBusyMillis = 200;
// How long a batch of changes may stay uncommitted, in seconds, and the index pages
// (16 KB each) that the write-ahead file gathers before they are copied into the index.
// Both are small so that the copying happens on the writer's thread during the scan:
// at the scan's end, closing the index must copy and sync all that is left, and the
// scan's process waits for it.
inline constexpr double kBatchSeconds = 0.05;
inline constexpr int kCheckpointPages = 64;

// A page whose turn in the scan has passed.
struct IndexJob {
  StoredPage page;
  std::string contentType;  // the header it was fetched with
  bool placed = false;      // just fetched into its file; else the index follows the file when they differ
};

class IndexBatches {
 public:
  explicit IndexBatches(std::string indexHostPath) : path_(std::move(indexHostPath)) {}
  ~IndexBatches() { Commit(); }
  IndexBatches(const IndexBatches&) = delete;
  IndexBatches& operator=(const IndexBatches&) = delete;

  // Opens the index, making a new one where there is none, before any page comes.
  void Open() { Opened(); }
  // The index takes in the job's page.
  void Take(const IndexJob& job);
  // The job's page waits in the index for the next search.
  void HandOn(const IndexJob& job);
  // Commits the batch once it has been open for kBatchSeconds.
  void CommitIfDue();
  void Commit();

  bool inBatch() const { return index_ && index_->inTransaction(); }
  bool stopped() const { return stopped_; }
  // The messages since the last call, a line each: a page that could not be read, and
  // the one message of the problem that ended indexing.
  std::string TakeNotes() { return std::exchange(notes_, std::string()); }

 private:
  // The index, opened or made; null once indexing has stopped.
  SearchIndex* Opened();
  // As Opened, with a batch begun.
  SearchIndex* Index();
  void Follow(const StoredPage& page);
  // False when the index holds the page as its file is now, or cannot be read.
  bool Differs(const StoredPage& page);
  // The Content-Type header of the entry's page when it waits in the index for the next
  // search; null when it does not.
  const std::string* Waiting(int32_t entry);
  void Put(const StoredPage& page, std::string_view contentType);
  void Stop();

  std::string path_;
  std::unique_ptr<SearchIndex> index_;
  bool stopped_ = false;
  double batchStart_ = 0;
  std::string notes_;
  // The indexed pages' stamps, read once: a scan that finds its pages stored asks for each.
  std::optional<PageStamps> stamps_;
  std::optional<WaitingTypes> waiting_;
};

}  // namespace search
