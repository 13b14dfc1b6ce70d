/*
 * Runs the location of the STATUS databank and the wait for its repair against a temporary tree, a
 * fake host and a captured warning list. A test writes the locator and a databank of a chosen
 * size, calls LocateStatusDatabank, and judges the outcome by log lines, warnings and files.
 * Because the repair wait blocks inside that call, changes made by other programs are played from
 * within the host's sleeps. Loops over cases reset the modules first, so that no located path or
 * log switch carries over.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/resolve.h"
#include "status/test_fixture.h"

namespace {

using testing_support::FakeHost;
using testing_support::kStatusDatabank;
using testing_support::StatusTest;

// Spelled out a second time because the text in status/locate.cpp is local to that file; a change
// of wording there fails the comparison here.
const char kWarningText[] =
    "The STATUS databank size has been determined to be too big (over 30k), which would "
    "otherwise cause this application to stop responding. \r\n\r\nThis application will now "
    "wait until the error is repaired and then resume loading.\r\n\r\nPress OK to begin.";
// A path entry with text in it is what makes the repair program count as installed; the case with
// a blank path below expects "False".
const char kInstalled[] = "Kembrit path=C:\\Repair\\kembrit.EXE\r\n";

// A host whose sleeps first play the next step of a scene: what other programs do
// while the repair wait sleeps between its polls.
class SteppingHost : public FakeHost {
 public:
  // The base host is copied, so variables such as ZEL_REPAIR_TIMEOUT must be set on tree.host()
  // before the scene is built.
  explicit SteppingHost(FakeHost& base) : FakeHost(base), base_(base) { platform::SetHost(this); }
  // The scene is a local of the test and dies before the fixture, so the platform must be pointed
  // back at the longer-lived host.
  ~SteppingHost() override { platform::SetHost(&base_); }

  // The step runs before the sleep, so its change is in place at the next poll. Once the steps are
  // used up, further calls only sleep.
  void SleepMilliseconds(int ms) const override {
    if (next_ < steps.size()) steps[next_++]();
    FakeHost::SleepMilliseconds(ms);
  }

  // One step for each sleep, in order: the first runs between polls one and two. An empty step
  // lets a poll pass without a change.
  std::vector<std::function<void()>> steps;

 private:
  FakeHost& base_;
  // Mutable because the host's SleepMilliseconds is const, yet each call has to move on to the
  // next step.
  mutable size_t next_ = 0;
};

class LocateTest : public StatusTest {
 protected:
  // Replaces text of the same length inside a file, as an in-place write of another
  // program does, and puts the modification time back to the nanosecond: the stamp
  // of the file cannot tell the change.
  void InscribeUnseen(const std::string& winPath, const std::string& from, const std::string& to) {
    // The write overwrites bytes in place: a longer text would run over the bytes behind it, and a
    // shorter one would leave a remainder of the old.
    ASSERT_EQ(from.size(), to.size());
    std::string host = tree.Host(winPath);
    struct stat before {};
    // The times have to be taken before the write, which changes them.
    ASSERT_EQ(::stat(host.c_str(), &before), 0);
    std::string content = tree.Read(winPath);
    size_t at = content.find(from);
    ASSERT_NE(at, std::string::npos);
    {
      // Opening for both reading and writing keeps the content, where writing alone would empty
      // the file. The block closes the stream, so the bytes are flushed before the times are put
      // back; a later flush would stamp the file anew.
      std::fstream file(host, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(at));
      file << to;
    }
    // utimensat expects the access time first and the modification time second.
    timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
  }

  void ShrinkToFewLines(const std::string& lines) { tree.Write(kStatusDatabank, lines); }
};

TEST_F(LocateTest, StatusPathComesFromTheLocatorOrGoesToTheTemporaryDirectory) {
  struct Case {
    std::string locator;  // empty: no locator file
    std::string statusPath;
    std::string locatorAfter;
  };
  // A missing STATUS entry is written behind the existing lines, while a present one is used as it
  // stands. Without a locator file, the temporary directory itself falls back to the program
  // directory, and both entries are recorded.
  const Case cases[] = {
      {"Temporary path=C:\\Temp\r\n", "C:\\Temp\\STATUS",
       "Temporary path=C:\\Temp\r\nSTATUS=C:\\Temp\\STATUS\r\n"},
      {"Temporary path=C:\\Temp\r\nSTATUS=C:\\Shared\\STATUS\r\n", "C:\\Shared\\STATUS",
       "Temporary path=C:\\Temp\r\nSTATUS=C:\\Shared\\STATUS\r\n"},
      {"", "C:\\Prog\\STATUS", "Temporary path=C:\\Prog\r\nSTATUS=C:\\Prog\\STATUS\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locator);
    ResetModules();
    std::filesystem::remove(tree.Host("C:\\FileLoc"));
    if (!c.locator.empty()) tree.Write("C:\\FileLoc", c.locator);
    STATUS::LocateStatusDatabank();
    EXPECT_EQ(STATUS::statusPath(), c.statusPath);
    EXPECT_EQ(tree.Read("C:\\FileLoc"), c.locatorAfter);
  }
}

// The size check measures the file that the databank store reads and writes under
// the located path, whatever form the locator gives it in.
TEST_F(LocateTest, TheSizeCheckMeasuresTheFileTheRegistryUses) {
  // None of these databanks says that the repair program is running, so it would have to be
  // started; a bound of 0 keeps the test from waiting for that.
  tree.host().vars["ZEL_START_TIMEOUT"] = "0";
  const std::string elsewhere = tree.root() + "/elsewhere";
  std::filesystem::create_directories(elsewhere);
  // Builds a Windows path on drive Z: from a host path: "/t/elsewhere/STATUS" becomes
  // "Z:\t\elsewhere\STATUS".
  std::string zPath = "Z:" + elsewhere + "/STATUS";
  for (char& c : zPath) c = c == '/' ? '\\' : c;
  struct Case {
    std::string located;
    std::string hostFile;  // where the store keeps it
  };
  // A path without a drive, with or without a leading backslash, is kept in the program directory
  // C:\Prog and not in the root of the drive.
  const Case cases[] = {
      {"\\STATUS", tree.Host("C:\\Prog\\STATUS")},
      {"STATUS", tree.Host("C:\\Prog\\STATUS")},
      {"C:\\Temp\\STATUS", tree.Host("C:\\Temp\\STATUS")},
      {zPath, elsewhere + "/STATUS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.located);
    ResetModules();
    warnings.clear();
    // The files of all cases go, so that a 60000-byte databank left by an earlier case cannot be
    // measured by mistake.
    for (const Case& other : cases) std::filesystem::remove(other.hostFile);
    tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\nSTATUS=" + c.located + "\r\n");
    std::filesystem::create_directories(tree.Host("C:\\Temp"));
    // What the located text names as a platform path: the root of the drive.
    tree.Write("C:\\STATUS", FilledTo(kInstalled, 1000));
    // 60000 bytes exceed the warning limit of 30720 and the decoy's 1000 do not, so measuring the
    // wrong file would log another size and show no warning.
    std::ofstream(c.hostFile, std::ios::binary) << FilledTo(kInstalled, 60000);
    STATUS::RotateStatusLog(false);
    ::testing::internal::CaptureStderr();
    STATUS::LocateStatusDatabank();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(LogCount("Databank size [60000]"), 1u);
    EXPECT_EQ(warnings.size(), 1u);
  }
}

// While the databank's length cannot be read, nothing shows it repaired.
TEST_F(LocateTest, AMissingDatabankDoesNotEndTheRepairWait) {
  // Poll one sees 60000 bytes and a running program, poll two finds no file, and poll three finds
  // a small databank with the program stopped. Only the unreadable length holds the wait at poll
  // two, as a missing file has no running entry either.
  tree.host().vars["ZEL_REPAIR_TIMEOUT"] = "5";
  StartAccess(FilledTo(std::string(kInstalled) + "Kembrit running=Yes\r\n", 60000));
  STATUS::RotateStatusLog(false);
  SteppingHost scene(tree.host());
  scene.steps = {
      [&] { std::filesystem::remove(tree.Host(kStatusDatabank)); },
      [&] { ShrinkToFewLines(std::string(kInstalled) + "Kembrit running=No\r\n"); },
  };
  STATUS::LocateStatusDatabank();
  EXPECT_EQ(LogCount("Waiting..."), 3u);
  EXPECT_EQ(LogCount("Kembrit program finnished."), 1u);
}

TEST_F(LocateTest, ARunWithoutRepairLogsTheseLinesInOrder) {
  const std::string status = std::string(kInstalled) + "Kembrit running=No\r\n";
  StartAccess(status);
  STATUS::RotateStatusLog(false);
  STATUS::LocateStatusDatabank();
  // The fixture's clock stands still, so all lines share one stamp. The last line is the empty one
  // that ends LocateStatusDatabank.
  const std::string stamp = "08-15-2004 17:03:15| ";
  EXPECT_EQ(tree.Read("C:\\Prog\\STATUS.log"),
            stamp + "Located STATUS databank in [C:\\Temp\\STATUS]\r\n" + stamp +
                "Determined if [Kembrit] is installed as [True]\r\n" + stamp + "Databank size [" +
                std::to_string(status.size()) + "]\r\n" + stamp + "\r\n");
  EXPECT_TRUE(warnings.empty());
}

TEST_F(LocateTest, OnlyAnInstalledRepairProgramAndAnOversizedDatabankBringTheWarning) {
  tree.host().vars["ZEL_START_TIMEOUT"] = "0";
  struct Case {
    std::string name;
    std::string lines;
    size_t size;
    bool noKembritCheck;
    bool warned;
    bool sizeLogged;
  };
  // The limit itself is still accepted: 30720 bytes bring no warning, 30721 do. Without an
  // installed program, or with the check switched off, the size is not even measured, so its log
  // line is absent.
  const Case cases[] = {
      {"not installed", "Other path=C:\\x.EXE\r\n", 40000, false, false, false},
      {"blank path", "Kembrit path=   \r\n", 40000, false, false, false},
      {"at the limit", kInstalled, 30720, false, false, true},
      {"one byte over", kInstalled, 30721, false, true, true},
      {"check switched off", kInstalled, 40000, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetModules();
    warnings.clear();
    StartAccess(FilledTo(c.lines, c.size));
    STATUS::RotateStatusLog(false);
    STATUS::SetNoKembritCheck(c.noKembritCheck);
    ::testing::internal::CaptureStderr();
    STATUS::LocateStatusDatabank();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u);
    EXPECT_EQ(LogCount("Databank size [" + std::to_string(c.size) + "]"), c.sizeLogged ? 1u : 0u);
    // Whether installed is asked in every case.
    bool installed = c.lines == kInstalled;
    // Entry 0 is the "Located" line. The installed question comes before the switch in the
    // condition, so its line is there with the check off too.
    EXPECT_EQ(StatusLog().at(1), std::string("Determined if [Kembrit] is installed as [") +
                                     (installed ? "True" : "False") + "]");
  }
}

TEST_F(LocateTest, LoadingResumesOnlyOnceTheDatabankIsSmallAndTheRepairProgramStopped) {
  const std::string lines = std::string(kInstalled) + "Kembrit running=Yes\r\n";
  StartAccess(FilledTo(lines, 60000));
  STATUS::RotateStatusLog(false);
  SteppingHost scene(tree.host());
  // Poll one sees the program running, polls two and three see it stopped but 60000 bytes against
  // a resume limit of 51200, and poll four sees both conditions met. The blank in "No " keeps the
  // length equal to "Yes".
  scene.steps = {
      [&] { InscribeUnseen(kStatusDatabank, "running=Yes", "running=No "); },
      [] {},  // stopped, but the databank is still over the resume limit
      [&] { ShrinkToFewLines(std::string(kInstalled) + "Kembrit running=No \r\n"); },
  };
  STATUS::LocateStatusDatabank();

  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].title, "ZEL STATUS subsystem");
  EXPECT_EQ(warnings[0].text, kWarningText);
  // Each "Waiting..." is followed by a running line, even where the size alone already decides
  // that the wait goes on.
  const std::vector<std::string> expected = {
      "Located STATUS databank in [C:\\Temp\\STATUS]",
      "Determined if [Kembrit] is installed as [True]",
      "Databank size [60000]",
      "Problem. Starting Kembrit program.",
      "Supposed to make sure [Kembrit] is running...",
      "Determined if [Kembrit] is installed as [True]",
      "Determined if [Kembrit] is running as [True]",
      " App now running!",
      "Waiting...",
      "Determined if [Kembrit] is running as [True]",
      "Waiting...",
      "Determined if [Kembrit] is running as [False]",
      "Waiting...",
      "Determined if [Kembrit] is running as [False]",
      "Waiting...",
      "Determined if [Kembrit] is running as [False]",
      "Kembrit program finnished.",
      "",
  };
  EXPECT_EQ(StatusLog(), expected);
}

TEST_F(LocateTest, EachRepairPollReadsTheRunningEntryAfresh) {
  tree.host().vars["ZEL_REPAIR_TIMEOUT"] = "5";
  // 40000 bytes lie above the warning limit of 30720 but below the resume limit of 51200, so the
  // running entry alone decides when the wait ends.
  StartAccess(FilledTo(std::string(kInstalled) + "Kembrit running=Yes\r\n", 40000));
  STATUS::RotateStatusLog(false);
  SteppingHost scene(tree.host());
  // Size and modification time stay the same, so a copy kept from the first poll would still look
  // current and the second poll would miss the change.
  scene.steps = {[&] { InscribeUnseen(kStatusDatabank, "running=Yes", "running=No "); }};
  STATUS::LocateStatusDatabank();
  EXPECT_EQ(LogCount("Kembrit program finnished."), 1u);
  EXPECT_EQ(LogCount("Waiting..."), 2u);
}

TEST_F(LocateTest, ARepairThatNeverEndsIsGivenUpAndTheUserToldOnce) {
  const std::string message =
      "Gave up waiting for the repair of the STATUS databank after 0.3 seconds "
      "(ZEL_REPAIR_TIMEOUT). Loading goes on.";
  // Nothing changes the databank here, so only the time bound can end the wait.
  for (bool logOn : {true, false}) {
    SCOPED_TRACE(logOn ? "STATUS log on" : "STATUS log off");
    ResetModules();
    // A log left by the first round would otherwise be counted in the second.
    std::filesystem::remove(tree.Host("C:\\Prog\\STATUS.log"));
    StartAccess(FilledTo(std::string(kInstalled) + "Kembrit running=Yes\r\n", 60000));
    if (logOn) STATUS::RotateStatusLog(false);
    ::testing::internal::CaptureStderr();
    STATUS::LocateStatusDatabank();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ZEL STATUS subsystem: " + message + "\n");
    EXPECT_EQ(LogCount(message), 1u);
    EXPECT_EQ(LogCount("Kembrit program finnished."), 0u);
    // With the log switched off, the giving-up message is still written, and it is the only line.
    if (!logOn) {
      EXPECT_EQ(StatusLog().size(), 1u);
    }
  }
}

TEST_F(LocateTest, RotateStatusLogKeepsOrDropsThePreviousLog) {
  struct Case {
    bool keepBackup;
    std::string backupAfter;
  };
  // With a backup wanted, the current log replaces the older backup; otherwise it is dropped and
  // the older backup stays.
  const Case cases[] = {
      {true, "current"},
      {false, "older"},
  };
  const std::string log = "C:\\Prog\\STATUS.log";
  const std::string backup = "C:\\Prog\\STATUS.log.x";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keepBackup);
    ResetModules();
    tree.Write(log, "current");
    tree.Write(backup, "older");
    STATUS::RotateStatusLog(c.keepBackup);
    // Rotation leaves no log file behind, not even an empty one.
    EXPECT_FALSE(tree.Exists(log));
    EXPECT_EQ(tree.Read(backup), c.backupAfter);
    EXPECT_TRUE(STATUS::statusLogOn());
  }
}

}  // namespace
