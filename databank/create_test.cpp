/*
 * Runs databank creation, deletion and the search for a free file name against a temporary file
 * tree, then compares the resulting files byte for byte. Tests name the databank "db" and look for
 * it at C:\Prog\db, where a relative name resolves once access has started. Table-driven tests
 * reset the files for each case, and the databank ones also the caches, so that no case sees what
 * the one before it left.
 */
#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>

#include "databank/data.h"
#include "databank/test_fixture.h"

namespace {

// The time is the one the host clock must give under the fixture, since a new databank takes its
// TDS from there.
const char kMarkers[] = "INTERNAL FLAG = EXISTS!\r\nTDS = 17:03:15 08-15-2004\r\n";

class CreateTest : public testing_support::DataTest {
 protected:
  CreateTest() { StartAccess(); }
  std::string db() const { return tree.Read("C:\\Prog\\db"); }
  // Writes the databank with its modification time at 05-06-2003 07:08:09 local time.
  void WriteDbMadeLongAgo(const std::string& bytes) {
    tree.Write("C:\\Prog\\db", bytes);
    std::tm local{};
    // tm counts years from 1900 and months from 0, so 103 and 4 mean May 2003; the -1 below leaves
    // daylight saving to mktime.
    local.tm_year = 103;
    local.tm_mon = 4;
    local.tm_mday = 6;
    local.tm_hour = 7;
    local.tm_min = 8;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    timeval times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ::utimes(tree.Host("C:\\Prog\\db").c_str(), times);
  }
};

TEST_F(CreateTest, CreatesOrRepairsTheMarkerLines) {
  struct Case {
    const char* before;  // nullptr: no file
    const char* after;
  };
  // A file that exists, even an empty one, is repaired through Set: TDS is checked first and so
  // appended first, as "key=value" without blanks. In the DELETED! case the eight characters after
  // "=" are reused, so EXISTS! gets one blank of padding.
  const Case cases[] = {
      {nullptr, kMarkers},
      {"INTERNAL FLAG = EXISTS!\r\nTDS = 01:02:03 01-02-2003\r\na=1\r\n",
       "INTERNAL FLAG = EXISTS!\r\nTDS = 01:02:03 01-02-2003\r\na=1\r\n"},
      {"INTERNAL FLAG =DELETED!\r\nTDS = 01:02:03 01-02-2003\r\na=1\r\n",
       "INTERNAL FLAG =EXISTS! \r\nTDS = 01:02:03 01-02-2003\r\na=1\r\n"},
      {"a=1\r\n", "a=1\r\nTDS=05/06/2003 07:08:09\r\nINTERNAL FLAG=EXISTS!\r\n"},
      {"INTERNAL FLAG = EXISTS!\r\na=1\r\n", "INTERNAL FLAG = EXISTS!\r\na=1\r\nTDS=05/06/2003 07:08:09\r\n"},
      {"", "TDS=05/06/2003 07:08:09\r\nINTERNAL FLAG=EXISTS!\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "(no file)");
    Data::ClearAllCaches();  // the fixture files share length and modification second
    std::filesystem::remove(tree.Host("C:\\Prog\\db"));
    if (c.before) WriteDbMadeLongAgo(c.before);
    Data::CreateDatabank("db");
    EXPECT_EQ(db(), c.after);
  }
}

TEST_F(CreateTest, NamesWithoutAFileCreateNothing) {
  // The last name has a file part but no folder to hold it, so the open fails and CreateDatabank
  // gives up without making the folder.
  for (const char* name : {"", "sub\\", "C:\\Missing\\db"}) {
    SCOPED_TRACE(name);
    Data::CreateDatabank(name);
  }
  EXPECT_FALSE(tree.Exists("C:\\Prog\\sub"));
  EXPECT_FALSE(tree.Exists("C:\\Missing"));
  EXPECT_FALSE(tree.Exists("C:\\Prog\\db"));
}

TEST_F(CreateTest, NewDatabankReadsAsTwoEntries) {
  Data::CreateDatabank("db");
  EXPECT_EQ(Data::Query("db", "INTERNAL FLAG"), "EXISTS!");
  EXPECT_EQ(Data::Query("db", "TDS"), "17:03:15 08-15-2004");
}

TEST_F(CreateTest, DeletionRemovesOrOnlyFlags) {
  struct Case {
    const char* unrealDelete;  // nullptr: no such key
    bool kept;
  };
  // Query trims the value and its case is folded, so " yes " counts as YES; any other word, or no
  // key, removes the file.
  const Case cases[] = {
      {" yes ", true}, {"YES", true}, {"Y", false}, {"TRUE", false}, {"no", false}, {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unrealDelete ? c.unrealDelete : "(no key)");
    Data::ClearAllCaches();
    std::string before = kMarkers;
    if (c.unrealDelete) before += std::string("Unreal delete=") + c.unrealDelete + "\r\n";
    tree.Write("C:\\Prog\\db", before);
    Data::DeleteDatabank("db");
    if (c.kept) {
      std::string after = before;
      // Both texts are 23 characters long: DELETED! needs the blank after "=" as well as the seven
      // characters of EXISTS!, so the line keeps its length.
      after.replace(0, 23, "INTERNAL FLAG =DELETED!");
      EXPECT_EQ(db(), after);
      EXPECT_EQ(Data::Query("db", "INTERNAL FLAG"), "DELETED!");
    } else {
      EXPECT_FALSE(tree.Exists("C:\\Prog\\db"));
    }
  }
}

TEST_F(CreateTest, DeletingAMissingDatabankDoesNothing) {
  // The log has to be on for its emptiness to prove that both calls return before any Query.
  StartIoLog();
  Data::DeleteDatabank("db");
  Data::DeleteDatabank("");
  EXPECT_FALSE(tree.Exists("C:\\Prog\\db"));
  EXPECT_TRUE(IoLog().empty());
}

TEST_F(CreateTest, FlaggedDatabankIsRevivedWithItsContent) {
  tree.Write("C:\\Prog\\db", std::string(kMarkers) + "Unreal delete=Yes\r\nk=v\r\n");
  Data::DeleteDatabank("db");
  Data::CreateDatabank("db");
  // The blank after "=" was used up by DELETED! and does not come back; EXISTS! is padded at its
  // end instead.
  EXPECT_EQ(db(), "INTERNAL FLAG =EXISTS! \r\nTDS = 17:03:15 08-15-2004\r\nUnreal delete=Yes\r\nk=v\r\n");
}

TEST_F(CreateTest, NextFreeFileNameFindsTheFirstGap) {
  struct Case {
    std::vector<const char*> existing;
    const char* directory;
    const char* expected;
  };
  const Case cases[] = {
      {{"1", "2"}, "C:\\Temp", "C:\\Temp\\3"},   {{"1", "3"}, "C:\\Temp", "C:\\Temp\\2"},
      {{"1", "2"}, "C:\\Temp\\", "C:\\Temp\\3"}, {{"1", "3"}, "C:\\Temp\\", "C:\\Temp\\2"},
      {{"2", "x1"}, "C:\\Temp", "C:\\Temp\\1"},  {{}, "C:\\Nowhere", "C:\\Nowhere\\1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    std::filesystem::remove_all(tree.Host("C:\\Temp"));
    // Keeps the folder in existence under a name that is no number.
    tree.Write("C:\\Temp\\.keep", "");
    for (const char* name : c.existing) tree.Write(std::string("C:\\Temp\\") + name, "x");
    EXPECT_EQ(Data::NextFreeFileName(c.directory), c.expected);
  }
}

}  // namespace
