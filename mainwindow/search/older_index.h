// For tests: index files as earlier versions of this program left them.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zlib.h>

#include <string>
#include <string_view>

#include "mainwindow/search/short_words.h"

namespace testing_support {

// The page text's form before zstd: its length in four bytes, lowest first, then its
// deflate stream at the fastest level.
inline std::string PackTextAsZlib(std::string_view text) {
  uLongf packedLength = compressBound(text.size());
  std::string packed(4 + packedLength, '\0');
  for (size_t i = 0; i < 4; ++i) packed[i] = static_cast<char>((text.size() >> (8 * i)) & 0xFF);
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data() + 4), &packedLength,
                      reinterpret_cast<const Bytef*>(text.data()), text.size(), Z_BEST_SPEED),
            Z_OK);
  packed.resize(4 + packedLength);
  return packed;
}

// An index of the given kind holding page 1 with body, its text packed in the zlib form:
// version 1 tokenized by unicode61 alone, version 2 leaving long words out.
inline void WriteOlderIndex(const std::string& hostPath, int version, const std::string& body) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(hostPath.c_str(), &db), SQLITE_OK);
  const std::string tokenizer =
      version == 1 ? "unicode61 remove_diacritics 2" : "short_words remove_diacritics 2";
  std::string sql =
      "PRAGMA page_size = 16384; PRAGMA journal_mode = WAL;"
      "CREATE TABLE pages(entry INTEGER PRIMARY KEY, address TEXT NOT NULL, path TEXT NOT NULL,"
      " title TEXT NOT NULL, text BLOB NOT NULL, stamp TEXT NOT NULL, content_type TEXT NOT NULL);"
      "CREATE TABLE pending(entry INTEGER PRIMARY KEY, address TEXT NOT NULL, path TEXT NOT NULL,"
      " content_type TEXT NOT NULL);"
      "CREATE VIEW page_content(entry, title, body) AS SELECT entry, title, page_text(text) FROM pages;"
      "CREATE VIRTUAL TABLE page_words USING fts5(title, body, content='page_content', "
      "content_rowid='entry', tokenize='" +
      tokenizer +
      "');"
      "INSERT INTO page_words(page_words, rank) VALUES('rank', 'bm25(10.0, 1.0)');"
      "PRAGMA user_version = " +
      std::to_string(version) + ";";
  ASSERT_TRUE(search::RegisterShortWords(db));
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  const std::string packed = PackTextAsZlib(body);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "INSERT INTO pages VALUES(1, 'http://h/1', 'C:\\P\\Web.html', '', ?1, 's', '')",
                         -1, &insert, nullptr),
      SQLITE_OK);
  sqlite3_bind_blob(insert, 1, packed.data(), static_cast<int>(packed.size()), SQLITE_STATIC);
  EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
  sqlite3_finalize(insert);
  insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO page_words(rowid, title, body) VALUES(1, '', ?1)", -1,
                               &insert, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(insert, 1, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
  EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

}  // namespace testing_support
