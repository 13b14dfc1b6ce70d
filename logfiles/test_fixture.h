// Fixture for tests of module File: a fresh drive C: with the program in C:\Prog,
// the clock frozen at 08-15-2004 17:03:15, the state of File and Data reset before
// and after.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "databank/data.h"
#include "logfiles/file.h"
#include "platform/resolve.h"
#include "tests/support/temp_tree.h"

namespace testing_support {

class FileTest : public ::testing::Test {
 protected:
  FileTest() {
    ResetModules();
    tree.host().clock = August15();
  }
  ~FileTest() override { ResetModules(); }

  static void ResetModules() {
    Data::ResetModuleState();
    File::ResetModuleState();
  }

  // Starts interface file access with C:\Temp as the suite's temporary directory.
  void StartAccess() {
    tree.Write("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
    std::filesystem::create_directories(tree.Host("C:\\Temp"));
    File::InitInterfaceFileAccess();
  }

  // Maps drive D: to a folder of the tree.
  void MapDriveD() {
    std::filesystem::create_directories(DriveD());
    tree.host().vars["ZEL_DRIVE_D"] = DriveD();
    platform::ResetResolution();
  }

  // Runs the program from another folder of drive C:.
  void MoveProgramTo(const std::string& programDir) {
    std::filesystem::create_directories(tree.Host(programDir));
    tree.host().vars["ZEL_PROGRAM_DIR"] = programDir;
    platform::ResetResolution();
  }

  // The host path of a Windows-form path on drive C: or D:.
  std::string HostOf(const std::string& winPath) const {
    if (winPath.rfind("D:", 0) != 0) return tree.Host(winPath);
    std::string host = DriveD() + winPath.substr(2);
    for (char& c : host) c = c == '\\' ? '/' : c;
    return host;
  }

  std::string DriveD() const { return tree.root() + "/drive_d"; }

  // A file's whole content; empty when it is missing.
  std::string ReadFile(const std::string& winPath) const {
    std::ifstream in(HostOf(winPath), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

  // A use log line as written while the clock stands on the whole second.
  static std::string UseLogLine(const std::string& message) {
    return "08-15-2004 17:03:15| " + message + "\r\n";
  }
  std::string UseLog() const { return tree.Read("C:\\Prog\\DVQ_use.log"); }

  TempTree tree;
};

}  // namespace testing_support
