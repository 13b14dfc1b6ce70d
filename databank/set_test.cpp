#include <gtest/gtest.h>

#include <filesystem>

#include "databank/data.h"
#include "databank/test_fixture.h"

namespace {

using Data::Query;
using Data::Set;

class SetTest : public testing_support::DataTest {
 protected:
  SetTest() { StartAccess(); }
  std::string db() const { return tree.Read("C:\\Prog\\db"); }
  void WriteDb(const std::string& bytes) { tree.Write("C:\\Prog\\db", bytes); }
  // Files left in the databank's folder and the temporary directory, hidden ones too.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const char* folder : {"C:\\Prog", "C:\\Temp"}) {
      for (const auto& entry : std::filesystem::directory_iterator(tree.Host(folder))) {
        std::string name = entry.path().filename().string();
        if (name != "db" && name != "Database_IO.log" && name != ".keep") names.push_back(name);
      }
    }
    return names;
  }
};

TEST_F(SetTest, ChoosesTheCheapestWayOfWriting) {
  struct Case {
    const char* before;  // nullptr: no file
    const char* key;
    const char* value;
    const char* after;  // nullptr: no file
    const char* methods;
  };
  const Case cases[] = {
      {nullptr, "Window state", "2", "Window state=2\r\n", "Appending. "},
      {"a=1\r\n", "b", " two ", "a=1\r\nb= two \r\n", "Appending. "},
      {"a=1", "b", "2", "a=1\r\nb=2\r\n", "Appending. "},
      {"Pulse=1000\r\nx=1\r\n", "pulse", "50", "Pulse=50  \r\nx=1\r\n",
       "Overwriting existant. Inscribing. String enlarged (to 4 bytes). "},
      {"  Pulse=1000\r\n", "Pulse", "2000", "  Pulse=2000\r\n", "Overwriting existant. Inscribing. "},
      {"# note\r\nk=old\r\nz=1\r\n", "k", "longer", "# note\r\nz=1\r\nk=longer\r\n",
       "Overwriting existant. Doesn't fit in or is empty (using standard method). "},
      {"k=abc\r\n", "k", "ABC", "k=abc\r\n", " Value already recorded. Aborting write."},
      {"k=1\r\n\r\n=x\r\nm=\r\nK = 2\r\n# c\r\nk=3\r\n", "k", "", "# c\r\n",
       "Removing. Doesn't fit in or is empty (using standard method). "},
      {"a=1\nk=1\n", "k", "", "a=1\r\n", "Removing. Doesn't fit in or is empty (using standard method). "},
      {nullptr, "k", "", nullptr, "Removing. Doesn't fit in or is empty (using standard method). "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before ? c.before : "(no file)") + " <- " + c.key + "=" + c.value);
    Data::ResetModuleState();
    StartAccess();
    std::filesystem::remove(tree.Host("C:\\Prog\\db"));
    if (c.before) WriteDb(c.before);
    StartIoLog();
    Set("db", c.key, c.value);
    if (c.after) {
      EXPECT_EQ(db(), c.after);
    } else {
      EXPECT_FALSE(tree.Exists("C:\\Prog\\db"));
    }
    std::vector<std::string> log = IoLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], std::string(" Methods: ") + c.methods);
    EXPECT_TRUE(Leftovers().empty());
  }
}

TEST_F(SetTest, InscribingLogsTheBytesThatChanged) {
  WriteDb("Pulse=1000\r\n");
  StartIoLog();
  Set("db", "Pulse", "50");
  std::vector<std::string> expected = {
      "Database db serial 0 Set [Pulse], [50  ]",
      " Methods: Overwriting existant. Inscribing. String enlarged (to 4 bytes). ",
      " Swap serial 0 Set",
      " Bytes inscribed 3",
  };
  EXPECT_EQ(IoLog(), expected);
  EXPECT_EQ(Query("db", "Pulse"), "50");
}

TEST_F(SetTest, StandardMethodLogsBothChannels) {
  WriteDb("k=1\r\n");
  StartIoLog();
  Set("db", "k", "22");
  std::vector<std::string> expected = {
      "Database [db] ==>> allocated swap [C:\\Temp\\DSP.Root.db.TMP]",
      "Database db serial 1 Set [k], [22]",
      " Methods: Overwriting existant. Doesn't fit in or is empty (using standard method). ",
      " Swap serial 2 Set",
      " Bytes inscribed 0",
  };
  EXPECT_EQ(IoLog(), expected);
}

TEST_F(SetTest, BlankDatabankOrKeyWritesNothing) {
  StartIoLog();
  Set(" ", "k", "v");
  Set("db", "  ", "v");
  Set("sub\\", "k", "v");
  EXPECT_FALSE(tree.Exists("C:\\Prog\\db"));
  EXPECT_TRUE(IoLog().empty());
}

TEST_F(SetTest, SameValueTwiceTouchesTheFileOnce) {
  Set("db", "k", "v");
  StartIoLog();
  Set("db", "k", " v ");
  std::vector<std::string> expected = {
      "Database C:\\Prog\\db Set [k] ==>> DeCached from write cache [v] value already recorded"};
  EXPECT_EQ(IoLog(), expected);
}

TEST_F(SetTest, ValueInOtherCaseIsAnsweredAsWritten) {
  WriteDb("k=abc\r\n");
  Set("db", "k", "ABC");
  EXPECT_EQ(db(), "k=abc\r\n");
  EXPECT_EQ(Query("db", "k"), "ABC");
}

TEST_F(SetTest, QueryAnswersTheLatestOfSeveralInPlaceWrites) {
  // Writes of one length keep the file's stamp within a second: the newest answer wins.
  for (const char* value : {"1000", "2000", "3000", "2000"}) {
    Set("db", "Pulse", value);
    EXPECT_EQ(Query("db", "Pulse"), value);
  }
  EXPECT_EQ(db(), "Pulse=2000\r\n");
}

TEST_F(SetTest, DeletedFileIsRecreatedBySameValue) {
  Set("db", "k", "v");
  std::filesystem::remove(tree.Host("C:\\Prog\\db"));
  Set("db", "k", "v");
  EXPECT_EQ(db(), "k=v\r\n");
}

TEST_F(SetTest, RemoveEntryDropsEveryLineOfTheKey) {
  WriteDb("k=1\r\na=2\r\nK=3\r\n");
  StartIoLog();
  Data::RemoveEntry("db", "k");
  EXPECT_EQ(db(), "a=2\r\n");
  EXPECT_EQ(IoLog().front(), "Database db serial 0 RemoveEntry [k]");
}

TEST_F(SetTest, FailedRewriteKeepsTheOldContent) {
  WriteDb("k=1\r\nx=2\r\n");
  // The temporary directory cannot hold the swap file: the rewrite must not start.
  std::filesystem::remove_all(tree.Host("C:\\Temp"));
  tree.Write("C:\\Temp", "a file where a folder should be");
  Set("db", "k", "much longer");
  Set("db", "x", "");
  EXPECT_EQ(db(), "k=1\r\nx=2\r\n");
  EXPECT_EQ(Query("db", "k"), "1");
}

TEST_F(SetTest, RewriteKeepsTheFilesPermissions) {
  WriteDb("k=1\r\n");
  std::filesystem::permissions(tree.Host("C:\\Prog\\db"), std::filesystem::perms(0640));
  Set("db", "k", "22");
  EXPECT_EQ(std::filesystem::status(tree.Host("C:\\Prog\\db")).permissions(), std::filesystem::perms(0640));
}

}  // namespace
