// The size check of the STATUS databank with a real repair program: a helper built
// with the tests stands in for "Kembrit", is started from its registered path on
// drive C:, registers, shrinks the databank and unregisters, while this process
// waits for it as a program of the suite does at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "status/test_fixture.h"

namespace {

namespace fs = std::filesystem;

using testing_support::StatusTest;

const char kLines[] = "Kembrit path=C:\\Repair\\kembrit.EXE\r\nKembrit running=No\r\n";

// Sets a variable of the real environment, which started programs inherit, for the
// life of the object.
class RealVariable {
 public:
  RealVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~RealVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class RepairProgramTest : public StatusTest {
 protected:
  RepairProgramTest()
      : driveC_("ZEL_DRIVE_C", tree.driveC().c_str()), programDir_("ZEL_PROGRAM_DIR", nullptr) {
    tree.host().vars["ZEL_POLL_INTERVAL"] = "0.05";
    tree.host().vars["ZEL_START_TIMEOUT"] = "20";
    tree.host().vars["ZEL_REPAIR_TIMEOUT"] = "20";
    platform::InstallProcessListing({});  // the host's own: which programs really run
  }

  // The helper as the Linux program of the suite: registered with ".EXE", stored
  // without it.
  void InstallHelper() {
    fs::create_directories(tree.Host("C:\\Repair"));
    fs::copy_file(KEMBRIT_HELPER, tree.Host("C:\\Repair\\kembrit"));
  }

  // Whether the messages stand in the STATUS log in this order.
  bool LogHoldsInOrder(const std::vector<std::string>& messages) const {
    const std::vector<std::string> log = StatusLog();
    auto at = log.begin();
    for (const std::string& message : messages) {
      at = std::find(at, log.end(), message);
      if (at == log.end()) return false;
    }
    return true;
  }

 private:
  RealVariable driveC_;
  RealVariable programDir_;
};

TEST_F(RepairProgramTest, StartsTheRepairProgramAndResumesOnceItHasRepaired) {
  InstallHelper();
  StartAccess(FilledTo(kLines, 60000));
  STATUS::RotateStatusLog(false);
  ::testing::internal::CaptureStderr();
  STATUS::LocateStatusDatabank();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(LogHoldsInOrder({
      "Databank size [60000]",
      "Problem. Starting Kembrit program.",
      " App found not to be running",
      "Running application [Kembrit] (path is [C:\\Repair\\kembrit.EXE]) in state [6]",
      " App now running!",
      "Waiting...",
      "Kembrit program finnished.",
      "",
  }));
  const std::string status = StatusFile();
  EXPECT_LT(status.size(), 51200u);
  EXPECT_EQ(status.find("Filler"), std::string::npos);
  EXPECT_NE(status.find("Kembrit path=C:\\Repair\\kembrit.EXE\r\n"), std::string::npos);
  EXPECT_NE(status.find("Kembrit window mode=6\r\n"), std::string::npos);
  EXPECT_NE(status.find("Kembrit running=No \r\n"), std::string::npos);
}

// A running entry left behind by a repair program that died is not trusted: nothing
// runs the registered program, so it is started and repairs as usual.
TEST_F(RepairProgramTest, ARunningEntryOfADeadRepairProgramDoesNotHoldUpTheStart) {
  InstallHelper();
  StartAccess(FilledTo("Kembrit path=C:\\Repair\\kembrit.EXE\r\nKembrit running=Yes\r\n", 60000));
  STATUS::RotateStatusLog(false);
  ::testing::internal::CaptureStderr();
  STATUS::LocateStatusDatabank();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(LogHoldsInOrder({
      "Determined if [Kembrit] is running as [True]",
      " App found not to be running",
      "Running application [Kembrit] (path is [C:\\Repair\\kembrit.EXE]) in state [6]",
      " App now running!",
      "Waiting...",
      "Kembrit program finnished.",
      "",
  }));
  EXPECT_NE(StatusFile().find("Kembrit window mode=6\r\n"), std::string::npos);
  EXPECT_LT(StatusFile().size(), 51200u);
}

TEST_F(RepairProgramTest, AMissingRepairProgramEndsTheWaitAtTheStartBound) {
  tree.host().vars["ZEL_START_TIMEOUT"] = "1";
  StartAccess(FilledTo(kLines, 60000));
  STATUS::RotateStatusLog(false);
  const std::string message =
      "Gave up waiting for [Kembrit] to run after 1 seconds (ZEL_START_TIMEOUT). Going on without it.";
  ::testing::internal::CaptureStderr();
  const auto started = std::chrono::steady_clock::now();
  STATUS::LocateStatusDatabank();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ZEL STATUS subsystem: " + message + "\n");

  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(LogCount(message), 1u);
  // Nobody will repair: loading goes on without the repair wait.
  EXPECT_EQ(LogCount("Waiting..."), 0u);
  EXPECT_EQ(StatusLog().back(), "");
  // The start bound ended the call, not the repair bound of 20 seconds.
  EXPECT_LT(took.count(), 15.0);
}

}  // namespace
