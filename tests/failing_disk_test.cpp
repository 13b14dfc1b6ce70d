// A write on a failing disk: whichever file operation fails, once or from then on,
// with no space, an I/O error or permission denied, the writer does not crash, the
// file holds its old or its new content, nothing of the protocol is left behind,
// the caller learns what the file holds, and the next writer works normally.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/fault_injection.h"
#include "tests/write_operations.h"

namespace testing_support {
namespace {

// Far beyond the file operations of any of the writes.
constexpr int64_t kMostCalls = 5000;

struct ErrorCase {
  int error;
  const char* name;
  // The failing write stores half of its bytes first. Only the one call is cut short:
  // a disk that fills up in the middle of a write still takes overwrites of bytes it
  // holds, which is how an in-place write is undone.
  bool shortWrites = false;
};
const ErrorCase kErrors[] = {
    {ENOSPC, "ENOSPC"}, {EIO, "EIO"}, {EACCES, "EACCES"}, {ENOSPC, "ENOSPC after half of a write", true}};

struct ModeCase {
  platform::FaultMode mode;
  const char* name;
};
const ModeCase kModes[] = {{platform::FaultMode::kOnce, "once"},
                           {platform::FaultMode::kFromThenOn, "from then on"}};

class FailingDiskTest : public ::testing::Test {
 protected:
  ~FailingDiskTest() override { platform::DisarmFault(); }
};

// Runs the write with the nth file operation failing; false once the write
// completed without reaching it.
bool FaultRound(size_t index, const ModeCase& mode, const ErrorCase& error, int64_t n) {
  auto operations = AllWriteOperations();
  WriteOperation& operation = *operations[index];
  ProofTree proof;
  operation.Prepare(proof);
  platform::ArmFault({n, mode.mode, error.error, error.shortWrites});
  operation.Run();
  bool reached = platform::FaultsInjected() > 0;
  platform::DisarmFault();
  if (!reached) return false;
  SCOPED_TRACE(operation.Name() + ": call " + std::to_string(n) + " fails " + mode.name + " with " +
               error.name);
  std::string content = proof.tree().Read(operation.Target());
  bool heldNew = content == operation.NewContent();
  EXPECT_TRUE(heldNew || content == operation.OldContent()) << "file holds:\n" << content;
  EXPECT_EQ(operation.Observe(), heldNew ? operation.ObservedNew() : operation.ObservedOld());
  // A swap claim whose removal failed stays until the next writer clears it; nothing
  // else may stay.
  for (const std::string& left : proof.ProtocolLeftovers()) {
    if (!ProofTree::IsSwapFile(left)) ADD_FAILURE() << "left behind: " << left;
  }
  ProofTree::ResetModules();
  operation.RunNext(heldNew);
  EXPECT_EQ(proof.tree().Read(operation.Target()), operation.NewContent() + operation.NextAddition());
  for (const std::string& left : proof.ProtocolLeftovers()) {
    if (!operation.KnownLitter(left)) ADD_FAILURE() << "left after the next writer: " << left;
  }
  return true;
}

TEST_F(FailingDiskTest, EveryWriteSurvivesEveryFailingCall) {
  int64_t faults = 0;
  int64_t rounds = 0;
  const size_t count = AllWriteOperations().size();
  for (size_t i = 0; i < count; ++i) {
    int64_t calls = 0;
    for (const ErrorCase& error : kErrors) {
      for (const ModeCase& mode : kModes) {
        if (error.shortWrites && mode.mode != platform::FaultMode::kOnce) continue;
        int64_t n = 1;
        while (n <= kMostCalls && FaultRound(i, mode, error, n)) ++n;
        ASSERT_LE(n, kMostCalls);
        faults += n - 1;
        rounds += n;
        if (mode.mode == platform::FaultMode::kOnce) calls = n - 1;
      }
    }
    std::printf("failing disk: %s makes %lld file operations\n", AllWriteOperations()[i]->Name().c_str(),
                static_cast<long long>(calls));
  }
  std::printf("failing disk: %lld faults injected (operations x N x modes x errors), %lld rounds\n",
              static_cast<long long>(faults), static_cast<long long>(rounds));
}

}  // namespace
}  // namespace testing_support
