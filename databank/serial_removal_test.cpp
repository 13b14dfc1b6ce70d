/*
 * Runs the serial list removals against a databank in the fixture's tree and compares its whole
 * content afterwards, so a lost, moved or reordered line shows. The table tests put a fresh file
 * in place for each case, make one removal and read the file back. Where the log matters, logging
 * starts just before the call and the complete list of lines is compared, which also fixes the
 * order of the reads and writes behind a removal.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "databank/data.h"
#include "databank/test_fixture.h"

namespace {

// A list without holes, so its length is 3 and File3=c is the entry that moves when an earlier one
// goes.
const char kList[] = "File1=a\r\nFile2=b\r\nFile3=c\r\n";

class SerialRemovalTest : public testing_support::DataTest {
 protected:
  SerialRemovalTest() { StartAccess(); }
  std::string db() const { return tree.Read("C:\\Prog\\db"); }
  // Null bytes leave no databank at all; the old file is deleted first so that such a case does
  // not meet the file of the case before.
  void WriteDb(const char* bytes) {
    Data::ClearAllCaches();  // fixture files of one length written within one second
    std::filesystem::remove(tree.Host("C:\\Prog\\db"));
    if (bytes) tree.Write("C:\\Prog\\db", bytes);
  }
};

TEST_F(SerialRemovalTest, RemovingAValueMovesTheLastEntryIntoItsPlace) {
  struct Case {
    const char* before;
    const char* value;
    const char* after;
  };
  // Removing "a" from kList writes c under File1 and then drops File3, so the order of the values
  // changes. The value " B " matches b because blanks are trimmed and case is ignored. A list of
  // one entry takes a branch of its own, without a search.
  const Case cases[] = {
      {kList, "b", "File1=a\r\nFile2=c\r\n"},
      {kList, "c", "File1=a\r\nFile2=b\r\n"},
      {kList, "a", "File1=c\r\nFile2=b\r\n"},
      {kList, " B ", "File1=a\r\nFile2=c\r\n"},
      {"File1=a\r\n", "a", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " value " + c.value);
    WriteDb(c.before);
    Data::RemoveSerialByValue("db", "File", c.value);
    EXPECT_EQ(db(), c.after);
  }
}

// A value the list does not hold changes nothing: no entry is lost or overwritten,
// whatever else in the file holds the value.
TEST_F(SerialRemovalTest, ValueOutsideTheListChangesNothing) {
  struct Case {
    const char* before;  // nullptr: no file
    const char* value;
  };
  // FindSerial does return a key for most of these z values, and a later check turns it down:
  // Profile only contains the name, File4 lies beyond the length of 2, and File02 has a leading
  // zero. For the second File2 line the key fits, but readers see the first line, which holds b.
  const Case cases[] = {
      {kList, "z"},
      {"File1=a\r\n", "z"},
      {"File1=a\r\nFile2=b\r\nProfile=z\r\n", "z"},
      {"File1=a\r\nFile2=b\r\nFile4=z\r\n", "z"},
      {"File1=a\r\nFile2=b\r\nFile2=z\r\n", "z"},
      {"File1=a\r\nFile2=b\r\nFile02=z\r\n", "z"},
      {"", "a"},
      {nullptr, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before ? c.before : "(no file)") + " value " + c.value);
    WriteDb(c.before);
    Data::RemoveSerialByValue("db", "File", c.value);
    if (c.before) {
      EXPECT_EQ(db(), c.before);
    } else {
      EXPECT_FALSE(tree.Exists("C:\\Prog\\db"));
    }
  }
}

TEST_F(SerialRemovalTest, RemovingAValueLogsOnlyTheCallsItMakes) {
  WriteDb(kList);
  StartIoLog();
  Data::RemoveSerialByValue("db", "File", "b");
  // The four queries count the list: File4 is blank, so the length is 3. The value c is written
  // under File2 before File3 is removed, so a stop between the two leaves it twice rather than
  // lost. The first write changes one byte in place; the removal needs a rewrite through the swap
  // file.
  std::vector<std::string> expected = {
      "Database db serial 1 Query [File1] ==>> [a]",
      "Database db serial 1 Query [File2] ==>> [b]",
      "Database db serial 1 Query [File3] ==>> [c]",
      "Database db serial 1 Query [File4] ==>> []",
      "Database db serial 1 FindSerial ==>> [File2]",
      "Database db Query [File3] ==>> DeCached from read cache [c]",
      "Database db serial 0 Set [File2], [c]",
      " Methods: Overwriting existant. Inscribing. ",
      " Swap serial 0 Set",
      " Bytes inscribed 1",
      "Database db serial 0 RemoveEntry [File3]",
      "Database [db] ==>> allocated swap [C:\\Temp\\DSP.Root.db.TMP]",
      "Database db serial 1 Set [File3], []",
      " Methods: Removing. Doesn't fit in or is empty (using standard method). ",
      " Swap serial 2 Set",
      " Bytes inscribed 0",
  };
  EXPECT_EQ(IoLog(), expected);
}

TEST_F(SerialRemovalTest, RemovingANumberMovesTheLastEntryIntoItsPlace) {
  struct Case {
    const char* before;
    int32_t number;
    const char* after;
  };
  // Number 3 is the last entry and is removed directly; 1 and 2 take over c from File3 first.
  const Case cases[] = {
      {kList, 1, "File1=c\r\nFile2=b\r\n"},
      {kList, 2, "File1=a\r\nFile2=c\r\n"},
      {kList, 3, "File1=a\r\nFile2=b\r\n"},
      {"File1=a\r\n", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " number " + std::to_string(c.number));
    WriteDb(c.before);
    Data::RemoveSerialByIndex("db", "File", c.number);
    EXPECT_EQ(db(), c.after);
  }
}

TEST_F(SerialRemovalTest, NumberOutsideTheListChangesNothing) {
  struct Case {
    const char* before;  // nullptr: no file
    int32_t number;
  };
  // For kList, 4 is the next free number, one past the end. An empty or missing databank has
  // length 0, so even 1 is out of range.
  const Case cases[] = {
      {kList, 0}, {kList, -1}, {kList, 4}, {"File1=a\r\n", 2}, {"", 1}, {nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before ? c.before : "(no file)") + " number " + std::to_string(c.number));
    WriteDb(c.before);
    Data::RemoveSerialByIndex("db", "File", c.number);
    if (c.before) {
      EXPECT_EQ(db(), c.before);
    } else {
      EXPECT_FALSE(tree.Exists("C:\\Prog\\db"));
    }
  }
}

TEST_F(SerialRemovalTest, RemoveAllSerialsDropsEveryKeyHoldingTheName) {
  // Only a key that contains the name drops its line, hence Profile and MYFILE9 go too. The note
  // has no equals sign and "=file" has the name in its value, so both stay, as do the blank lines,
  // which a rewrite by Set would sweep out.
  WriteDb(
      "INTERNAL FLAG = EXISTS!\r\nTDS = 17:03:15 08-15-2004\r\nFile1=a\r\nFile2=b\r\n\r\n# a file note\r\n"
      "Profile=x\r\nMYFILE9=y\r\nFile3=c\r\nNumber of entries=3\r\n=file\r\n  \r\n");
  StartIoLog();
  // The name is trimmed for matching but logged as given.
  Data::RemoveAllSerials("db", " file ");
  EXPECT_EQ(db(),
            "INTERNAL FLAG = EXISTS!\r\nTDS = 17:03:15 08-15-2004\r\n\r\n# a file note\r\n"
            "Number of entries=3\r\n=file\r\n  \r\n");
  std::vector<std::string> expected = {
      "Database [db] ==>> allocated swap [C:\\Temp\\DSP.Root.db.TMP]",
      "Database db serial 1 RemoveAllSerials [ file ]",
      "Swap serial 2 RemoveAllSerials",
  };
  EXPECT_EQ(IoLog(), expected);
}

TEST_F(SerialRemovalTest, RemoveAllSerialsOfAMissingDatabankOnlyLogs) {
  StartIoLog();
  Data::RemoveAllSerials("nofile", "File");
  // The swap file is allocated before the databank is found missing, so its line comes first; the
  // closing swap line is not reached.
  std::vector<std::string> expected = {
      "Database [nofile] ==>> allocated swap [C:\\Temp\\DSP.Root..TMP]",
      "Database nofile serial 0 RemoveAllSerials [File] DATABANK NOT FOUND!!",
  };
  EXPECT_EQ(IoLog(), expected);
  EXPECT_FALSE(tree.Exists("C:\\Prog\\nofile"));
}

TEST_F(SerialRemovalTest, FailedRemoveAllSerialsKeepsTheDatabankWhole) {
  // No folder of the chain can hold the swap file (the temporary directory is a file,
  // no variable is set, the program directory is gone): the rewrite must not start.
  const std::string data = "C:\\Data\\db";
  tree.Write(data, kList);
  std::filesystem::remove_all(tree.Host("C:\\Temp"));
  tree.Write("C:\\Temp", "a file where a folder should be");
  std::filesystem::remove_all(tree.Host("C:\\Prog"));
  Data::RemoveAllSerials(data, "File");
  EXPECT_EQ(tree.Read(data), kList);
  // The folder is listed to show that no partial or temporary file was left beside the databank.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(tree.Host("C:\\Data"))) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"db"});
}

TEST_F(SerialRemovalTest, RemoveAllSerialsKeepsValuesEndingInEquals) {
  // The key alone decides, so "m=" stays although its value is empty.
  WriteDb("File1=a\r\nquery=http://example.test/?q=\r\n\r\nbase64=dGVzdA==\r\nm=\r\nFile2=b=\r\n");
  Data::RemoveAllSerials("db", "File");
  EXPECT_EQ(db(), "query=http://example.test/?q=\r\n\r\nbase64=dGVzdA==\r\nm=\r\n");
}

}  // namespace
