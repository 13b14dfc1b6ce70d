// A writer that stops (SIGSTOP) or hangs while it holds a databank's lock, a swap name
// or a queue's lock holds up the others only for the bound of a wait: each of them
// then gives up its step, writes nothing, logs one line and records the failure.
// Readers never wait for a writer.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "databank/data.h"
#include "logfiles/file.h"
#include "platform/write_failures.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_tree.h"

namespace {

using testing_support::RunForked;

// Long enough for a loaded machine, short of the test's own time-out: an operation
// that waits for good is ended here and counted as a failure.
constexpr int kHangSeconds = 60;

const char kDatabank[] = "C:\\Prog\\db";
// The cases below depend on these lengths: replacing the value "1" of entry a by "x" keeps the
// size and is the in-place write, while a longer value or a new entry changes the size.
const char kDatabankContent[] = "a=1\r\nb=2\r\n";
const char kQueue[] = "C:\\Prog\\queue.txt";
// The upper entry is the top one: a reader gets "first\r\n" from it, without its header line.
const char kQueueContent[] =
    "--- Entry by DVQ Default on 08-15-2004 17:03:15\r\nfirst\r\n"
    "--- Entry by DVQ Default on 08-15-2004 17:03:16\r\nsecond\r\n";

// Each test gets a drive of its own and at most one stopped process, whose pid is kept in holder_
// so that it is ended even when an assertion leaves the test early.
class StuckHolderTest : public ::testing::Test {
 protected:
  // The tree is a member and therefore already installed as the host when this body runs. The lock
  // bound and FileLoc are in place before the two Init calls, and forked children inherit the
  // state these calls set up.
  StuckHolderTest() {
    Data::ResetModuleState();
    File::ResetModuleState();
    tree.host().vars["ZEL_LOCK_TIMEOUT"] = "1";
    tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
    tree.Write("C:\\Temp\\.keep", "");
    tree.Write(kDatabank, kDatabankContent);
    tree.Write(kQueue, kQueueContent);
    Data::InitDatabankAccess();
    File::InitInterfaceFileAccess();
  }
  // The holder goes first, since a stopped process would otherwise outlive the test. The tree's
  // folder is deleted only after this body, when the members are destroyed.
  ~StuckHolderTest() override {
    LetGo();
    Data::ResetModuleState();
    File::ResetModuleState();
  }

  // Call LetGo before holding another path: the pid is overwritten here, and the earlier holder
  // could then no longer be ended.
  void HoldStopped(const std::string& winPath) {
    holder_ = testing_support::StartStoppedLockHolder(tree.Host(winPath));
    ASSERT_GT(holder_, 0) << "no holder for " << winPath;
  }

  // The exchange leaves -1 behind, which EndStoppedHolder ignores, so a second call, such as the
  // destructor's after a test's own, does nothing.
  void LetGo() { testing_support::EndStoppedHolder(std::exchange(holder_, -1)); }

  // Whole messages are compared, after LogMessages has cut off the time stamps; a line with more
  // or less text does not count.
  int LinesWith(const std::string& log, const std::string& message) const {
    int found = 0;
    for (const std::string& line : tree.LogMessages(log)) found += line == message ? 1 : 0;
    return found;
  }

  testing_support::TempTree tree;

 private:
  pid_t holder_ = -1;
};

// The operation's result as an exit status: 1 when it recorded a write that did not
// happen, 0 when it did not.
int ExitStatusOf(const std::function<void()>& operation) {
  // An earlier failure is cleared first, so the status tells of this operation alone.
  platform::ClearWriteFailure();
  operation();
  return platform::WriteFailure() ? 1 : 0;
}

TEST_F(StuckHolderTest, EveryWriterGivesUpAtTheBoundAndWritesNothing) {
  const std::string ioLog = "C:\\Prog\\Database_IO.log";
  const std::string useLog = "C:\\Prog\\DVQ_use.log";
  const std::string databankTimeout = "!!! Lock conflict [C:\\Prog\\db] TIMEOUT. Nothing written.";
  const std::string queueTimeout = "!!! Lock conflict [C:\\Prog\\queue.txt] TIMEOUT. Nothing written.";
  struct Case {
    const char* name;
    std::string held;  // what the stopped process holds
    std::string target;
    std::string content;
    std::function<void()> operation;
    std::string log;
    std::string line;
  };
  // In all cases but one the held file is the target itself. In the swap case the databank is free
  // and only its swap name in C:\Temp is held, so the writer gets past the databank's lock and
  // must give up at the later step.
  const Case cases[] = {
      {"rewrite", kDatabank, kDatabank, kDatabankContent,
       [] { Data::Set(kDatabank, "a", "a much longer value"); }, ioLog, databankTimeout},
      {"append", kDatabank, kDatabank, kDatabankContent, [] { Data::Set(kDatabank, "new", "v"); }, ioLog,
       databankTimeout},
      {"in-place write", kDatabank, kDatabank, kDatabankContent, [] { Data::Set(kDatabank, "a", "x"); },
       ioLog, databankTimeout},
      {"removal", kDatabank, kDatabank, kDatabankContent, [] { Data::RemoveEntry(kDatabank, "a"); }, ioLog,
       databankTimeout},
      {"rewrite behind a stopped swap holder", "C:\\Temp\\DSP.Prog.db.TMP", kDatabank, kDatabankContent,
       [] { Data::Set(kDatabank, "a", "a much longer value"); }, ioLog,
       "!!! Swap conflict [C:\\Temp\\DSP.Prog.db.TMP] TIMEOUT. File held by a writer that did not finish. "
       "Nothing written."},
      {"queue entry", kQueue, kQueue, kQueueContent, [] { File::WriteEntry(kQueue, "third"); }, useLog,
       queueTimeout},
      {"queue deletion", kQueue, kQueue, kQueueContent, [] { File::DeleteTopEntry(kQueue); }, useLog,
       queueTimeout},
  };
  // Every round starts from the original content and empty logs; otherwise the line of an earlier
  // case would be counted again, as the databank cases share one message. The holder comes last
  // and creates the swap file if there is none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.Write(c.target, c.content);
    tree.Write(ioLog, "");
    tree.Write(useLog, "");
    HoldStopped(c.held);
    // The operation runs in a forked copy, which can be killed if it hangs. Status 1 means a
    // recorded failure, 0 none, 2 an exception, and no value a hang or an abnormal end.
    std::optional<int> status = RunForked([&] { return ExitStatusOf(c.operation); }, kHangSeconds);
    ASSERT_TRUE(status.has_value()) << "still waiting after " << kHangSeconds << " s";
    EXPECT_EQ(*status, 1) << "the failure was not recorded";
    EXPECT_EQ(tree.Read(c.target), c.content);
    EXPECT_EQ(LinesWith(c.log, c.line), 1) << "log: " << ::testing::PrintToString(tree.LogMessages(c.log));
    LetGo();
  }
}

TEST_F(StuckHolderTest, AReaderOfTheQueueDoesNotWaitForAStoppedWriter) {
  HoldStopped(kQueue);
  // A wrong text gives 3, which keeps it apart from the 2 that RunForked reports for an exception.
  std::optional<int> status =
      RunForked([] { return File::ReadTopEntry(kQueue) == "first\r\n" ? 0 : 3; }, kHangSeconds);
  ASSERT_TRUE(status.has_value()) << "still waiting after " << kHangSeconds << " s";
  EXPECT_EQ(*status, 0);
}

TEST_F(StuckHolderTest, ScanStartUpSkipsTheRegistrationOfALockedStatusDatabankWithOneMessage) {
  const std::string statusContent = "Local ID=machine\r\n";
  // This replaces the fixture's FileLoc. The program started below is a new process that finds the
  // file through ZEL_DRIVE_C.
  tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\nSTATUS=C:\\Temp\\STATUS\r\n");
  tree.Write("C:\\Temp\\STATUS", statusContent);
  HoldStopped("C:\\Temp\\STATUS");
  testing_support::ChildSpec spec;
  // The variables set on the fixture's host do not reach a spawned program, so the lock bound of 1
  // is given again here.
  spec.argv = {testing_support::TarnwickPath(), "scan"};
  spec.env = {{"ZEL_DRIVE_C", tree.driveC()},
              {"ZEL_PROGRAM_DIR", "C:\\Prog"},
              {"ZEL_LOCK_TIMEOUT", "1"},
              {"PATH", "/usr/bin:/bin"}};
  spec.stderrPath = tree.root() + "/stderr";
  std::optional<int> status =
      testing_support::WaitChildAtMost(testing_support::StartChild(spec), kHangSeconds);
  ASSERT_TRUE(status.has_value()) << "still in its start-up after " << kHangSeconds << " s";
  std::ifstream in(spec.stderrPath, std::ios::binary);
  const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int messages = 0;
  // The search resumes one character after each hit, so a repeated message is counted and a second
  // attempt to register would give 2.
  for (size_t at = err.find("Gave up registering [Tarnwick]"); at != std::string::npos;
       at = err.find("Gave up registering [Tarnwick]", at + 1)) {
    ++messages;
  }
  EXPECT_EQ(messages, 1) << err;
  EXPECT_EQ(tree.Read("C:\\Temp\\STATUS"), statusContent);
}

}  // namespace
