// A peer of the old protocol takes no lock: it appends its line at any moment, making
// the databank when it is missing. A write that finds the databank missing, and any
// append or in-place write, must then neither fail nor lose the peer's line, whichever
// of the write's file operations the peer comes before. (A rewrite through the swap
// file may lose it: that is the old protocol's own limit.)
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "databank/data.h"
#include "platform/fault_injection.h"
#include "platform/write_failures.h"
#include "tests/write_operations.h"

namespace testing_support {
namespace {

constexpr char kDatabank[] = "C:\\Prog\\db";
constexpr char kPeerLine[] = "peer=1\r\n";

struct WriteCase {
  const char* name;
  std::function<void()> write;
  // What the write must leave in the file beside the peer's line: a line it holds
  // or a key it lacks.
  std::string holds;
  std::string lacks;
};

const WriteCase kWritesOnAMissingDatabank[] = {
    {"Set", [] { Data::Set(kDatabank, "k", "v"); }, "k=v\r\n", ""},
    {"Set empty", [] { Data::Set(kDatabank, "k", ""); }, "", "k="},
    {"RemoveEntry", [] { Data::RemoveEntry(kDatabank, "k"); }, "", "k="},
    {"AppendSerial", [] { Data::AppendSerial(kDatabank, "L.", "v"); }, "L.1=v\r\n", ""},
    {"RemoveAllSerials", [] { Data::RemoveAllSerials(kDatabank, "L."); }, "", "L."},
    {"CreateDatabank", [] { Data::CreateDatabank(kDatabank); }, "EXISTS!\r\n", ""},
};

constexpr char kStored[] = "a=old\r\nL.1=x\r\n";
const WriteCase kAppendsAndInPlaceWrites[] = {
    {"Set of a new key", [] { Data::Set(kDatabank, "k", "v"); }, "k=v\r\n", ""},
    {"AppendSerial", [] { Data::AppendSerial(kDatabank, "L.", "v"); }, "L.2=v\r\n", ""},
    {"Set in place", [] { Data::Set(kDatabank, "a", "new"); }, "a=new\r\n", ""},
};

// Far beyond the file operations of any of the writes.
constexpr int64_t kMostCalls = 500;

class LocklessPeerTest : public ::testing::Test {
 protected:
  ~LocklessPeerTest() override { platform::DisarmFault(); }
};

// Runs the write with the peer appending just before its nth file operation; false
// once the write ended without reaching it.
bool PeerRound(const WriteCase& write, const char* stored, int64_t n) {
  ProofTree proof;
  if (stored != nullptr) proof.tree().Write(kDatabank, stored);
  Data::InitDatabankAccess();
  const std::string host = proof.tree().Host(kDatabank);
  platform::ClearWriteFailure();
  platform::ArmPeerAction(n, [&] { std::ofstream(host, std::ios::app) << kPeerLine; });
  write.write();
  const bool reached = platform::FaultsInjected() > 0;
  platform::DisarmFault();
  if (!reached) return false;
  SCOPED_TRACE(std::string(write.name) + ": the peer appends before call " + std::to_string(n));
  EXPECT_EQ(platform::WriteFailure(), std::nullopt);
  const std::string content = proof.tree().Read(kDatabank);
  EXPECT_NE(content.find(kPeerLine), std::string::npos) << content;
  if (!write.holds.empty()) {
    EXPECT_NE(content.find(write.holds), std::string::npos) << content;
  }
  if (!write.lacks.empty()) {
    EXPECT_EQ(content.find(write.lacks), std::string::npos) << content;
  }
  return true;
}

// Failures and other results the running test has recorded so far.
int RecordedResults() {
  return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

// Every round of each write, until the write ends before the peer's turn.
template <size_t N>
void SweepPeerAppends(const WriteCase (&writes)[N], const char* stored) {
  for (const WriteCase& write : writes) {
    const int resultsBefore = RecordedResults();
    int64_t rounds = 0;
    // The first failing round of a write tells its fault; the rounds after add nothing.
    while (rounds < kMostCalls && RecordedResults() == resultsBefore &&
           PeerRound(write, stored, rounds + 1)) {
      ++rounds;
    }
    EXPECT_GT(rounds, 0) << write.name << " made no file operation";
    EXPECT_LT(rounds, kMostCalls) << write.name;
  }
}

TEST_F(LocklessPeerTest, AWriteOnAMissingDatabankThatAPeerMakesMeanwhileNeitherFailsNorLosesThePeersLine) {
  SweepPeerAppends(kWritesOnAMissingDatabank, nullptr);
}

TEST_F(LocklessPeerTest, AnAppendOrAnInPlaceWriteKeepsThePeersLine) {
  SweepPeerAppends(kAppendsAndInPlaceWrites, kStored);
}

}  // namespace
}  // namespace testing_support
