// A fresh drive C: and program directory in a temporary folder, installed as the host
// for the life of the object, so tests never touch the user's files.
#pragma once

#include <string>
#include <vector>

#include "tests/support/fake_host.h"

namespace testing_support {

class TempTree {
 public:
  // programDir is the Windows-form program directory on drive C:, e.g. "C:\Prog".
  explicit TempTree(const std::string& programDir = "C:\\Prog");
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // Host path of a Windows-form path on drive C: ("C:\Prog\x" -> <root>/drive_c/Prog/x).
  std::string Host(const std::string& winPath) const;
  std::string Read(const std::string& winPath) const;  // whole file, empty when missing
  // The messages of a log's lines, without their time stamps and line ends.
  std::vector<std::string> LogMessages(const std::string& logWinPath) const;
  void Write(const std::string& winPath, const std::string& bytes) const;
  bool Exists(const std::string& winPath) const;

  const std::string& root() const { return root_; }
  const std::string& driveC() const { return driveC_; }
  FakeHost& host() { return host_; }

 private:
  std::string root_;
  std::string driveC_;
  FakeHost host_;
};

}  // namespace testing_support
