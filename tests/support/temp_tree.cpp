/*
 * Maps Windows-form paths to a throwaway folder and reads and writes files there. The constructor
 * makes the folder, points the host's variables at it and then installs the host; the destructor
 * withdraws the host before it deletes the folder. As that resets the host to null, two trees
 * should not be alive at once.
 */
#include "tests/support/temp_tree.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace fs = std::filesystem;

TempTree::TempTree(const std::string& programDir) {
  std::string pattern = (fs::temp_directory_path() / "tarnwick-test-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer itself, so it needs a writable string.
  root_ = ::mkdtemp(pattern.data());
  driveC_ = root_ + "/drive_c";
  // Host builds on driveC_, which must be set by now.
  fs::create_directories(Host(programDir));
  host_.vars["ZEL_DRIVE_C"] = driveC_;
  host_.vars["ZEL_PROGRAM_DIR"] = programDir;
  host_.executable = Host(programDir) + "/tarnwick";
  platform::SetHost(&host_);
}

TempTree::~TempTree() {
  platform::SetHost(nullptr);
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  fs::remove_all(root_, ec);
}

std::string TempTree::Host(const std::string& winPath) const {
  // The first two characters are dropped unseen: "C:\Prog\x" leaves "/Prog/x" after the loop, and
  // "C:" alone gives the drive's root.
  std::string rest = winPath.size() > 2 ? winPath.substr(2) : std::string();
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  return driveC_ + rest;
}

std::string TempTree::Read(const std::string& winPath) const {
  std::ifstream in(Host(winPath), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> TempTree::LogMessages(const std::string& logWinPath) const {
  std::vector<std::string> messages;
  std::string log = Read(logWinPath);
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find("\r\n", start);
    // A last line without its line end still counts; start then passes the end of the log and the
    // loop stops.
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    size_t bar = line.find("| ");
    messages.push_back(bar == std::string::npos ? line : line.substr(bar + 2));
    start = end + 2;
  }
  return messages;
}

void TempTree::Write(const std::string& winPath, const std::string& bytes) const {
  fs::create_directories(fs::path(Host(winPath)).parent_path());
  std::ofstream(Host(winPath), std::ios::binary) << bytes;
}

bool TempTree::Exists(const std::string& winPath) const { return fs::exists(Host(winPath)); }

}  // namespace testing_support
