// Fixture for tests of module Data: a fresh drive C: with the program in C:\Prog,
// the clock frozen at 08-15-2004 17:03:15, module state reset before and after.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databank/data.h"
#include "tests/support/temp_tree.h"

namespace testing_support {

class DataTest : public ::testing::Test {
 protected:
  DataTest() {
    Data::ResetModuleState();
    tree.host().clock = August15();
  }
  ~DataTest() override { Data::ResetModuleState(); }

  // Starts access with C:\Temp as the suite's temporary directory.
  void StartAccess() {
    tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
    tree.Write("C:\\Temp\\.keep", "");
    Data::InitDatabankAccess();
  }

  // The messages of the IO log lines, without their time stamps and line ends.
  std::vector<std::string> IoLog() const { return tree.LogMessages("C:\\Prog\\Database_IO.log"); }

  // Turns the IO log on, starting from an empty log.
  void StartIoLog() { Data::ClearIoLog(false); }

  TempTree tree;
};

}  // namespace testing_support
