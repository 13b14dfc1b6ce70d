/*
 * Checks the fault and crash seams through the real file operations, working on a temporary tree.
 * Two tables run single operations under a planned error and look at the result, errno and the
 * file's content; further tests cover the from-then-on mode, the counters and disarming. Crash
 * points end their process, so they are reached in forked children whose exit status the parent
 * reads. The armed state is process-wide, so the fixture clears it after each test.
 */
#include "platform/fault_injection.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/files.h"
#include "tests/support/temp_tree.h"

namespace platform {
namespace {

using testing_support::TempTree;

class FaultInjectionTest : public ::testing::Test {
 protected:
  FaultInjectionTest() { tree.Write("C:\\Prog\\file", "old"); }
  // The body runs before tree is destroyed, so the tree goes away with nothing armed, even when a
  // failed ASSERT left the test early.
  ~FaultInjectionTest() override {
    DisarmFault();
    DisarmCrashPoints();
  }

  std::string Host(const char* winPath) const { return tree.Host(winPath); }

  TempTree tree;
};

struct Call {
  const char* name;
  // Runs one file operation; whether it succeeded.
  std::function<bool(const TempTree&)> run;
};

// Each call makes exactly one file operation once its file is open.
std::vector<Call> SingleCalls() {
  return {
      {"open",
       [](const TempTree& t) { return File::OpenHost(t.Host("C:\\Prog\\file"), OpenMode::kRead).ok(); }},
      {"stat", [](const TempTree&) { return StatFile("C:\\Prog\\file").has_value(); }},
      {"stat host", [](const TempTree& t) { return StatHost(t.Host("C:\\Prog\\file")).has_value(); }},
      {"rename",
       [](const TempTree& t) { return RenameHost(t.Host("C:\\Prog\\file"), t.Host("C:\\Prog\\moved")); }},
      {"remove", [](const TempTree& t) { return RemoveHost(t.Host("C:\\Prog\\file")); }},
      {"permissions", [](const TempTree& t) { return SetPermissionsHost(t.Host("C:\\Prog\\file"), 0600); }},
  };
}

TEST_F(FaultInjectionTest, TheNthCallFailsWithThePlannedError) {
  const int errors[] = {ENOSPC, EIO, EACCES};
  for (const Call& call : SingleCalls()) {
    for (int error : errors) {
      SCOPED_TRACE(std::string(call.name) + " errno " + std::to_string(error));
      // Written anew in each round, because the second run of rename or remove takes the file
      // away.
      tree.Write("C:\\Prog\\file", "old");
      ArmFault({1, FaultMode::kOnce, error});
      // Cleared so that a leftover errno cannot pass for the planned one.
      errno = 0;
      EXPECT_FALSE(call.run(tree));
      EXPECT_EQ(errno, error);
      // Looked at before the second run, which may move or remove the file.
      EXPECT_EQ(tree.Read("C:\\Prog\\file"), "old");
      EXPECT_TRUE(call.run(tree)) << "a once-fault fails one call only";
      EXPECT_EQ(FaultsInjected(), 1);
      // The failed run and the one that went through make two, so tree.Read in between must not
      // pass through the counted operations.
      EXPECT_EQ(FileOperationsSeen(), 2);
      DisarmFault();
    }
  }
}

TEST_F(FaultInjectionTest, OperationsOnAnOpenFileFailAndLeaveItUnchanged) {
  struct Case {
    const char* name;
    OpenMode mode;
    std::function<bool(File&)> run;
  };
  // The reading cases capture out and buffer by reference, so both must outlive the table; what
  // they receive is not checked.
  std::string out;
  char buffer[8];
  const Case cases[] = {
      {"ReadAll", OpenMode::kRead, [&](File& f) { return f.ReadAll(out); }},
      {"ReadAt", OpenMode::kRead, [&](File& f) { return f.ReadAt(0, 3, out); }},
      {"ReadSome", OpenMode::kRead, [&](File& f) { return f.ReadSome(0, buffer, sizeof buffer) >= 0; }},
      {"Write", OpenMode::kAppend, [](File& f) { return f.Write("new"); }},
      {"WriteAt", OpenMode::kUpdate, [](File& f) { return f.WriteAt(0, "new"); }},
      {"Sync", OpenMode::kUpdate, [](File& f) { return f.Sync(); }},
      {"Info", OpenMode::kRead, [](File& f) { return f.Info().has_value(); }},
      {"TryLockExclusive", OpenMode::kRead, [](File& f) { return f.TryLockExclusive(); }},
      {"TryLockShared", OpenMode::kRead, [](File& f) { return f.TryLockShared(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened before the fault is armed, so that call 1 is the operation under test and not the
    // open.
    File file = File::OpenHost(Host("C:\\Prog\\file"), c.mode, false);
    ASSERT_TRUE(file.ok());
    ArmFault({1, FaultMode::kOnce, EIO});
    errno = 0;
    EXPECT_FALSE(c.run(file));
    EXPECT_EQ(errno, EIO);
    DisarmFault();
    // The plan leaves shortWrites off, so a failing Write or WriteAt stores nothing at all.
    EXPECT_EQ(tree.Read("C:\\Prog\\file"), "old");
  }
}

TEST_F(FaultInjectionTest, FromThenOnEveryLaterCallFailsButRemovals) {
  // Counted from here, the stat is call 1 and passes; the create, the rename and the second stat
  // are calls 2 to 4 and fail; the removal is call 5, which is seen but goes through. That makes 5
  // seen and 3 injected.
  ArmFault({2, FaultMode::kFromThenOn, ENOSPC});
  EXPECT_TRUE(StatFile("C:\\Prog\\file").has_value());
  EXPECT_FALSE(File::OpenHost(Host("C:\\Prog\\new"), OpenMode::kCreateNew, false).ok());
  EXPECT_FALSE(RenameHost(Host("C:\\Prog\\file"), Host("C:\\Prog\\moved")));
  EXPECT_FALSE(StatFile("C:\\Prog\\file").has_value());
  EXPECT_TRUE(RemoveHost(Host("C:\\Prog\\file")));
  EXPECT_EQ(FileOperationsSeen(), 5);
  EXPECT_EQ(FaultsInjected(), 3);
  DisarmFault();
  // The injected fault comes before the system's open, so the create left no file behind.
  EXPECT_FALSE(tree.Exists("C:\\Prog\\new"));
}

TEST_F(FaultInjectionTest, DisarmedCallsAreNeitherFailedNorCounted) {
  // Still armed, this plan would fail the very first call. Arming also sets the counter to 0,
  // which the last check builds on.
  ArmFault({1, FaultMode::kFromThenOn, EIO});
  DisarmFault();
  EXPECT_TRUE(StatFile("C:\\Prog\\file").has_value());
  EXPECT_EQ(FileOperationsSeen(), 0);
}

// Runs body in a child process; its exit status, or -1 when it did not exit.
int StatusOfChild(const std::function<void()>& body) {
  pid_t child = ::fork();
  if (child == 0) {
    // The child leaves through _exit after body, so it does not run on into the remaining tests or
    // the parent's exit handlers.
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal has no exit status; -1 cannot be mistaken for one, as those run from
  // 0 to 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FaultInjectionTest, AnArmedCrashPointEndsTheProcessThere) {
  // Each point gets a child of its own, since reaching an armed point ends the process.
  for (std::string_view point : kCrashPoints) {
    SCOPED_TRACE(std::string(point));
    int status = StatusOfChild([&] {
      ArmCrashPoint(point);
      for (std::string_view other : kCrashPoints) {
        // Only point is armed, so these must all return; a child that ended here would leave no
        // marker file.
        if (other != point) CrashPoint(other);
      }
      File marker = File::OpenHost(Host("C:\\Prog\\reached"), OpenMode::kCreateNew, false);
      // Must not return: the exit status 1 that follows would show the parent that it did.
      CrashPoint(point);
      ::_exit(1);
    });
    EXPECT_EQ(status, kCrashExitStatus);
    EXPECT_TRUE(tree.Exists("C:\\Prog\\reached")) << "the other points let the child pass";
    // A marker left behind would make the next round's Exists check pass even if that child had
    // ended too early.
    RemoveHost(Host("C:\\Prog\\reached"));
  }
}

TEST_F(FaultInjectionTest, UnknownCrashPointsCannotBeArmed) {
  // The whole name must match: the empty name, a prefix, another case, a trailing blank and a
  // pattern are each refused.
  const char* refused[] = {"", "rewrite", "REWRITE.SWAP-CLAIMED", "rewrite.swap-claimed ", "page.*"};
  for (const char* name : refused) {
    EXPECT_FALSE(ArmCrashPoint(name)) << '"' << name << '"';
  }
  // Run in a child because a point armed by mistake would end the test program itself.
  EXPECT_EQ(StatusOfChild([] { CrashPoint("rewrite.swap-claimed"); }), 0)
      << "nothing is armed after refusals";
}

}  // namespace
}  // namespace platform
