/*
 * Checks Query against files in a temporary tree, using the log to tell where an answer came from:
 * a found databank's line carries a serial when the file was consulted and says "DeCached" when a
 * cache slot answered. The fixture empties the caches before each test, so slot positions and log
 * lines are predictable. Where a test compares the log, logging starts after the setup, which
 * keeps the setup's own lines out.
 */
#include <gtest/gtest.h>

#include "databank/data.h"
#include "databank/state.h"
#include "databank/test_fixture.h"

namespace {

using Data::Query;

class QueryTest : public testing_support::DataTest {
 protected:
  QueryTest() {
    StartAccess();
    Data::ClearAllCaches();  // start-up read the locator
  }
  const Data::detail::Caches& caches() { return Data::detail::state().caches; }
};

TEST_F(QueryTest, AnswersTheFirstMatchingLine) {
  // The line without "=" and the one with an empty key match nothing, and "A = 2" is never the
  // answer because "a=1" stands before it.
  tree.Write("C:\\Prog\\db", "comment\r\n\r\n=x\r\na=1\r\nA = 2\r\nTemporary path = C:\\T = U \r\n");
  struct Case {
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"a", "1"}, {"A", "1"}, {" a ", "1"}, {"b", ""}, {"comment", ""}, {"temporary PATH ", "C:\\T = U"},
  };
  for (const Case& c : cases) EXPECT_EQ(Query("db", c.key), c.value) << "key: [" << c.key << "]";
}

TEST_F(QueryTest, RefusedAndMissingGiveEmptyText) {
  StartIoLog();
  EXPECT_EQ(Query("", "a"), "");
  EXPECT_EQ(Query("db", ""), "");
  // An empty databank or key returns before anything is logged.
  EXPECT_TRUE(IoLog().empty());
  EXPECT_EQ(Query(" missing ", " k "), "");
  // Both names are trimmed for the log. The two blanks after "serial" are those that otherwise
  // surround the channel number; no file was opened, so there is none.
  std::vector<std::string> expected = {"Database missing serial  Query [k] ==>> DATABANK NOT FOUND!!"};
  EXPECT_EQ(IoLog(), expected);
}

TEST_F(QueryTest, EmptyFileIsNeitherLoggedNorCached) {
  tree.Write("C:\\Prog\\db", "");
  StartIoLog();
  EXPECT_EQ(Query("db", "a"), "");
  EXPECT_TRUE(IoLog().empty());
  // Query returns at size 0, ahead of the read and the slot fill that follows it.
  for (const auto& slot : caches().read.slots) EXPECT_TRUE(slot.path.empty());
}

TEST_F(QueryTest, AnEmptyValueRemovesTheKey) {
  tree.Write("C:\\Prog\\db", "a=1\r\nkey=  \r\nb=2\r\nKEY=3\r\n");
  StartIoLog();
  EXPECT_EQ(Query("db", "key"), "");
  // The empty first value makes Query call RemoveEntry, which takes out every line of the key
  // whatever its case, so "KEY=3" goes as well.
  EXPECT_EQ(tree.Read("C:\\Prog\\db"), "a=1\r\nb=2\r\n");
  std::vector<std::string> log = IoLog();
  ASSERT_FALSE(log.empty());
  // The removal happens inside Query, which logs its own answer last; hence the order.
  EXPECT_EQ(log.front(), "Database db serial 0 RemoveEntry [key]");
  EXPECT_EQ(log.back(), "Database db serial 1 Query [key] ==>> []");
}

TEST_F(QueryTest, SecondAnswerComesFromTheReadCache) {
  tree.Write("C:\\Prog\\db", "a=1\r\n");
  StartIoLog();
  EXPECT_EQ(Query("db", "a"), "1");
  EXPECT_EQ(Query("db", "absent"), "");
  EXPECT_EQ(Query("db", "a"), "1");
  EXPECT_EQ(Query("db", "absent"), "");
  // An absent key is cached too, with an empty value, so the second question about it is answered
  // from its slot.
  std::vector<std::string> expected = {
      "Database db serial 1 Query [a] ==>> [1]",
      "Database db serial 1 Query [absent] ==>> []",
      "Database db Query [a] ==>> DeCached from read cache [1]",
      "Database db Query [absent] ==>> DeCached from read cache []",
  };
  EXPECT_EQ(IoLog(), expected);
}

TEST_F(QueryTest, ALongerFileRetiresTheCachedAnswer) {
  tree.Write("C:\\Prog\\db", "a=1\r\n");
  EXPECT_EQ(Query("db", "a"), "1");
  // The file grows from 5 to 6 bytes, and the answer cached under the earlier stamp must not be
  // given again.
  tree.Write("C:\\Prog\\db", "a=22\r\n");
  EXPECT_EQ(Query("db", "a"), "22");
}

TEST_F(QueryTest, AfterSetTheWriteCacheAnswers) {
  Data::Set("db", "k", "  v  ");
  StartIoLog();
  EXPECT_EQ(Query("db", "k"), "v");
  // The write cache is asked before the read cache. The value is trimmed on the way out, and no
  // serial appears because no file was read.
  std::vector<std::string> expected = {"Database db Query [k] ==>> DeCached from write cache [v]"};
  EXPECT_EQ(IoLog(), expected);
}

TEST_F(QueryTest, FillsGoToSlotsOneToFourThenZero) {
  tree.Write("C:\\Prog\\db", "k1=1\r\nk2=2\r\nk3=3\r\nk4=4\r\nk5=5\r\nk6=6\r\n");
  for (const char* key : {"k1", "k2", "k3", "k4", "k5", "k6"}) Query("db", key);
  const auto& slots = caches().read.slots;
  // The cursor starts at 0 and moves on before each fill, giving slots 1, 2, 3, 4, 0 and then 1
  // again: "k6" replaces "k1", the cursor rests at 1 and slot 5 is never filled.
  EXPECT_EQ(slots[1].key, "k6");
  EXPECT_EQ(slots[2].key, "k2");
  EXPECT_EQ(slots[3].key, "k3");
  EXPECT_EQ(slots[4].key, "k4");
  EXPECT_EQ(slots[0].key, "k5");
  EXPECT_TRUE(slots[5].key.empty());
  EXPECT_EQ(caches().read.cursor, 1);
}

TEST_F(QueryTest, DropCachedDatabankEmptiesSlotsOfAKeyOrDatabank) {
  tree.Write("C:\\Prog\\db", "x running=Yes\r\nother=1\r\n");
  Query("db", "x running");
  Query("db", "other");
  Data::Set("db", "X RUNNING", "No");
  uint8_t cursor = caches().read.cursor;
  // The text may name a key or a databank. As a key it is trimmed, ignores case and covers both
  // caches, while slots of other keys and the cursor stay as they were.
  Data::DropCachedDatabank("  x Running ");
  EXPECT_EQ(caches().read.cursor, cursor);
  for (const auto& slot : caches().read.slots) EXPECT_NE(slot.key, "x running");
  for (const auto& slot : caches().write.slots) EXPECT_NE(slot.key, "X RUNNING");
  EXPECT_NE(caches().read.Find([](const auto& s) { return s.key == "other"; }), nullptr);
  // Here the text is the databank's path in another case, which empties its slots whatever their
  // key, "other" included.
  Data::DropCachedDatabank("c:\\prog\\DB");
  for (const auto& slot : caches().read.slots) EXPECT_TRUE(slot.path.empty());
}

TEST_F(QueryTest, ClearAllCachesMakesTheNextQueryReadTheFile) {
  tree.Write("C:\\Prog\\db", "a=1\r\n");
  Query("db", "a");
  Data::ClearAllCaches();
  EXPECT_EQ(caches().read.cursor, 0);
  StartIoLog();
  Query("db", "a");
  std::vector<std::string> expected = {"Database db serial 1 Query [a] ==>> [1]"};
  EXPECT_EQ(IoLog(), expected);
}

TEST_F(QueryTest, NoCacheReadsTheFileEveryTime) {
  tree.Write("C:\\Prog\\db", "a=1\r\n");
  Data::SetNoCache(true);
  StartIoLog();
  Query("db", "a");
  Query("db", "a");
  // With the cache off the first answer fills no slot, so the second query goes past the caches
  // too and logs a serial again.
  std::vector<std::string> expected(2, "Database db serial 1 Query [a] ==>> [1]");
  EXPECT_EQ(IoLog(), expected);
}

}  // namespace
