#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_tree.h"

namespace platform {
namespace {

using testing_support::TempTree;

class ProcessTest : public ::testing::Test {
 protected:
  // A program that writes its tag, its number of arguments and the window mode it
  // was given to the marker file.
  void WriteProgram(const std::string& winPath, const std::string& tag) {
    tree.Write(winPath, "#!/bin/sh\nprintf '%s %s %s' '" + tag + "' \"$#\" \"$ZEL_WINDOW_MODE\" > '" +
                            Marker() + "'\n");
    ::chmod(tree.Host(winPath).c_str(), 0755);
  }

  std::string Marker() const { return tree.root() + "/marker"; }

  // What the started program wrote; empty when nothing came within a few seconds.
  std::string AwaitMarker() const {
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(Marker());
      std::string text;
      std::getline(in, text);
      if (!text.empty()) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }

  TempTree tree;
};

TEST_F(ProcessTest, RunsExactlyTheFileThePathNames) {
  struct Case {
    std::string registered;
    std::map<std::string, std::string> programs;  // Windows path -> tag
    std::string ran;
  };
  const Case cases[] = {
      {"C:\\Tools\\prog.EXE", {{"C:\\Tools\\prog", "bare"}}, "bare"},
      {"C:\\Tools\\both.EXE", {{"C:\\Tools\\both.EXE", "exe"}, {"C:\\Tools\\both", "bare"}}, "exe"},
      {"c:\\TOOLS\\mixed.exe", {{"C:\\Tools\\Mixed.EXE", "case"}}, "case"},
      {"C:\\Odd dir\\a;b & c $(touch pwned) `x`.EXE",
       {{"C:\\Odd dir\\a;b & c $(touch pwned) `x`", "odd"}},
       "odd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.registered);
    std::filesystem::remove(Marker());
    for (const auto& [path, tag] : c.programs) WriteProgram(path, tag);
    ASSERT_TRUE(StartProgram(c.registered, 6));
    // No arguments; the window mode arrives as the hint.
    EXPECT_EQ(AwaitMarker(), c.ran + " 0 6");
  }
}

TEST_F(ProcessTest, PathsThatNameNoProgramStartNothing) {
  WriteProgram("C:\\Tools\\marker", "prefix");
  WriteProgram("C:\\Program", "program");
  const std::string refused[] = {
      "C:\\Tools\\marker; touch C:\\pwned",  // a shell would run marker, then touch
      "C:\\Tools\\marker & C:\\Tools\\marker",
      "C:\\Program Files\\app.EXE",  // the unquoted-path trap of a command line
      "C:\\Tools\\marker \"x\"",     // quotes cannot stand in a name
      "C:\\Tools\\marker.TXT",       // only ".EXE" is dropped
      "C:\\Tools\\none.EXE",
      "C:\\Tools",  // a folder
      "",
  };
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(ProgramHostPath(path).has_value());
    EXPECT_FALSE(StartProgram(path, 1));
  }
  EXPECT_FALSE(std::filesystem::exists(Marker()));
}

TEST_F(ProcessTest, AFileThatCannotRunStartsNothing) {
  tree.Write("C:\\Tools\\data.EXE", "not a program");
  EXPECT_TRUE(ProgramHostPath("C:\\Tools\\data.EXE").has_value());
  EXPECT_FALSE(StartProgram("C:\\Tools\\data.EXE", 1));
}

class ProgramRunsTest : public ProcessTest {
 protected:
  ~ProgramRunsTest() override { InstallProcessListing({}); }
};

TEST_F(ProgramRunsTest, APathRunsWhenAProcessRunsTheFileItMapsTo) {
  WriteProgram("C:\\Repair\\kembrit", "repair");
  WriteProgram("C:\\Repair\\other", "other");
  std::filesystem::create_directory_symlink(tree.Host("C:\\Repair"), tree.root() + "/linked");
  const std::string kembrit = tree.Host("C:\\Repair\\kembrit");
  struct Case {
    std::string name;
    std::string registered;
    std::optional<std::vector<std::string>> running;
    std::optional<bool> runs;
  };
  const Case cases[] = {
      {"runs", "C:\\Repair\\kembrit.EXE", std::vector<std::string>{"/bin/sh", kembrit}, true},
      {"runs under a linked folder", "C:\\Repair\\kembrit.EXE",
       std::vector<std::string>{tree.root() + "/linked/kembrit"}, true},
      {"another program runs", "C:\\Repair\\kembrit.EXE",
       std::vector<std::string>{tree.Host("C:\\Repair\\other"), "kembrit"}, false},
      {"nothing runs", "c:\\REPAIR\\Kembrit.exe", std::vector<std::string>{}, false},
      {"no file at the path", "C:\\Repair\\gone.EXE", std::vector<std::string>{kembrit}, std::nullopt},
      {"no process list", "C:\\Repair\\kembrit.EXE", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallProcessListing([&c] { return c.running; });
    EXPECT_EQ(ProgramRuns(c.registered), c.runs);
  }
}

// A killed scan's leftovers go at the next scan also while the killed process waits to
// be reaped by a slow parent.
TEST(ProcessAliveTest, AProcessThatEndedCountsAsGoneBeforeItIsReaped) {
  EXPECT_TRUE(ProcessAlive(::getpid()));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  siginfo_t info{};
  // Waits for the end without reaping: the child stays a zombie.
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(ProcessAlive(child));
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_FALSE(ProcessAlive(child));
}

TEST_F(ProgramRunsTest, TheHostsProcessListShowsAStartedScriptAndThisProgram) {
  // Its output goes nowhere, so that nobody reading ours waits for it to end.
  tree.Write("C:\\Repair\\sleeper", "#!/bin/sh\nexec >/dev/null 2>&1\nsleep 3\n");
  ::chmod(tree.Host("C:\\Repair\\sleeper").c_str(), 0755);
  EXPECT_EQ(ProgramRuns("C:\\Repair\\sleeper"), false);
  ASSERT_TRUE(StartProgram("C:\\Repair\\sleeper", 0));
  std::optional<bool> runs;
  for (int i = 0; i < 500 && runs != true; ++i) {
    runs = ProgramRuns("C:\\Repair\\sleeper");
    if (runs != true) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(runs, true);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(ProgramRuns("Z:" + std::string(self)), true);
}

// A scan of many jobs at once holds a connection and a body for each; the limit is
// raised as far as the host allows, never lowered.
TEST(OpenFilesTest, TheLimitIsRaisedToTheCountAsFarAsTheHardLimitAllows) {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max < 512) GTEST_SKIP() << "the hard limit of open files is below 512";
  std::optional<int> status = testing_support::RunForked(
      [limit]() mutable {
        limit.rlim_cur = 256;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 11;
        if (EnsureOpenFiles(300) != 300) return 12;
        if (EnsureOpenFiles(100) != 300) return 13;  // a higher limit stays
        if (limit.rlim_max == RLIM_INFINITY) return 0;
        const auto hard = static_cast<int64_t>(limit.rlim_max);
        return EnsureOpenFiles(hard + 1000) == hard ? 0 : 14;
      },
      30);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace platform
