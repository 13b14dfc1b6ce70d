/*
 * Tests how databank names become paths, how access finds its temporary directory, and how the IO
 * log is written and restarted. The tests work on files in a temporary tree with a settable clock
 * and variables, and read results back through the module's accessors or the files themselves.
 * Module state outlives a single call, so tests that loop over start-up or log cases reset it for
 * each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "databank/data.h"
#include "databank/test_fixture.h"

namespace {

using testing_support::August15;

class AccessTest : public testing_support::DataTest {};

TEST_F(AccessTest, NamesResolveAgainstTheProgramDirectory) {
  StartAccess();
  struct Case {
    const char* name;
    const char* path;
  };
  // A colon leaves a name untouched, even in the middle as in odd:name. A leading backslash does
  // not make a name absolute: it is joined to the program directory, and the backslash doubles.
  const Case cases[] = {
      {"C:\\FileLoc", "C:\\FileLoc"},
      {"D:\\x", "D:\\x"},
      {"odd:name", "odd:name"},
      {"STATUS", "C:\\Prog\\STATUS"},
      {"URL list", "C:\\Prog\\URL list"},
      {"sub\\", ""},
      {"", ""},
      {"\\x", "C:\\Prog\\\\x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Data::ResolveDatabankPath(c.name), c.path) << "name: [" << c.name << "]";
    // With caching on, the repeat is answered from the memo of the last name, which must give the
    // same path, also when that path is empty.
    EXPECT_EQ(Data::ResolveDatabankPath(c.name), c.path) << "again, name: [" << c.name << "]";
  }
}

TEST_F(AccessTest, FirstResolutionStartsAccessOnce) {
  tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
  StartIoLog();
  EXPECT_EQ(Data::ResolveDatabankPath("STATUS"), "C:\\Prog\\STATUS");
  EXPECT_EQ(Data::tempDir(), "C:\\Temp");
  EXPECT_EQ(Data::runPath(), "C:\\Prog");
  // The query comes first because start-up logs its summary after reading the locator. A single
  // summary shows that the query did not set off a second start.
  std::vector<std::string> expected = {
      "Database C:\\FileLoc serial 1 Query [Temporary path] ==>> [C:\\Temp]",
      "Innitialized databank access with tempdir [C:\\Temp], runpath [C:\\Prog]",
      "   ",
  };
  EXPECT_EQ(IoLog(), expected);
}

TEST_F(AccessTest, TemporaryDirectoryComesFromLocatorEnvironmentOrProgramDirectory) {
  struct Case {
    const char* locator;  // nullptr: no locator file
    std::map<std::string, std::string> env;
    const char* tempDir;
    const char* locatorAfter;
  };
  // The locator wins over the environment, and ZEL wins over TEMP. An empty locator value counts
  // as missing and is replaced in its line, while unrelated lines stay. A path with forward
  // slashes comes out on drive Z.
  const Case cases[] = {
      {"Temporary path=C:\\Temp\r\n", {{"TEMP", "C:\\Tmp"}}, "C:\\Temp", "Temporary path=C:\\Temp\r\n"},
      {"Other=1\r\n", {{"TEMP", "C:\\Tmp"}}, "C:\\Tmp", "Other=1\r\nTemporary path=C:\\Tmp\r\n"},
      {"Other=1\r\n",
       {{"ZEL", "D:\\Z"}, {"TEMP", "C:\\Tmp"}},
       "D:\\Z",
       "Other=1\r\nTemporary path=D:\\Z\r\n"},
      {"", {{"TMP", "/var/tmp"}}, "Z:\\var\\tmp", "Temporary path=Z:\\var\\tmp\r\n"},
      {nullptr, {}, "C:\\Prog", "Temporary path=C:\\Prog\r\n"},
      {"Temporary path=\r\n", {{"ZEL", "C:\\Z"}}, "C:\\Z", "Temporary path=C:\\Z\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locator ? c.locator : "(no locator)");
    // Without the reset, a value cached from the previous case's locator might answer.
    Data::ResetModuleState();
    if (c.locator) {
      tree.Write("C:\\FileLoc", c.locator);
    } else {
      std::filesystem::remove(tree.Host("C:\\FileLoc"));
    }
    // Clears what the machine or the previous case set, so that just the variables listed in the
    // case count.
    for (const char* name : {"ZEL", "TEMP", "TMP"}) tree.host().vars.erase(name);
    for (const auto& [name, value] : c.env) tree.host().vars[name] = value;
    Data::InitDatabankAccess();
    EXPECT_EQ(Data::tempDir(), c.tempDir);
    EXPECT_EQ(tree.Read("C:\\FileLoc"), c.locatorAfter);
  }
}

TEST_F(AccessTest, IoLogLinesCarryDateTimeAndFraction) {
  StartIoLog();
  tree.host().clock = August15(250'000'000);
  Data::WriteIoLog("quarter");
  tree.host().clock = August15();
  Data::WriteIoLog("whole");
  // The fraction loses its trailing zeros, and a whole second has none at all.
  EXPECT_EQ(tree.Read("C:\\Prog\\Database_IO.log"),
            "08-15-2004 17:03:15.25| quarter\r\n08-15-2004 17:03:15| whole\r\n");
}

TEST_F(AccessTest, ClearIoLogKeepsOrDropsThePreviousLog) {
  struct Case {
    bool keepBackup;
    const char* backupAfter;
  };
  // With a backup, the current log replaces the older one; without, the current log is dropped and
  // the older backup stays.
  const Case cases[] = {{true, "current"}, {false, "older"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keepBackup);
    Data::ResetModuleState();
    tree.Write("C:\\Prog\\Database_IO.log", "current");
    tree.Write("C:\\Prog\\Database_IO.log.x", "older");
    Data::ClearIoLog(c.keepBackup);
    EXPECT_TRUE(Data::ioLogOn());
    EXPECT_FALSE(tree.Exists("C:\\Prog\\Database_IO.log"));
    EXPECT_EQ(tree.Read("C:\\Prog\\Database_IO.log.x"), c.backupAfter);
  }
}

TEST_F(AccessTest, ClearIoLogTurnsLoggingOnEvenWithoutFiles) {
  Data::ClearIoLog(true);
  EXPECT_TRUE(Data::ioLogOn());
}

}  // namespace
