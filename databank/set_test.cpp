/*
 * Drives Data::Set and its sibling writers against a scratch file tree and checks three outcomes:
 * the bytes left on disk, the lines in the IO log, and what Query answers afterwards. A write is
 * expected to append, to overwrite the value in place, or to rebuild the whole file through a swap
 * file, depending on whether the key exists and the new value fits. The fixture reads the file
 * directly, so a stale cached answer cannot hide a wrong byte on disk. Loops over case tables
 * share one fixture object, so they put files, variables or module state back at the start of a
 * round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "databank/data.h"
#include "databank/test_fixture.h"
#include "platform/write_failures.h"

namespace {

using Data::Query;
using Data::Set;

class SetTest : public testing_support::DataTest {
 protected:
  // gtest builds a new fixture object for each test, so access is started afresh before each body
  // runs.
  SetTest() { StartAccess(); }
  // Reads the disk rather than asking Query, which may answer from memory with text that differs
  // from the file.
  std::string db() const { return tree.Read("C:\\Prog\\db"); }
  void WriteDb(const std::string& bytes) { tree.Write("C:\\Prog\\db", bytes); }
  // Files left in the databank's folder and the temporary directory, hidden ones too.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const char* folder : {"C:\\Prog", "C:\\Temp"}) {
      for (const auto& entry : std::filesystem::directory_iterator(tree.Host(folder))) {
        std::string name = entry.path().filename().string();
        // Skips the databank, the log and the placeholder; a swap file such as DSP.Root.db.TMP, or
        // one moved aside as .recovered, is reported.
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
  // The old value's length decides between the two overwrites: "50" fits the four bytes of "1000"
  // and is padded to "50  ", while "longer" needs six where "old" has three, so the line is
  // dropped and the key rewritten at the end. An empty value removes the key's lines, and a
  // rewrite also turns bare \n endings into \r\n.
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
    // Without a reset, values remembered from the previous case could answer for a file that has
    // since been replaced.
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
    // Guards the subtraction below, which would wrap round on a shorter log.
    ASSERT_GE(log.size(), 3u);
    // Counted from the end because a rewrite logs its swap allocation first; the methods line is
    // followed by the swap and byte count lines.
    EXPECT_EQ(log[log.size() - 3], std::string(" Methods: ") + c.methods);
    EXPECT_TRUE(Leftovers().empty());
  }
}

TEST_F(SetTest, InscribingLogsTheBytesThatChanged) {
  WriteDb("Pulse=1000\r\n");
  StartIoLog();
  Set("db", "Pulse", "50");
  // "50" is padded to "50  " over "1000": the second byte is 0 in both, so three of the four bytes
  // differ.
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
  // "22" does not fit the single byte of "1", which forces the rewrite. It takes serials 1 and 2
  // where the in-place write logs 0 twice, and counts no inscribed bytes. A bare databank name has
  // no folder part, hence Root in the swap name.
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
  // A name ending in a backslash has a folder but no file name, and counts as blank.
  Set("sub\\", "k", "v");
  EXPECT_FALSE(tree.Exists("C:\\Prog\\db"));
  EXPECT_TRUE(IoLog().empty());
}

TEST_F(SetTest, SameValueTwiceTouchesTheFileOnce) {
  Set("db", "k", "v");
  StartIoLog();
  Set("db", "k", " v ");
  // The blanks around " v " do not make it a new value, and the write cache settles this before
  // any methods line is logged.
  std::vector<std::string> expected = {
      "Database C:\\Prog\\db Set [k] ==>> DeCached from write cache [v] value already recorded"};
  EXPECT_EQ(IoLog(), expected);
}

TEST_F(SetTest, ValueInOtherCaseIsAnsweredAsWritten) {
  WriteDb("k=abc\r\n");
  Set("db", "k", "ABC");
  EXPECT_EQ(db(), "k=abc\r\n");
  // The file still says abc, so this answer comes from memory and not from the disk.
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
  // The remembered value equals the new one, but it may only spare the write while the file
  // exists.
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

TEST_F(SetTest, FailedRewriteKeepsTheOldContentAndSaysSo) {
  // No folder of the chain can hold the swap file (the temporary directory is a file,
  // no variable is set, the program directory is gone): the rewrite must not start.
  const std::string data = "C:\\Data\\db";
  // The databank lies outside C:\Prog so that it survives the removal of that folder below.
  tree.Write(data, "k=1\r\nx=2\r\n");
  std::filesystem::remove_all(tree.Host("C:\\Temp"));
  tree.Write("C:\\Temp", "a file where a folder should be");
  std::filesystem::remove_all(tree.Host("C:\\Prog"));
  platform::ClearWriteFailure();
  Set(data, "k", "much longer");
  // Removing a key needs a rewrite as well, so both calls depend on a swap file.
  Set(data, "x", "");
  EXPECT_EQ(tree.Read(data), "k=1\r\nx=2\r\n");
  // A value that failed to reach the disk must not be answered from the write cache either.
  EXPECT_EQ(Query(data, "k"), "1");
  EXPECT_TRUE(platform::WriteFailure().has_value());
}

TEST_F(SetTest, RewriteTakesTheFirstFolderOfTheChainThatHoldsTheSwap) {
  struct Case {
    const char* temporary;                       // what stands at C:\Temp: "file", "gone"
    std::map<std::string, std::string> folders;  // variable -> folder on C:, "" for none there
    const char* swapFolder;
  };
  // Folders are tried in the order C:\Temp, ZEL, TEMP, TMP, program folder. In the third case
  // C:\Temp is gone and ZEL names a missing folder, so the swap lands in TEMP's.
  const Case cases[] = {
      {"file", {}, "C:\\Prog"},
      {"gone", {{"ZEL", "C:\\Zel"}}, "C:\\Zel"},
      {"gone", {{"ZEL", ""}, {"TEMP", "C:\\Env temp"}}, "C:\\Env temp"},
      {"file", {{"ZEL", ""}, {"TEMP", ""}, {"TMP", "C:\\Tmp"}}, "C:\\Tmp"},
      {"gone", {{"ZEL", ""}, {"TEMP", ""}, {"TMP", ""}}, "C:\\Prog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("C:\\Temp ") + c.temporary + ", swap expected in " + c.swapFolder);
    std::filesystem::remove_all(tree.Host("C:\\Temp"));
    if (std::string(c.temporary) == "file") tree.Write("C:\\Temp", "a file where a folder should be");
    for (const char* variable : {"ZEL", "TEMP", "TMP"}) tree.host().vars.erase(variable);
    for (const auto& [variable, folder] : c.folders) {
      // An empty entry still sets its variable, but to a folder that is never created; this
      // differs from leaving the variable unset.
      std::string winFolder = folder.empty() ? "C:\\Missing " + variable : folder;
      if (!folder.empty()) std::filesystem::create_directories(tree.Host(winFolder));
      tree.host().vars[variable] = tree.Host(winFolder);
    }
    WriteDb("k=1\r\nx=2\r\n");
    StartIoLog();
    platform::ClearWriteFailure();
    Set("db", "k", "much longer");
    EXPECT_EQ(db(), "x=2\r\nk=much longer\r\n");
    std::vector<std::string> log = IoLog();
    std::string allocated =
        "Database [db] ==>> allocated swap [" + std::string(c.swapFolder) + "\\DSP.Root.db.TMP]";
    EXPECT_NE(std::find(log.begin(), log.end(), allocated), log.end()) << "wanted: " << allocated;
    // Falling back to a later folder is a normal success and must not be recorded as a failed
    // write.
    EXPECT_FALSE(platform::WriteFailure().has_value());
  }
}

TEST_F(SetTest, RewriteKeepsEveryLineButTheSweptOnes) {
  struct Case {
    const char* line;
    bool kept;
  };
  // A line is split at its first equals sign, so "File2=dGVzdA==" has a value and stays. Swept are
  // blank lines, lines whose key or value is blank, and older lines of the key being written, in
  // whatever case. Kept lines retain their spacing byte for byte.
  const Case cases[] = {
      {"File1=http://example.test/search?q=", true},
      {"File2=dGVzdA==", true},
      {"b = x = ", true},
      {"  c==", true},
      {"# a comment without equals sign", true},
      {"d=v  ", true},
      {"", false},
      {"   ", false},
      {"=x", false},
      {"  = y", false},
      {"m=", false},
      {"m =   ", false},
      {"a=old", false},
      {"A = older", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.line + "]");
    Data::ResetModuleState();
    StartAccess();
    WriteDb(std::string("a=s\r\nx=1\r\n") + c.line + "\r\nz=2\r\n");
    // Too long for the one byte of "s", so the write has to take the rewrite that does the
    // sweeping.
    Set("db", "a", "a much longer value than before");
    std::string kept = c.kept ? std::string(c.line) + "\r\n" : "";
    EXPECT_EQ(db(), "x=1\r\n" + kept + "z=2\r\na=a much longer value than before\r\n");
  }
}

TEST_F(SetTest, KeyHoldingEqualsSignWritesNothing) {
  // With key "x=y" and value "v" the line would be x=y=v, which reads back as key x with value
  // y=v.
  const char* keys[] = {"x=y", "=", "a =b", "File=1"};
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    WriteDb("x=1\r\n");
    platform::ClearWriteFailure();
    Set("db", key, "v");
    // A short and a long value, so that the refusal does not depend on the way of writing that
    // would be chosen.
    Set("db", key, "a value longer than any room");
    Data::RemoveEntry("db", key);
    Data::SimpleAddSerial("db", key, "v", 3);
    Data::AppendSerial("db", key, "v");
    EXPECT_EQ(db(), "x=1\r\n");
    EXPECT_TRUE(platform::WriteFailure().has_value());
    std::vector<std::string> log = IoLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Database db key [" + std::string(key) + "] refused: a key cannot hold \"=\"")
        << "the refusals are logged even with the IO log off";
  }
}

TEST_F(SetTest, RewriteKeepsTheFilesPermissions) {
  WriteDb("k=1\r\n");
  std::filesystem::permissions(tree.Host("C:\\Prog\\db"), std::filesystem::perms(0640));
  // The longer value forces a rewrite through a newly created swap file, where the mode could be
  // lost; an in-place write would not test this.
  Set("db", "k", "22");
  EXPECT_EQ(std::filesystem::status(tree.Host("C:\\Prog\\db")).permissions(), std::filesystem::perms(0640));
}

}  // namespace
