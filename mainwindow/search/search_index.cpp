#include "mainwindow/search/search_index.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mainwindow/search/packed_text.h"
#include "mainwindow/search/short_words.h"

namespace search {

namespace {

// Set in every index this program makes; a file with another number is not ours.
constexpr int kSchemaVersion = 3;
// Older kinds, read as they are and made the present kind when opened for writing.
// Their page text is all in the zlib form, which the present kind reads as well.
constexpr int kZlibTextVersion = 2;
// Its words are all of unicode61's, however long.
constexpr int kLongWordsVersion = 1;

// The page's text is kept packed in `pages`; the engine reads it through the view, and
// so cuts its snippets from the text that was indexed.
constexpr char kTables[] = R"(
CREATE TABLE pages(entry INTEGER PRIMARY KEY, address TEXT NOT NULL, path TEXT NOT NULL,
                   title TEXT NOT NULL, text BLOB NOT NULL, stamp TEXT NOT NULL, content_type TEXT NOT NULL);
CREATE TABLE pending(entry INTEGER PRIMARY KEY, address TEXT NOT NULL, path TEXT NOT NULL,
                     content_type TEXT NOT NULL);
CREATE VIEW page_content(entry, title, body) AS SELECT entry, title, page_text(text) FROM pages;
)";
constexpr char kWords[] = R"(
CREATE VIRTUAL TABLE page_words USING fts5(title, body, content='page_content', content_rowid='entry',
                                           tokenize='short_words remove_diacritics 2');
INSERT INTO page_words(page_words, rank) VALUES('rank', 'bm25(10.0, 1.0)');
)";
constexpr char kMarkPresentKind[] = "PRAGMA user_version = 3;";
// A writer appends pages and the engine's new segments: what it reads again is little,
// and the system's file cache holds it anyway.
constexpr char kWriterCache[] = "PRAGMA cache_size = -512";
// The words of every page again, from their kept text.
constexpr char kRewordPages[] = "INSERT INTO page_words(page_words) VALUES('rebuild');";

constexpr char kNotPending[] = "DELETE FROM pending WHERE entry = ?1";

// Taking a page's words out of the engine needs the words it was given. Every
// statement writes one row: a statement that may write several opens a savepoint, and
// at each one the engine writes out the words it holds in memory, page by page.
constexpr char kIndexedWords[] = "SELECT title, page_text(text) FROM pages WHERE entry = ?1";
constexpr char kForgetWords[] =
    "INSERT INTO page_words(page_words, rowid, title, body) VALUES('delete', ?1, ?2, ?3)";
constexpr char kForgetRow[] = "DELETE FROM pages WHERE entry = ?1";

void PageTextFunction(sqlite3_context* context, int, sqlite3_value** values) {
  const void* blob = sqlite3_value_blob(values[0]);
  std::optional<std::string> text =
      UnpackText(std::string_view(static_cast<const char*>(blob), sqlite3_value_bytes(values[0])));
  if (!text) {
    sqlite3_result_error(context, "page text is damaged", -1);
    sqlite3_result_error_code(context, SQLITE_CORRUPT);
    return;
  }
  sqlite3_result_text(context, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
}

}  // namespace

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : code_(sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr)) {}
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int code() const { return code_; }
  // A statement that did not prepare keeps its error.
  void Reset() {
    if (statement_ == nullptr) return;
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    code_ = SQLITE_OK;
  }
  Statement& Bind(int index, int64_t value) {
    if (code_ == SQLITE_OK) code_ = sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  Statement& Bind(int index, const std::string& text) {
    if (code_ == SQLITE_OK)
      code_ = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    return *this;
  }
  Statement& BindBlob(int index, std::string_view bytes) {
    if (code_ == SQLITE_OK)
      code_ =
          sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    return *this;
  }
  // SQLITE_ROW or SQLITE_DONE, else the error.
  int Step() {
    if (code_ != SQLITE_OK && code_ != SQLITE_ROW && code_ != SQLITE_DONE) return code_;
    return code_ = sqlite3_step(statement_);
  }
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
  // Valid until the next step or reset.
  std::string_view TextView(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    return text ? std::string_view(reinterpret_cast<const char*>(text),
                                   sqlite3_column_bytes(statement_, column))
                : std::string_view();
  }
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement_, column))
                : std::string();
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int code_;
};

namespace {

bool Done(int code) { return code == SQLITE_DONE || code == SQLITE_ROW; }

}  // namespace

SearchIndex::SearchIndex(const std::string& hostPath, Mode mode, int busyMillis) {
  struct stat info {};
  if (mode == Mode::kRead && ::stat(hostPath.c_str(), &info) != 0) {
    problem_ = IndexProblem::kMissing;
    error_ = "there is no search index";
    return;
  }
  int flags = mode == Mode::kRead ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int code = sqlite3_open_v2(hostPath.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    Fail(code, "cannot open the search index");
    return;
  }
  sqlite3_busy_timeout(db_, busyMillis);
  if (!RegisterShortWords(db_)) {
    problem_ = IndexProblem::kFailed;
    error_ = "the search engine has no full-text search";
    return;
  }
  sqlite3_create_function(db_, "page_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &PageTextFunction,
                          nullptr, nullptr);
  int64_t version = 0;
  if (!SchemaVersion(version)) return;
  if (version == kSchemaVersion || version == kZlibTextVersion || version == kLongWordsVersion) {
    if (mode == Mode::kWrite && Exec("PRAGMA journal_mode = WAL") && Exec("PRAGMA synchronous = NORMAL") &&
        Exec(kWriterCache) && version != kSchemaVersion)
      Upgrade();
    return;
  }
  if (version != 0 || mode == Mode::kRead) {
    NotOurs();
    return;
  }
  CreateSchema();
}

bool SearchIndex::NotOurs() {
  problem_ = IndexProblem::kDamaged;
  error_ = "the search index file is not one of this program's";
  return false;
}

bool SearchIndex::TableCount(int64_t& count) {
  Statement query(db_, "SELECT count(*) FROM sqlite_master");
  if (!Done(query.Step())) return Fail(query.code(), "cannot read the search index");
  count = query.Int(0);
  return true;
}

bool SearchIndex::SchemaVersion(int64_t& version) {
  Statement query(db_, "PRAGMA user_version");
  if (!Done(query.Step())) return Fail(query.code(), "cannot read the search index");
  version = query.Int(0);
  return true;
}

SearchIndex::~SearchIndex() {
  if (inTransaction_) Exec("ROLLBACK");
  prepared_.clear();
  sqlite3_close_v2(db_);
}

bool SearchIndex::CreateSchema() {
  // Pages large enough for several rows of packed text each: at the default size most
  // would hold one row and leave the rest empty.
  if (!Exec("PRAGMA page_size = 16384") || !Exec("PRAGMA journal_mode = WAL") ||
      !Exec("PRAGMA synchronous = NORMAL") || !Exec(kWriterCache) || !Exec("BEGIN IMMEDIATE"))
    return false;
  int64_t version = 0;
  int64_t tables = 0;
  if (!SchemaVersion(version) || !TableCount(tables)) {
    Exec("ROLLBACK");
    return false;
  }
  // Another of our programs made the index while this one waited for its turn.
  if (version == kSchemaVersion) return Exec("COMMIT");
  if (tables > 0) {
    Exec("ROLLBACK");
    return NotOurs();
  }
  if (!Exec((std::string(kTables) + kWords + kMarkPresentKind).c_str())) {
    Exec("ROLLBACK");
    return false;
  }
  return Exec("COMMIT");
}

bool SearchIndex::Upgrade() {
  if (!Exec("BEGIN IMMEDIATE")) return false;
  int64_t version = 0;
  if (!SchemaVersion(version)) {
    Exec("ROLLBACK");
    return false;
  }
  // Another of our programs made it the present kind while this one waited for its turn.
  if (version == kSchemaVersion) return Exec("COMMIT");
  // The kept text stays in the form it has: the present kind reads both.
  std::string change = version == kLongWordsVersion
                           ? std::string("DROP TABLE page_words;") + kWords + kRewordPages
                           : std::string();
  if (!Exec((change + kMarkPresentKind).c_str())) {
    Exec("ROLLBACK");
    return false;
  }
  return Exec("COMMIT");
}

Statement& SearchIndex::Prepared(const char* sql) {
  std::unique_ptr<Statement>& statement = prepared_[sql];
  if (!statement) statement = std::make_unique<Statement>(db_, sql);
  statement->Reset();
  return *statement;
}

bool SearchIndex::Fail(int code, const char* what) {
  int primary = code & 0xFF;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
    problem_ = IndexProblem::kBusy;
  } else if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
    problem_ = IndexProblem::kDamaged;
  } else {
    problem_ = IndexProblem::kFailed;
  }
  error_ = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
  return false;
}

bool SearchIndex::Exec(const char* sql) {
  int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  return code == SQLITE_OK || Fail(code, "cannot change the search index");
}

bool SearchIndex::Begin() {
  if (!Exec("BEGIN IMMEDIATE")) return false;
  inTransaction_ = true;
  return true;
}

void SearchIndex::CheckpointEvery(int pages) { sqlite3_wal_autocheckpoint(db_, pages); }

bool SearchIndex::Commit() {
  if (!inTransaction_) return true;
  if (Exec("COMMIT")) {
    inTransaction_ = false;
    return true;
  }
  Exec("ROLLBACK");
  inTransaction_ = false;
  return false;
}

bool SearchIndex::Put(const IndexedPage& page) {
  const std::string_view packed = packer_.Pack(page.body);
  return Change("cannot index the page", [&] {
    int code = Forget(page.entry);
    if (Done(code))
      code = Prepared("INSERT INTO pages VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)")
                 .Bind(1, page.entry)
                 .Bind(2, page.address)
                 .Bind(3, page.path)
                 .Bind(4, page.title)
                 .BindBlob(5, packed)
                 .Bind(6, page.stamp)
                 .Bind(7, page.contentType)
                 .Step();
    if (Done(code))
      code = Prepared("INSERT INTO page_words(rowid, title, body) VALUES(?1, ?2, ?3)")
                 .Bind(1, page.entry)
                 .Bind(2, page.title)
                 .Bind(3, page.body)
                 .Step();
    return code;
  });
}

bool SearchIndex::Remove(int32_t entry) {
  return Change("cannot take the page out of the index", [&] { return Forget(entry); });
}

int SearchIndex::Forget(int32_t entry) {
  int code = Prepared(kNotPending).Bind(1, entry).Step();
  if (!Done(code)) return code;
  Statement& indexed = Prepared(kIndexedWords);
  code = indexed.Bind(1, entry).Step();
  if (code != SQLITE_ROW) return code;
  std::string title = indexed.Text(0);
  std::string body = indexed.Text(1);
  indexed.Reset();
  code = Prepared(kForgetWords).Bind(1, entry).Bind(2, title).Bind(3, body).Step();
  if (Done(code)) code = Prepared(kForgetRow).Bind(1, entry).Step();
  return code;
}

bool SearchIndex::Change(const char* what, const std::function<int()>& steps) {
  const bool own = !inTransaction_;
  if (own && !Begin()) return false;
  int code = steps();
  if (!Done(code)) {
    Fail(code, what);
    // The whole transaction goes: a savepoint per page would make the engine write
    // each page's words out on its own, which costs more than the page's parse.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
    return false;
  }
  return !own || Commit();
}

bool SearchIndex::RemoveAll() {
  return Exec(
      "INSERT INTO page_words(page_words) VALUES('delete-all'); DELETE FROM pages; DELETE FROM pending");
}

bool SearchIndex::KeepContentTypes() {
  return Exec(
      "DROP TABLE IF EXISTS temp.kept_types; CREATE TEMP TABLE kept_types(entry INTEGER PRIMARY KEY, type "
      "TEXT); "
      "INSERT INTO temp.kept_types SELECT entry, content_type FROM pages WHERE content_type != ''; "
      // A page waits with the header of a fetch later than the one it was indexed by.
      "INSERT OR REPLACE INTO temp.kept_types SELECT entry, content_type FROM pending WHERE content_type != "
      "''");
}

bool SearchIndex::KeptContentType(int32_t entry, std::string& type) {
  Statement& query = Prepared("SELECT type FROM temp.kept_types WHERE entry = ?1");
  int code = query.Bind(1, entry).Step();
  if (!Done(code)) return Fail(code, "cannot read the search index");
  type = code == SQLITE_ROW ? query.Text(0) : std::string();
  query.Reset();
  return true;
}

bool SearchIndex::Defer(const PendingPage& page) {
  int code = Prepared("INSERT OR REPLACE INTO pending VALUES(?1, ?2, ?3, ?4)")
                 .Bind(1, page.entry)
                 .Bind(2, page.address)
                 .Bind(3, page.path)
                 .Bind(4, page.contentType)
                 .Step();
  return Done(code) || Fail(code, "cannot note the page for later");
}

bool SearchIndex::Pending(std::vector<PendingPage>& pages) {
  Statement& query = Prepared("SELECT entry, address, path, content_type FROM pending ORDER BY entry");
  int code;
  while ((code = query.Step()) == SQLITE_ROW)
    pages.push_back({static_cast<int32_t>(query.Int(0)), query.Text(1), query.Text(2), query.Text(3)});
  return code == SQLITE_DONE || Fail(code, "cannot read the search index");
}

bool SearchIndex::PendingTypes(WaitingTypes& types) {
  Statement& query = Prepared("SELECT entry, content_type FROM pending ORDER BY entry");
  int code;
  while ((code = query.Step()) == SQLITE_ROW)
    types.Add(static_cast<int32_t>(query.Int(0)), query.TextView(1));
  // A statement left on its row would hold its snapshot open past the next commit.
  query.Reset();
  return code == SQLITE_DONE || Fail(code, "cannot read the search index");
}

bool SearchIndex::Optimize() { return Exec("INSERT INTO page_words(page_words) VALUES('optimize')"); }

bool SearchIndex::StampOf(int32_t entry, std::string& stamp) {
  Statement& query = Prepared("SELECT stamp FROM pages WHERE entry = ?1");
  int code = query.Bind(1, entry).Step();
  if (!Done(code)) return Fail(code, "cannot read the search index");
  stamp = code == SQLITE_ROW ? query.Text(0) : std::string();
  // A statement left on its row would hold its snapshot open past the next commit.
  query.Reset();
  return true;
}

bool SearchIndex::Search(const std::string& match, int limit, const std::string& open,
                         const std::string& close, std::vector<Hit>& hits) {
  Statement query(db_,
                  "SELECT m.rowid, p.title, p.address, p.path, m.snip FROM "
                  "(SELECT rowid, rank, snippet(page_words, 1, ?2, ?3, '...', 12) AS snip FROM page_words "
                  " WHERE page_words MATCH ?1 ORDER BY rank LIMIT ?4) m "
                  "JOIN pages p ON p.entry = m.rowid ORDER BY m.rank");
  query.Bind(1, match).Bind(2, open).Bind(3, close).Bind(4, limit);
  int code;
  while ((code = query.Step()) == SQLITE_ROW) {
    hits.push_back(
        {static_cast<int32_t>(query.Int(0)), query.Text(1), query.Text(2), query.Text(3), query.Text(4)});
  }
  return code == SQLITE_DONE || Fail(code, "cannot search");
}

bool SearchIndex::PageCount(int64_t& count) {
  Statement query(db_, "SELECT count(*) FROM pages");
  int code = query.Step();
  if (!Done(code)) return Fail(code, "cannot read the search index");
  count = query.Int(0);
  return true;
}

bool SearchIndex::Titles(std::unordered_map<int32_t, std::string>& titles) {
  Statement query(db_, "SELECT entry, title FROM pages WHERE title != ''");
  int code;
  while ((code = query.Step()) == SQLITE_ROW) titles[static_cast<int32_t>(query.Int(0))] = query.Text(1);
  return code == SQLITE_DONE || Fail(code, "cannot read the search index");
}

bool SearchIndex::Stamps(PageStamps& stamps) {
  Statement query(db_, "SELECT entry, stamp FROM pages ORDER BY entry");
  int code;
  while ((code = query.Step()) == SQLITE_ROW)
    stamps.Add(static_cast<int32_t>(query.Int(0)), query.TextView(1));
  return code == SQLITE_DONE || Fail(code, "cannot read the search index");
}

void SearchIndex::RemoveFiles(const std::string& hostPath) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((hostPath + suffix).c_str());
}

}  // namespace search
