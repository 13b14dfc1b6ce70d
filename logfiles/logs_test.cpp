/*
 * Checks where a log line lands and what clearing the use log does to its backup. The fixture's
 * tree maps drive paths to host folders and its clock is set by hand, so the time stamp in an
 * expected line can be written out in full. Cases of one test share that tree, so a pass first
 * puts the files it depends on into a known state.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "logfiles/file.h"
#include "logfiles/test_fixture.h"

namespace {

using testing_support::August15;

class LogsTest : public testing_support::FileTest {};

TEST_F(LogsTest, WriteLogPlacesTheLogAndAppendsOneLine) {
  MapDriveD();
  std::filesystem::create_directories(HostOf("D:\\logs"));
  std::filesystem::create_directories(tree.Host("C:\\Logs.d"));
  struct Case {
    const char* programDir;
    const char* logName;
    const char* message;
    int64_t nanos;
    const char* before;  // nullptr: no log file yet
    const char* file;
    const char* after;
  };
  // A name without a colon goes below the program folder, then ".log" is added if the whole path
  // has no dot. "Trace" under C:\Prog becomes Trace.log, but under C:\My.Tools it stays "Trace"
  // because the folder's dot counts.
  const Case cases[] = {
      {"C:\\Prog", "STATUS.log", "", 0, nullptr, "C:\\Prog\\STATUS.log", "08-15-2004 17:03:15| \r\n"},
      {"C:\\Prog", "Trace", "started", 250'000'000, nullptr, "C:\\Prog\\Trace.log",
       "08-15-2004 17:03:15.25| started\r\n"},
      {"C:\\Prog", "Trace", "again", 0, "old\r\n", "C:\\Prog\\Trace.log",
       "old\r\n08-15-2004 17:03:15| again\r\n"},
      {"C:\\Prog", "D:\\logs\\run", "m", 0, nullptr, "D:\\logs\\run.log", "08-15-2004 17:03:15| m\r\n"},
      {"C:\\Prog", "C:\\Logs.d\\run", "m", 0, nullptr, "C:\\Logs.d\\run", "08-15-2004 17:03:15| m\r\n"},
      {"C:\\My.Tools", "Trace", "m", 0, nullptr, "C:\\My.Tools\\Trace", "08-15-2004 17:03:15| m\r\n"},
      {"C:\\Prog", "Trace", "two\r\nlines", 0, nullptr, "C:\\Prog\\Trace.log",
       "08-15-2004 17:03:15| two\r\nlines\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.programDir) + " log [" + c.logName + "] message [" + c.message + "]");
    MoveProgramTo(c.programDir);
    // Several cases share Trace.log, and a line left by an earlier one would stand before the
    // expected text.
    std::filesystem::remove(HostOf(c.file));
    if (c.before) tree.Write(c.file, c.before);
    tree.host().clock = August15(c.nanos);
    File::WriteLog(c.logName, c.message);
    EXPECT_EQ(ReadFile(c.file), c.after);
  }
}

TEST_F(LogsTest, AppendLogLineResolvesThePathAndEndsTheLine) {
  // The bare name resolves into the program folder, so both calls reach one file; the empty line
  // adds just CR LF.
  File::AppendLogLine("q.log", "as given| ");
  File::AppendLogLine("C:\\Prog\\q.log", "");
  EXPECT_EQ(tree.Read("C:\\Prog\\q.log"), "as given| \r\n\r\n");
}

TEST_F(LogsTest, ClearUseLogKeepsOrDropsThePreviousLog) {
  struct Case {
    bool keepBackup;
    bool logPresent;
    const char* backupAfter;  // nullptr: no backup afterwards
  };
  const Case cases[] = {
      {true, true, "current"},
      {false, true, "older"},
      {true, false, nullptr},  // an older backup goes even when there is no log to keep
      {false, false, "older"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "keepBackup " << c.keepBackup << ", log present " << c.logPresent);
    ResetModules();
    std::filesystem::remove(tree.Host("C:\\Prog\\DVQ_use.log"));
    if (c.logPresent) tree.Write("C:\\Prog\\DVQ_use.log", "current");
    tree.Write("C:\\Prog\\DVQ_use.log.x", "older");
    File::ClearUseLog(c.keepBackup);
    EXPECT_TRUE(File::useLogOn());
    // Clearing leaves no empty log behind.
    EXPECT_FALSE(tree.Exists("C:\\Prog\\DVQ_use.log"));
    EXPECT_EQ(tree.Exists("C:\\Prog\\DVQ_use.log.x"), c.backupAfter != nullptr);
    if (c.backupAfter) {
      EXPECT_EQ(tree.Read("C:\\Prog\\DVQ_use.log.x"), c.backupAfter);
    }
  }
}

}  // namespace
