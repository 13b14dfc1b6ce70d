/*
 * Checks how STATUS decides that a program is installed or running, and how it starts one and
 * waits for it, judged mainly by the exact lines in the STATUS log. EnsureRunning is followed to
 * each of its ends: not installed, already running, nothing started, registered during the wait,
 * and start bound reached. The programs are small shell scripts in the temporary tree, while hooks
 * supply the process list and the window events. Tests that loop over cases call ResetModules in
 * each round, because the located path, the log switch and Data's cached answers would otherwise
 * carry over.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/ui_hooks.h"
#include "status/test_fixture.h"

namespace {

using testing_support::kStatusDatabank;
using testing_support::StatusTest;

class SupervisionTest : public StatusTest {
 protected:
  // Locates the STATUS databank first, so that the log holds only what follows.
  void StartLogging(const std::string& statusLines) {
    StartAccess(statusLines);
    STATUS::LocateStatusDatabank();
    STATUS::RotateStatusLog(false);
  }

  // A program that starts and ends at once, without registering.
  void WriteIdleProgram(const std::string& winPath) {
    // The tests register such a program as C:\Apps\app.EXE but write it as C:\Apps\app, so the
    // start has to find the file without its .EXE. It must exist and be executable, or
    // EnsureRunning would give up before its first poll.
    tree.Write(winPath, "#!/bin/sh\nexit 0\n");
    ::chmod(tree.Host(winPath).c_str(), 0755);
  }
};

// Every operation finds the STATUS databank before it writes its first line.
TEST_F(SupervisionTest, TheFirstOperationOfAProgramLocatesBeforeItLogs) {
  struct Case {
    std::string name;
    std::function<void()> operation;
    std::string firstOwnLine;
  };
  // The databank holds nothing about A, so these are the lines for missing entries: empty
  // brackets, False, and the pulse of 1000 that RetrievePulse sets when there is none.
  const Case cases[] = {
      {"RegisterApplication", [] { STATUS::RegisterApplication("A"); },
       "Registered application [A] at [C:\\Prog\\tarnwick.EXE]"},
      {"RegisterInfo", [] { STATUS::RegisterInfo("A", "ID", "x"); },
       "Registered additional information (ID) for [A]: [x]"},
      {"UnregisterApplication", [] { STATUS::UnregisterApplication("A"); }, "Unregistered application [A]"},
      {"RetrieveInfo", [] { STATUS::RetrieveInfo("A", "ID"); },
       "Retrieved additional information (ID) for [A]: []"},
      {"RetrieveLocalId", [] { STATUS::RetrieveLocalId(); }, "Retrieved local ID as []"},
      {"RetrievePulse", [] { STATUS::RetrievePulse(); }, "Retrieved ZEL Pulse as [ 1000]"},
      {"LastRunTime", [] { STATUS::LastRunTime("A"); }, "Application [A]'s run time determined to be []"},
      {"LastRunDate", [] { STATUS::LastRunDate("A"); }, "Application [A]'s run date determined to be []"},
      {"LastRunPath", [] { STATUS::LastRunPath("A"); }, "Application [A]'s run path determined to be []"},
      {"IsRunning", [] { STATUS::IsRunning("A"); }, "Determined if [A] is running as [False]"},
      {"IsInstalled", [] { STATUS::IsInstalled("A"); }, "Determined if [A] is installed as [False]"},
      {"RunApplication", [] { STATUS::RunApplication("A", 1); },
       "Running application [A] (path is []) in state [1]"},
      {"EnsureRunning", [] { STATUS::EnsureRunning("A", 1); }, "Supposed to make sure [A] is running..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the located path, which makes each operation in turn the first of a program.
    ResetModules();
    std::filesystem::remove(tree.Host("C:\\Prog\\STATUS.log"));
    StartAccess("Other=1\r\n");
    // Unlike StartLogging, this turns the log on while the databank is still unlocated, so the
    // locating lines are recorded.
    STATUS::RotateStatusLog(false);
    c.operation();
    const std::vector<std::string> log = StatusLog();
    // Stops the test here when lines are missing, since the indexes up to 3 below would read past
    // the end.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "Located STATUS databank in [C:\\Temp\\STATUS]");
    EXPECT_EQ(log[1], "Determined if [Kembrit] is installed as [False]");
    EXPECT_EQ(log[2], "");
    // EnsureRunning meets this only because it calls LocatedStatusPath before its "Supposed to
    // make sure" line; otherwise that line would come first.
    EXPECT_EQ(log[3], c.firstOwnLine);
  }
}

// A start that failed leaves nothing to wait for: the wait ends at once, with the
// message of the start bound.
TEST_F(SupervisionTest, EnsureRunningEndsTheWaitAtOnceWhenNothingCouldBeStarted) {
  // The message names the bound and not the time spent, so it says 30 seconds although no wait
  // takes place. A wait that was really made would hold up the test for that long.
  tree.host().vars["ZEL_START_TIMEOUT"] = "30";
  const std::string message =
      "Gave up waiting for [App] to run after 30 seconds (ZEL_START_TIMEOUT). Going on without it.";
  StartLogging("App path=C:\\Apps\\missing.EXE\r\nApp running=No\r\n");
  ::testing::internal::CaptureStderr();
  STATUS::EnsureRunning("App", 6);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ZEL STATUS subsystem: " + message + "\n");
  const std::vector<std::string> expected = {
      "Supposed to make sure [App] is running...",
      "Determined if [App] is installed as [True]",
      "Determined if [App] is running as [False]",
      " App found not to be running",
      "Running application [App] (path is [C:\\Apps\\missing.EXE]) in state [6]",
      "Determined if [App] is running as [False]",
      " App not yet running, waiting...",
      message,
  };
  // The second "is running" line comes from the check right after the start. Polling would add
  // more such lines before the message, so the exact comparison also shows that no poll took
  // place.
  EXPECT_EQ(StatusLog(), expected);
}

// A running entry is trusted only while the host does not show that nothing runs the
// registered program.
TEST_F(SupervisionTest, EnsureRunningStartsAProgramWhoseRunningEntryOutlivedIt) {
  const std::string app = tree.Host("C:\\Apps\\app");
  const std::string message =
      "Gave up waiting for [App] to run after 0.3 seconds (ZEL_START_TIMEOUT). Going on without it.";
  struct Case {
    std::string name;
    // What the host answers about running programs. An empty optional means it cannot tell, and
    // RegisteredProgramMayRun then takes the entry at its word.
    std::optional<std::vector<std::string>> running;
    bool started;
  };
  const Case cases[] = {
      {"runs", std::vector<std::string>{"/bin/sh", app}, false},
      {"cannot be known", std::nullopt, false},
      {"died", std::vector<std::string>{"/bin/sh"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetModules();
    WriteIdleProgram("C:\\Apps\\app");
    StartLogging("App path=C:\\Apps\\app.EXE\r\nApp running=Yes\r\n");
    // Installed anew in each round because the lambda refers to that round's case; ResetModules
    // does not touch this hook.
    platform::InstallProcessListing([&c] { return c.running; });
    ::testing::internal::CaptureStderr();
    STATUS::EnsureRunning("App", 1);
    ::testing::internal::GetCapturedStderr();
    // In the "died" case the entry says Yes throughout, but the list lacks the app's path, so the
    // checks before the start, after it and at each poll all fail until 0.3 seconds have passed.
    EXPECT_EQ(LogCount(" App found not to be running"), c.started ? 1u : 0u);
    EXPECT_EQ(LogCount("Running application [App] (path is [C:\\Apps\\app.EXE]) in state [1]"),
              c.started ? 1u : 0u);
    // The started program ends without registering: the start bound is reached.
    EXPECT_EQ(LogCount(" App now running!"), c.started ? 0u : 1u);
    EXPECT_EQ(LogCount(message), c.started ? 1u : 0u);
  }
}

TEST_F(SupervisionTest, InstalledMeansANonBlankPath) {
  struct Case {
    std::string lines;
    bool installed;
  };
  // The value is trimmed before it is tested: " x " leaves "x" and counts as installed, while
  // three blanks leave nothing and do not.
  const Case cases[] = {
      {"App path=C:\\Nowhere\\app.EXE\r\n", true},  // no file needed
      {"App path = x \r\n", true},
      {"App path=   \r\n", false},
      {"Other path=C:\\x.EXE\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // The rounds rewrite the same databank in quick succession, so an answer cached by Data in one
    // round must not reach the next.
    ResetModules();
    StartLogging(c.lines);
    EXPECT_EQ(STATUS::IsInstalled("App"), c.installed);
    EXPECT_EQ(StatusLog(), std::vector<std::string>{std::string("Determined if [App] is installed as [") +
                                                    (c.installed ? "True" : "False") + "]"});
  }
}

TEST_F(SupervisionTest, RunningMeansYesInAnyCase) {
  struct Case {
    std::string lines;
    bool running;
  };
  // The whole trimmed value is compared after conversion to upper case: "  yes  " becomes "YES"
  // and matches, while "Y" and "Yess" do not.
  const Case cases[] = {
      {"App running=Yes\r\n", true}, {"App running=  yes  \r\n", true}, {"App running=YES\r\n", true},
      {"App running=No\r\n", false}, {"App running=Y\r\n", false},      {"App running=True\r\n", false},
      {"App running=1\r\n", false},  {"App running=Yess\r\n", false},   {"Other running=Yes\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    ResetModules();
    StartLogging(c.lines);
    EXPECT_EQ(STATUS::IsRunning("App"), c.running);
    EXPECT_EQ(StatusLog(), std::vector<std::string>{std::string("Determined if [App] is running as [") +
                                                    (c.running ? "True" : "False") + "]"});
  }
}

TEST_F(SupervisionTest, EnsureRunningStartsNothingForAnAppNotInstalledOrAlreadyRunning) {
  struct Case {
    std::string lines;
    std::vector<std::string> log;
  };
  // Without a path the log ends before the running entry is even looked at. In the second case Yes
  // is believed because the fixture's host cannot tell which programs run.
  const Case cases[] = {
      {"App running=No\r\n",
       {"Supposed to make sure [App] is running...", "Determined if [App] is installed as [False]",
        " App not installed"}},
      {"App path=C:\\Apps\\app.EXE\r\nApp running=Yes\r\n",
       {"Supposed to make sure [App] is running...", "Determined if [App] is installed as [True]",
        "Determined if [App] is running as [True]", " App now running!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    ResetModules();
    StartLogging(c.lines);
    STATUS::EnsureRunning("App", 1);
    EXPECT_EQ(StatusLog(), c.log);
  }
}

TEST_F(SupervisionTest, EnsureRunningLetsWindowEventsRunWhileItWaits) {
  // Leaves ample room for the fifth event; the fixture's 0.3 seconds could run out first on a slow
  // machine.
  tree.host().vars["ZEL_START_TIMEOUT"] = "30";
  WriteIdleProgram("C:\\Apps\\app");
  StartLogging("App path=C:\\Apps\\app.EXE\r\nApp running=No\r\n");
  int events = 0;
  // An event handler of the program registers the application after a while.
  platform::InstallEventsHook([&] {
    // Equality makes the write happen once, however many events follow. With polls of 0.02 seconds
    // and sleeps of at most 10 milliseconds, the fifth event falls after the first few polls, and
    // the next check finds the entry because each poll drops the cached answer first.
    if (++events == 5) Data::Set(STATUS::statusPath(), "App running", "Yes");
  });
  STATUS::EnsureRunning("App", 4);
  EXPECT_GE(events, 5);
  const std::vector<std::string> log = StatusLog();
  const std::vector<std::string> start = {
      "Supposed to make sure [App] is running...",
      "Determined if [App] is installed as [True]",
      "Determined if [App] is running as [False]",
      " App found not to be running",
      "Running application [App] (path is [C:\\Apps\\app.EXE]) in state [4]",
      "Determined if [App] is running as [False]",
      " App not yet running, waiting...",
  };
  // The 7 opening lines and the 2 closing ones need at least 9, so the two comparisons cannot
  // overlap. The number of "[False]" lines between them depends on timing and is left open.
  ASSERT_GT(log.size(), start.size() + 1);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + start.size()), start);
  EXPECT_EQ(log[log.size() - 2], "Determined if [App] is running as [True]");
  EXPECT_EQ(log.back(), " App now running!");
}

TEST_F(SupervisionTest, EnsureRunningGivesUpAtTheStartBoundAndSaysSoOnce) {
  const std::string message =
      "Gave up waiting for [App] to run after 0.3 seconds (ZEL_START_TIMEOUT). Going on without it.";
  for (bool logOn : {true, false}) {
    SCOPED_TRACE(logOn ? "STATUS log on" : "STATUS log off");
    ResetModules();
    // The round with the log off does not rotate it, so the file of the round before would spoil
    // its counts.
    std::filesystem::remove(tree.Host("C:\\Prog\\STATUS.log"));
    // No file exists at this path, so the start fails and EnsureRunning gives up without polling,
    // with the same message as at the bound.
    StartAccess("App path=C:\\Apps\\missing.EXE\r\n");
    STATUS::LocateStatusDatabank();
    if (logOn) STATUS::RotateStatusLog(false);
    ::testing::internal::CaptureStderr();
    STATUS::EnsureRunning("App", 6);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ZEL STATUS subsystem: " + message + "\n");
    EXPECT_EQ(LogCount(message), 1u);
    EXPECT_EQ(LogCount(" App now running!"), 0u);
    // With the log off, the message of giving up is the one line that is still written.
    if (!logOn) {
      EXPECT_EQ(StatusLog().size(), 1u);
    }
  }
}

// The registered path is the program, whole: what would be shell syntax in a
// command line is part of its name.
TEST_F(SupervisionTest, RunApplicationStartsTheFileThePathNamesWithoutAShell) {
  const std::string program = "C:\\Odd dir\\run; touch pwned & x.EXE";
  const std::string marker = tree.root() + "/ran";
  // The script records its argument count and the window mode from its environment. A name split
  // at its blanks or at ";" and "&" would not reach this file, or would reach it with arguments.
  tree.Write("C:\\Odd dir\\run; touch pwned & x",
             "#!/bin/sh\nprintf '%s %s' \"$#\" \"$ZEL_WINDOW_MODE\" > '" + marker + "'\n");
  ::chmod(tree.Host("C:\\Odd dir\\run; touch pwned & x").c_str(), 0755);
  StartLogging("Repair path=" + program + "\r\n");
  STATUS::RunApplication("Repair", 6);
  EXPECT_EQ(StatusLog(), std::vector<std::string>{"Running application [Repair] (path is [" + program +
                                                  "]) in state [6]"});
  std::string ran;
  // RunApplication does not wait for the program, so the marker is polled for up to 500 times 10
  // milliseconds, about 5 seconds. A marker that is created but still empty keeps the loop going.
  for (int i = 0; i < 500 && ran.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(marker);
    std::getline(in, ran);
  }
  // No arguments, and the window mode 6 handed over in ZEL_WINDOW_MODE.
  EXPECT_EQ(ran, "0 6");
}

TEST_F(SupervisionTest, RunApplicationWithoutAPathStartsNothingAndLogsAllTheSame) {
  StartLogging("Other=1\r\n");
  // The missing path reads as empty and is still passed to the start, which starts nothing; the
  // log line is written whatever the start returned.
  STATUS::RunApplication("App", 1);
  EXPECT_EQ(StatusLog(), std::vector<std::string>{"Running application [App] (path is []) in state [1]"});
}

}  // namespace
