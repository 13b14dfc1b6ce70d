// Keeps the search index in step with the page files while a scan runs, without ever
// holding the scan up for long or failing it: the index is opened on first use,
// changes are committed in batches, and the first problem (index locked by another
// program past a short bound, damaged, not writable) is told once and ends indexing
// for the rest of the scan. Pages that the index missed are taken in by the next scan,
// which compares each page file's stamp with the one indexed; a damaged index is
// removed, so that the next scan starts a new one.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "mainwindow/search/search_index.h"
#include "mainwindow/search/stored_page.h"

namespace search {

// How long the index writer waits for another program's lock on the index.
inline constexpr int kScanBusyMillis = 200;
// How long a batch of changes may stay uncommitted, in seconds.
inline constexpr double kBatchSeconds = 0.5;
// The most that indexing may add to a scan, as a share of the scan's own time. Pages it
// has no time for wait in the index, and the next search indexes them first.
inline constexpr double kScanShare = 0.25;

class IndexWriter {
 public:
  // notes receives the one message about a problem.
  IndexWriter(std::string indexHostPath, std::ostream& notes, double scanShare = kScanShare);
  ~IndexWriter();
  IndexWriter(const IndexWriter&) = delete;
  IndexWriter& operator=(const IndexWriter&) = delete;

  // The page was just fetched into its file with this Content-Type header.
  void PagePlaced(const StoredPage& page, std::string_view contentType);
  // The page's turn passed without a fetch, or its fetch failed: the index follows
  // the file when the two differ.
  void PageSeen(const StoredPage& page);
  // Commits what is pending.
  void Flush();

  bool stopped() const { return stopped_; }

 private:
  SearchIndex* Index();
  // The index follows the page file when the two differ.
  void Follow(const StoredPage& page);
  void Index(const StoredPage& page, std::string_view contentType);
  // Ends indexing for this scan after the index's problem, told once.
  void Stop();
  void AfterChange();

  std::string path_;
  std::ostream& notes_;
  std::unique_ptr<SearchIndex> index_;
  bool stopped_ = false;
  double batchStart_ = 0;
  double scanShare_;
  double start_;
  double spent_ = 0;  // seconds spent on the index
};

// Indexes the pages that wait, and ends their wait; false when the index failed.
bool IndexPending(SearchIndex& index);

}  // namespace search
