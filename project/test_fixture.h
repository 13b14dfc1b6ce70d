// Fixture for tests of module Org: a fresh drive C: with the program in C:\Prog, the
// clock frozen at 08-15-2004 17:03:15, the state of every module it uses reset before
// and after.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "databank/data.h"
#include "logfiles/file.h"
#include "project/org.h"
#include "status/status.h"
#include "tests/support/temp_tree.h"

namespace testing_support {

// The marker lines of a databank created while the clock stands at 17:03:15.
inline const std::string kMarkers = "INTERNAL FLAG = EXISTS!\r\nTDS = 17:03:15 08-15-2004\r\n";

class OrgTest : public ::testing::Test {
 protected:
  OrgTest() {
    ResetModules();
    tree.host().clock = August15();
  }
  ~OrgTest() override { ResetModules(); }

  static void ResetModules() {
    Data::ResetModuleState();
    File::ResetModuleState();
    STATUS::ResetModuleState();
    Org::ResetModuleState();
  }

  // Starts access with C:\Temp as the suite's temporary directory, where the STATUS
  // databank holds the local ID (no key when localId is empty).
  void StartAccess(const std::string& localId = "M42") {
    tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
    tree.Write("C:\\Temp\\STATUS", localId.empty() ? "" : "Local ID=" + localId + "\r\n");
    Data::InitDatabankAccess();
  }

  TempTree tree;
};

}  // namespace testing_support
