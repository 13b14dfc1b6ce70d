/*
 * Tests FindPages and StoredTitles against real index files in a temporary tree. The fixture names
 * one index path; a test fills it with three small pages, with unusable bytes or not at all, then
 * checks the outcome, the message and the matches. One test holds the database locked through its
 * own SQLite connection to bring about the busy case.
 */
#include "mainwindow/search/find_pages.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "mainwindow/search/index_fixture.h"
#include "mainwindow/search/title_lookup.h"
#include "tests/support/temp_tree.h"

namespace search {
namespace {

class FindPagesTest : public testing::Test {
 protected:
  FindPagesTest() : indexPath_(tree_.Host("C:\\Prog\\Search index.db")) {}

  // Entry 2 has no title and entry 3 has an accented one, which the title and "cafe" cases rely
  // on.
  void WriteSite() {
    testing_support::WriteIndex(indexPath_, {{1, "Foxes of the forest", "the quick brown fox jumps"},
                                             {2, "", "a lazy dog sleeps all day"},
                                             {3, "Café menu", "coffee and croissants"}});
  }

  FoundPages Find(const std::string& query) { return FindPages({query, indexPath_, 10, "[", "]"}); }

  // Must stay declared before indexPath_: members are initialised in this order, and indexPath_ is
  // computed from the tree.
  testing_support::TempTree tree_;
  std::string indexPath_;
};

std::vector<int32_t> Entries(const FoundPages& found) {
  std::vector<int32_t> entries;
  for (const PageMatch& match : found.matches) entries.push_back(match.entry);
  return entries;
}

TEST_F(FindPagesTest, AQueryFindsTheMatchingPagesWithTheirSnippets) {
  WriteSite();
  struct Case {
    const char* query;
    std::vector<int32_t> entries;
    std::string firstSnippet;
  };
  // Beyond plain words, these cover a title-only match, an accent left out of the query, OR, and a
  // prefix: "slee*" marks the whole word "sleeps". An empty firstSnippet means that the snippet is
  // not checked.
  const Case cases[] = {
      {"fox", {1}, "the quick brown [fox] jumps"},
      {"forest", {1}, "the quick brown fox jumps"},  // a title word: the body has none
      {"cafe", {3}, "coffee and croissants"},
      {"dog OR fox", {1, 2}, ""},
      {"slee*", {2}, "a lazy dog [sleeps] all day"},
      {"nowhere", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    FoundPages found = Find(c.query);
    EXPECT_EQ(found.outcome, FoundPages::Outcome::kFound) << found.message;
    // Matches come best first, and the cases do not say which page ranks higher, so the entries
    // are sorted before they are compared.
    std::vector<int32_t> entries = Entries(found);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, c.entries);
    if (!c.firstSnippet.empty()) {
      // at() throws when nothing matched, so the test fails there instead of reading past the end.
      EXPECT_EQ(found.matches.at(0).snippet, c.firstSnippet);
    }
  }
}

TEST_F(FindPagesTest, ABadQueryTellsWhereItIsWrong) {
  WriteSite();
  struct Case {
    const char* query;
    std::string message;
  };
  // The first case points at the opening quote, the fifth character. The second counts é as one
  // character. The third is well formed but only excludes, so it is refused as a whole at
  // character 1.
  const Case cases[] = {
      {"fox \"brown", "At character 5: this quote is not closed"},
      {"café -", "At character 6: '-' wants a word or phrase after it"},
      {"-fox", "At character 1: the query names nothing to find"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    FoundPages found = Find(c.query);
    EXPECT_EQ(found.outcome, FoundPages::Outcome::kBadQuery);
    EXPECT_EQ(found.message, c.message);
    EXPECT_TRUE(found.matches.empty());
  }
}

TEST_F(FindPagesTest, AnIndexThatCannotBeReadGivesAMessageNotAnError) {
  struct Case {
    const char* name;
    std::string fileBytes;  // empty: no index file
    std::string message;
  };
  // A run of 'x' lacks the header of an SQLite file, so it is told as damage rather than as a
  // missing index.
  const Case cases[] = {
      {"no index", "", "No search index yet: the next scan makes one"},
      {"not a database", std::string(4096, 'x'), "The search index is damaged; the next scan makes it again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left; on the first pass there is no file and the failed removal
    // does not matter.
    std::remove(indexPath_.c_str());
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the search opens it.
    if (!c.fileBytes.empty()) std::ofstream(indexPath_, std::ios::binary) << c.fileBytes;
    FoundPages found = Find("fox");
    EXPECT_EQ(found.outcome, FoundPages::Outcome::kUnavailable);
    EXPECT_EQ(found.message, c.message);
    // The title lookup has no message to give: an unreadable index yields an empty map.
    EXPECT_TRUE(StoredTitles(indexPath_).empty());
  }
}

TEST_F(FindPagesTest, AnIndexHeldByAnotherProgramIsToldAsBusyOnceTheWaitEnds) {
  WriteSite();
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(indexPath_.c_str(), &holder), SQLITE_OK);
  // In WAL mode BEGIN EXCLUSIVE alone would still let readers in; the exclusive locking mode keeps
  // them out there too.
  ASSERT_EQ(
      sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
      SQLITE_OK);
  // The lock is held throughout this call, so it returns only after the search has given up
  // waiting.
  FoundPages found = Find("fox");
  EXPECT_EQ(found.outcome, FoundPages::Outcome::kUnavailable);
  EXPECT_EQ(found.message, "The search index is busy; type on to try again");
  EXPECT_TRUE(StoredTitles(indexPath_).empty());
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  // Exclusive locking mode keeps the file lock after the rollback; closing the connection releases
  // it.
  sqlite3_close(holder);
}

TEST_F(FindPagesTest, TitlesComeInOneReadForEveryPageThatHasOne) {
  WriteSite();
  std::unordered_map<int32_t, std::string> titles = StoredTitles(indexPath_);
  // Entry 2 is absent altogether, not present with an empty title.
  EXPECT_EQ(titles, (std::unordered_map<int32_t, std::string>{{1, "Foxes of the forest"}, {3, "Café menu"}}));
}

}  // namespace
}  // namespace search
