/*
 * Indexes pages with words on both sides of the length limit, then checks what can be found and
 * where the match is marked. The second test starts from an index of the older kind and opens it
 * for reading, for writing and for reading again, so the order of its blocks matters.
 */
#include "mainwindow/search/short_words.h"

#include <gtest/gtest.h>

#include "mainwindow/search/index_file_fixture.h"
#include "mainwindow/search/older_index.h"
#include "mainwindow/search/search_index.h"

namespace {

// One byte per letter: 65 bytes is just too long, 64 just fits.
const std::string kLong(search::kLongestTermBytes + 1, 'b');
const std::string kLongest(search::kLongestTermBytes, 'c');

class ShortWordsTest : public testing_support::IndexFileTest {};

TEST_F(ShortWordsTest, WordsPastTheLongestTermAreNoTermsAndTheRestKeepTheirPlaces) {
  search::SearchIndex index(path_, search::SearchIndex::Mode::kWrite, 1000);
  ASSERT_TRUE(index.ok()) << index.error();
  Put(index, 1, "alpha " + kLong + " " + kLongest + " omega");
  Put(index, 2, "alpha beta");
  struct Case {
    const char* why;
    std::string match;
    std::vector<std::string> found;
  };
  // Each result is the entry number and the page's text with the match in brackets. Order counts,
  // so page 2, the shorter one, must come before page 1 for alpha. The mark on omega shows that
  // byte offsets still refer to the whole text, with the dropped word in it.
  const std::vector<Case> cases = {
      {"a word before the long one",
       "alpha",
       {"2: [alpha] beta", "1: [alpha] " + kLong + " " + kLongest + " omega"}},
      {"a word after it, marked where it stands",
       "omega",
       {"1: alpha " + kLong + " " + kLongest + " [omega]"}},
      {"the longest term", "\"" + kLongest + "\"", {"1: alpha " + kLong + " [" + kLongest + "] omega"}},
      {"a longer word finds nothing", "\"" + kLong + "\"", {}},
      {"nor as a prefix", "\"" + kLong + "\"*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.why) + ": " + c.match);
    EXPECT_EQ(Find(index, c.match), c.found);
  }
  // The page's words come out of the index whole when it goes.
  ASSERT_TRUE(index.Remove(1)) << index.error();
  EXPECT_EQ(Find(index, "alpha"), std::vector<std::string>{"2: [alpha] beta"});
  EXPECT_EQ(Find(index, "omega"), std::vector<std::string>{});
}

TEST_F(ShortWordsTest, AnIndexOfLongWordsIsReadAsItIsAndMadeThePresentKindForWriting) {
  testing_support::WriteOlderIndex(path_, 1, "alpha " + kLong + " omega");
  {
    // Reading must work before any writer has touched the older file. The block closes this reader
    // before the writer opens.
    search::SearchIndex reader(path_, search::SearchIndex::Mode::kRead, 1000);
    ASSERT_TRUE(reader.ok()) << reader.error();
    EXPECT_EQ(Find(reader, "omega"), std::vector<std::string>{"1: alpha " + kLong + " [omega]"});
  }
  {
    search::SearchIndex writer(path_, search::SearchIndex::Mode::kWrite, 1000);
    ASSERT_TRUE(writer.ok()) << writer.error();
    // Nothing has been put yet, so this checks what opening for writing did by itself: the long
    // word is gone as a term, while the old page is still found by omega.
    EXPECT_EQ(Find(writer, "\"" + kLong + "\""), std::vector<std::string>{});
    EXPECT_EQ(Find(writer, "omega"), std::vector<std::string>{"1: alpha " + kLong + " [omega]"});
    // The same entry number replaces the page, so omega must vanish with the old text.
    Put(writer, 1, "gamma");
    EXPECT_EQ(Find(writer, "omega"), std::vector<std::string>{});
    EXPECT_EQ(Find(writer, "gamma"), std::vector<std::string>{"1: [gamma]"});
  }
  // A fresh reader shows that the change reached the file.
  search::SearchIndex reader(path_, search::SearchIndex::Mode::kRead, 1000);
  ASSERT_TRUE(reader.ok()) << reader.error();
  EXPECT_EQ(Find(reader, "gamma"), std::vector<std::string>{"1: [gamma]"});
}

}  // namespace
