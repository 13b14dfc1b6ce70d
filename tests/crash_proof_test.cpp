// A writer that dies at any step of a write protocol leaves the file it writes with
// its old content or its new one, whole, and the next writer works normally.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "platform/fault_injection.h"
#include "tests/write_operations.h"

namespace testing_support {
namespace {

class CrashProofTest : public ::testing::Test {
 protected:
  ~CrashProofTest() override { platform::DisarmCrashPoints(); }

  // Runs the operation in a child that ends at the crash point; whether it did.
  static bool CrashedAt(WriteOperation& operation, std::string_view point) {
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
      platform::ArmCrashPoint(point);
      // The child must never return into the test runner.
      try {
        operation.Run();
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    int code = WEXITSTATUS(status);
    EXPECT_TRUE(code == 0 || code == platform::kCrashExitStatus) << "exit status " << code;
    return code == platform::kCrashExitStatus;
  }
};

TEST_F(CrashProofTest, EveryWriteEndsWholeAtEveryCrashPoint) {
  std::set<std::string_view> reached;
  int rounds = 0;
  const size_t count = AllWriteOperations().size();
  for (size_t i = 0; i < count; ++i) {
    for (std::string_view point : platform::kCrashPoints) {
      auto operations = AllWriteOperations();
      WriteOperation& operation = *operations[i];
      SCOPED_TRACE(operation.Name() + " crashing at " + std::string(point));
      ProofTree proof;
      operation.Prepare(proof);
      bool crashed = CrashedAt(operation, point);
      ++rounds;
      if (crashed) reached.insert(point);
      std::string content = proof.tree().Read(operation.Target());
      bool heldNew = content == operation.NewContent();
      EXPECT_TRUE(heldNew || content == operation.OldContent()) << "file holds:\n" << content;
      if (!crashed) {
        EXPECT_TRUE(heldNew) << "a writer that did not crash finished its write";
      }
      // The next writer is another process: nothing of this one's caches.
      ProofTree::ResetModules();
      operation.RunNext(heldNew);
      EXPECT_EQ(proof.tree().Read(operation.Target()), operation.NewContent() + operation.NextAddition());
      for (const std::string& left : proof.ProtocolLeftovers()) {
        if (!operation.KnownLitter(left)) ADD_FAILURE() << "left behind: " << left;
      }
    }
  }
  for (std::string_view point : platform::kCrashPoints) {
    EXPECT_TRUE(reached.count(point)) << "no write reaches " << point;
  }
  std::printf("crash proof: %zu crash points, %zu operations, %d rounds, %zu points reached\n",
              std::size(platform::kCrashPoints), count, rounds, reached.size());
}

}  // namespace
}  // namespace testing_support
