/*
 * Checks line counts, entries by line number and the search by value against small databank files,
 * and reads the I/O log to tell an answer taken from the file from a cached one. The usual path is
 * WriteDb, which empties the caches and writes the file, then StartIoLog, then the calls, then a
 * comparison of the logged lines. The caches are shared process state, so a test that writes the
 * file without WriteDb keeps the earlier answers in place on purpose.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "databank/data.h"
#include "databank/state.h"
#include "databank/test_fixture.h"

namespace {

using Data::LineRecord;
using Data::NumberOfLines;
using Data::QueryByLineNumber;

class LineAccessTest : public testing_support::DataTest {
 protected:
  LineAccessTest() { StartAccess(); }
  void WriteDb(const std::string& bytes) {
    Data::ClearAllCaches();  // fixture files of one length written within one second
    tree.Write("C:\\Prog\\db", bytes);
  }
  const Data::detail::Caches& caches() { return Data::detail::state().caches; }
};

TEST_F(LineAccessTest, CountsLinesButNotAnEmptyLastOne) {
  struct Case {
    const char* content;
    int32_t lines;
  };
  // Only one carriage return belongs to a line end: "a\r\r\n" leaves the line "a" with a carriage
  // return, while "\r\n" leaves an empty last line that is not counted. A last line of blanks is
  // not empty and counts.
  const Case cases[] = {
      {"INTERNAL FLAG = EXISTS!\r\nTDS = 17:03:15 08-15-2004\r\n", 2},
      {"a=1\r\n\r\nb=2\r\n", 3},
      {"a=1\r\nb=2\r\n\r\n", 2},
      {"a=1\r\n\r\nb=2\r\n\r\n", 3},
      {"a=1\r\nb=2", 2},
      {"x", 1},
      {"\r\n", 0},
      {"\n", 0},
      {"a\r\n\r\n\r\n", 2},
      {"a\nb\n\n", 2},
      {"a\r\r\n", 1},
      {"  \r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.content)));
    WriteDb(c.content);
    StartIoLog();
    EXPECT_EQ(NumberOfLines("db"), c.lines);
    EXPECT_EQ(NumberOfLines("db"), c.lines);
    EXPECT_EQ(IoLog(), std::vector<std::string>{"Database db serial 1(number of lines) ==>> [" +
                                                std::to_string(c.lines) + "]"})
        << "the second count comes from the cache";
    // A question past the end leaves the same count for NumberOfLines to answer.
    Data::ClearAllCaches();
    StartIoLog();
    EXPECT_EQ(QueryByLineNumber("db", 1000), LineRecord{});
    EXPECT_EQ(NumberOfLines("db"), c.lines);
    // The one logged line is the query's own; the count adds none because it was cached when the
    // query reached the end of the file.
    EXPECT_EQ(IoLog().size(), 1u);
  }
}

// Both calls return before they open a file, so they neither log nor fill a cache slot.
TEST_F(LineAccessTest, EmptyOrMissingFileHasNoLines) {
  WriteDb("");
  StartIoLog();
  for (const char* databank : {"db", "nofile", ""}) {
    SCOPED_TRACE(databank);
    EXPECT_EQ(NumberOfLines(databank), 0);
    EXPECT_EQ(QueryByLineNumber(databank, 1), LineRecord{});
  }
  EXPECT_TRUE(IoLog().empty());
  // A slot that was never filled has an empty databank name.
  for (const auto& slot : caches().line.slots) EXPECT_TRUE(slot.databank.empty());
  for (const auto& slot : caches().lineCount.slots) EXPECT_TRUE(slot.databank.empty());
}

TEST_F(LineAccessTest, LineNumbersGiveTheEntriesOfTheirLines) {
  WriteDb("a=1\r\n\r\n b = 2 = x \r\ncomment\r\n=v\r\nk=\r\n");
  struct Case {
    int32_t line;
    LineRecord record;
  };
  const Case cases[] = {
      {1, {"a", "1"}}, {2, {}},  {3, {"b", "2 = x"}}, {4, {}}, {5, {"", "v"}}, {6, {"k", ""}}, {7, {}},
      {0, {}},         {-1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(QueryByLineNumber("db", c.line), c.record);
    EXPECT_EQ(QueryByLineNumber("db", c.line), c.record) << "from the cache";
  }
}

TEST_F(LineAccessTest, AnswersAreLoggedFromFileAndCache) {
  WriteDb("a=1\r\nb = 2\r\n");
  StartIoLog();
  QueryByLineNumber("db", 2);
  QueryByLineNumber("db", 9);
  QueryByLineNumber("db", 2);
  QueryByLineNumber("db", 9);
  std::vector<std::string> expected = {
      "Database db serial 1 QueryByLineNumber [2] ==>> [b=2]",
      "Database db serial 1 QueryByLineNumber [9] ==>> [=]",
      "Database db Query by linenumber [2] ==>> DeCached [b = 2]",
      "Database db Query by linenumber [9] ==>> DeCached [ = ]",
  };
  EXPECT_EQ(IoLog(), expected);
}

// Each fill goes through the line cache's own cursor, so the five latest answers stay.
TEST_F(LineAccessTest, LineCacheKeepsTheLatestFiveAnswers) {
  WriteDb("k1=1\r\nk2=2\r\nk3=3\r\nk4=4\r\nk5=5\r\nk6=6\r\n");
  for (int32_t line : {1, 2, 3, 4, 5, 6}) QueryByLineNumber("db", line);
  // The six fills went to slots 1, 2, 3, 4, 0 and 1 again, so k6 replaced k1 and the cursor stands
  // at 1. Slot 5 is outside the cycle and stays empty.
  EXPECT_EQ(caches().line.cursor, 1);
  const auto& slots = caches().line.slots;
  EXPECT_EQ(slots[1].entry.key, "k6");
  EXPECT_EQ(slots[2].entry.key, "k2");
  EXPECT_EQ(slots[0].entry.key, "k5");
  EXPECT_TRUE(slots[5].databank.empty());
  StartIoLog();
  for (int32_t line : {2, 3, 4, 5, 6}) QueryByLineNumber("db", line);
  for (const std::string& line : IoLog()) EXPECT_NE(line.find("DeCached"), std::string::npos) << line;
}

TEST_F(LineAccessTest, ChangedFileIsReadAgain) {
  WriteDb("a=1\r\n");
  EXPECT_EQ(NumberOfLines("db"), 1);
  EXPECT_EQ(QueryByLineNumber("db", 1), (LineRecord{"a", "1"}));
  // Written past WriteDb so that the caches stay filled: the file grows from 5 to 11 bytes, and
  // its changed stamp alone must make the old answers miss.
  tree.Write("C:\\Prog\\db", "aa=1\r\nb=2\r\n");
  EXPECT_EQ(NumberOfLines("db"), 2);
  EXPECT_EQ(QueryByLineNumber("db", 1), (LineRecord{"aa", "1"}));
}

// With caching off, nothing is looked up or stored, so each repeated call logs a line with a
// serial again.
TEST_F(LineAccessTest, NoCacheReadsTheFileEveryTime) {
  WriteDb("a=1\r\n");
  Data::SetNoCache(true);
  StartIoLog();
  NumberOfLines("db");
  NumberOfLines("db");
  QueryByLineNumber("db", 1);
  QueryByLineNumber("db", 1);
  std::vector<std::string> expected = {
      "Database db serial 1(number of lines) ==>> [1]",
      "Database db serial 1(number of lines) ==>> [1]",
      "Database db serial 1 QueryByLineNumber [1] ==>> [a=1]",
      "Database db serial 1 QueryByLineNumber [1] ==>> [a=1]",
  };
  EXPECT_EQ(IoLog(), expected);
}

TEST_F(LineAccessTest, FindEntryTakesTheLastValueHoldingTheText) {
  WriteDb("File1 = a.txt\r\nFile3 = MyList.txt\r\nnote list\r\nx=y\r\n");
  struct Case {
    const char* text;
    const char* key;
  };
  // The text is trimmed and compared without regard to letter case, and only with values: "File"
  // stands in keys alone and finds nothing. "note list" has no "=", so "list" ends at File3. An
  // empty text is contained in every value, which makes the last entry, x, the answer.
  const Case cases[] = {
      {"list", "File3"}, {" A.TXT ", "File1"}, {"txt", "File3"}, {"zzz", ""}, {"", "x"}, {"File", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StartIoLog();
    EXPECT_EQ(Data::FindEntry("db", c.text), c.key);
    EXPECT_EQ(IoLog(), std::vector<std::string>{std::string("Database db serial 1 FindEntry [") + c.text +
                                                "] ==>> [" + c.key + "]"});
  }
  StartIoLog();
  // Unlike a line count, a search in a missing file is still logged, with serial 0.
  EXPECT_EQ(Data::FindEntry("nofile", "list"), "");
  EXPECT_EQ(IoLog(), std::vector<std::string>{"Database nofile serial 0 FindEntry [list] ==>> []"});
}

}  // namespace
