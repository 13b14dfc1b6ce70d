#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "databank/data.h"
#include "databank/test_fixture.h"
#include "platform/fault_injection.h"
#include "platform/lock_wait.h"
#include "platform/stat_reuse.h"
#include "platform/write_failures.h"

namespace {

using Data::AppendSerial;
using Data::NextSerial;

// Values appended to a list one AppendSerial after another, or by one AppendSerials.
struct AppendWay {
  const char* name;
  void (*append)(const std::string& name, const std::vector<std::string>& values);
};
const AppendWay kAppendWays[] = {
    {"one by one",
     [](const std::string& name, const std::vector<std::string>& values) {
       for (const std::string& value : values) AppendSerial("db", name, value);
     }},
    {"all at once", [](const std::string& name,
                       const std::vector<std::string>& values) { Data::AppendSerials("db", name, values); }},
};

class SerialTest : public testing_support::DataTest {
 protected:
  SerialTest() { StartAccess(); }
  std::string db() const { return tree.Read("C:\\Prog\\db"); }
  void WriteDb(const char* bytes) {
    std::filesystem::remove(tree.Host("C:\\Prog\\db"));
    if (bytes) tree.Write("C:\\Prog\\db", bytes);
  }
};

TEST_F(SerialTest, AppendsGoToTheFirstFreeNumbers) {
  struct Case {
    const char* before;  // nullptr: no file
    const char* name;
    std::vector<std::string> values;
    const char* after;
    int32_t next;
  };
  const Case cases[] = {
      {nullptr, "File", {"v"}, "File1=v\r\n", 2},
      {"INTERNAL FLAG = EXISTS!\r\nNumber of entries=2\r\n",
       "File",
       {"v"},
       "INTERNAL FLAG = EXISTS!\r\nNumber of entries=2\r\nFile1=v\r\n",
       2},
      {"File1=a\r\nFile2=b\r\n", "File", {"a", " b "}, "File1=a\r\nFile2=b\r\nFile3=a\r\nFile4= b \r\n", 5},
      {"FILE1=a\r\n", "File", {"v"}, "FILE1=a\r\nFile2=v\r\n", 3},
      // A hole is filled, and the appends after it never overwrite what stands behind it.
      {"File1=a\r\nFile3=c\r\nFile4=d\r\n",
       "File",
       {"x", "y"},
       "File1=a\r\nFile3=c\r\nFile4=d\r\nFile2=x\r\nFile5=y\r\n",
       6},
      {"File1=a\r\nFile2=  \r\nFile3=c\r\n",
       "File",
       {"x", "y"},
       "File1=a\r\nFile3=c\r\nFile2=x\r\nFile4=y\r\n",
       5},
      {"File1=a", "File", {"x", "y"}, "File1=a\r\nFile2=x\r\nFile3=y\r\n", 4},
      // A blank value removes the entry at the next number, as a Set of it would.
      {"File1=a\r\n", "File", {"x", " ", "y"}, "File1=a\r\nFile2=x\r\nFile3=y\r\n", 4},
  };
  for (const AppendWay& way : kAppendWays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.name) + ": " + (c.before ? c.before : "(no file)") + " list " + c.name);
      Data::ClearAllCaches();
      WriteDb(c.before);
      way.append(c.name, c.values);
      EXPECT_EQ(db(), c.after);
      EXPECT_EQ(NextSerial("db", c.name), c.next);
      Data::ClearAllCaches();
      EXPECT_EQ(NextSerial("db", c.name), c.next) << "searched afresh";
    }
  }
}

TEST_F(SerialTest, AppendsInARowSearchTheListOnceAndLogEachEntry) {
  std::vector<std::string> expected = {
      "Database db Append serial [File] [b]",
      "Database db serial 1 Query [File1] ==>> [a]",
      "Database db serial 1 Query [File2] ==>> []",
      "Database db serial 0 Set [File2], [b]",
      " Methods: Appending. ",
      " Swap serial 0 Set",
      " Bytes inscribed 0",
      "Database db Append serial [File] [c]",
      "Database db serial 0 Set [File3], [c]",
      " Methods: Appending. ",
      " Swap serial 0 Set",
      " Bytes inscribed 0",
  };
  for (const AppendWay& way : kAppendWays) {
    SCOPED_TRACE(way.name);
    Data::ClearAllCaches();
    WriteDb("File1=a\r\n");
    StartIoLog();
    way.append("File", {"b", "c"});
    EXPECT_EQ(IoLog(), expected);
  }
}

TEST_F(SerialTest, WithoutCacheFillEveryAppendSearches) {
  WriteDb("File1=a\r\n");
  Data::SetNoCacheFill(true);
  AppendSerial("db", "File", "b");
  StartIoLog();
  AppendSerial("db", "File", "c");
  std::vector<std::string> log = IoLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1], "Database db serial 1 Query [File1] ==>> [a]");
  EXPECT_EQ(db(), "File1=a\r\nFile2=b\r\nFile3=c\r\n");
}

TEST_F(SerialTest, ListNameInOtherCaseFindsTheEntriesButNotTheCachedNumber) {
  WriteDb("File1=a\r\nFile2=b\r\n");
  EXPECT_EQ(NextSerial("db", "File"), 3);
  StartIoLog();
  EXPECT_EQ(NextSerial("db", "FILE"), 3);
  EXPECT_EQ(NextSerial("db", "File"), 3);
  std::vector<std::string> expected = {
      "Database db serial 1 Query [FILE1] ==>> [a]",
      "Database db serial 1 Query [FILE2] ==>> [b]",
      "Database db serial 1 Query [FILE3] ==>> []",
  };
  EXPECT_EQ(IoLog(), expected);
}

// Set searches the file for a key unless this process's record of the file's keys,
// kept up by the appends, shows the key absent; the record must follow every change.
TEST_F(SerialTest, SetAfterAppendsSeesEveryKeyOfTheFile) {
  AppendSerial("db", "File", "a");
  AppendSerial("db", "File", "b");
  Data::Set("db", "File1", "x");
  EXPECT_EQ(db(), "File1=x\r\nFile2=b\r\n");
  tree.Write("C:\\Prog\\db", "File1=x\r\nFile2=b\r\nFile3=z\r\n");  // another program's write
  Data::Set("db", "File3", "q");
  AppendSerial("db", "File", "c");
  EXPECT_EQ(db(), "File1=x\r\nFile2=b\r\nFile3=q\r\nFile4=c\r\n");
}

TEST_F(SerialTest, SimpleAddSerialMovesTheEntryToTheEnd) {
  struct Case {
    const char* before;  // nullptr: no file
    const char* name;
    const char* value;
    int32_t number;
    const char* after;
  };
  const Case cases[] = {
      {"File1=a\r\nFile4=d\r\nx=1\r\n", "File", "new", 4, "File1=a\r\nx=1\r\nFile4=new\r\n"},
      {"File1=a\r\n", "  File  ", "v", 7, "File1=a\r\nFile7=v\r\n"},
      {nullptr, "File", " v ", 7, "File7= v \r\n"},
      {"a=1", "File", "v", -2, "a=1\r\nFile-2=v\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before ? c.before : "(no file)") + " number " + std::to_string(c.number));
    WriteDb(c.before);
    StartIoLog();
    Data::SimpleAddSerial("db", c.name, c.value, c.number);
    EXPECT_EQ(db(), c.after);
    EXPECT_EQ(IoLog().back(),
              std::string("Database db serial 1 SimpleAddSerial [") + c.name + "], [" + c.value + "]");
  }
}

TEST_F(SerialTest, FindSerialTakesTheLastMatchingLine) {
  WriteDb("File1=abc\r\nFile2=x\r\nProfile=y\r\nFile5=x\r\nFile3 = ABC\r\nnote=x\r\nFile6\r\n");
  struct Case {
    const char* name;
    const char* value;
    const char* key;
    int32_t number;
  };
  const Case cases[] = {
      {"File", "x", "File5", 5}, {"File", " abc ", "File3", 3}, {"file", "Y", "Profile", 0},
      {"File", "z", "", 0},      {"List", "x", "", 0},          {"File", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " [" + c.value + "]");
    StartIoLog();
    EXPECT_EQ(Data::FindSerial("db", c.name, c.value), c.key);
    std::vector<std::string> expected = {std::string("Database db serial 1 FindSerial ==>> [") + c.key + "]"};
    EXPECT_EQ(IoLog(), expected);
    EXPECT_EQ(Data::SerialExists("db", c.name, c.value), c.number);
  }
}

// The number an append leaves in the serial cache is retired by any later change of
// the file, also one that brings the file back to its earlier length and second.
TEST_F(SerialTest, AnAppendSurvivesTheFileReturningToItsEarlierLengthAndSecond) {
  WriteDb("x=aaaaaaaa\r\n");
  const auto before = std::filesystem::last_write_time(tree.Host("C:\\Prog\\db"));
  AppendSerial("db", "L", "vvvvvvv");  // its line is as long as the line of x
  Data::RemoveEntry("db", "x");
  std::filesystem::last_write_time(tree.Host("C:\\Prog\\db"), before);
  AppendSerial("db", "L", "second");
  EXPECT_EQ(db(), "L1=vvvvvvv\r\nL2=second\r\n");
}

// Inside a scan a stat of the list answers again for a while, so the next number may
// come from a stamp older than a peer's append: the append still lands on a free
// number, chosen again under the lock, and the peer's line stays.
TEST_F(SerialTest, InAScanAPeersAppendWithoutTheLockIsNeverOverwritten) {
  struct Case {
    const char* peerLine;
    const char* after;  // nullptr: the bytes depend on when the blank entry is swept
    const char* ownKey;
  };
  const Case cases[] = {
      {"File2=peer\r\n", "File1=a\r\nFile2=peer\r\nFile3=b\r\nFile4=c\r\n", "File3"},
      {"file2=peer\r\n", "File1=a\r\nfile2=peer\r\nFile3=b\r\nFile4=c\r\n", "File3"},
      {"File3=peer\r\n", "File1=a\r\nFile3=peer\r\nFile2=b\r\nFile4=c\r\n", "File2"},
      // A blank entry is filled where it stands, or swept by a read first; never is a
      // line put behind it, which readers would not see.
      {"File2=  \r\n", nullptr, "File2"},
  };
  for (const AppendWay& way : kAppendWays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.name) + ": " + c.peerLine);
      Data::ClearAllCaches();
      WriteDb(nullptr);
      platform::StatReuse reuse(1.0);
      AppendSerial("db", "File", "a");
      EXPECT_EQ(NextSerial("db", "File"), 2);
      std::ofstream(tree.Host("C:\\Prog\\db"), std::ios::binary | std::ios::app) << c.peerLine;
      way.append("File", {"b", "c"});
      if (c.after) {
        EXPECT_EQ(db(), c.after);
      }
      EXPECT_EQ(Data::Query("db", c.ownKey), "b");
      EXPECT_EQ(Data::Query("db", "File1"), "a");
    }
  }
}

// Whichever file operation fails, once or cut short, the list holds the entries of the
// first values whole, and a value whose entry is missing was reported as not written.
TEST_F(SerialTest, AppendsAtOnceOnAFailingDiskLeaveWholeEntriesAndReportTheRest) {
  const std::string before = "File1=a\r\n";
  const std::vector<std::string> outcomes = {before, before + "File2=b\r\n",
                                             before + "File2=b\r\nFile3=c\r\n"};
  for (bool shortWrites : {false, true}) {
    bool reached = true;
    for (int64_t n = 1; reached; ++n) {
      SCOPED_TRACE("call " + std::to_string(n) + " fails" + (shortWrites ? ", cut short" : ""));
      Data::ClearAllCaches();
      WriteDb(before.c_str());
      platform::ClearWriteFailure();
      platform::ArmFault({n, platform::FaultMode::kOnce, ENOSPC, shortWrites});
      Data::AppendSerials("db", "File", {"b", "c"});
      reached = platform::FaultsInjected() > 0;
      platform::DisarmFault();
      const std::string after = db();
      EXPECT_NE(std::find(outcomes.begin(), outcomes.end(), after), outcomes.end()) << after;
      EXPECT_TRUE(after == outcomes.back() || platform::WriteFailure()) << after;
    }
  }
}

// A lock that another program keeps past the bound of the wait stops the whole run of
// values after one wait, reported once, instead of one wait for each value.
TEST_F(SerialTest, AppendsAtOnceGiveUpAfterOneWaitForALockThatStaysTaken) {
  tree.host().vars["ZEL_LOCK_TIMEOUT"] = "1";
  tree.host().UseFakeTime();
  WriteDb("File1=a\r\n");
  const int holder = ::open(tree.Host("C:\\Prog\\db").c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  platform::ClearWriteFailure();
  const int64_t timedOutBefore = platform::LockWaitsTimedOut();
  Data::AppendSerials("db", "File", {"b", "c", "d"});
  EXPECT_EQ(platform::LockWaitsTimedOut() - timedOutBefore, 1);
  EXPECT_TRUE(platform::WriteFailure());
  ::close(holder);
  EXPECT_EQ(db(), "File1=a\r\n");
}

TEST_F(SerialTest, MissingDatabankHasNoSerials) {
  StartIoLog();
  EXPECT_EQ(NextSerial("nofile", "File"), 1);
  EXPECT_EQ(Data::FindSerial("nofile", "File", "x"), "");
  EXPECT_EQ(Data::SerialExists("nofile", "File", "x"), 0);
  std::vector<std::string> log = IoLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1], "Database nofile serial 0 FindSerial ==>> []");
  EXPECT_FALSE(tree.Exists("C:\\Prog\\nofile"));
}

TEST_F(SerialTest, TrailingNumberReadsWhatFollowsTheLetters) {
  struct Case {
    const char* text;
    int32_t number;
  };
  const Case cases[] = {
      {"File12", 12},
      {"file7", 7},
      {"File", 0},
      {"File 12", 12},
      {"File-2", -2},
      {"File+4", 4},
      {"File12abc", 12},
      {"URL list3", 0},
      {"", 0},
      {"12", 12},
      {"File2.5", 2},
      {"File3.5", 4},
      {"File.5", 0},
      {"File-", 0},
      {"File9999999999", 0},
      {"File2147483647", 2147483647},
      {"\xC4\xD6"
       "5",
       5},
      // A number in a key is read as every stored number is: no exponent.
      {"File1e3", 1},
      {"File2D1", 2},
      {"File1 2", 1},
      {"File&H10", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Data::TrailingNumber(c.text), c.number) << "text: [" << c.text << "]";
}

}  // namespace
