/*
 * Makes one temporary tree for the process on the first call of SandboxDriveC, points the
 * environment at it and has it removed at exit. The function's static holds the path, so later
 * calls make no second tree.
 */
#include "fuzz/sandbox.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

namespace fuzz {

namespace {

// Never destroyed: the removal at exit runs after static destructors may have.
const std::string* sandboxRoot = nullptr;

void RemoveSandbox() {
  std::error_code ec;
  // With ec, a failed removal is dropped instead of thrown out of the exit handler.
  std::filesystem::remove_all(*sandboxRoot, ec);
}

std::string MakeSandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  sandboxRoot = new std::string(pattern);
  std::atexit(RemoveSandbox);
  std::string driveC = pattern + "/drive_c";
  std::filesystem::create_directories(driveC + "/Prog");
  setenv("ZEL_DRIVE_C", driveC.c_str(), 1);
  setenv("ZEL_PROGRAM_DIR", "C:\\Prog", 1);
  for (const char* name : {"ZEL", "TEMP", "TMP"}) unsetenv(name);
  return driveC;
}

}  // namespace

const std::string& SandboxDriveC() {
  static const std::string driveC = MakeSandbox();
  return driveC;
}

}  // namespace fuzz
