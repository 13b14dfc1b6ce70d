// The full-text index of the stored pages: one SQLite file in the program directory,
// written ahead (WAL) so that searches read while a scan writes. It belongs to this
// program alone and can always be made again from the page files.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "mainwindow/search/packed_text.h"
#include "mainwindow/search/page_stamps.h"
#include "mainwindow/search/waiting_types.h"

struct sqlite3;

namespace search {

class Statement;

// The index file's name in the program directory.
inline constexpr char kIndexFileName[] = "Search index.db";

struct IndexedPage {
  int32_t entry = 0;
  std::string address;
  std::string path;  // the page file, Windows form
  std::string title;
  std::string body;
  std::string stamp;        // what the page file was when it was read: see PageStamp
  std::string contentType;  // the header the page came with, empty when unknown
};

// A stored page that waits to be indexed.
struct PendingPage {
  int32_t entry = 0;
  std::string address;
  std::string path;  // Windows form
  std::string contentType;
};

struct Hit {
  int32_t entry = 0;
  std::string title;
  std::string address;
  std::string path;
  std::string snippet;
};

// What kept an operation from being done.
enum class IndexProblem {
  kNone,
  kMissing,  // no index file (only when opened for reading)
  kBusy,     // another program held the index past the bound
  kDamaged,  // the file is no index of ours, or its content is broken
  kFailed,   // anything else: a full disk, a folder that cannot be written
};

class SearchIndex {
 public:
  enum class Mode { kRead, kWrite };

  // Opens the index at hostPath, creating it for writing. Every wait for another
  // program's lock ends after busyMillis. Check ok() afterwards.
  SearchIndex(const std::string& hostPath, Mode mode, int busyMillis);
  ~SearchIndex();
  SearchIndex(const SearchIndex&) = delete;
  SearchIndex& operator=(const SearchIndex&) = delete;

  bool ok() const { return problem_ == IndexProblem::kNone; }
  IndexProblem problem() const { return problem_; }
  const std::string& error() const { return error_; }

  // Changes between Begin and Commit become visible together; a change made outside
  // one is its own.
  bool Begin();
  bool Commit();
  bool inTransaction() const { return inTransaction_; }
  // From now on, the commit that leaves more than pages of the index's pages in the
  // write-ahead file copies them into the index, if no reader holds them.
  void CheckpointEvery(int pages);

  // Adds the page, or replaces what the index held for its entry; either ends its wait.
  // When it fails inside a transaction, the whole transaction is undone.
  bool Put(const IndexedPage& page);
  bool Remove(int32_t entry);  // as Put does on failure
  bool RemoveAll();
  // Keeps the Content-Type headers that the indexed and the waiting pages came with,
  // aside from the index, for KeptContentType while this connection lasts.
  bool KeepContentTypes();
  // The kept header of the entry's page; empty when unknown.
  bool KeptContentType(int32_t entry, std::string& type);
  // Notes the page as waiting to be indexed.
  bool Defer(const PendingPage& page);
  bool Pending(std::vector<PendingPage>& pages);
  // The entry and Content-Type header of each page that waits, in entry order.
  bool PendingTypes(WaitingTypes& types);
  // Merges the engine's pieces of index into one: smaller and faster to search.
  bool Optimize();
  // The stamp of the entry's page as indexed; empty when the entry is not indexed.
  bool StampOf(int32_t entry, std::string& stamp);
  // The stamp of every indexed page, in one query.
  bool Stamps(PageStamps& stamps);
  // The best-ranked pages for the engine's match expression, at most limit of them;
  // in the snippets the matched words stand between open and close.
  bool Search(const std::string& match, int limit, const std::string& open, const std::string& close,
              std::vector<Hit>& hits);
  bool PageCount(int64_t& count);
  // The title of every indexed page that has one, in one query.
  bool Titles(std::unordered_map<int32_t, std::string>& titles);

  // Removes the index file and its companions, as for a damaged index.
  static void RemoveFiles(const std::string& hostPath);

 private:
  bool Fail(int code, const char* what);
  bool Exec(const char* sql);
  // Runs the steps, which give their last result code, in the open transaction or in
  // one of their own.
  bool Change(const char* what, const std::function<int()>& steps);
  // Takes the entry's page out of the engine, the pages and the waiting pages; gives
  // the last result code.
  int Forget(int32_t entry);
  bool CreateSchema();
  // Makes an older index the present kind: one of long words has its words read again
  // from its pages.
  bool Upgrade();
  // The statement of this text, prepared once per connection, reset for new bindings.
  Statement& Prepared(const char* sql);
  bool SchemaVersion(int64_t& version);
  bool TableCount(int64_t& count);
  bool NotOurs();

  sqlite3* db_ = nullptr;
  std::map<const char*, std::unique_ptr<Statement>> prepared_;
  IndexProblem problem_ = IndexProblem::kNone;
  std::string error_;
  bool inTransaction_ = false;
  TextPacker packer_;
};

}  // namespace search
